// The top-up and mobile PIN window offscreen, driven through its controls' object names against the
// authorisation server double, with the sign-in kit answering from a script, the real confirmation window and
// favourites form, the recording printer driver and a scripted print question: opening, the top-ups end to
// end, their receipts and vouchers, the rights. The timer's ticks are given by hand. The PIN sales and the
// favourites have their own file (tst_wntelemas_pines.cpp).
#include "sales/ui/tst_wntelemas_fixture.h"

// Qt Test calls each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. The usual path is to script the server's reply, open the
// window in one of its modes, fill the form, press BUTTON5 (Recargar) and then wait for the
// outcome in the recorded sales, the print jobs and the messages. Work after the click runs on the
// event loop, so its results are polled with the QTRY macros.
class TestWnTeleMas : public WnTeleMasFixture {
    Q_OBJECT

  private slots:
    // ---- Opening ----

    void signsInAndShowsItsControls() {
        // The argument picks the operator: "1" is Kolbi, "2" Full Movil and "3" Tuyo, as the
        // images and operations checked in the other tests show.
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnVentasZun"));
        QCOMPARE(w->windowTitle(), QString("Ventas Recarga Prepago Celular Vendedor: Ana Mora"));
        // The queue holds one entry for each sign-in in force, so opening adds one, and closing,
        // at the end of this test, must take it away again.
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        // Captions are compared whole, so the blanks count: there are two after "F2 =" and one at
        // the end of "F8 = ¢ 500 ". The & marks the keyboard mnemonic, and text() returns it along
        // with the rest.
        const QList<QPair<QString, QString>> captions = {
            {"BTNTELEMAS60", QString::fromUtf8("F2 =  ¢ 2,500")},
            {"BTNTELEMAS100", QString::fromUtf8("F3 =  ¢ 5,000")},
            {"BTNTELEMAS200", QString::fromUtf8("F4 =  ¢ 10,000")},
            {"BUTTON11", QString::fromUtf8("F5 = ¢ 2,000")},
            {"BUTTON10", QString::fromUtf8("F6 = ¢ 1,500")},
            {"BUTTON9", QString::fromUtf8("F7 = ¢ 1,000")},
            {"BUTTON8", QString::fromUtf8("F8 = ¢ 500 ")},
            {"BUTTON7", "&Limpiar"},
            {"BUTTON5", "&Recargar"},
            {"BUTTON12", "Regresar a venta de PINES"},
            {"CLOSE", "F10 = Cerrar esta ventana"},
            {"LOC:RECARGARDENUEVO", "Recargar de nuevo"},
            {"LOC:IMPRIMIRENINGLES", "Imprimir En Ingles"},
            {"INSERT", "Insertar"},
            {"CHANGE", "Cambiar"},
            {"DELETE", "Borrar"},
            {"BUTTON15", "Seleccionar"}};
        for (const auto& [name, caption] : captions) {
            // The pointer is checked before it is used, and the failure text is the object name,
            // so a renamed control is reported by name instead of crashing the test.
            auto* b = control<QAbstractButton>(w, name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), caption);
        }
        auto* sheet1 = control<QTabWidget>(w, "SHEET1");
        auto* sheet2 = control<QTabWidget>(w, "SHEET2");
        // Hiding a tab does not renumber the others, so these indexes hold even for the tabs
        // checked as hidden further down.
        QCOMPARE(sheet1->tabText(0), QString("&PINES ELECTRONICOS"));
        QCOMPARE(sheet1->tabText(1), QString("&TIEMPO AIRE"));
        QCOMPARE(sheet2->tabText(0), QString("Recarga"));
        QCOMPARE(sheet2->tabText(1), QString("Mensaje"));
        QCOMPARE(sheet2->tabText(2), QString("Favoritos"));
        // Kolbi: the top-up tab, without the message tab.
        QVERIFY(!sheet1->isTabVisible(0));
        QVERIFY(sheet1->isTabVisible(1));
        QVERIFY(sheet2->isTabVisible(0));
        QVERIFY(!sheet2->isTabVisible(1));
        QVERIFY(sheet2->isTabVisible(2));
        QCOMPARE(
            control<QLabel>(w, "AVISO")->text(),
            QString("Asegurese que el numero y el monto este correcto NO hay reversiones para recargas!"));
        // The image name is kept in a dynamic property because a pixmap cannot tell which file it
        // came from. The pixmap itself is checked next, to show that the named image really
        // loaded.
        QCOMPARE(control<QLabel>(w, "IMAGE4")->property("imagen").toString(), QString("kolbi"));
        QVERIFY(!control<QLabel>(w, "IMAGE4")->pixmap().isNull());
        // IMAGE7 shows only while a top-up waits for its answer;
        // silentServerRequeriesThenTimesOutAndCloses sees it visible.
        QVERIFY(!control<QLabel>(w, "IMAGE7")->isVisible());
        QCOMPARE(control<QLineEdit>(w, "NUNF:NUMERO")->toolTip(), QString("Numero de telefono a recargar"));
        QCOMPARE(control<QLineEdit>(w, "NUNF:NOMBRE")->toolTip(),
                 QString("Nombre quien le pertenece el telefono"));

