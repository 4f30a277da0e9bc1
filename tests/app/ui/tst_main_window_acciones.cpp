// The main window's table of actions: a control is live once its window is registered, and opens it with its
// parameter, modal or on its own; the sale windows reached from the product buttons, offscreen.
#include "MainWindowFixture.h"

#include "sales/ui/wnFullMovil.h"
#include "sales/ui/wnIPyPuestos.h"
#include "platform/print/PrinterDriver.h"
#include "services/ui/wnRecargaTelePlus.h"

class TestMainWindowAcciones : public MainWindowFixture {
    Q_OBJECT

  private slots:
    // ---- the table of actions ----

    void unregisteredWindowsAreDisabled() {
        ui::MainWindow& w = openAndSettle("ana");
        const QStringList disabled = {"BTNVENTAZUN",      "BUTTON9",          "BUTTON8",  "BTNACTIVARFM",
                                      "BTNVENTAMULTIFON", "BTNVENTATELECARD", "BUTTON36", "BUTTON40",
                                      "BUTTON38",         "BUTTON38:2",       "BUTTON39", "BTNVENTATIGO",
                                      "BTNPAGOSANAA",     "BUTTON41"};
        for (const QString& name : disabled) {
            auto* b = child<QAbstractButton>(name);
            QVERIFY2(b->isVisible() && !b->isEnabled(), qPrintable(name));
            QVERIFY(!w.trigger(name));
        }
        for (const char* name :
             {"ACCIONESTIGORECARGA", "SUPERVISORREIMPRIMIRULTIMOBOLETO", "SUPERVISORVENTASPORTARJETA",
              "ACCIONESVENTASDIARIALOCAL", "SERVICIOSPUBLICOSICETELEFONIA"}) {
            QVERIFY2(action(name)->isVisible() && !action(name)->isEnabled(), qPrintable(name));
            QVERIFY(!w.trigger(name));
        }
        // The live ones.
        for (const char* name : {"SUPERVISORAGREGARUSUARIOS", "SUPERVISORIMPORTARUSUARIOS",
                                    "SUPERVISORCONFIG", "SUPERVISORCAMBIARCLAVE", "ACCIONESCAMBIARDEUSUARIO",
                                    "REPORTESVENTASDIARIAS", "SUPERVISORCONSULTARSALDO", "ACCIONESACERCADE",
                                    "ACCIONESACTUALIZARPROGRAMA"})
            QVERIFY2(action(name)->isEnabled(), qPrintable(name));
        for (const char* name : {"BUTTON6", "BUTTON5"})
            QVERIFY2(child<QAbstractButton>(name)->isEnabled(), qPrintable(name));
    }

    // Registering a window's name enables every control that opens it, and only those; each registered name
    // is opened by at least one control.
    void registeringAWindowEnablesItsControls() {
        ui::MainWindow& w = openAndSettle("ana");
        const QStringList names = principal::actionNames();
        QVERIFY(names.contains("wnTeleMas") && names.contains("wnConfiguracion"));
        for (const QString& name : names) {
            if (w.hasAction(name))
                continue; // the test's own registrations
            QStringList opens;
            for (const MainControl& c : mainControls())
                if (c.action == name && c.kind != ControlKind::Menu)
                    opens << c.name;
            QVERIFY2(!opens.isEmpty(), qPrintable(name + " is opened by no control"));
            auto enabled = [&](const QString& control) {
                if (auto* b = window_->findChild<QAbstractButton*>(control))
                    return b->isEnabled();
                return action(control)->isEnabled();
            };
            for (const QString& control : opens)
                QVERIFY2(!enabled(control), qPrintable(control + " is enabled before " + name));
            w.setAction(name, [](QWidget*, const QString&) -> QWidget* { return nullptr; });
            for (const QString& control : opens)
                QVERIFY2(enabled(control), qPrintable(control + " stays disabled after " + name));
        }
        // A control whose window is not registered stays disabled.
        QVERIFY(!child<QAbstractButton>("BTNVENTATIGO")->isEnabled() || w.hasAction("wnTeleMas"));
    }

