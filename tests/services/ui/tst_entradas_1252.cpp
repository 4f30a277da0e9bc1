// The entries of the sale windows, opened over a main window as the terminal opens them, refuse what the
// terminal cannot send: a character Windows-1252 has no byte for is not taken when typed, and a pasted text
// holding one is refused whole, while the code page's own letters (ñ, é, €) and the entry's own rules stay.
#include "sales/tst_telemas_fixture.h"
#include "fakes/WindowDriving.h"

#include "platform/ui/Entrada1252.h"
#include "sales/ui/wnTeleMas.h"
#include "services/ui/compraYuplon.h"
#include "services/ui/wnJPS.h"
#include "services/ui/wnRecargaTelePlus.h"

#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vexa;
namespace tt = vexa::telemas::testing;

class TestEntradas1252 : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { Q_INIT_RESOURCE(vexa); }

    void entradas_data() {
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("queda");   // after typing it key by key
        QTest::addColumn<QString>("pegado");  // after pasting it whole into the empty entry
        const QString ok = QString::fromUtf8("Mu\u00f1oz \u20ac");
        QTest::newRow("top-up, telephone") << "wnTeleMas" << "LOC:NUMERO" << QString::fromUtf8("8888\u01661234")
                                          << "88881234" << "";
        QTest::newRow("top-up, amount: its own rule stays")
            << "wnTeleMas" << "LOC:MONTOTA" << QString::fromUtf8("1\u6F220a0") << "100" << "";
        QTest::newRow("lottery, identity") << "wnJPS" << "LOC:CEDULA" << QString::fromUtf8("1-\u01660234") << "1-0234"
                                           << "";
        QTest::newRow("TelePlus, customer's name") << "wnRecargaTelePlus" << "LOC:NOMBRE"
                                                   << QString::fromUtf8("Ana \u6F22Mora") << "Ana Mora" << "";
        QTest::newRow("TelePlus, name in Spanish letters") << "wnRecargaTelePlus" << "LOC:NOMBRE" << ok << ok << ok;
        QTest::newRow("Yuplon, buyer's name") << "compraYuplon" << "LOC:NOMBRE"
                                              << QString::fromUtf8("Jos\u00e9 \U0001F600P\u00e9rez")
                                              << QString::fromUtf8("Jos\u00e9 P\u00e9rez") << "";
        QTest::newRow("Yuplon, e-mail") << "compraYuplon" << "LOC:CORREO" << QString::fromUtf8("ana@\u0166.cr")
                                        << "ana@.cr" << "";
    }
    void entradas() {
        QFETCH(QString, ventana);
        QFETCH(QString, entrada);
        QFETCH(QString, tecleado);
        QFETCH(QString, queda);
        QFETCH(QString, pegado);
        tt::Terminal t;
        QWidget principal; // stands for the main window: the windows open over it
        ui::soloTexto1252(&principal);
        const std::map<QString, std::function<QWidget*(QWidget*)>> ventanas = {
            {"wnTeleMas", [&](QWidget* p) { return new wnTeleMas("1", t.glo, t.deployment, {}, p); }},
            {"wnJPS", [&](QWidget* p) { return new wnJPS(t.glo, t.deployment, {}, p); }},
            {"wnRecargaTelePlus", [&](QWidget* p) { return new wnRecargaTelePlus("1", t.glo, t.deployment, {}, p); }},
            {"compraYuplon", [&](QWidget* p) { return new ui::compraYuplon(t.glo, t.deployment, {}, p); }},
        };
        std::unique_ptr<QWidget> w(ventanas.at(ventana)(&principal));
        w->setWindowFlag(Qt::Window, true);
        w->show();
        auto* e = w->findChild<QLineEdit*>(entrada);
        QVERIFY2(e, qPrintable(entrada));
        e->setEnabled(true);
        e->clear();
        fakes::teclear(e, tecleado);
        QCOMPARE(e->text(), queda);
        e->clear();
        e->insert(tecleado);
        QCOMPARE(e->text(), pegado);
    }
};

QTEST_MAIN(TestEntradas1252)
#include "tst_entradas_1252.moc"
