// The SANAA payment windows offscreen, driven through their controls' object names against the SANAA double:
// a bill consulted and paid to its printed receipt, the receipt's preview and progress window, refused
// replies, the waiting window, and a payment reversed and paid again. The sign-in kit answers from a script;
// the windows' timers are ticked by hand. The closing has its own file (tst_sanaa_cierre.cpp).
#include "services/ui/tst_sanaa_fixture.h"

namespace {

// Calls `alAbrirse` once the window of that object name has been shown (from the event loop, after the show).
class VentanaAlAbrirse : public QObject {
  public:
    // Installing the filter on the application object lets it see events of windows that don't
    // exist yet, such as a modal one opened inside a click. It watches only while this object
    // lives, so a test must create it before the action that opens the window.
    VentanaAlAbrirse(const QString& nombre, std::function<void(QWidget*)> alAbrirse)
        : nombre_(nombre), alAbrirse_(std::move(alAbrirse)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // The filter receives the events of every object in the application's thread; the widget
        // test is what makes the cast on the next line valid.
        if (e->type() == QEvent::Show && o->isWidgetType() && o->objectName() == nombre_) {
            // The window may be destroyed between its show event and the timer's turn; the guarded
            // pointer then reads null and the callback is skipped.
            QPointer<QWidget> w(static_cast<QWidget*>(o));
            // The zero timer runs in the next event loop, including the nested loop of a modal
            // window, so the callback can act on that window while the test's own click has not
            // yet returned. With this object as context, a pending call is dropped when the
            // watcher is destroyed.
            QTimer::singleShot(0, this, [this, w] {
                if (w)
                    alAbrirse_(w);
            });
        }
        // False lets the event go on to its window; true would swallow the show event.
        return false;
    }

  private:
    QString nombre_;
    std::function<void(QWidget*)> alAbrirse_;
};

} // namespace

// Each test starts from what the fixture's init prepares: one bill with aviso 12345678 and total
// 1500, the correlative at 41, an empty list of messages and a clock fixed at 9:05. The tests can
// therefore run alone or in any order.
class TestSanaaVentanas : public SanaaVentanasFixture {
    Q_OBJECT

  private slots:
    // ---- Payment ----

    void opensWithItsTitleAndStatus() {
        auto w = abrirPago();
        QVERIFY(w);
        // value(0) yields an empty string if no sign-in was asked for, so the comparison fails
        // with a message where an index would go out of range.
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnPagoSANAA"));
        QCOMPARE(w->windowTitle(), QString("Pagos SANAA en Linea Cajero: Ana Mora"));
        QCOMPARE(texto(w.get(), "STATUS1"), QString("Usuario: Ana Mora"));
        QCOMPARE(texto(w.get(), "STATUS2"), QString("Estatus: Digite codigo comercial o numero de aviso"));
        QCOMPARE(control<QPushButton>(w.get(), "BUTTON3")->text(), QString("Limpiar"));
        QCOMPARE(control<QPushButton>(w.get(), "BUTTON2")->text(), QString("Cancelar"));
        QCOMPARE(control<QAction>(w.get(), "REVERSIONREVERSARPAGO")->text(), QString("Reversar Pago"));
        QCOMPARE(control<QAction>(w.get(), "CIERRECIERRE")->text(), QString("Cierre"));
        // The open window holds one entry in this queue and must give it back however it ends:
        // closed here, refused or paid in the tests below.
        QCOMPARE(glo_.colaAPPNUM.size(), 1);
        w->close();
        QCOMPARE(glo_.colaAPPNUM.size(), 0);
    }

    void userWithoutTheRightCannotOpen() {
        // The fixture saved right 0 for this user, so abrir() answers false and abrirPago returns
        // null; the refused window must leave no entry in the queue.
        QVERIFY(!abrirPago("lector"));
        QCOMPARE(glo_.colaAPPNUM.size(), 0);
    }

