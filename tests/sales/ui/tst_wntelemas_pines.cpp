// The top-up and mobile PIN window offscreen in mode "0" (ICE mobile PINs), and its favourites form and list,
// driven through the controls' object names against the authorisation server double (fixture in
// tst_wntelemas_fixture.h).
#include "sales/ui/tst_wntelemas_fixture.h"

// Drives the window from a control click to the request at the server double, then to the stored
// sale, the printed job and the messages shown. The inherited slots give each test a new terminal,
// so replies, settings and message lists start clean, and abrir builds the window from that state.
// Replies, cached-stock flags and automatic confirmation are therefore set before abrir. A
// dialog's handler is armed with cuandoAparezca before the click that opens it, because the click
// returns only after the dialog has closed.
class TestWnTeleMasPines : public WnTeleMasFixture {
    Q_OBJECT

  private slots:
    // ---- Mode "0": ICE mobile PINs ----

    void stockIsAskedOnceAndHidesButtons() {
        // Only mov10000 is 1, and one button disappears; the 2,500 button, whose entry is 0,
        // stays. A 1 here therefore hides a button rather than counting stock.
        t_->server.setReply("existencia",
                            ScriptedReply::whole(AuthServerDouble::replyXml({{"operacion", "existencia"},
                                                                             {"mov2500", "0"},
                                                                             {"mov5000", "0"},
                                                                             {"mov10000", "1"},
                                                                             {"mov2000", "0"},
                                                                             {"mov1500", "0"},
                                                                             {"mov1000", "0"},
                                                                             {"mov500", "0"}})));
        wnTeleMas* w = abrir("0");
        QVERIFY(w);
        // The stock reply arrives through the event loop after the window is open, so this check
        // has to poll.
        QTRY_VERIFY(!control<QAbstractButton>(w, "BTNTELEMAS200")->isVisible());
        QVERIFY(control<QAbstractButton>(w, "BTNTELEMAS60")->isVisible());
        auto* sheet1 = control<QTabWidget>(w, "SHEET1");
        QVERIFY(sheet1->isTabVisible(0));
        QVERIFY(!sheet1->isTabVisible(1));
        w->close();
        // Only the window is destroyed; t_ lives on, so the second window finds the stock answer
        // the first one left in the terminal.
        w_.reset();
        w = abrir("0");
        QVERIFY(w);
        // No polling this time: the stored answer must already have been applied when abrir
        // returns.
        QVERIFY(!control<QAbstractButton>(w, "BTNTELEMAS200")->isVisible());
        // Gives a wrongly repeated stock request time to reach the double; without the pause the
        // count of 1 could pass too early.
        QTest::qWait(20);
        QCOMPARE(t_->server.requests().size(), 1);
    }