    // What the terminal cannot send (Windows-1252 has no byte for it) is refused where it is typed: in the main
    // window's own entries and in those of every window it opens, dialogs opened later included.
    void entriesRefuseWhatTheTerminalCannotSend() {
        ui::MainWindow& w = openAndSettle("ana");
        auto* busqueda = child<QLineEdit>("LOC:NUMEROBUSQUEDA");
        QVERIFY(busqueda);
        busqueda->clear();
        fakes::teclear(busqueda, QString::fromUtf8("88Ŧ 8漢"));
        QCOMPARE(busqueda->text(), QString("88 8"));

        QPointer<QWidget> abierta;
        w.setAction("wnVentasPorTarjeta", [&](QWidget* parent, const QString&) -> QWidget* {
            auto* g = new QWidget(parent);
            g->setObjectName("wnVentasPorTarjeta");
            auto* e = new QLineEdit(g);
            e->setObjectName("ENTRADA");
            abierta = g;
            return g;
        });
        QVERIFY(w.trigger("SUPERVISORVENTASPORTARJETA"));
        QVERIFY(abierta);
        auto* entrada = abierta->findChild<QLineEdit*>("ENTRADA");
        fakes::teclear(entrada, QString::fromUtf8("José Ŧ€"));
        QCOMPARE(entrada->text(), QString::fromUtf8("José €"));
        // A dialog the window opens afterwards.
        QDialog dialogo(abierta);
        auto* nombre = new QLineEdit(&dialogo);
        dialogo.show();
        nombre->insert(QString::fromUtf8("Ana 漢")); // pasted whole, refused whole
        QCOMPARE(nombre->text(), QString());
        nombre->insert(QString::fromUtf8("Ana Ñ"));
        QCOMPARE(nombre->text(), QString::fromUtf8("Ana Ñ"));
        abierta->close();
    }

    void registeredWindowsOpenWithTheirParameter() {
        ui::MainWindow& w = openAndSettle("ana");
        QStringList opened;
        w.setAction("wnTeleMas", [&](QWidget* parent, const QString& parameter) -> QWidget* {
            opened << parameter;
            auto* d = new QDialog(parent);
            d->setObjectName("wnTeleMas");
            return d;
        });
        QSignalSpy local(&w, &ui::MainWindow::registroLocalRefrescar);
        QSignalSpy web(&w, &ui::MainWindow::registroWebRefrescar);
        for (const char* name : {"BUTTON9", "BTNVENTATIGO", "BUTTON38:2"})
            QVERIFY(child<QAbstractButton>(name)->isEnabled());

        QString seen;
        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BTNVENTATIGO"), Qt::LeftButton); // Kolbi top-up: both logs
        // The click returns with the window open: nothing waits in a loop of its own meanwhile.
        QCOMPARE(w.ventanasModales(), 1);
        QVERIFY(seen.isEmpty());
        QCOMPARE(local.count(), 0);
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(seen, QString("wnTeleMas"));
        QCOMPARE(local.count(), 1);
        QCOMPARE(web.count(), 1);
        QCOMPARE(w.controller().FechaBitacora, QDate::currentDate());

        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BUTTON38:2"),
                          Qt::LeftButton); // Tuyo top-up: local log only
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(local.count(), 2);
        QCOMPARE(web.count(), 1);

        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BUTTON9"), Qt::LeftButton);
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(opened, (QStringList{"1", "3", "0"}));

        // A separate window: the main window does not wait for it.
        w.setAction("wnVentasPorTarjeta", [&](QWidget* parent, const QString&) -> QWidget* {
            auto* g = new QWidget(parent);
            g->setObjectName("wnVentasPorTarjeta");
            return g;
        });
        QVERIFY(w.trigger("SUPERVISORVENTASPORTARJETA"));
        auto* graphs = w.findChild<QWidget*>("wnVentasPorTarjeta");
        QVERIFY(graphs && graphs->isVisible() && graphs->isWindow());
        QVERIFY(!graphs->isModal());
        graphs->close();

