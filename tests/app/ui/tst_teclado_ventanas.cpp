// The keyboard of the windows the main window opens, as a clerk uses it: each window opens with the cursor in
// its first field, Enter on a button with the focus presses that button, and Escape closes the window. Every
// window is opened through its control on the main window, offscreen, against the server doubles.
#include "MainWindowFixture.h"

#include "app/ui/App.h"
#include "services/ui/BuscarSector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>

namespace {

// The visible window of that object name, over the main window (null when none shows).
QWidget* ventanaVisible(const QString& nombre) {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->objectName() == nombre)
            return t;
    return nullptr;
}

// The buttons of the window a clerk can reach with Tab, in the window's own order.
QList<QAbstractButton*> botonesConFoco(QWidget* ventana) {
    QList<QAbstractButton*> botones;
    for (QAbstractButton* b : ventana->findChildren<QAbstractButton*>())
        if (b->window() == ventana && b->isVisibleTo(ventana) && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
            botones << b;
    return botones;
}

// The location tables: two provinces, the cantons of the first and the districts of its second canton.
void cargarSectores() {
    storage::TypedTable<storage::Sector> provincias;
    storage::TypedTable<storage::Sector2> cantones;
    storage::TypedTable<storage::Sector3> distritos;
    QVERIFY(provincias.open() && cantones.open() && distritos.open());
    if (!provincias.all().isEmpty())
        return;
    for (const auto& [codigo, nombre] : {std::pair{"1", "San Jose"}, std::pair{"2", "Alajuela"}}) {
        storage::Sector p;
        p.CodigoSector = codigo;
        p.NOMBRE = nombre;
        QVERIFY(provincias.add(p));
    }
    for (const auto& [codigo, nombre] : {std::pair{"01", "San Jose"}, std::pair{"02", "Escazu"}}) {
        storage::Sector2 c;
        c.CodigoSector = "1";
        c.CodigoSector2 = codigo;
        c.NOMBRE = nombre;
        QVERIFY(cantones.add(c));
    }
    for (const auto& [codigo, nombre] : {std::pair{"01", "Escazu"}, std::pair{"02", "San Antonio"}}) {
        storage::Sector3 d;
        d.CodigoSector = "1";
        d.CodigoSector2 = "02";
        d.CODIGOSECTOR3 = codigo;
        d.NOMBRE = nombre;
        QVERIFY(distritos.add(d));
    }
}

// Makes the window the active one: the window it was opened over may take the activation back once after the
// new one has shown, so it is activated again until it stays active.
bool activarVentana(QWidget* d) {
    for (int i = 0; i < 50; ++i) {
        QApplication::setActiveWindow(d);
        if (QTest::qWaitForWindowActive(d, 100) && QApplication::activeWindow() == d)
            return true;
    }
    return false;
}

// Closes every window left open over the main window.
void cerrarLasDemas(QWidget& principal) {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t != &principal && t->isVisible())
            t->close();
}

QString nombreDelFoco() {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() + " (" + f->metaObject()->className() + ")" : QStringLiteral("nothing");
}

} // namespace

class TestTecladoVentanas : public MainWindowFixture {
    Q_OBJECT

    QStringList cajas_; // the message boxes the windows showed on the way, closed as they showed
    QTimer vigia_;

