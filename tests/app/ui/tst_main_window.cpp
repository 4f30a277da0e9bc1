// The main window offscreen: its opening, the rights over its controls, the status bar and the balance, the
// change of user, the information browser and the server's messages, the end of the program.
#include "MainWindowFixture.h"

class TestMainWindow : public MainWindowFixture {
    Q_OBJECT

  private slots:
    // ---- opening ----

    void cancelledSignInOpensNothing() {
        ui_->cancelSignIn();
        ui::MainWindow& w = open("x");
        ui_->signIns.clear();
        ui_->cancelSignIn();
        QVERIFY(!w.abrir());
        QVERIFY(!w.isVisible());
        QVERIFY(server_.requests().isEmpty());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | Main"));
    }

    void userWithoutTheOpenRightIsRefused() {
        ui::MainWindow& w = open("pedro");
        QVERIFY(!w.abrir());
        QVERIFY(!w.isVisible());
        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages.at(0).first, QString("AccessRestricted"));
        QVERIFY(ui_->messages.at(0).second.endsWith(
            QString("Falta el derecho \"Access\" del area \"Main\". Solo un supervisor puede darlo, con Ctrl+F8 "
                    "en la ventana principal.")));
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QVERIFY(server_.requests().isEmpty());
    }

    void missingConfigurationRecordShowsItsMessage() {
        QString why;
        QVERIFY2(fakes::replaceConfig(std::nullopt, &why), qPrintable(why));
        ui::MainWindow& w = open("ana");
        QVERIFY(!w.abrir());
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).title, QString("Error"));
        QCOMPARE(messages_.at(0).text, QString("Error con archivo de configuracion!"));
        QVERIFY(glo_.colaAPPNUM.isEmpty());
    }

    // The opened window: its caption, named menus, product buttons with their captions, tabs and status zones
    // are there and visible; a grab of it is a real picture.
    void openedWindowShowsItsParts() {
        ui::MainWindow& w = openAndSettle("ana");
        QCOMPARE(w.windowTitle(), QString("Trovenza v1.28.8"));
        QVERIFY(!QPixmap(":/main/zun48.png").isNull()); // the program's own pictures are built in
        QVERIFY(!w.windowIcon().pixmap(48).isNull());
        QVERIFY(w.isVisible());
        const QStringList menus = {"SUPERVISOR", "REPORTES", "SERVICIOSPUBLICOS"};
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"Supervisor", "&Acciones", "Servicios Publicos"}));
        for (const QString& m : menus)
            QVERIFY2(menuShown(m), qPrintable(m));
        const QList<QPair<QString, QString>> products = {
            {"BTNVENTAZUN", "VIAJERA 1199"},
            {"BUTTON9", "ICE PREPAGO MOVIL"},
            {"BUTTON8", "RACSA Internet"},
            {"BTNACTIVARFM", "Recargas y activaciones de fullmovil"},
            {"BTNVENTAMULTIFON", "PINES"},
            {"BTNVENTATELECARD", "Activaciones Kolbi"},
            {"BTNWEBREDZUN", "Pagina WEB Red ZUN"},
            {"BUTTON36", "Vender ofertas Yuplon"},
            {"BUTTON40", "tele-plus"},
            {"BUTTON38", "Registro Unico"},
            {"BUTTON38:2", "Junta de Proteccion Social"},
            {"BUTTON39", "TITI ONLINE"},
            {"BTNVENTATIGO", "ICE K\u00f6lbi Tiempo Aire"},
        };
        for (const auto& [name, caption] : products) {
            auto* b = child<QAbstractButton>(name);
            QCOMPARE(b->text(), caption);
            QVERIFY2(b->isVisible(), qPrintable(name));
            QVERIFY2(!b->icon().isNull(), qPrintable(name));
        }
        auto* sheet = child<QTabWidget>("SHEET1");
        QCOMPARE(sheet->count(), 4);
        const QStringList tabNames = {"TAB1", "TAB2", "TAB3", "TAB6"};
        const QStringList tabTexts = {"&Informaci\u00f3n", "&Bitacora", "Bitacora", "Bitacora"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(sheet->widget(i)->objectName(), tabNames.at(i));
            QCOMPARE(sheet->tabText(i), tabTexts.at(i));
        }
        QVERIFY(child<QLabel>("StatusZona1")->isVisible());
        QVERIFY(child<QLabel>("StatusZona2")->isVisible());
        QCOMPARE(child<QAbstractButton>("BUTTON5")->text(), QString("F10 = Salir"));
        QVERIFY(!child<QAbstractButton>("BUTTON34")->isVisible());
        const QImage picture = w.grab().toImage();
        QVERIFY(!picture.isNull() && picture.width() > 200 && picture.height() > 200);
        if (qEnvironmentVariableIsSet("VEXA_GRAB")) // to look at it as a person would
            picture.save(qEnvironmentVariable("VEXA_GRAB"));
    }

    // On a 1024 or a 1366 pixel wide screen every product button is in sight, whole, inside the window: the
    // band wraps into rows instead of running off the right edge.
    void productBandFitsTheScreen_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1024 x 768") << 1024;
        QTest::newRow("1366 x 768") << 1366;
    }
    void productBandFitsTheScreen() {
        QFETCH(int, width);
        ui::MainWindow& w = openAndSettle("ana");
        w.resize(width, 768);
        QTRY_COMPARE(w.width(), width);
        QTest::qWait(0);
        auto* band = child<QWidget>("BandaProductos");
        const QRect inside = w.rect();
        int buttons = 0;
        for (const MainControl& c : mainControls()) {
            if (c.kind != ControlKind::ProductButton)
                continue;
            auto* b = child<QAbstractButton>(c.name);
            QVERIFY2(b->isVisible(), qPrintable(c.name));
            const QRect placed(b->mapTo(&w, QPoint(0, 0)), b->size());
            QVERIFY2(inside.contains(placed),
                     qPrintable(QString("%1 at %2,%3 %4x%5 in a window %6 wide")
                                    .arg(c.name)
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())
                                    .arg(width)));
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(c.name + " is cut"));
            ++buttons;
        }
        QCOMPARE(buttons, 13);
        QVERIFY(band->height() < 768 / 2); // the sheet below keeps most of the screen
        QVERIFY(child<QAbstractButton>("BTNVENTATIGO")->isVisible());
    }

    // The opening's requests reach the server byte for byte, and their replies update the configuration
    // record, the hosts, the public address and the status bar.
    void openingRequestsAndTheirReplies() {
        ui::MainWindow& w = openAndSettle("ana");
        QTRY_COMPARE(server_.requests().size(), 3);
        // The address discovery has a client of its own: it may reach the server before or after act_config.
        // The service client's requests come one after the other.
        QList<fakes::ReceivedRequest> reqs;
        for (const auto& r : server_.requests())
            if (r.root == "ReplyIP")
                reqs.prepend(r);
            else
                reqs.append(r);
        QCOMPARE(reqs.at(0).port, replyIp_);
        QCOMPARE(reqs.at(0).raw, QByteArray("<ReplyIP>\r\n"
                                            "  <NumeroVendedor>1234567</NumeroVendedor></ReplyIP>"));
        // act_config: the terminal identity travels scrambled; scrambling it again gives the identity back.
        const QByteArray act = reqs.at(1).raw;
        const QByteArray head = "<?xml version=\"1.0\" ?>\r\n"
                                "<raiz>\r\n"
                                "  <vexa_version>1.28.8</vexa_version>\r\n"
                                "  <operacion>act_config</operacion>\r\n"
                                "  <detallista>1234567</detallista>  \r\n"
                                "  <chksm>";
        const QByteArray tail = "</chksm>\r\n</raiz>";
        QVERIFY2(act.startsWith(head) && act.endsWith(tail), act.constData());
        const QString chksm =
            QString::fromLatin1(act.mid(head.size(), act.size() - head.size() - tail.size()));
        QCOMPARE(chksm.size(), 10);
        QCOMPARE(Scrambler(fakes::TestScrambleKey).apply(chksm), QString("3000000000"));
        QVERIFY(pines_.contains(reqs.at(1).port));
        QCOMPARE(reqs.at(2).raw, QByteArray("<?xml version=\"1.0\" ?>\r\n"
                                            "<raiz>\r\n"
                                            "  <operacion>saldo</operacion>\r\n"
                                            "  <detallista>1234567</detallista>  \r\n"
                                            "</raiz>"));
        QVERIFY(messages_.isEmpty()); // everything of the opening is silent

        // act_config version 9 > 5: the record is rewritten; url_con names a host: every host moves there.
        const storage::Configuracion c = config();
        QCOMPARE(c.VERSIONCONFIGURACION, qint64(9));
        QCOMPARE(c.IP, QString("10.9.9.1"));
        QCOMPARE(c.PUERTO, QString("12000"));
        QCOMPARE(c.URLINFORMACION, web_.url("/info2"));
        QCOMPARE(w.controller().configuracion().URLVENTAS, web_.url("/ventas2?id="));
        QCOMPARE(glo_.NUMEROBNCR, QString("100200300"));
        QCOMPARE(glo_.ServidorReserva4, QString("127.0.0.1"));
        QCOMPARE(glo_.ServidorKolbi, QString("127.0.0.1"));
        QCOMPARE(glo_.IP_PUBLICA, QString("201.200.10.7"));
        QCOMPARE(glo_.colaAPPNUM.size(), 1);

        // The silent balance: level 3 sees it with MostrarSaldo 0.
        QCOMPARE(zone(1), QString("Usuario: Ana Mora"));
        QTRY_COMPARE(zone(2), QString("Saldo:       1,234,567"));
        QVERIFY(action("SUPERVISORCONSULTARSALDO")->isVisible());

        // The information page of the record at opening shows in the browser.
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido a la red"));
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), web_.url("/info"));
    }

    void balanceDisplay_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("mostrarSaldo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("level 3, MostrarSaldo 0") << "ana" << 0 << true;
        QTest::newRow("level 2, MostrarSaldo 0") << "eva" << 0 << false;
        QTest::newRow("level 1, MostrarSaldo 0") << "luis" << 0 << false;
        QTest::newRow("level 1, MostrarSaldo 1") << "luis" << 1 << true;
    }
    void balanceDisplay() {
        QFETCH(QString, login);
        QFETCH(int, mostrarSaldo);
        QFETCH(bool, shown);
        writeQuorest(mostrarSaldo);
        openAndSettle(login);
        QTRY_VERIFY(server_.requests().size() == 3);
        QTest::qWait(20);
        QCOMPARE(zone(2), shown ? QString("Saldo:       1,234,567") : QString());
        QCOMPARE(action("SUPERVISORCONSULTARSALDO")->isVisible(), shown);
        if (!shown)
            QVERIFY(!window_->trigger("SUPERVISORCONSULTARSALDO"));
    }

    void rightsHideTheirControls_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<bool>("reporte");
        QTest::addColumn<bool>("reimpresion");
        QTest::newRow("owner") << "ana" << true << true << true;
        QTest::newRow("supervisor without reports") << "eva" << true << false << false;
        QTest::newRow("clerk") << "luis" << false << true << false;
    }
    void rightsHideTheirControls() {
        QFETCH(QString, login);
        QFETCH(bool, supervisor);
        QFETCH(bool, reporte);
        QFETCH(bool, reimpresion);
        openAndSettle(login);
        QCOMPARE(menuShown("SUPERVISOR"), supervisor);
        QCOMPARE(action("ACCIONESVENTASDIARIALOCAL")->isVisible(), reporte);
        QCOMPARE(action("SUPERVISORREIMPRIMIRULTIMOBOLETO")->isVisible(), reimpresion);
        if (!supervisor) {
            // Hidden controls refuse however they are triggered.
            QVERIFY(!window_->trigger("SUPERVISORCONFIG"));
            QVERIFY(!window_->trigger("SUPERVISORAGREGARUSUARIOS"));
            QVERIFY(!window_->trigger("SUPERVISORIMPORTARUSUARIOS"));
            action("SUPERVISORAGREGARUSUARIOS")->trigger();
            QCOMPARE(ui_->usersWindows, 0);
            // Ctrl+F8 needs a supervisor. The key is what is tested: the window is made the active one first.
            activate(*window_);
            QTest::keyClick(window_.get(), Qt::Key_F8, Qt::ControlModifier);
            QVERIFY(ui_->accessWindows.isEmpty());
            QCOMPARE(ui_->messages.size(), 1);
            QCOMPARE(ui_->messages.at(0).first, QString("AccessRestricted"));
        }
    }

    // A supervisor takes away her own "Menu Supervisor" right in the rights window (Ctrl+F8): the menu goes
    // at once; and a right given back from elsewhere shows again when the window regains focus.
    void rightsChangeThroughCtrlF8AndFocus() {
        ui::MainWindow& w = openAndSettle("eva");
        QVERIFY(menuShown("SUPERVISOR"));
        ui_->onAccess = [this](LoginKit& kit, const QString& area, const QStringList&, qint64 handle) {
            QCOMPARE(kit.saveRights(handle, area, {{evaId_, 1}}), QString());
        };
        activate(w);
        QTest::keyClick(&w, Qt::Key_F8, Qt::ControlModifier);
        QCOMPARE(ui_->accessWindows, QStringList{"Main"});
        QVERIFY(!menuShown("SUPERVISOR"));

        // Another supervisor gives the right back; the window learns it when it gains focus.
        LoginKit& kit = LoginKit::process();
        ScriptedLoginUi other;
        other.signInAs("ana", kPassword);
        kit.setUi(&other);
        const qint64 sup = ds_LoginText("QRCliente | Main", "Main");
        QCOMPARE(kit.saveRights(sup, "Main", {{evaId_, 1 | 4}}), QString());
        ds_Logout(sup);
        kit.setUi(ui_);
        QVERIFY(!menuShown("SUPERVISOR"));
        QEvent activation(QEvent::ActivationChange);
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.isActiveWindow());
        QApplication::sendEvent(&w, &activation);
        QTRY_VERIFY(menuShown("SUPERVISOR"));
    }

    // ---- the controls that work now reach their targets ----

    void supervisorMenuItems() {
        ui::MainWindow& w = openAndSettle("ana");
        QVERIFY(w.trigger("SUPERVISORAGREGARUSUARIOS"));
        QCOMPARE(ui_->usersWindows, 1);

        QString seen;
        closeNextModal(&seen);
        action("SUPERVISORIMPORTARUSUARIOS")->trigger();
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(seen, QString("ImportarUsuarios"));

        seen.clear();
        closeNextModal(&seen);
        action("SUPERVISORCONFIG")->trigger();
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(seen, QString("wnConfiguracion"));
    }

    void changePasswordAndAbout() {
        ui::MainWindow& w = openAndSettle("ana");
        action("SUPERVISORCAMBIARCLAVE")->trigger();
        QCOMPARE(ui_->titles.size(), 2); // the sign-in, then the password change
        QVERIFY(ui_->titles.at(1) != ui_->titles.at(0));

        // About: who the terminal is, with what the server told the main window.
        QPointer<QWidget> about;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            about = QApplication::activeModalWidget();
            QCOMPARE(about->objectName(), QString("AcercaDe"));
            QCOMPARE(about->windowTitle(), QString("Acerca de..."));
            QCOMPARE(about->findChild<QLabel*>("CON:NUMERODETALLISTA")->text(), QString("1234567"));
            QCOMPARE(about->findChild<QLabel*>("CON:NOMBREDETALLISTA")->text(),
                     QString("Pulperia La Esquina"));
            QCOMPARE(about->findChild<QLabel*>("GLO:NUMEROBNCR")->text(), QString("100200300"));
            QCOMPARE(about->findChild<QLabel*>("GLO:IP_PUBLICA")->text(), QString("201.200.10.7"));
            QCOMPARE(about->findChild<QLabel*>("VERSION")->text(), QString("v1.28.6 (07/10/2014)"));
            QTest::mouseClick(about->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
        });
        QVERIFY(w.trigger("ACCIONESACERCADE"));
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QVERIFY(!about || !about->isVisible());
    }

    void consultarSaldoShowsTheBalance() {
        ui::MainWindow& w = openAndSettle("ana");
        server_.setReply("saldo", ScriptedReply::whole(
                                      AuthServerDouble::replyXml({{"operacion", "saldo"},
                                                                  {"saldo", "999"},
                                                                  {"fecha", QString::number(day(2015, 3, 5))},
                                                                  {"hora", "5220001"}})));
        QTRY_COMPARE(zone(2), QString("Saldo:       1,234,567"));
        action("SUPERVISORCONSULTARSALDO")->trigger();
        QTRY_COMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text,
                 QString("Su SALDO a 05/03/2015 : 02:30 PM es de             999 Colones"));
        QCOMPARE(zone(2), QString("Saldo:       1,234,567")); // the status bar stays as it was
        QCOMPARE(server_.requests().last().operation, QString("saldo"));
        Q_UNUSED(w);
    }

    void changeOfUser() {
        ui::MainWindow& w = openAndSettle("ana");
        QVERIFY(menuShown("SUPERVISOR"));
        const qint64 handle = glo_.APPNUM;
        QSignalSpy local(&w, &ui::MainWindow::registroLocalRefrescar);
        ui_->changeLoginTo("luis", kPassword);
        action("ACCIONESCAMBIARDEUSUARIO")->trigger();
        QCOMPARE(glo_.APPNUM, handle);
        QCOMPARE(w.controller().UsuarioActual(), QString("luis"));
        QCOMPARE(zone(1), QString("Usuario: Luis Rojas"));
        QCOMPARE(zone(2), QString()); // level 1 with MostrarSaldo 0
        QVERIFY(!menuShown("SUPERVISOR"));
        QVERIFY(!action("SUPERVISORCONSULTARSALDO")->isVisible());
        QCOMPARE(local.count(), 1);
        QCOMPARE(ended_, 0);

        // A change to a user without the open right ends the program.
        ui_->changeLoginTo("pedro", kPassword);
        action("ACCIONESCAMBIARDEUSUARIO")->trigger();
        QCOMPARE(ended_, 1);
        QVERIFY(!w.isVisible());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
    }

    void ventasDiariasWebAndTheBrowser() {
        ui::MainWindow& w = openAndSettle("ana");
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido"));
        // The window's copy of the record took the server's new sales address: put the old one back for the
        // test.
        storage::Configuracion c = w.controller().configuracion();
        c.URLVENTAS = web_.url("/ventas/");
        w.controller().setConfiguracion(c);
        action("REPORTESVENTASDIARIAS")->trigger();
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), web_.url("/ventas/1234567"));
        QTRY_VERIFY(w.browser()->pageText().contains("Ventas del dia"));
        QCOMPARE(child<QTabWidget>("SHEET1")->currentIndex(), 0);

        // Back, forward and reload through the browser bar.
        QTest::mouseClick(child<QAbstractButton>("HTMLBACKBUTTON"), Qt::LeftButton);
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido"));
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), web_.url("/info"));
        QTest::mouseClick(child<QAbstractButton>("HTMLFORWARDBUTTON"), Qt::LeftButton);
        QTRY_VERIFY(w.browser()->pageText().contains("Ventas del dia"));
        const int before = int(web_.requests().size());
        QTest::mouseClick(child<QAbstractButton>("HTMLREFRESHBUTTON"), Qt::LeftButton);
        QTRY_COMPARE(int(web_.requests().size()), before + 1);

        // Enter in the address entry shows the address typed; Ctrl+Enter completes it first.
        auto* path = child<QLineEdit>("FEPATH");
        path->setText(web_.url("/info2"));
        QTest::keyClick(path, Qt::Key_Return);
        QTRY_VERIFY(w.browser()->pageText().contains("Otra pagina"));
        path->setText("ejemplo");
        QTest::keyClick(path, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(path->text(), QString("http://www.ejemplo.com/"));
        w.browser()->stop(); // never leaves the loopback: the page is not awaited
    }

    void fileViewer() {
        ui::MainWindow& w = openAndSettle("ana");
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido"));
        const QString file = dir_.filePath("nota.html");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body><p>Nota local del cajero</p></body></html>");
        }
        fileToChoose_ = file;
        QTest::mouseClick(child<QAbstractButton>("FEFILELOOKUP"), Qt::LeftButton);
        QCOMPARE(messages_.last().title, QString("Choose File to View"));
        QVERIFY(w.browser()->pageText().contains("Nota local del cajero"));
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), file);
        QCOMPARE(w.browser()->lastFolder(), dir_.path());

        // Cancel keeps what was there.
        fileToChoose_.clear();
        QTest::mouseClick(child<QAbstractButton>("FEFILELOOKUP"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), file);
        QVERIFY(w.browser()->pageText().contains("Nota local del cajero"));
    }

    void hyperlinks() {
        openAndSettle("ana");
        QVERIFY(child<QAbstractButton>("BTNWEBREDZUN")->isEnabled());
        QTest::mouseClick(child<QAbstractButton>("BTNWEBREDZUN"), Qt::LeftButton);
        QCOMPARE(links_, QList<QUrl>{QUrl(web_.url("/redzun"))});
        // No call-centre page in this deployment: the item is disabled and does nothing.
        QVERIFY(!action("ACCIONESLLAMAGRATISCALLCENTER")->isEnabled());
        QVERIFY(!window_->trigger("ACCIONESLLAMAGRATISCALLCENTER"));
        QCOMPARE(links_.size(), 1);
    }

    // After a change of user the status bar shows the new user and the balance as that user may see it.
    void balanceDisplayAfterAChangeOfUser() {
        ui::MainWindow& w = openAndSettle("luis"); // level 1, MostrarSaldo 0: no balance
        QCOMPARE(zone(1), QString("Usuario: Luis Rojas"));
        QCOMPARE(zone(2), QString());
        ui_->changeLoginTo("ana", kPassword);
        action("ACCIONESCAMBIARDEUSUARIO")->trigger();
        QCOMPARE(w.controller().UsuarioActual(), QString("ana"));
        QCOMPARE(zone(1), QString("Usuario: Ana Mora"));
        QTRY_COMPARE(zone(2), QString("Saldo:       1,234,567"));
        QVERIFY(action("SUPERVISORCONSULTARSALDO")->isVisible());
    }


    // ---- the end of the program ----

    void endingButtons_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esconder") << "BUTTON6";
        QTest::newRow("F10 = Salir") << "BUTTON5";
        QTest::newRow("F10 key") << "F10";
        QTest::newRow("close request") << "close";
    }
    void endingButtons() {
        QFETCH(QString, how);
        ui::MainWindow& w = openAndSettle("ana");
        QSignalSpy ended(&w, &ui::MainWindow::terminado);
        if (how == "F10") {
            activate(w);
            QTest::keyClick(&w, Qt::Key_F10);
        }
        else if (how == "close")
            w.close();
        else
            QTest::mouseClick(child<QAbstractButton>(how), Qt::LeftButton);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended_, 1);
        QVERIFY(!w.isVisible());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QCOMPARE(glo_.APPNUM, qint64(0));
        QVERIFY(!w.trigger("SUPERVISORCONSULTARSALDO")); // nothing acts any more
    }

    void socketAbajoEndsTheProgram() {
        server_.setReply("saldo", ScriptedReply::socketAbajo());
        ui::MainWindow& w = open("ana");
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 5000);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text, QString("Servicio de venta de PINES esta caido"));
        QVERIFY(!w.isVisible());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
    }

    void serverMessagesTab() {
        ui::MainWindow& w = openAndSettle("ana");
        glo_.MENSAJESERVIDOR = "Mensaje nuevo\nMensaje viejo";
        child<QTabWidget>("SHEET1")->setCurrentIndex(1);
        QCOMPARE(child<QPlainTextEdit>("GLO:MENSAJESERVIDOR")->toPlainText(), glo_.MENSAJESERVIDOR);
        Q_UNUSED(w);
    }

};

QTEST_MAIN(TestMainWindow)
#include "moc_MainWindowFixture.cpp"
#include "tst_main_window.moc"
