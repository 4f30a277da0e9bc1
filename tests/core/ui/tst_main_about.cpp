// "Acerca de..." and the import-users placeholder, offscreen.
#include "core/ProcessState.h"
#include "core/ui/AcercaDe.h"
#include "core/ui/ImportarUsuarios.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

using namespace vexa;

// The cases share the tables opened once in initTestCase. The two about "Acerca de..." empty the
// configuration before they start, so neither depends on the order they run in. They reach labels
// and buttons by object name, so renaming a widget breaks them.
class TestMainAbout : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;

    // A failed QVERIFY2 here marks the test as failed but returns only from this helper: the
    // calling case goes on with the table as it was.
    void emptyTable() {
        QString why;
        QVERIFY2(fakes::replaceConfig(std::nullopt, &why), qPrintable(why));
    }

    // A missing label gives a visible marker instead of an empty text, so a comparison with
    // QString() fails when the widget is gone instead of passing by accident.
    static QString label(QWidget& w, const char* name) {
        auto* l = w.findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<no label>");
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(dir_.openTables());
    }

    void emptyConfigurationShowsEmptyCodeAndName() {
        emptyTable();
        ProcessState glo;
        // leer takes its values at this point, so the table and glo have to be set before this
        // line.
        ui::AcercaDe about(ui::AcercaDe::leer(glo));
        QCOMPARE(about.windowTitle(), QString("Acerca de..."));
        QCOMPARE(label(about, "CON:NUMERODETALLISTA"), QString());
        QCOMPARE(label(about, "CON:NOMBREDETALLISTA"), QString());
        QCOMPARE(label(about, "GLO:NUMEROBNCR"), QString("0")); // nothing from the server yet
        QCOMPARE(label(about, "GLO:IP_PUBLICA"), QString());
        QCOMPARE(label(about, "SUBTITULO"), QString("Sistema de recargas electronica"));
        QCOMPARE(label(about, "VERSION"), QString("v1.28.6 (07/10/2014)"));
        QCOMPARE(label(about, "PAIS"), QString("Costa Rica"));
    }

    void firstRecordAndTheServersValues() {
        emptyTable();
        storage::Configuracion c;
        c.CODIGO = 1;
        c.NUMERODETALLISTA = "7654321";
        c.NOMBREDETALLISTA = "Abastecedor El Buen Precio"; // longer than its 20 characters
        c.PuertoSerial = "com1";
        c.Paridad = "N";
        c.DataBits = "8";
        c.StopBit = "1";
        QString why;
        QVERIFY2(fakes::addConfig(c, &why), qPrintable(why));
        ProcessState glo;
        glo.NUMEROBNCR = "100200300";
        glo.IP_PUBLICA = "201.200.10.7";
        ui::AcercaDe about(ui::AcercaDe::leer(glo));
        // Shown so that the last check means something: a window never shown would pass
        // !isVisible() without the click closing it.
        about.show();
        QCOMPARE(label(about, "CON:NUMERODETALLISTA"), QString("7654321"));
        // The first 20 characters are "Abastecedor El Buen " with its final blank; dropping that
        // leaves 19.
        QCOMPARE(label(about, "CON:NOMBREDETALLISTA"),
                 QString("Abastecedor El Buen")); // 20 characters, blanks dropped
        QCOMPARE(label(about, "GLO:NUMEROBNCR"), QString("100200300"));
        QCOMPARE(label(about, "GLO:IP_PUBLICA"), QString("201.200.10.7"));
        auto* cerrar = about.findChild<QAbstractButton*>("BUTTON1");
        QVERIFY(cerrar);
        QCOMPARE(cerrar->text(), QString("Cerrar"));
        QTest::mouseClick(cerrar, Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }

    void importUsersDoesNothing() {
        ui::ImportarUsuarios w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("Caption"));
        auto* count = w.findChild<QSpinBox*>("LOC:COUNT");
        QVERIFY(count);
        auto* button = w.findChild<QAbstractButton*>("BUTTON1");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Button 1"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), 0);
    }
};

// Widgets need a QApplication, which a guiless main would not create.
QTEST_MAIN(TestMainAbout)
#include "tst_main_about.moc"