    // The main window with every window registered, and the sign-ins of the windows that sign in on their own.
    ui::MainWindow& principal() {
        deployment_.setValue("ServidorOfertasYuplon", "127.0.0.1");
        deployment_.setValue("PuertoOfertasYuplon", QString::number(web_.port()));
        deployment_.setValue("PaginaActivacionFullmovil", web_.url("/activacion"));
        deployment_.setValue("PuertoActivacion", QString::number(web_.port()));
        QFile sims(QStringLiteral(VEXA_TEST_DATA "/activacion/sims.xml"));
        [&] { QVERIFY(sims.open(QIODevice::ReadOnly)); }();
        web_.route("/wmkCoreVexaActivacion/SIMSAsignados", HttpResponse::ok(sims.readAll()));
        // The PIN companies, TITI Online among them.
        server_.setReply("pin_dis", ScriptedReply::whole(AuthServerDouble::replyXml(
                                        {{"operacion", "pin_dis"}, {"codigo", "CLE"}, {"nombre", "Consulta Legal"},
                                         {"codigo", "TITI"}, {"nombre", "TITI Online"}})));
        ui::MainWindow& w = openAndSettle("ana");
        app::registerWindows(w, glo_, deployment_);
        for (int i = 0; i < 3; ++i)
            ui_->signInAs("ana", kPassword);
        cajas_.clear();
        vigia_.setInterval(5);
        vigia_.callOnTimeout(this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                cajas_ << box->text();
                box->reject();
            }
        });
        vigia_.start();
        return w;
    }

    // Opens the window through the control of the main window (and, when `luego` names one, the window that
    // a button of it opens), active, as the clerk sees it.
    QWidget* abrir(ui::MainWindow& w, const QString& control, const QString& nombre, const QString& luego = {},
                   const QString& hija = {}) {
        QWidget* v = nullptr;
        [&] {
            QVERIFY2(w.trigger(control), qPrintable(control + " opens nothing"));
            QTRY_VERIFY2_WITH_TIMEOUT((v = ventanaVisible(nombre)) != nullptr,
                                      qPrintable(nombre + " did not show; " + cajas_.join(" / ")), 5000);
            if (!luego.isEmpty()) {
                auto* b = v->findChild<QAbstractButton*>(luego);
                QVERIFY2(b && b->isEnabled(), qPrintable(luego));
                b->click();
                QTRY_VERIFY2_WITH_TIMEOUT((v = ventanaVisible(hija)) != nullptr,
                                          qPrintable(hija + " did not show; " + cajas_.join(" / ")), 5000);
            }
            QVERIFY(activarVentana(v));
        }();
        return v;
    }

    // The window of the running row (columns "control", "ventana", "luego", "hija"), opened.
    QWidget* abrirLaDeLaFila(ui::MainWindow& w) {
        QFETCH(QString, control);
        QFETCH(QString, ventana);
        QFETCH(QString, luego);
        QFETCH(QString, hija);
        return abrir(w, control, ventana, luego, hija);
    }

    static void filasDeVentanas() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("luego"); // a button of that window that opens the one tested
        QTest::addColumn<QString>("hija");
        QTest::addColumn<QString>("primero"); // its first field
        QTest::newRow("ICE PREPAGO MOVIL") << "BUTTON9" << "wnTeleMas" << "" << "" << "BTNTELEMAS60";
        QTest::newRow("ICE Kolbi Tiempo Aire") << "BTNVENTATIGO" << "wnTeleMas" << "" << "" << "LOC:NUMERO";
        QTest::newRow("Tuyo") << "BUTTON38:2" << "wnTeleMas" << "" << "" << "LOC:NUMERO";
        QTest::newRow("fullmovil") << "BTNACTIVARFM" << "wnFullMovil" << "" << "" << "BUTTON2";
        QTest::newRow("fullmovil, Recarga")
            << "BTNACTIVARFM" << "wnFullMovil" << "BUTTON1" << "wnTeleMas" << "LOC:NUMERO";
        QTest::newRow("Tigo Recarga") << "ACCIONESTIGORECARGA" << "wnTigoRecarga" << "" << ""
                                      << "LOC:NUMEROARECARGAR";
        QTest::newRow("ICE Telefonia") << "SERVICIOSPUBLICOSICETELEFONIA" << "wn_IceTelefonia" << "" << "" << "";
        QTest::newRow("VIAJERA 1199") << "BTNVENTAZUN" << "wnVentasZun" << "" << "" << "BTNCOLIBRI500";
        QTest::newRow("RACSA Internet") << "BUTTON8" << "wnMacrotel" << "" << "" << "BTNRACSA1800";
        QTest::newRow("PINES") << "BTNVENTAMULTIFON" << "wnVenderPines" << "" << "" << "LIST1";
        QTest::newRow("TITI ONLINE") << "BUTTON39" << "wnVenderPines" << "" << "" << "LIST2";
        QTest::newRow("Activaciones Kolbi") << "BTNVENTATELECARD" << "wnActivacionesKolbi" << "" << ""
                                            << "LOC:TIPOIDENTIDAD";
        QTest::newRow("Registro Unico") << "BUTTON38" << "wnJPS" << "" << "" << "LOC:CEDULA";
        QTest::newRow("tele-plus") << "BUTTON40" << "wnTeleplus" << "" << "" << "BUTTON1";
        QTest::newRow("tele-plus, Pagos") << "BUTTON40" << "wnTeleplus" << "BUTTON1" << "wnRecargaTelePlus"
                                          << "LOC:CONTRATO";
        QTest::newRow("SANAA") << "BTNPAGOSANAA" << "wnPagoSANAA" << "" << "" << "LOC:VALORCONSULTA";
        QTest::newRow("Yuplon") << "BUTTON36" << "wnYuplon" << "" << "" << "LIST1";
    }

  private slots:
    void firstFieldHasTheFocus_data() { filasDeVentanas(); }

    // The window opens with the cursor where the clerk starts: not on a tab bar, not on nothing.
    void firstFieldHasTheFocus() {
        QFETCH(QString, primero);
        ui::MainWindow& w = principal();
        QWidget* v = abrirLaDeLaFila(w);
        QVERIFY(v);
        if (primero.isEmpty()) {
            QVERIFY2(!v->focusWidget(), qPrintable(nombreDelFoco()));
        } else {
            QTRY_COMPARE(nombreDelFoco().section(' ', 0, 0), primero);
            QCOMPARE(QApplication::focusWidget()->window(), v);
        }
        cerrarLasDemas(w);
    }

    void enterPressesTheFocusedButton_data() { filasDeVentanas(); }

    // Each button the clerk can reach with Tab is pressed by Enter once it has the focus (what the button then
    // does is each window's own test: here it only tells that it was pressed).
    void enterPressesTheFocusedButton() {
        QFETCH(QString, ventana);
        ui::MainWindow& w = principal();
        QWidget* v = abrirLaDeLaFila(w);
        QVERIFY(v);
        const QList<QAbstractButton*> botones = botonesConFoco(v);
        if (ventana != QLatin1String("wn_IceTelefonia"))
            QVERIFY(!botones.isEmpty());
        for (QAbstractButton* b : botones) {
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::disconnect(b, &QAbstractButton::toggled, nullptr, nullptr);
            QSignalSpy pulsado(b, &QAbstractButton::clicked);
            b->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), b);
            QTest::keyClick(b, Qt::Key_Return);
            QVERIFY2(pulsado.count() == 1, qPrintable(b->objectName() + " was not pressed by Enter"));
            QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY2(pulsado.count() == 2, qPrintable(b->objectName() + " was not pressed by the keypad's Enter"));
            QVERIFY(v->isVisible());
        }
        cerrarLasDemas(w);
    }

    void escapeClosesTheWindow_data() { filasDeVentanas(); }

    // Escape closes the window, wherever the cursor is in it.
    void escapeClosesTheWindow() {
        QFETCH(QString, ventana);
        ui::MainWindow& w = principal();
        QPointer<QWidget> v = abrirLaDeLaFila(w);
        QVERIFY(v);
        QWidget* foco = v->focusWidget() ? v->focusWidget() : v.data();
        QTest::keyClick(foco, Qt::Key_Escape);
        QTRY_VERIFY2(!v || !v->isVisible(), qPrintable(ventana + " stays open on Escape"));
        QVERIFY(w.isVisible());
        cerrarLasDemas(w);
    }

    void enterInAFieldMovesToTheNext_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("luego");
        QTest::addColumn<QString>("hija");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("siguiente");
        QTest::newRow("top-up number") << "BTNVENTATIGO" << "wnTeleMas" << "" << "" << "LOC:NUMERO" << "LOC:MONTOTA";
        QTest::newRow("Registro Unico search") << "BUTTON38" << "wnJPS" << "" << "" << "LOC:CEDULA"
                                               << "BUTTON_BUSCAR";
        QTest::newRow("TelePlus contract") << "BUTTON40" << "wnTeleplus" << "BUTTON1" << "wnRecargaTelePlus"
                                           << "LOC:CONTRATO" << "LOC:NOMBRE";
        QTest::newRow("SIM identity") << "BTNVENTATELECARD" << "wnActivacionesKolbi" << "" << ""
                                      << "LOC:IDENTIFICACION:2" << "LOC:NOMBRE";
    }

    // In the forms, Enter in a field moves the cursor on as Tab does.
    void enterInAFieldMovesToTheNext() {
        QFETCH(QString, campo);
        QFETCH(QString, siguiente);
        ui::MainWindow& w = principal();
        QWidget* v = abrirLaDeLaFila(w);
        QVERIFY(v);
        auto* c = v->findChild<QWidget*>(campo);
        QVERIFY(c);
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c, Qt::Key_Return);
        QCOMPARE(nombreDelFoco().section(' ', 0, 0), siguiente);
        QVERIFY(v->isVisible());
        cerrarLasDemas(w);
    }

    // The province, canton and district look-ups of the SIM activation, with the keyboard alone: each opens on
    // its list; Tab goes from the list through "&Select", "&Insert", "&Change", "&Delete" and "Close"; Enter on
    // "Close" leaves the entry as it was; the arrows choose a row and Enter on the list picks it, as Enter on
    // "&Select" does (the entry takes its code, the description its name).
    void lookUpsWithTheKeyboardAlone() {
        cargarSectores();
        ui::MainWindow& w = principal();
        QWidget* v = abrir(w, "BTNVENTATELECARD", "wnActivacionesKolbi");
        QVERIFY(v);
        struct Caso {
            const char *buscar, *busqueda, *entrada, *descripcion;
            int fila;
            const char *codigo, *nombre;
        } casos[] = {{"FLDLOOKUP", "BuscarProvincia", "LOC:PROVINCIA", "FLDDESC", 0, "1", "San Jose"},
                     {"FLDLOOKUP:2", "LookUpCanton", "LOC:CANTON", "FLDDESC:2", 1, "02", "Escazu"},
                     {"FLDLOOKUP:3", "LooUpDistrito", "LOC:DISTRITO", "FLDDESC:3", 1, "02", "San Antonio"}};
        const QStringList botones = {"Select", "Insert", "Change", "Delete", "Close"};
        auto tecla = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        // A browse the keys left open is closed, so the test goes on and says so.
        bool quedoAbierta = false;
        auto cerrarSiQueda = [&](QWidget* d) {
            if (d->isVisible()) {
                quedoAbierta = true;
                static_cast<QDialog*>(d)->reject();
            }
        };
        for (const Caso& caso : casos) {
            auto* entrada = v->findChild<QLineEdit*>(caso.entrada);
            auto* buscar = v->findChild<QAbstractButton*>(caso.buscar);
            QVERIFY(entrada && buscar);
            // Tab through the buttons, then Enter on "Close": nothing is picked.
            QStringList focos;
            bool visto = false;
            fakes::cuandoAparezca(caso.busqueda, [&](QWidget* d) {
                QVERIFY(activarVentana(d));
                focos << nombreDelFoco().section(' ', 0, 0);
                for (int i = 0; i < botones.size(); ++i) {
                    tecla(Qt::Key_Tab);
                    focos << nombreDelFoco().section(' ', 0, 0);
                }
                tecla(Qt::Key_Return);
                visto = !d->isVisible();
                cerrarSiQueda(d);
            });
            buscar->setFocus(Qt::TabFocusReason);
            QTest::keyClick(buscar, Qt::Key_Return); // the form presses "..." on Enter
            QVERIFY2(visto, caso.busqueda);
            QCOMPARE(focos, QStringList{"LIST"} + botones);
            QCOMPARE(entrada->text(), QString());

            // The arrows choose the row, Enter on the list picks it.
            fakes::cuandoAparezca(caso.busqueda, [&](QWidget* d) {
                QVERIFY(activarVentana(d));
                for (int i = 0; i < caso.fila; ++i)
                    tecla(Qt::Key_Down);
                tecla(Qt::Key_Return);
                cerrarSiQueda(d);
            });
            buscar->setFocus(Qt::TabFocusReason);
            QTest::keyClick(buscar, Qt::Key_Return);
            QVERIFY2(!quedoAbierta, "Enter on the list picked nothing");
            QCOMPARE(entrada->text(), QString(caso.codigo));
            QCOMPARE(v->findChild<QLabel*>(caso.descripcion)->text(), QString(caso.nombre));

            // The row at the entry's code, Tab to "&Select" and Enter: the same row.
            entrada->clear();
            fakes::cuandoAparezca(caso.busqueda, [&](QWidget* d) {
                QVERIFY(activarVentana(d));
                for (int i = 0; i < caso.fila; ++i)
                    tecla(Qt::Key_Down);
                tecla(Qt::Key_Tab);
                QCOMPARE(nombreDelFoco().section(' ', 0, 0), QString("Select"));
                tecla(Qt::Key_Return);
                cerrarSiQueda(d);
            });
            buscar->setFocus(Qt::TabFocusReason);
            QTest::keyClick(buscar, Qt::Key_Return);
            QVERIFY2(!quedoAbierta, "Enter on \"&Select\" picked nothing");
            QCOMPARE(entrada->text(), QString(caso.codigo));
            QCOMPARE(v->findChild<QLabel*>(caso.descripcion)->text(), QString(caso.nombre));
        }
        v->close();
    }

    // The Registro Unico search type: Enter on an option chooses it.
    void enterChoosesTheSearchType() {
        ui::MainWindow& w = principal();
        QWidget* v = abrir(w, "BUTTON38", "wnJPS");
        QVERIFY(v);
        auto* hoja = v->findChild<QTabWidget*>();
        auto* tab = v->findChild<QWidget*>("TAB_REGISTROUNICO");
        hoja->setCurrentWidget(tab);
        auto* cedula = v->findChild<QRadioButton*>("OPTION_CEDULA");
        cedula->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cedula, Qt::Key_Return);
        QVERIFY(cedula->isChecked());
        QVERIFY(!v->findChild<QRadioButton*>("OPTION_TIQUETE")->isChecked());
        v->close();
    }
};

QTEST_MAIN(TestTecladoVentanas)
#include "moc_MainWindowFixture.cpp"
#include "tst_teclado_ventanas.moc"
