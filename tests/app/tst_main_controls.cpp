// The main window's controls (captions, rights, how each window opens, what is refreshed afterwards) and the
// texts of its status bar. The expected table is written out by hand from the window's design.
#include "app/main/MainControls.h"
#include "core/main/MainFormat.h"
#include "platform/TextForms.h"

#include <QTest>

using namespace vexa::principal;

// QTest stores the values of a data column by their metatype, so the enums used as columns are
// declared here, at global scope and ahead of the first addColumn that names them.
Q_DECLARE_METATYPE(vexa::principal::ControlKind)
Q_DECLARE_METATYPE(vexa::principal::Opening)
Q_DECLARE_METATYPE(vexa::principal::Refresh)

class TestMainControls : public QObject {
    Q_OBJECT

  private slots:
    // QTest runs everyControl once for each row built here and names the row in a failure. The
    // rows follow the window's order, but everyControl looks controls up by name and does not
    // check that order; tableHoldsNothingElseInWindowOrder does, at a few points.
    void everyControl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<qint64>("rights"); // every right the control needs (its own and its menu's)
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<Opening>("opening");
        QTest::addColumn<Refresh>("refresh");

        using O = Opening;
        using R = Refresh;
        // The values must be streamed in the order and with the exact types of the columns above.
        // The qint64 parameter matters for that: a bare 4 streamed directly would be an int and
        // would not fit the column "rights". Only the caption is read as UTF-8, the other texts as
        // Latin-1.
        auto row = [](const char* name, const char* caption, const char* menu, qint64 rights,
                      const char* action, const char* parameter, O opening, R refresh) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                                << QString::fromLatin1(menu) << rights << QString::fromLatin1(action)
                                << QString::fromLatin1(parameter) << opening << refresh;
        };
        // In each row an empty action goes together with O::None, and a named action with O::Modal
        // or O::Separate. A new row that breaks this pairing deserves a second look.
        row("SUPERVISOR", "Supervisor", "", 4, "", "", O::None, R::None);
        row("SUPERVISORAGREGARUSUARIOS", "Agregar Usuarios", "SUPERVISOR", 4, "", "", O::None, R::None);
        row("SUPERVISORIMPORTARUSUARIOS", "Importar Usuarios", "SUPERVISOR", 4, "ImportarUsuarios", "",
            O::Modal, R::None);
        row("SUPERVISORCONFIG", "Impresora", "SUPERVISOR", 4, "wnConfiguracion", "", O::Modal, R::None);
        // The operations the start could not settle, for a supervisor to check again or end.
        row("SUPERVISOROPERACIONESPENDIENTES", "Operaciones pendientes", "SUPERVISOR", 4, "wnRevisionPendientes",
            "", O::Modal, R::BothLogs);
        row("REPORTES", "&Acciones", "", 0, "", "", O::None, R::None);
        row("ACCIONESTIGORECARGA", "Tigo Recarga", "REPORTES", 0, "wnTigoRecarga", "", O::Modal, R::LocalLog);
        // The 16 is the item's own right, since its menu REPORTES needs 0. The items under
        // SUPERVISOR expect 4, the same value as the menu itself.
        row("SUPERVISORREIMPRIMIRULTIMOBOLETO", "Reimprimir de boletos", "REPORTES", 16,
            "wnReimprimirUltimoBoleto", "0", O::Modal, R::LocalLog);
        row("SUPERVISORCAMBIARCLAVE", "Cambiar Clave", "REPORTES", 0, "", "", O::None, R::None);
        row("ACCIONESCAMBIARDEUSUARIO", "Cambiar de Usuario", "REPORTES", 0, "", "", O::None, R::None);
        row("SUPERVISORVENTASPORTARJETA", "Ventas por Tarjeta", "REPORTES", 0, "wnVentasPorTarjeta", "",
            O::Separate, R::None);
        row("REPORTESVENTASDIARIAS", "Ventas Diarias Web", "REPORTES", 0, "", "", O::None, R::None);
        // The trailing blank belongs to the caption: the comparison is exact, so trimming it on
        // either side fails the row.
        row("ACCIONESVENTASDIARIALOCAL", "Ventas Diaria ", "REPORTES", 2, "rptVentasDiarias", "", O::Separate,
            R::None);
        row("SUPERVISORCONSULTARSALDO", "Consultar Saldo", "REPORTES", 0, "", "", O::None, R::None);
        row("ACCIONESACTUALIZARPROGRAMA", "Actualizar Programa", "REPORTES", 0, "SafeDownload", "",
            O::Separate, R::None);
        row("ACCIONESLLAMAGRATISCALLCENTER", "Llama Gratis Call Center", "REPORTES", 0, "", "", O::None,
            R::None);
        row("ACCIONESACERCADE", "Acerca de...", "REPORTES", 0, "AcercaDe", "", O::Modal, R::None);
        row("SERVICIOSPUBLICOS", "Servicios Publicos", "", 0, "", "", O::None, R::None);
        row("SERVICIOSPUBLICOSICETELEFONIA", "ICE Telefonia", "SERVICIOSPUBLICOS", 0, "wn_IceTelefonia", "",
            O::Modal, R::LocalLog);
        row("SERVICIOSPUBLICOSMENU", "", "SERVICIOSPUBLICOS", 0, "", "", O::None, R::None);
        row("BTNVENTAZUN", "VIAJERA 1199", "", 0, "wnVentasZun", "", O::Modal, R::BothLogs);
        // An action alone does not identify a control: "wnTeleMas" is opened with "0" here, with
        // "3" by BUTTON38:2 and with "1" by BTNVENTATIGO. "wnVenderPines" likewise serves two
        // buttons, told apart by "0" and "1". The refresh can differ too: BUTTON38:2 expects
        // LocalLog where the other two expect BothLogs.
        row("BUTTON9", "ICE PREPAGO MOVIL", "", 0, "wnTeleMas", "0", O::Modal, R::BothLogs);
        row("BUTTON8", "RACSA Internet", "", 0, "wnMacrotel", "", O::Modal, R::BothLogs);
        row("BTNACTIVARFM", "Recargas y activaciones de fullmovil", "", 0, "wnFullMovil", "", O::Modal,
            R::BothLogs);
        row("BTNVENTAMULTIFON", "PINES", "", 0, "wnVenderPines", "0", O::Modal, R::BothLogs);
        row("BTNVENTATELECARD", "Activaciones Kolbi", "", 0, "wnActivacionesKolbi", "", O::Modal,
            R::BothLogs);
        row("BTNWEBREDZUN", "Pagina WEB Red ZUN", "", 0, "", "", O::None, R::None);
        row("BUTTON36", "Vender ofertas Yuplon", "", 0, "wnYuplon", "", O::Modal, R::LocalLog);
        row("BUTTON40", "tele-plus", "", 0, "wnTeleplus", "", O::Modal, R::BothLogs);
        row("BUTTON38", "Registro Unico", "", 0, "wnJPS", "", O::Modal, R::BothLogs);
        row("BUTTON38:2", "Junta de Proteccion Social", "", 0, "wnTeleMas", "3", O::Modal, R::LocalLog);
        row("BUTTON39", "TITI ONLINE", "", 0, "wnVenderPines", "1", O::Modal, R::LocalLog);
        // The two escapes are the UTF-8 bytes of "ö". A hex escape takes in every hex digit after
        // it; it ends here only because "l" is not one.
        row("BTNVENTATIGO", "ICE K\xc3\xb6lbi Tiempo Aire", "", 0, "wnTeleMas", "1", O::Modal, R::BothLogs);
        row("BTNPAGOSANAA", "SANAA", "", 0, "wnPagoSANAA", "", O::Modal, R::LocalLog);
        row("BUTTON6", "Esconder", "", 0, "", "", O::None, R::None);
        row("BUTTON34", "Button 34", "", 0, "", "", O::None, R::None);
        row("BUTTON5", "F10 = Salir", "", 0, "", "", O::None, R::None);
        row("BUTTON41", "IPs y Puertos", "", 0, "wnIPyPuestos", "", O::Modal, R::None);
    }
    void everyControl() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, menu);
        QFETCH(qint64, rights);
        QFETCH(QString, action);
        QFETCH(QString, parameter);
        QFETCH(Opening, opening);
        QFETCH(Refresh, refresh);
        const MainControl* c = findControl(name);
        // QVERIFY leaves the function on failure, so an unknown name fails its row and the null
        // pointer is never dereferenced below.
        QVERIFY(c);
        QCOMPARE(c->caption, caption);
        QCOMPARE(c->menu, menu);
        // This compares the combined rights of control and menu, not the control's own field, so a
        // change to a menu's rights also shows in the rows of its items.
        QCOMPARE(rightsNeeded(*c), rights);
        QCOMPARE(c->action, action);
        QCOMPARE(c->parameter, parameter);
        QCOMPARE(c->opening, opening);
        QCOMPARE(c->refresh, refresh);
    }

    void tableHoldsNothingElseInWindowOrder() {
        QStringList names;
        for (const MainControl& c : mainControls())
            names << c.name;
        // The data above has 38 rows with distinct names. With each of them found by everyControl,
        // a table of 38 entries has no room for another control. Adding one means a new row there
        // and a new count here.
        QCOMPARE(names.size(), 38);
        QCOMPARE(names.first(), QString("SUPERVISOR"));
        // A distance instead of two fixed positions: controls may be added ahead of both, but not
        // between them, without changing this line.
        QCOMPARE(names.indexOf("BTNVENTAZUN") + 12, names.indexOf("BTNVENTATIGO"));
        QCOMPARE(names.last(), QString("BUTTON41"));
        QVERIFY(!findControl("F10")); // a key, not a control
        QCOMPARE(findControl("BUTTON5")->shortcut, QString("F10"));
    }

    void itemListOfTheRightsWindow() {
        QVERIFY(itemsMain().startsWith("Access|Reporte Ventas|Menu Supervisor||Re-Impresion |"));
        // The position in the list gives the bit, 1 shifted left by the index: index 2 is 4, index
        // 4 is 16. The empty entry at index 3 keeps the place of bit 8; dropping it, or splitting
        // without empty parts, would move "Re-Impresion " to 8. These are the values
        // everyControl_data expects as rights.
        const QStringList items = itemsMain().split('|');
        QCOMPARE(items.indexOf("Access"), 0);          // bit 1
        QCOMPARE(items.indexOf("Reporte Ventas"), 1);  // bit 2
        QCOMPARE(items.indexOf("Menu Supervisor"), 2); // bit 4
        QCOMPARE(items.indexOf("Re-Impresion "), 4);   // bit 16
    }

    void balanceTexts_data() {
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("zone");
        // The number is grouped by thousands and padded on the left to 15 characters behind
        // "Saldo: ". Here "1,234,567" takes 9 of them, so 6 blanks are added.
        QTest::newRow("millions") << "1234567"
                                  << "Saldo:       1,234,567";
        QTest::newRow("small") << "999"
                               << "Saldo:             999";
        QTest::newRow("thousand") << "1000"
                                  << "Saldo:           1,000";
        QTest::newRow("negative") << "-1234"
                                  << "Saldo:          -1,234";
        // Both signs are needed to pin the rounding down: half to even would give 2,500 here, and
        // half up would turn the -0.5 of the next row into 0.
        QTest::newRow("decimals round half away from zero") << "2500.50"
                                                            << "Saldo:           2,501";
        QTest::newRow("negative decimals") << "-0.5"
                                           << "Saldo:              -1";
        QTest::newRow("blanks around") << "  42  "
                                       << "Saldo:              42";
        QTest::newRow("empty reads 0") << ""
                                       << "Saldo:               0";
        // Text that is not a number as a whole counts as 0; the leading 12 is not picked out.
        QTest::newRow("junk reads 0") << "12abc"
                                      << "Saldo:               0";
        QTest::newRow("missing element text reads 0") << "GetPropertyFailed"
                                                      << "Saldo:               0";
        // With its sign and three commas the formatted number takes 16 characters, one more than
        // the padding width, and must come out whole, not cut.
        QTest::newRow("fifteen characters") << "-123456789012"
                                            << "Saldo: -123,456,789,012";
    }
    void balanceTexts() {
        QFETCH(QString, saldo);
        QFETCH(QString, zone);
        QCOMPARE(textoZonaSaldo(saldo), zone);
        // A lower bound, not an equality, because the longest row exceeds the 15 characters.
        QCOMPARE(saldoAlineado(saldo).size() >= 15, true);
    }
};

// No application object is created: the tests only read tables and format text. A test that needs
// widgets or an event loop would need another main macro.
QTEST_APPLESS_MAIN(TestMainControls)
#include "tst_main_controls.moc"
