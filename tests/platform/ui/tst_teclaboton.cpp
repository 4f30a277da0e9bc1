// A button's function key through every change of its caption: setText alone replaces the key with the
// caption's "&" letter; a key given with fijarTecla stays whatever caption ponerTexto sets.
#include "platform/ui/TeclaBoton.h"

#include <QPushButton>
#include <QtTest>

using namespace vexa;

class TestTeclaBoton : public QObject {
    Q_OBJECT
  private slots:
    void laTeclaQuedaConCadaTexto_data() {
        QTest::addColumn<QKeySequence>("tecla");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QKeySequence>("queda");
        QTest::newRow("F5 through captions with a price")
            << QKeySequence(Qt::Key_F5) << QStringList{"F5 = $20 o \u00a211,000", "F5 = $20"}
            << QKeySequence(Qt::Key_F5);
        QTest::newRow("F6 through a caption with its own & letter")
            << QKeySequence(Qt::Key_F6) << QStringList{"&Premium"} << QKeySequence(Qt::Key_F6);
        QTest::newRow("the same caption again") << QKeySequence(Qt::Key_F3) << QStringList{"F3 = $5", "F3 = $5"}
                                                << QKeySequence(Qt::Key_F3);
        QTest::newRow("no key given: the caption's & letter")
            << QKeySequence() << QStringList{"&Consultar", "&Pagar"} << QKeySequence(QKeySequence::mnemonic("&Pagar"));
    }
    void laTeclaQuedaConCadaTexto() {
        QFETCH(QKeySequence, tecla);
        QFETCH(QStringList, textos);
        QFETCH(QKeySequence, queda);
        QPushButton b(QStringLiteral("inicio"));
        if (!tecla.isEmpty())
            ui::fijarTecla(&b, tecla);
        for (const QString& t : textos) {
            ui::ponerTexto(&b, t);
            QCOMPARE(b.text(), t);
            if (!tecla.isEmpty())
                QCOMPARE(b.shortcut(), tecla);
        }
        QCOMPARE(b.shortcut(), queda);
    }

    // What the helper is for: setText alone loses the key.
    void setTextSoloPierdeLaTecla() {
        QPushButton b(QStringLiteral("F5 = $20"));
        b.setShortcut(QKeySequence(Qt::Key_F5));
        b.setText(QStringLiteral("F5 = $20 o \u00a211,000"));
        QVERIFY(b.shortcut().isEmpty());
    }
};

QTEST_MAIN(TestTeclaBoton)
#include "tst_teclaboton.moc"
