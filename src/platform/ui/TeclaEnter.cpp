/*
 * A single application filter sees the key presses of all widgets and acts only where the window
 * carries the mark set by instalar. Enter there becomes a click or a Tab press, or stays with the
 * widget. Returning true consumes the key; false lets it go on.
 */
#include "platform/ui/TeclaEnter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace vexa {

namespace {
constexpr const char* Marca = "vexaTeclaEnter";

template <class T> bool dentroDe(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<T*>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}
} // namespace

void TeclaEnter::instalar(QWidget* ventana) {
    static TeclaEnter* filtro = nullptr;
    if (!filtro) {
        filtro = new TeclaEnter(qApp);
        qApp->installEventFilter(filtro);
    }
    ventana->setProperty(Marca, true);
}

bool TeclaEnter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* tecla = static_cast<QKeyEvent*>(event);
    // The numeric pad's Enter carries KeypadModifier, so that bit is masked out; Shift+Enter still
    // passes through untouched.
    if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) ||
        (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->window() || !w->window()->property(Marca).toBool())
        return false;
    if (auto* boton = qobject_cast<QAbstractButton*>(w)) {
        boton->click();
        return true;
    }
    if (dentroDe<QPlainTextEdit>(w) || dentroDe<QTextEdit>(w) || dentroDe<QAbstractItemView>(w))
        return false; // a line break, or the list's own Enter (an edited cell is stored)
    // This Tab goes through the same filter again and leaves it at the key check, so it does not
    // recurse.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
    return true;
}

} // namespace vexa