    void mobilePinSaleSpanishAndEnglish_data() {
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<QString>("golden");
        QTest::newRow("Spanish") << false << "icemovil_es_driver.txt";
        QTest::newRow("English") << true << "icemovil_en_driver.txt";
    }
    void mobilePinSaleSpanishAndEnglish() {
        QFETCH(bool, ingles);
        QFETCH(QString, golden);
        // The row is read, changed and written back whole, so the fields not named here keep their
        // values.
        storage::Configuracion c = config();
        c.GATEWAYSWITCH = ingles ? 0 : 1;
        c.USEFTP = ingles ? 0 : 1;
        guardar(c);
        t_->glo.LFTM = ingles ? 0 : 2;
        t_->glo.CORTEPAPELTM = ingles ? 0 : 1;
        // Marks the stock as already known, so the single request counted below is the sale and
        // not a stock query.
        t_->glo.ExistenciaEnCache = 1;
        // Each language fills a different footer line and leaves the other empty, so both
        // positions and the empty case are covered.
        t_->server.setReply(
            "vender", ScriptedReply::whole(respuestaPin(t_->server, "1234-5678-9012", ingles ? "30" : "5",
                                                        ingles ? "" : "Marque *888# para consultar",
                                                        ingles ? "Gracias por su compra" : "")));
        wnTeleMas* w = abrir("0", "mrojas");
        QVERIFY(w);
        if (ingles)
            control<QCheckBox>(w, "LOC:IMPRIMIRENINGLES")->click();
        // Filled inside the dialog and compared after the click; if the dialog never appeared it
        // would still be empty and the comparison would fail.
        QString vuelto;
        cuandoAparezca("ConfirmarVenta", [&](QWidget* d) {
            QCOMPARE(control<QLabel>(d, "ROU:TIPOTARJETA")->text(), QString("PREPAGO MOVIL"));
            QCOMPARE(control<QLabel>(d, "ROU:MONEDA")->text(), QString("COLONES"));
            QCOMPARE(control<QLabel>(d, "ROU:VALORPIN")->text(), QString("2,500.00"));
            auto* efectivo = control<QLineEdit>(d, "ROU:MONTO");
            efectivo->clear();
            QTest::keyClicks(efectivo, "5000");
            QTest::keyClick(efectivo, Qt::Key_Return); // Enter = Calcular Vuelto
            // Cash of 5000 less the price of 2500 leaves 2500, shown as "2,500.00".
            vuelto = control<QLabel>(d, "ROU:VUELTO")->text();
            // Enter in the cash field may only work out the change; it must not accept the sale.
            QVERIFY(d->isVisible());
            click(d, "BTNACCEPTAR"); // "F4 = Acceptar", pressed through the button itself
        });
        click(w, "BTNTELEMAS60");
        QCOMPARE(vuelto, QString("2,500.00"));
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(t_->server.requests().size(), 1);
        // The golden request is written for the default clerk, so login and name are swapped for
        // those of the clerk signed in here.
        QCOMPARE(t_->server.requests()[0].raw, tt::golden("vender_mov_2500.xml", {{"chksm", t_->chksm()}})
                                                   .replace("cajero1", "mrojas")
                                                   .replace("Ana Mora", "Maria Rojas"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("MOV"));
        // The PIN is stored scrambled; applying the deployment's scrambler gives back the readable
        // digits.
        QCOMPARE(link::deploymentScrambler(t_->deployment).apply(rows[0].PinSecreto),
                 QString("1234-5678-9012"));
        QCOMPARE(driver_.jobs.size(), 1);
        const QString why = diferencia(driver_.lastJob()->pieces, piezas(golden));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
    }

    void noStockShowsItsMessageAndRecordsNothing() {
        t_->glo.ExistenciaEnCache = 1;
        // "NO HAY" travels in the PIN field, scrambled like a real PIN, so it can be recognised
        // only after unscrambling.
        t_->server.setReply("vender", ScriptedReply::whole(respuestaPin(t_->server, "NO HAY", "5", "", "")));
        // Must precede abrir, because entorno installs the automatic answer only when this value
        // is not negative.
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("0");
        QVERIFY(w);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w)); // the key is what is tested: its window must be active
        QTest::keyClick(w, Qt::Key_F2); // the ¢2,500 button's key
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(t_->textos(), QStringList{"No hay Pines de 2500 disponibles"});
        QCOMPARE(t_->mensajes[0].title, QString("informacion"));
        QVERIFY(filas().isEmpty());
        QVERIFY(driver_.jobs.isEmpty());
    }

    // ---- Favourites ----

    void favouritesFormAndList() {
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        darDeAltaFavorito(w, "88887777", "MARIA PEREZ");
        // Added after MARIA on purpose: insertion order and name order differ, so the name tab's
        // sorting shows below.
        darDeAltaFavorito(w, "22223333", "ANA MORA");
        QCOMPARE(control<QTreeWidget>(w, "LIST")->topLevelItemCount(), 2);

        // A number already stored is refused and the form stays open until cancelled.
        bool abiertoTrasOk = false;
        cuandoAparezca("actFavoritos", [&](QWidget* form) {
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NUMERO"), "88887777");
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NOMBRE"), "OTRO");
            QTest::mouseClick(control<QAbstractButton>(form, "OK"), Qt::LeftButton);
            // Read between OK and CANCEL, since the form is gone by the time the click on INSERT
            // returns.
            abiertoTrasOk = form->isVisible();
            QTest::mouseClick(control<QAbstractButton>(form, "CANCEL"), Qt::LeftButton);
        });
        click(w, "INSERT");
        QVERIFY(abiertoTrasOk);
        QCOMPARE(t_->mensajes.size(), 1);
        QVERIFY(t_->mensajes[0].text.contains("ya existe"));
        QCOMPARE(control<QTreeWidget>(w, "LIST")->topLevelItemCount(), 2);

        // The name tab lists by name; typing in its locator moves to the first match.
        auto* sheet3 = control<QTabWidget>(w, "SHEET3");
        sheet3->setCurrentIndex(1);
        auto* lista = control<QTreeWidget>(w, "LIST");
        QCOMPARE(lista->topLevelItem(0)->text(1), QString("ANA MORA"));
        // Lower-case "mar" has to find "MARIA PEREZ" on the second row, so the search ignores case
        // and the selection really moves.
        QTest::keyClicks(control<QLineEdit>(w, "NUNF:NOMBRE"), "mar");
        QCOMPARE(lista->currentItem()->text(0), QString("88887777"));

        // Change the highlighted one.
        cuandoAparezca("actFavoritos", [](QWidget* form) {
            QCOMPARE(control<QLabel>(form, "ACTIONMESSAGE")->text(), QString("Cambiar Numero Favorito"));
            auto* nombre = control<QLineEdit>(form, "NUNF:NOMBRE");
            // Typed keys are added to the text already there, so the old name has to be emptied
            // first.
            nombre->clear();
            QTest::keyClicks(nombre, "MARIA PEREZ SOTO");
            QTest::mouseClick(control<QAbstractButton>(form, "OK"), Qt::LeftButton);
        });
        click(w, "CHANGE");
        QCOMPARE(lista->currentItem()->text(1), QString("MARIA PEREZ SOTO"));

        // Delete after the confirmation.
        click(w, "DELETE");
        // The fixture's delete confirmation logs its question as a message and answers yes, so the
        // last message is that question.
        QCOMPARE(t_->mensajes.last().text, telemas::confirmacionBorrar());
        QCOMPARE(lista->topLevelItemCount(), 1);
        // The highlighted row, 88887777, is the one removed.
        QCOMPARE(lista->topLevelItem(0)->text(0), QString("22223333"));
    }
};

// Qt Test finds init, cleanup and the other special slots through the meta-object, so those
// inherited from the fixture run as well.
QTEST_MAIN(TestWnTeleMasPines)
#include "tst_wntelemas_pines.moc"
#include "moc_tst_wntelemas_fixture.cpp"
