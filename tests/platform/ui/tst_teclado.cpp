// The terminal's keyboard where it must leave a key alone: a window's own Escape comes first, a window that
// refuses to close stays, a list's open editor takes Escape, and in a dialog Enter on a check box still
// presses the dialog's default button.
#include "platform/ui/Teclado.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace vexa;

namespace {

// A window that cancels its work on Escape, as the daily report does.
class ConEscapePropio : public QWidget {
  public:
    int cancelada = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            ++cancelada;
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

// A window with a sale waiting for its reply.
class QueNoCierra : public QWidget {
  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

void mostrarActiva(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TestTeclado : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { ui::teclado::activar(); }

    void aWindowsOwnEscapeComesFirst() {
        ConEscapePropio w;
        auto* e = new QLineEdit(&w);
        new QVBoxLayout(&w);
        w.layout()->addWidget(e);
        mostrarActiva(w);
        QTest::keyClick(e, Qt::Key_Escape);
        QCOMPARE(w.cancelada, 1);
        QVERIFY(w.isVisible());
    }

    void aWindowThatRefusesToCloseStays() {
        QueNoCierra w;
        mostrarActiva(w);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
    }

    // Escape in a list's open editor drops the edit; the window stays.
    void anOpenEditorTakesEscape() {
        QWidget w;
        auto* lista = new QTableWidget(1, 1, &w);
        lista->setItem(0, 0, new QTableWidgetItem("7"));
        new QVBoxLayout(&w);
        w.layout()->addWidget(lista);
        mostrarActiva(w);
        lista->editItem(lista->item(0, 0));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "9");
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(lista->item(0, 0)->text(), QString("7"));
        QTest::keyClick(lista, Qt::Key_Escape); // the list itself lets it through: now the window closes
        QVERIFY(!w.isVisible());
    }

    // In a dialog, Enter on a push button presses that button, and on a check box it stays the dialog's own.
    void aDialogKeepsItsDefaultButton() {
        QDialog d;
        auto* opcion = new QCheckBox("Imprimir", &d);
        auto* otro = new QPushButton("Otro", &d);
        otro->setAutoDefault(false);
        auto* aceptar = new QPushButton("Aceptar", &d);
        aceptar->setDefault(true);
        QObject::connect(aceptar, &QPushButton::clicked, &d, &QDialog::accept);
        auto* l = new QVBoxLayout(&d);
        l->addWidget(opcion);
        l->addWidget(otro);
        l->addWidget(aceptar);
        QSignalSpy otroPulsado(otro, &QPushButton::clicked);
        mostrarActiva(d);
        otro->setFocus();
        QTest::keyClick(otro, Qt::Key_Return);
        QCOMPARE(otroPulsado.count(), 1);
        QVERIFY(d.isVisible());
        opcion->setFocus();
        QTest::keyClick(opcion, Qt::Key_Return);
        QVERIFY(!opcion->isChecked());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestTeclado)
#include "tst_teclado.moc"