        // IPs y Puertos with the real port pools window.
        w.setAction("wnIPyPuestos", [this](QWidget* parent, const QString&) -> QWidget* {
            return new wnIPyPuestos(glo_, parent);
        });
        seen.clear();
        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BUTTON41"), Qt::LeftButton);
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QVERIFY(!seen.isEmpty());
    }

    // Full Movil's "Recarga": the top-up window in mode "2"; when it closes, the Full Movil window closes and
    // the main window reads both logs again.
    void fullMovilRecargaReturnsToTheMainWindow() {
        ui::MainWindow& w = openAndSettle("ana");
        QStringList modos;
        w.setAction("wnFullMovil", wnFullMovil::fabrica(deployment_, [&](QWidget* parent, const QString& modo) {
            modos << modo;
            auto* t = new QWidget(parent);
            t->setObjectName("wnTeleMas");
            return t;
        }));
        QSignalSpy local(&w, &ui::MainWindow::registroLocalRefrescar);
        QSignalSpy web(&w, &ui::MainWindow::registroWebRefrescar);
        QStringList vistas;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 3000);
            QWidget* fm = QApplication::activeModalWidget();
            vistas << fm->objectName();
            QTest::mouseClick(fm->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != fm, 3000);
            vistas << QApplication::activeModalWidget()->objectName();
            QApplication::activeModalWidget()->close();
        });
        QTest::mouseClick(child<QAbstractButton>("BTNACTIVARFM"), Qt::LeftButton);
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(vistas, (QStringList{"wnFullMovil", "wnTeleMas"}));
        QCOMPARE(modos, QStringList{"2"});
        QCOMPARE(local.count(), 1);
        QCOMPARE(web.count(), 1);
        QVERIFY(!w.findChild<wnFullMovil*>());
    }


    // "tele-plus" opens the TelePlus window; its "Pagos" takes a collection to the server and records it.
    void telePlusFromItsButton() {
        ui::MainWindow& w = openAndSettle("ana");
        QVERIFY(!child<QAbstractButton>("BUTTON40")->isEnabled());
        RecordingPrinterDriver driver;
        clerk::ScriptedQuestion question(false);
        QList<link::LinkMessage> shown;
        EntornoVentanaTelePlus e;
        e.mostrar = [&](const link::LinkMessage& m) { shown << m; };
        e.pregunta = &question;
        e.impresora = &driver;
        e.confirmar = [](QWidget*, const teleplus::Confirmacion&) { return true; };
        e.intervaloTickMs = 0;
        e.openTimeoutMs = 3000;
        w.setAction("wnTeleplus", wnTeleplus::fabrica(glo_, deployment_, e));
        QVERIFY(child<QAbstractButton>("BUTTON40")->isEnabled());
        server_.queueReply("teleplus", ScriptedReply::whole(AuthServerDouble::replyXml(
                                           {{"operacion", "teleplus"},
                                            {"correlativo", "123456"},
                                            {"idtrans", "4711"},
                                            {"identity", "ABC"},
                                            {"valor", "5000.00"},
                                            {"dias_exp", "30"},
                                            {"errorcode", "00"},
                                            {"errordes", "Pago aplicado"}})));
        QString menuTitle;
        bool recorded = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 3000);
            QWidget* menu = QApplication::activeModalWidget();
            menuTitle = menu->windowTitle();
            ui_->signInAs("ana", kPassword);
            QTest::mouseClick(menu->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
            QPointer<wnRecargaTelePlus> pagos = menu->findChild<wnRecargaTelePlus*>();
            if (pagos) {
                QTest::keyClicks(pagos->findChild<QLineEdit*>("LOC:NOMBRE"), "Luis Mora");
                QTest::keyClicks(pagos->findChild<QLineEdit*>("LOC:VALOR"), "5000");
                QTest::mouseClick(pagos->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
                recorded = QTest::qWaitFor([&] { return !pagos; }, 5000);
            }
            menu->close();
        });
        QTest::mouseClick(child<QAbstractButton>("BUTTON40"), Qt::LeftButton);
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(menuTitle, QString("Teleplus"));
        QVERIFY(recorded);
        QCOMPARE(server_.requests().last().operation, QString("teleplus"));
        QVERIFY(server_.requests().last().raw.contains("<tp_nombre>Luis Mora</tp_nombre>"));
        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroSerieTarjeta, QString("ABC-4711"));
        QCOMPARE(question.asked.size(), 1);
    }
};

QTEST_MAIN(TestMainWindowAcciones)
#include "moc_MainWindowFixture.cpp"
#include "tst_main_window_acciones.moc"
