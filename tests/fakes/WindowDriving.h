#pragma once

// Driving a window offscreen the way a clerk does: its controls found by object name, its buttons clicked with
// the mouse, the next modal window answered as soon as it shows; and the pieces the recording printer driver
// got compared with a hand-written golden of lines "<flag> <readable text>".

#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace vexa::fakes {

// The control of `w` of that object name and type; null (with a warning) when there is none.
template <class T> T* control(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// Clicks the button of that object name; fails the running test when it is missing, disabled or hidden.
inline void click(QWidget* w, const QString& name) {
    QAbstractButton* b = control<QAbstractButton>(w, name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled() && b->isVisibleTo(w), qPrintable(name + " is not pressable"));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types the text into the control key by key, as a keyboard that has every character does (QTest::keyClicks
// takes ASCII only): one key press and release per character, a character beyond 16 bits in one press.
inline void teclear(QWidget* w, const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QString caracter = texto.mid(i, n);
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, caracter);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, caracter);
        QApplication::sendEvent(w, &release);
    }
}

// The rows of a table of function keys: each exchange rate of a stock reply with each button and its key
// (columns "tasa", "boton", "tecla").
inline void filasDeTeclas(const QStringList& tasas, const QList<QPair<const char*, QKeySequence>>& teclas) {
    QTest::addColumn<QString>("tasa");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QKeySequence>("tecla");
    for (const QString& tasa : tasas)
        for (const auto& [boton, tecla] : teclas)
            QTest::addRow("rate %s, %s", qPrintable(tasa), boton) << tasa << QString::fromLatin1(boton) << tecla;
}

// Acts on the next modal window of that object name as soon as it shows.
inline void cuandoAparezca(const QString& name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(qApp); // freed with the application when the window never shows
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// The printer pieces a golden lists, one a line: the piece's flag, a space, its text in readable form.
inline QVector<RecordingPrinterDriver::Piece> piezasDe(const QByteArray& golden) {
    QVector<RecordingPrinterDriver::Piece> out;
    for (const QByteArray& line : golden.split('\n'))
        if (!line.isEmpty())
            out.push_back({escpos::fromReadable(QString::fromUtf8(line.mid(2))), line.left(1).toInt()});
    return out;
}

// The first piece where `a` (printed) and `e` (expected) differ, told in words; empty when they are equal.
inline QString diferencia(const QVector<RecordingPrinterDriver::Piece>& a,
                          const QVector<RecordingPrinterDriver::Piece>& e) {
    for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
        const auto x = a.value(i, {"<missing>", -1});
        const auto y = e.value(i, {"<missing>", -1});
        if (!(x == y))
            return QStringLiteral("piece %1: got %2 %3, expected %4 %5")
                .arg(i)
                .arg(x.flag)
                .arg(escpos::toReadable(x.text))
                .arg(y.flag)
                .arg(escpos::toReadable(y.text));
    }
    return {};
}

} // namespace vexa::fakes