        // Closing ends the window's own sign-in.
        QVERIFY(w->close());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    // Two ways for abrir() to return false: the sign-in is cancelled, or the user signs in but
    // lacks the right. Neither may leave an entry in the sign-in queue. The second is the stricter
    // case, because a sign-in did succeed and has to be undone.
    void refusedOpenings() {
        ui_->cancelSignIn();
        wnTeleMas cancelled("1", t_->glo, t_->deployment, entorno());
        QVERIFY(!cancelled.abrir());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());

        ui_->signInAs("pedro", kPassword);
        wnTeleMas sinDerecho("1", t_->glo, t_->deployment, entorno());
        QVERIFY(!sinDerecho.abrir());
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
        // Gives the event loop time to deliver a request that might have been queued; without the
        // wait, the empty list below would prove nothing.
        QTest::qWait(20);
        QVERIFY(t_->server.requests().isEmpty());
    }

    void noLoginSwitchUsesTheCurrentSignIn() {
        ui_->signInAs("cajero1", kPassword);
        // Stands for the main window's sign-in and holds its queue entry until the end of this
        // function. The titles it recorded are cleared next, so that any title found later could
        // only come from the window under test.
        SignIn principal(t_->glo, ds_LoginText("QRCliente | Main", "Main"));
        ui_->titles.clear();
        t_->glo.NoUsarLoginEnVenta = 1;
        wnTeleMas w("3", t_->glo, t_->deployment, entorno());
        QVERIFY(w.abrir());
        QVERIFY(ui_->titles.isEmpty()); // no sign-in window
        // Still one: the window shares the existing sign-in and adds no entry. That is also why
        // closing it must remove none.
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        QCOMPARE(w.windowTitle(), QString("Ventas Recarga Prepago Celular Vendedor: Ana Mora"));
        QCOMPARE(control<QLabel>(&w, "IMAGE4")->property("imagen").toString(), QString("~tuyo_grande.jpg"));
        QVERIFY(w.close());
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1); // the main window's sign-in stays
    }

    void factoryOfTheMainWindowsActionTable() {
        // fabrica() returns a callable that takes a parent and a mode and gives back an opened
        // window, or null when opening fails, as the cancelled sign-in at the end shows. The
        // parent is null here, so the unique_ptr owns the window.
        auto fabrica = wnTeleMas::fabrica(t_->glo, t_->deployment, entorno());
        ui_->signInAs("cajero1", kPassword);
        std::unique_ptr<QWidget> w(fabrica(nullptr, "2"));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString("wnTeleMas"));
        QCOMPARE(control<QLabel>(w.get(), "IMAGE4")->property("imagen").toString(),
                 QString("~virtualis1.jpg"));
        w->close();
        ui_->cancelSignIn();
        QVERIFY(!fabrica(nullptr, "1"));
    }

    // ---- Kolbi top-up from a favourite, end to end ----

    void kolbiTopUpFromAFavourite() {
        // The reply carries the number with the 506 prefix although the clerk enters only eight
        // digits. The recorded sale and the server message take the long form, while the
        // confirmation shows the short one.
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        darDeAltaFavorito(w, "88887777", "Maria Perez");
        QCOMPARE(control<QTreeWidget>(w, "LIST")->topLevelItemCount(), 1);
        // Choosing the favourite fills in the number and the name and brings TAB3 to the front, so
        // only the amount is left to type.
        elegirFavorito(w, "88887777");
        QCOMPARE(control<QLineEdit>(w, "LOC:NUMERO")->text(), QString("88887777"));
        QCOMPARE(control<QLineEdit>(w, "LOC:NOMBRESELECT")->text(), QString("Maria Perez"));
        QCOMPARE(control<QTabWidget>(w, "SHEET2")->currentWidget()->objectName(), QString("TAB3"));
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");

        QString tipo, moneda;
        // The handler has to be in place before BUTTON5 is clicked: the click does not return
        // until the confirmation is closed, and tipo and moneda are read straight after it. A
        // failed check inside the lambda leaves only the lambda, not the test.
        cuandoAparezca("ConfirmarVenta", [&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QString("Confimacion de venta de PIN"));
            tipo = control<QLabel>(d, "ROU:TIPOTARJETA")->text();
            moneda = control<QLabel>(d, "ROU:MONEDA")->text();
            QVERIFY(control<QLabel>(d, "AVISO")->text().startsWith("POR FAVOR VERIFIQUE CON EL CLIENTE"));
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, "BUTTON5");
        QCOMPARE(tipo, QString("KOLBI TIEMPO AIRE"));
        // The confirmation groups the digits for reading to the customer: 88887777 becomes
        // 8888-7777.
        QCOMPARE(moneda, QString("8888-7777"));
        QTRY_VERIFY(!w->isVisible()); // asked, printed, closed
        QCOMPARE(t_->server.requests().size(), 1);
        // The request is compared byte for byte with the stored sample, so a change in field order
        // or spacing fails here too.
        QCOMPARE(t_->server.requests()[0].raw, tt::golden("ta_ice_rec_816.xml"));
        // One top-up sent uses up one sequence number; cancelledConfirmationSendsNothing checks
        // that a cancelled one uses none.
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial + 1);

        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        // The serial number is built from the number in the reply and the 12345678 that came with
        // it, joined by a hyphen. The favourite's name is stored in RacZip.
        QCOMPARE(rows[0].NumeroSerieTarjeta, QString("50688887777-12345678"));
        QCOMPARE(rows[0].RacZip, QString("Maria Perez"));
        QCOMPARE(rows[0].CodigoVendedor, QString("cajero1"));
        QVERIFY(
            t_->glo.MENSAJESERVIDOR.startsWith("Tiempo Aire 50688887777 Monto: 1000 Expira: 30 dias\r\n"));
        QCOMPARE(pregunta_.asked.size(), 1);
        QCOMPARE(pregunta_.asked[0].title, QString("ICE recarga Respuesta"));
        QCOMPARE(driver_.jobs.size(), 1);
        // diferencia() gives an empty text when the printed pieces match the sample, otherwise a
        // description that becomes the failure message.
        const QString why = diferencia(driver_.lastJob()->pieces, piezas("kolbi_favorito_driver.txt"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
        // The window closed itself after printing, and that path must end its sign-in just as
        // closing by hand does.
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    void silentServerRequeriesThenTimesOutAndCloses() {
        // The server accepts requests but never answers, so the top-up stays pending and only the
        // ticks move it on to its re-queries and the final timeout.
        t_->server.setDefaultReply(ScriptedReply::silent());
        // With this set the confirmation is accepted without a handler from the test, so the click
        // below goes straight on to the request.
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_COMPARE(t_->server.requests().size(), 1);
        // While an answer is pending, neither Recargar nor the amount buttons may be usable;
        // otherwise a second top-up could start on top of the first.
        QVERIFY(!control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        QVERIFY(control<QLabel>(w, "IMAGE7")->isVisible());
        for (const char* b :
             {"BTNTELEMAS60", "BTNTELEMAS100", "BTNTELEMAS200", "BUTTON11", "BUTTON10", "BUTTON9", "BUTTON8"})
            QVERIFY2(!control<QAbstractButton>(w, b)->isEnabled(), b);
        // Limpiar clears the form but does not offer Recargar again while the top-up waits.
        click(w, "BUTTON7");
        QVERIFY(control<QLineEdit>(w, "LOC:NUMERO")->text().isEmpty());
        QVERIFY(!control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        // The window cannot be closed while the top-up waits.
        click(w, "CLOSE");
        QVERIFY(w->isVisible());
        w->controller().tick();
        // close() is tried as well as the CLOSE button, because closing through the window's frame
        // bypasses the button. Both must be refused while the top-up is pending.
        QVERIFY(!w->close());
        QCOMPARE(control<QProgressBar>(w, "PROGRESSBAR")->value(), 2);
        QCOMPARE(control<QLabel>(w, "LOC:ENESPERADERESPUESTA")->text(), QString("2"));
        // The tick counter stands at 2, as the bar has just shown, so i is the count before each
        // tick and i + 1 the count after it. A re-query is due when i + 1 matches the next entry
        // of TicksReconsulta; the % 5 keeps the index inside the table once all five have been
        // sent. The last pass brings the counter to TickAbandono, where the window gives up.
        int reconsultas = 0;
        for (int i = 2; i < telemas::TickAbandono; ++i) {
            w->controller().tick();
            if (i + 1 == telemas::TicksReconsulta[reconsultas % 5]) {
                ++reconsultas; // the re-query reaches the server before the next tick, 1.25 seconds later
                QTRY_COMPARE(int(t_->recibidas("reconsulta").size()), reconsultas);
            }
        }
        QCOMPARE(t_->recibidas("reconsulta").size(), 5);
        QCOMPARE(t_->textos(), QStringList{telemas::MensajeTimeout});
        QTRY_VERIFY(!w->isVisible());
        // With no answer there is no sale to record, even though the request and five re-queries
        // went out.
        QVERIFY(filas().isEmpty());
    }

    // One row per operator: window mode, server operation, transaction id for the reply, expected
    // request and expected serial receipt. The row name appears in the test's output.
    void fullMovilAndTuyo_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QString>("transid");
        QTest::addColumn<QString>("solicitud");
        QTest::addColumn<QString>("recibo");
        QTest::newRow("Full Movil") << "2"
                                    << "ta_fmovil_rec"
                                    << "FM00012345"
                                    << "ta_fmovil_rec_816.xml"
                                    << "fullmovil_serial.txt";
        QTest::newRow("Tuyo") << "3"
                              << "ta_tuyo_rec"
                              << "0012345678"
                              << "ta_tuyo_rec_816.xml"
                              << "tuyo_serial.txt";
    }
    void fullMovilAndTuyo() {
        QFETCH(QString, modo);
        QFETCH(QString, operacion);
        QFETCH(QString, transid);
        QFETCH(QString, solicitud);
        QFETCH(QString, recibo);
        // RS232 at 1 sends the receipt to the serial port. It is saved before the window opens, so
        // that the sale runs with it.
        storage::Configuracion c = config();
        c.RS232 = 1;
        guardar(c);
        // A pseudo terminal plays the printer: "com1" is pointed at its slave end and the test
        // reads from the other end what was printed.
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        t_->deployment.setValue("com1", pty.slavePath());
        t_->deployment.setValue(QString::fromLatin1(receipts::WebFullMovilKey), "www.fullmovil.example");
        t_->server.setReply(operacion,
                            ScriptedReply::whole(tt::respuestaRecarga(operacion, "88887777", "00", transid)));
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir(modo);
        QVERIFY(w);
        darDeAltaFavorito(w, "88887777", "Maria Perez");
        elegirFavorito(w, "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(t_->server.requests()[0].raw, tt::golden(solicitud));
        // The sample is kept in a readable form and turned into printer bytes for the comparison.
        // On failure the received bytes are turned back, so that the message can be read.
        const QByteArray expected = escpos::fromReadable(QString::fromUtf8(tt::golden(recibo)));
        const QByteArray got = fakes::readPrinted(pty, expected.size());
        QVERIFY2(got == expected, qPrintable(escpos::toReadable(got)));
        QCOMPARE(filas().size(), 1);
    }

    // The configuration window's settings reach the next receipt with no restart: first the serial port
    // switched on there, then print-to-file; the same top-up's receipt goes to the port, then to the file
    // (private to the terminal's user) and no longer to the port.
    void printSettingsOfTheConfigurationWindowTakeEffectAtTheNextReceipt() {
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        t_->deployment.setValue("com1", pty.slavePath());
        t_->deployment.setValue(QString::fromLatin1(receipts::WebFullMovilKey), "www.fullmovil.example");
        t_->server.setReply("ta_fmovil_rec", ScriptedReply::whole(tt::respuestaRecarga(
                                                 "ta_fmovil_rec", "88887777", "00", "FM00012345")));
        confirmacionesAutomaticas_ = 1;
        const QByteArray recibo =
            escpos::fromReadable(QString::fromUtf8(tt::golden("fullmovil_serial.txt")));
        // The name typed later is ".\recargas.prn", a relative path with a backslash, and it must
        // end up as this file in the test's directory.
        const QString archivo = t_->dir.filePath("recargas.prn");

        QStringList avisos;
        // Runs the real configuration window once: open, bring up the printer page, apply the
        // given change, save. Its messages collect in avisos instead of opening a box, and it is
        // told that the user is a supervisor. The lambda returns nothing because QVERIFY and
        // QCOMPARE leave with a plain return.
        auto configurar = [&](const std::function<void(wnConfiguracion*)>& cambiar) {
            EntornoConfiguracion e;
            e.mostrar = [&](const QString& texto, const QString&) { avisos << texto; };
            e.esSupervisor = [] { return true; };
            wnConfiguracion c(t_->glo, e);
            QVERIFY(c.abrir());
            c.show();
            auto* hoja = control<QTabWidget>(&c, "SHEET1");
            QVERIFY(hoja);
            // Controls on a page that is not current are hidden. The right page is found by asking
            // which one contains the print-to-file box, so the order of the tabs does not matter.
            for (int i = 0; i < hoja->count(); ++i)
                if (hoja->widget(i)->isAncestorOf(control<QWidget>(&c, "GLO:IMPRIMIRARCHIVO")))
                    hoja->setCurrentIndex(i); // the printer tab
            cambiar(&c);
            click(&c, "BUTTON2"); // Guardar
            QCOMPARE(c.result(), int(QDialog::Accepted));
        };
        auto recargar = [&] {
            wnTeleMas* w = abrir("2");
            QVERIFY(w);
            QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
            QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
            click(w, "BUTTON5");
            QTRY_VERIFY(!w->isVisible());
            // Destroys the closed window, so the next call starts with a newly opened one, while
            // the program's settings in t_ carry on from one receipt to the next.
            w_.reset();
        };

        configurar([](wnConfiguracion* c) {
            auto* rs232 = control<QCheckBox>(c, "CON:RS232");
            QVERIFY(rs232 && !rs232->isChecked() && rs232->isEnabled());
            rs232->click();
            QVERIFY(rs232->isChecked());
        });
        QVERIFY(avisos.contains("Grabado Exitosamente"));
        recargar();
        QByteArray llegado;
        // Bytes may arrive in several pieces. The condition is evaluated again at each poll, so +=
        // gathers them until there are enough; any surplus also ends the wait and then fails the
        // comparison.
        QTRY_VERIFY((llegado += pty.readAvailable()).size() >= recibo.size());
        QCOMPARE(llegado, recibo);
        QVERIFY(!QFileInfo::exists(archivo));
        QVERIFY(driver_.jobs.isEmpty());

        configurar([&](wnConfiguracion* c) {
            // The serial port stays switched on, so the second receipt shows that print-to-file
            // takes precedence over it.
            QVERIFY(control<QCheckBox>(c, "CON:RS232")->isChecked());
            // Inside this lambda archivo is the checkbox; it hides the file path of the same name
            // outside.
            auto* archivo = control<QCheckBox>(c, "GLO:IMPRIMIRARCHIVO");
            QVERIFY(archivo && !archivo->isChecked() && archivo->isEnabled());
            archivo->click();
            QVERIFY(archivo->isChecked());
            auto* nombre = control<QLineEdit>(c, "GLO:NOMBREARCIVO");
            QVERIFY(nombre && nombre->isEnabled());
            nombre->clear();
            QTest::keyClicks(nombre, ".\\recargas.prn");
        });
        QCOMPARE(t_->glo.IMPRIMIRARCHIVO, 1);
        t_->server.setReply("ta_fmovil_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_fmovil_rec", "88887777", "00", "FM00012345")
                                                     .replace("700123", "700124"))); // the next sale's number
        recargar();
        QFile f(archivo);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(archivo));
        // Apart from the sale number the two receipts must be identical. The replacement works on
        // a copy because replace() changes the array in place and recibo is const.
        QCOMPARE(f.readAll(), QByteArray(recibo).replace("#700123\n", "#700124\n"));
        QCOMPARE(int(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)), 0);
        QCOMPARE(filas().size(), 2);
        // The first receipt was read from the port completely, so anything found here would belong
        // to the second one.
        QVERIFY(pty.readAvailable().isEmpty());
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
    }

    void recargarDeNuevoKeepsTheWindowForAnother() {
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        confirmacionesAutomaticas_ = 1;
        // Answers No to the print question, so the sales are recorded but no job reaches the
        // driver.
        pregunta_.answer = false;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        // Clicked once, before the loop: the box has to stay ticked for the window to remain open
        // after the second top-up as well.
        control<QCheckBox>(w, "LOC:RECARGARDENUEVO")->click();
        // The first pass gets sale 700123 and the second 700124, set at the end of the first.
        // After each one the form must be empty and the bar back at 0, since the next pass types
        // into the same fields without clearing them.
        for (int vez = 1; vez <= 2; ++vez) {
            QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
            QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
            click(w, "BUTTON5");
            QTRY_COMPARE(filas().size(), vez);
            // Waited for separately, because the sale may already be recorded before the window is
            // ready for another.
            QTRY_VERIFY(control<QAbstractButton>(w, "BUTTON5")->isEnabled());
            QVERIFY(w->isVisible());
            QVERIFY(control<QLineEdit>(w, "LOC:NUMERO")->text().isEmpty());
            QVERIFY(control<QLineEdit>(w, "LOC:MONTOTA")->text().isEmpty());
            QCOMPARE(control<QProgressBar>(w, "PROGRESSBAR")->value(), 0);
            // The next reply is another sale.
            t_->server.setReply(
                "ta_ice_rec",
                ScriptedReply::whole(
                    tt::respuestaRecarga("ta_ice_rec", "50688887777").replace("700123", "700124")));
        }
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial + 2);
        QVERIFY(driver_.jobs.isEmpty()); // answered No twice
    }

    void voucherPrinterKindsGoToTheVoucherReports() {
        storage::Configuracion c = config();
        // Kind 2 is a voucher printer: the receipt goes to the voucher reports and not to the text
        // driver. The printer named next does not exist, so printing fails, and the one message
        // shown must name it.
        c.TipoImpresora = 2;
        c.NOMBREIMPRESORA = "Impresora que no existe";
        guardar(c);
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(filas().size(), 1); // recorded whatever the voucher does
        QVERIFY(driver_.jobs.isEmpty());
        QCOMPARE(t_->mensajes.size(), 1);
        QVERIFY2(t_->mensajes[0].text.contains("Impresora que no existe"), qPrintable(t_->mensajes[0].text));
    }

    void voucherPrinterKindPrintsTheTopUpVoucher() {
        storage::Configuracion c = config();
        c.TipoImpresora = 2;
        c.NOMBREIMPRESORA = "Epson LX";
        c.GATEWAYSWITCH = 0;
        guardar(c);
        t_->glo.VistaPreliminarPin = 1;
        const QString pdf = t_->dir.filePath("comprobante.pdf");
        // The printing chain is real down to the output, which writes a PDF and knows a single
        // printer, "Epson LX". Each object here uses the ones before it, so they are declared in
        // that order.
        receipts::PdfVoucherOutput output(pdf, {"Epson LX"});
        RecordingLauncher launcher;
        receipts::VoucherPrinter printer(t_->glo, Scrambler(fakes::TestScrambleKey), receipts::VoucherWebAddresses{}, output,
                                         CashDrawer("/opt/vexa/bin/abrir-gaveta", launcher));
        clerk::RecordingMessages avisos;
        // Takes the same settings that were just saved, so the window and the reports agree on the
        // printer and its kind.
        receipts::VoucherReports vouchers(printer, c, "Ana Mora", avisos);
        // The fixture now points at an object local to this test, so the pointer is cleared again
        // once the window has closed.
        comprobantes_ = &vouchers;
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_VERIFY(!w->isVisible());
        comprobantes_ = nullptr;
        QCOMPARE(filas().size(), 1);
        QVERIFY(driver_.jobs.isEmpty()); // no text receipt for a voucher printer
        QVERIFY2(avisos.shown.isEmpty(), qPrintable(avisos.texts().join(" / ")));
        QCOMPARE(output.calls.size(), 1);
        QCOMPARE(output.calls[0].mode, receipts::PdfVoucherOutput::Mode::Print); // no preview asked
        QCOMPARE(output.calls[0].printer, QString("Epson LX"));
        QVERIFY(launcher.starts.isEmpty()); // the drawer switch is off
        // Needs the pdftotext program on the path; the "-" makes it write to standard output.
        // simplified() turns line breaks and runs of blanks into single blanks, so the layout of
        // the page cannot split the words searched for.
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(20000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        // The number from the reply, 50688887777, appears on the voucher as (506) 8888-7777.
        QVERIFY2(words.contains("(506) 8888-7777"), qPrintable(words));
        QVERIFY2(words.contains("12345678"), qPrintable(words));
    }

    void tickerScrollsTheWarning() {
        // The clock is passed in, so no real time has to go by. Six calls, at 25, 50 and so on up
        // to 150, leave the first five characters of the warning on the label.
        qint64 ahora = 0;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        auto* ticker = control<QLabel>(w, "TT:TICKERTAPE");
        for (int i = 0; i <= 5; ++i)
            w->controller().avanzarTicker(ahora += 25);
        QCOMPARE(ticker->text(), QString("NO SE"));
    }

    void cancelledConfirmationSendsNothing() {
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "BTNCANCELAR"), Qt::LeftButton);
        });
        click(w, "BUTTON5");
        QCOMPARE(t_->textos(), QStringList{"Operacion cancelada"});
        // Closing the confirmation any other way cancels too.
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) { d->close(); });
        // Works without typing anything again: cancelling leaves the number and the amount in the
        // form, so the clerk can correct them and retry.
        click(w, "BUTTON5");
        QCOMPARE(t_->textos(), (QStringList{"Operacion cancelada", "Operacion cancelada"}));
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial);
        QVERIFY(control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        // Lets a request that might have been queued reach the server double before the list is
        // checked.
        QTest::qWait(20);
        QVERIFY(t_->server.requests().isEmpty());
    }

    // Ctrl+F8 (AsignarAcceso): the rights window of area wnTeleMas with its single item, for a supervisor
    // only; a clerk is told access is restricted.
    void asignarAccesoOpensTheRightsWindowOfItsArea() {
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        auto* acceso = w->findChild<QShortcut*>("AsignarAcceso");
        QVERIFY(acceso);
        QCOMPARE(acceso->key(), QKeySequence(Qt::CTRL | Qt::Key_F8));
        // The signal is emitted directly because a real key press would trigger the shortcut only
        // in an active window.
        emit acceso->activated();
        QVERIFY(ui_->accessWindows.isEmpty());
        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        w_.reset();

        QStringList items;
        // Catches the item list handed to the rights window, which the double records by area name
        // only.
        ui_->onAccess = [&](LoginKit&, const QString&, const QStringList& list, qint64) { items = list; };
        QVERIFY(abrir("1", "jefe"));
        emit w_->findChild<QShortcut*>("AsignarAcceso")->activated();
        QCOMPARE(ui_->accessWindows, QStringList{"wnTeleMas"});
        QCOMPARE(items, QStringList{"Access"});
    }

    // The window asks the sign-in kit for its rights again each time it becomes active, so a change made
    // meanwhile is what it holds; nothing on the window depends on them once it is open: it stays open and
    // usable, with no message.
    void rightsAreReadAgainWhenTheWindowBecomesActive() {
        wnTeleMas* w = abrir("1", "lucia");
        QVERIFY(w);
        QCOMPARE(w->derechos(), 1);
        const int mensajes = ui_->messages.size();
        darDerechos(luciaId_, 0);
        QCOMPARE(w->derechos(), 1); // read when the window becomes active, not before
        // The event is sent by hand, since offscreen focus is not dependable. sendEvent() returns
        // after the event has been handled, so the new rights can be checked on the very next
        // line.
        QEvent activa(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activa);
        QCOMPARE(w->derechos(), 0);
        QVERIFY(w->isVisible());
        QCOMPARE(ui_->messages.size(), mensajes);
        QVERIFY(control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        QVERIFY(control<QLineEdit>(w, "LOC:NUMERO")->isEnabled());

        darDerechos(luciaId_, 1);
        QApplication::sendEvent(w, &activa);
        QCOMPARE(w->derechos(), 1);
        // With the right gone the next opening is refused.
        darDerechos(luciaId_, 0);
        w_.reset();
        // The right is checked at opening, so the same change that left the open window usable now
        // keeps a new one from opening.
        QVERIFY(!abrir("1", "lucia"));
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        darDerechos(luciaId_, 1);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWnTeleMas)
#include "tst_wntelemas.moc"
#include "moc_tst_wntelemas_fixture.cpp"