    void consultShowsTheBillAndPayPrintsTheReceipt() {
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        QCOMPARE(texto(w.get(), "LOC:VALORCONSULTA"), QString());
        QCOMPARE(texto(w.get(), "DTA:NOMBRE"), kNombre);
        QCOMPARE(texto(w.get(), "DTA:CUENTACOMERCIAL"), QString("001234567890"));
        QCOMPARE(texto(w.get(), "DTA:AVISO"), QString("12,345,678"));
        // Agua 12550 in the reply reads 125.50. The total is the reply's own 1500, shown as 15.00,
        // and not a sum of the charges on the form.
        QCOMPARE(texto(w.get(), "DTA:AGUA"), QString("125.50"));
        QCOMPARE(texto(w.get(), "DTA:ALCANTARILLADO"), QString("40.25"));
        QCOMPARE(texto(w.get(), "DTA:MORA"), QString("1,500.00"));
        QCOMPARE(texto(w.get(), "DTA:TOTALPAGAR"), QString("15.00"));
        QCOMPARE(texto(w.get(), "DTA:LECTURAACTUAL"), QString("123"));
        QCOMPARE(texto(w.get(), "LOC:PAGADO"), QString("NO"));
        QCOMPARE(texto(w.get(), "DTA:ERRORMESSAGE"), QString("CONSULTA EXITOSA"));

        click(w.get(), "BTNCONSULTAR");
        QTRY_VERIFY(!w->isVisible());
        // Index 0 is the consult, so the payment is index 1. After the code come the aviso filled
        // with zeros to 15 digits, the bill's 18-character BCID filled with blanks to 20, and the
        // bank code 3 from the configuration.
        QCOMPARE(d_->solicitudes.value(1), QByteArray("11" "000000012345678" "BC1234567890123456  " "3"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CODIGOCAJERO, QString("cajero1"));
        QCOMPARE(rows[0].NOMBRECAJERO, QString("Ana Mora"));
        // The table keeps the amount as the reply carries it: 1500, for what the form shows as
        // 15.00 and the message as 15.
        QCOMPARE(rows[0].MONTO, qint64(1500));
        // The configuration starts at 41, and one payment moves it on by one.
        QCOMPARE(fakes::configRecord1OrEmpty().CORELATIVOSANAA, qint64(42));
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago Procesado"));
        QCOMPARE(m_.shown[0].text, "Pago procesado exitodamente|Confirmacion: 7000000001|Aviso: 12345678|Nombre: " +
                                       kNombre + "|Total a Pagar: 15");
        // The receipt: on the current printer, straight away, three copies with the whole name.
        QCOMPARE(pdf_->calls.size(), 1);
        QCOMPARE(pdf_->calls[0].printer, kImpresora);
        QCOMPARE(pdf_->calls[0].member, QString("PrintReciboSanaa"));
        QCOMPARE(int(pdf_->calls[0].mode), int(receipts::PdfVoucherOutput::Mode::Print));
        const QString recibo = pdfText(t_->filePath("recibo.pdf"));
        QCOMPARE(recibo.count("RECIBO - SANAA"), 3);
        QCOMPARE(recibo.count(kNombre), 3);
        // The blanks required around the number keep it from matching inside a longer run of
        // digits.
        QCOMPARE(recibo.count(QRegularExpression("(^|\\s)12345678(\\s|$)")), 1); // n_13 in the first copy
        QCOMPARE(recibo.count("12,345,678"), 2); // n13 in the other two
        QCOMPARE(recibo.count("7000000001"), 3);
        QCOMPARE(glo_.colaAPPNUM.size(), 0);
    }

    void receiptPreviewUnlessSwitchedOff() {
        // The fixture sets this to 1, which sends the receipt straight to the printer; 0 brings
        // the preview.
        glo_.VistaPreliminarPin = 0;
        auto w = abrirPago();
        QVERIFY(w);
        pagar(w.get(), "0012345678");
        QCOMPARE(pdf_->calls.size(), 1);
        QCOMPARE(int(pdf_->calls[0].mode), int(receipts::PdfVoucherOutput::Mode::Preview));
    }

    // The receipt's progress window opens before the receipt goes out; "Cancel" prints nothing, and the
    // payment stands.
    void receiptProgressWindow_data() {
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("left alone") << false;
        QTest::newRow("cancelled") << true;
    }
    void receiptProgressWindow() {
        QFETCH(bool, cancelar);
        auto w = abrirPago();
        QVERIFY(w);
        QString ventana;
        // The starting -1 is a value the callback cannot produce, so the checks below fail if the
        // progress window never opens.
        int salidas = -1, filasAlAbrir = -1;
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        // Created after the consult and before the click that pays, because the progress window
        // opens during the payment. The counts are taken inside the callback to catch the state at
        // that moment: one row recorded, nothing printed.
        VentanaAlAbrirse progreso("Progress", [&](QWidget* modal) {
            ventana = modal->windowTitle();
            salidas = int(pdf_->calls.size());
            filasAlAbrir = int(filas().size());
            if (cancelar)
                modal->findChild<QAbstractButton*>("Progress:Cancel")->click();
        });
        click(w.get(), "BTNCONSULTAR");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(ventana, QString("Progress..."));
        QCOMPARE(salidas, 0);
        QCOMPARE(filasAlAbrir, 1); // the payment is recorded before its receipt
        QCOMPARE(pdf_->calls.size(), cancelar ? 0 : 1);
        QCOMPARE(filas().size(), 1);
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago Procesado"));
    }

    void missingPrinterIsReportedAndThePaymentStands() {
        glo_.ImpresoraActual.clear();
        // With the current printer empty the window falls back on this default, a name that is not
        // in the output's printer list.
        glo_.ImpresoraPredeterminada = "no existe";
        auto w = abrirPago();
        QVERIFY(w);
        pagar(w.get(), "0012345678");
        QVERIFY(pdf_->calls.isEmpty());
        QCOMPARE(filas().size(), 1);
        QCOMPARE(m_.shown.size(), 2);
        // The receipt is tried before the payment is announced, so the printer's message comes
        // first and the success message still follows.
        QCOMPARE(m_.shown[0].title, QString("Recibo SANAA"));
        QVERIFY(m_.shown[0].text.contains("no existe"));
        QCOMPARE(m_.shown[1].title, QString("Pago Procesado"));
    }

    // A payment reply without a confirmation number: nothing recorded or printed, a box that says so whatever
    // the service's message is, and the button back to "Consultar".
    void paymentWithoutConfirmationRecordsNothing_data() {
        QTest::addColumn<QString>("mensajeServicio");
        QTest::newRow("refused") << "PAGO RECHAZADO";
        // The successful wording shows that the confirmation number decides, not the text of the
        // message.
        QTest::newRow("success without confirmation") << "PAGO EXITOSO";
    }
    void paymentWithoutConfirmationRecordsNothing() {
        QFETCH(QString, mensajeServicio);
        d_->rechazarPagos = true;
        d_->mensajeRechazo = mensajeServicio;
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        click(w.get(), "BTNCONSULTAR");
        // Two requests mean the double has received the payment, not that the window has handled
        // the reply; the wait for the enabled button covers the rest.
        QTRY_COMPARE(d_->solicitudes.size(), 2);
        QTRY_VERIFY(control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QVERIFY(w->isVisible());
        QVERIFY(filas().isEmpty());
        QVERIFY(pdf_->calls.isEmpty());
        // The service's own words go to the form's message field, while the box keeps to its fixed
        // text.
        QCOMPARE(texto(w.get(), "DTA:ERRORMESSAGE"), mensajeServicio);
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago sin confirmacion"));
        QVERIFY(m_.shown[0].text.startsWith("El SANAA no envio numero de confirmacion para el pago del aviso "
                                            "12345678, asi que no se registro nada."));
        QVERIFY(!m_.shown[0].text.contains(mensajeServicio));
        QCOMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Consultar"));
    }

    // A consult reply with a letter in a digit field is refused with a message; the button stays "Consultar".
    void brokenConsultReplyOffersNothing() {
        // The last but one character is a capital letter O, so 1500 arrives as 15O0.
        d_->parchesConsulta = {{81, "00000000015O0"}}; // Total Pagar
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(m_.shown.size(), 1);
        QTRY_VERIFY(control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QCOMPARE(m_.shown[0].title, QString("Error"));
        QVERIFY(m_.shown[0].text.contains("el campo Total Pagar no trae un numero"));
        QCOMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Consultar"));
        // One bad field refuses the whole reply: even the name, which arrived intact, is not
        // shown.
        QCOMPARE(texto(w.get(), "LOC:PAGADO"), QString());
        QCOMPARE(texto(w.get(), "DTA:NOMBRE"), QString());
    }

    void waitingWindowHoldsItsButtonsAndCannotClose() {
        // In this mode the double records the request and sends no answer, which keeps the window
        // waiting until its ticks run out.
        d_->modo = SanaaDouble::Modo::Muda;
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "001234567890");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(d_->solicitudes.size(), 1);
        // The first 17 characters are the two-digit code and the typed number filled with zeros to
        // 15 digits: 001234567890 becomes 000001234567890.
        QCOMPARE(d_->solicitudes[0].left(17), QByteArray("01" "000001234567890"));
        QVERIFY(!control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QVERIFY(!control<QPushButton>(w.get(), "BUTTON3")->isEnabled());
        QVERIFY(!control<QAction>(w.get(), "REVERSIONREVERSARPAGO")->isEnabled());
        QVERIFY(!control<QAction>(w.get(), "CIERRECIERRE")->isEnabled());
        click(w.get(), "BUTTON2");
        QVERIFY(w->isVisible());
        // The fixture sets the tick interval to 0, so the wait passes only through these calls.
        // The last tick ends it directly, and the checks that follow need no waiting.
        for (int i = 0; i < sanaa::EnlaceSanaa::TicksEspera; ++i)
            w->controller().tick();
        QVERIFY(control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QCOMPARE(m_.shown.size(), 1);
        QVERIFY(m_.shown[0].text.contains("no respondio a tiempo"));
        click(w.get(), "BUTTON2");
        QVERIFY(!w->isVisible());
    }

    void limpiarClearsTheForm() {
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        // The bill has been consulted but not paid; clearing must also turn the button back, or
        // the next click would pay instead of consult. The total goes to 0.00, not to blank.
        click(w.get(), "BUTTON3");
        QCOMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Consultar"));
        QCOMPARE(texto(w.get(), "DTA:NOMBRE"), QString());
        QCOMPARE(texto(w.get(), "LOC:PAGADO"), QString());
        QCOMPARE(texto(w.get(), "DTA:TOTALPAGAR"), QString("0.00"));
    }

    // ---- Reversal ----

    void reversalMarksItsRowAndAPaymentAgainGetsASecondRow() {
        auto w = abrirPago();
        QVERIFY(w);
        pagar(w.get(), "0012345678");

        // Paying closed the first window, so the reversal needs a new one.
        auto w2 = abrirPago();
        QVERIFY(w2);
        reversar(w2.get(), "12345678");
        QCOMPARE(d_->solicitudes.last().left(17), QByteArray("21" "000000012345678"));
        QCOMPARE(m_.shown.last().text, QString("REVERSO EXITOSO"));
        auto rows = filas();
        QCOMPARE(rows.size(), 1);
        // A reversal keeps the payment's row and marks it, adding who authorised it and the time.
        QCOMPARE(rows[0].Reversado, qint64(1));
        QCOMPARE(rows[0].CODIGOSUPERVISOR, QString("jefe"));
        QCOMPARE(rows[0].HORAREVERSION, storage::clock::timeNumber(QTime(9, 5)));
        // Still 42 from the payment: a reversal does not use up a correlative.
        QCOMPARE(fakes::configRecord1OrEmpty().CORELATIVOSANAA, qint64(42));

        // The reversal closes only its own window, so this payment window is still open and can
        // pay the same aviso again.
        pagar(w2.get(), "0012345678");
        rows = filas();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].Reversado, qint64(0));
        // The double gave 7000000001 to the first payment, so this number shows that the new row
        // belongs to the second.
        QCOMPARE(rows[1].CONFIRMACION, QString("7000000002"));

        auto w3 = abrirPago();
        QVERIFY(w3);
        reversar(w3.get(), "12345678");
        rows = filas();
        QCOMPARE(rows[0].Reversado, qint64(1));
        // Both rows carry the same aviso; the second reversal has to reach the one still
        // unreversed, not stop at the first.
        QCOMPARE(rows[1].Reversado, qint64(1));
        w3->close();
    }
};

// Supplies a main that runs the slots under a QApplication, which widgets need. The generated code
// included below covers this class and the fixture, whose header declares its own Q_OBJECT.
QTEST_MAIN(TestSanaaVentanas)
#include "tst_sanaa_ventanas.moc"
#include "moc_tst_sanaa_fixture.cpp"
