// The SANAA closing window offscreen, driven through its controls' object names against the FTP double: the
// closing's list with its colours and locators, totals, file, upload and report, and the rights that hide its
// buttons. The sign-in kit answers from a script (fixture in tst_sanaa_fixture.h).
#include "services/ui/tst_sanaa_fixture.h"

// Stores SANAA payments, opens the closing window on them and checks what the clerk sees, what is
// written to disk, what reaches the FTP server and what the report prints. The tests add their
// payments before opening the window, then find its controls by object name and click or type as a
// clerk would. The fixture's shared members record the outcome: q_ the questions, m_ the messages,
// pdf_ the report output and glo_ the program's state. Dates come from the fixed time kAhora, so
// file names and expected texts do not change from day to day. The upload tests need a local FTP
// server and are skipped when it cannot run.
class TestSanaaCierre : public SanaaVentanasFixture {
    Q_OBJECT

  private slots:
    // ---- Closing ----

    void closingListsTotalsFilesAndUploads() {
        if (!fakes::FtpFixture::available())
            QSKIP("python3-pyftpdlib is not installed");
        QTemporaryDir raiz;
        fakes::FtpFixture ftp(raiz.path());
        QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));
        const QString servidor = subirAl(ftp, fakes::FtpFixture::User, fakes::FtpFixture::Password);
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        // Amounts are whole cents: 15075 is shown as 150.75. The reversed payment of 1500 is
        // listed but not counted, so the window must show 2 payments and 15075 + 100 = 15175, that
        // is 151.75.
        for (auto [aviso, monto, rev, cajero] :
             {std::tuple{qint64(12345678), qint64(15075), false, "cajero1"}, std::tuple{qint64(222), qint64(1500), true, "beto"},
              std::tuple{qint64(333), qint64(100), false, "beto"}}) {
            storage::SanaaAuditoria f;
            f.NUMERODEAVISO = aviso;
            f.BCID = "BC" + QString::number(aviso);
            // Takes the last five digits of the notice, padded with zeros: 12345678 gives
            // 7000045678 and 222 gives 7000000222.
            f.CONFIRMACION = "70000" + QString::number(aviso).right(5).rightJustified(5, '0');
            f.Fecha = hoy;
            f.MONTO = monto;
            f.Reversado = rev;
            f.CODIGOCAJERO = cajero;
            if (rev)
                f.CODIGOSUPERVISOR = "jefe";
            QVERIFY(t.add(f));
        }
        ui_->signInAs("beto", kPassword);
        auto w = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w->abrir());
        w->show();
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | winCierre"));
        QCOMPARE(w->windowTitle(), QString("Cierre de pagos del SANAA"));
        QCOMPARE(glo_.MODFecha, hoy);
        QCOMPARE(texto(w.get(), "MOD:FECHA"), QString("20/05/2015"));
        auto* lista = control<QTreeWidget>(w.get(), "LIST");
        QCOMPARE(lista->topLevelItemCount(), 3);
        // The rows were added in another order; the list sorts notices as numbers, 222, 333,
        // 12345678, where sorting as text would put 12345678 first.
        QCOMPARE(lista->topLevelItem(0)->text(0), QString("222"));
        QCOMPARE(lista->topLevelItem(0)->text(4), QString("SI"));
        QCOMPARE(lista->topLevelItem(0)->text(5), QString("jefe"));
        QCOMPARE(lista->topLevelItem(2)->text(0), QString("12345678"));
        QCOMPARE(lista->topLevelItem(2)->text(3), QString("150.75"));
        QCOMPARE(lista->topLevelItem(2)->text(4), QString("NO"));
        QCOMPARE(texto(w.get(), "LOC:RECUENTO"), QString("2"));
        QCOMPARE(texto(w.get(), "LOC:TOTALPAGOS"), QString("151.75"));

        // The spy is connected before the click so that the end of the upload cannot be missed.
        QSignalSpy fin(w.get(), &winCierre::subidaTerminada);
        click(w.get(), "BUTTON1");
        QCOMPARE(q_.asked.size(), 1);
        // The file's name carries the closing date: 20150520 stands between the leading 3 and the
        // final 07.
        QCOMPARE(q_.asked[0].text, "Quiere manda el archivo 32015052007.txt|al FTP " + servidor);
        QCOMPARE(q_.asked[0].title, QString("FTP"));
        QCOMPARE(glo_.ArchivoFTP, QString("32015052007.txt"));
        // The click returns while the upload is still running. Until it ends the window refuses to
        // close, by its button or otherwise.
        QVERIFY(!control<QPushButton>(w.get(), "CLOSE")->isEnabled());
        QVERIFY(!w->close());
        QVERIFY(fin.wait(20000));
        QCOMPARE(fin.value(0).value(0).toBool(), true);
        QCOMPARE(m_.shown.last().text, "Archivo 32015052007.txt subido al FTP " + servidor + " Exitosamente!");
        QCOMPARE(m_.shown.last().title, QString("FTP"));
        QFile local(t_->filePath("32015052007.txt"));
        QVERIFY(local.open(QIODevice::ReadOnly));
        const QByteArray bytes = local.readAll();
        // One record per payment that was not reversed: a 3, the notice in 10 digits, the BCID
        // filled with spaces to 20, the confirmation, the date as year, month and day, and the
        // cents in 10 digits. Each record ends in CR LF, and the order is that of the cashiers'
        // notices as added, with 222 left out.
        QCOMPARE(bytes, QByteArray("3" "0012345678" "BC12345678          " "7000045678" "20150520" "0000015075" "\r\n"
                                   "3" "0000000333" "BC333               " "7000000333" "20150520" "0000000100" "\r\n"));
        QFile subido(QDir(raiz.path()).filePath("32015052007.txt"));
        QVERIFY(subido.open(QIODevice::ReadOnly));
        QCOMPARE(subido.readAll(), bytes);
        QVERIFY(control<QPushButton>(w.get(), "CLOSE")->isEnabled());

        // The closing report: two cashiers, each with its total, then the report's total.
        const QString reporte = imprimirCierre(w.get());
        QVERIFY2(reporte.contains("Pagos Procesados en Linea SANAA"), qPrintable(reporte));
        QCOMPARE(reporte.count("Total de:"), 2);
        // The report writes the notice in 12 digits, unlike the 10 of the file.
        QVERIFY(reporte.contains("000012345678"));
        QVERIFY(reporte.contains("000000000333"));
        QVERIFY(!reporte.contains("000000000222")); // reversed
        // The report goes by cashier name, so beto's group comes first even though the payment of
        // cajero1 was stored earlier.
        QVERIFY(reporte.indexOf("beto") < reporte.indexOf("cajero1"));
        QVERIFY(reporte.contains("151.75"));
        QVERIFY(reporte.contains("20/05/2015"));
        w->close();
    }

    void closingUploadFailure_data() {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("enElEnvio"); // the server took the login and refused the file
        QTest::newRow("the server refuses the file") << QString(fakes::FtpFixture::ReadOnlyUser)
                                                     << QString(fakes::FtpFixture::ReadOnlyPassword) << true;
        // The user is a valid one with a wrong password, so the failure comes before any file is
        // sent.
        QTest::newRow("the server refuses the login")
            << QString(fakes::FtpFixture::User) << "otra-clave" << false;
    }

    // A failed upload: the file stays on disk, a refused file is named ("error subiendo archivo ... al FTP"),
    // and the window's buttons and its closing come back.
    void closingUploadFailure() {
        QFETCH(QString, usuario);
        QFETCH(QString, clave);
        QFETCH(bool, enElEnvio);
        if (!fakes::FtpFixture::available())
            QSKIP("python3-pyftpdlib is not installed");
        QTemporaryDir raiz;
        fakes::FtpFixture ftp(raiz.path());
        QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));
        // Points the upload at the test server with this row's user and password; the address it
        // returns is not needed here.
        subirAl(ftp, usuario, clave);
        agregarPago(12345678, 15075, false, "cajero1", storage::clock::dayNumber(kAhora.date()),
                    "7000045678");
        auto w = abrirCierre();
        QVERIFY(w);
        QSignalSpy fin(w.get(), &winCierre::subidaTerminada);
        click(w.get(), "BUTTON1");
        QVERIFY(!control<QPushButton>(w.get(), "CLOSE")->isEnabled());
        QVERIFY(fin.wait(20000));
        QCOMPARE(fin.value(0).value(0).toBool(), false);
        // Only the messages about the file itself are gathered, since a refused login is reported
        // with some other text.
        QStringList avisos;
        for (const clerk::ShownMessage& m : m_.shown)
            if (m.text.startsWith("error subiendo archivo"))
                avisos << m.text;
        if (enElEnvio) {
            QCOMPARE(avisos, QStringList{"error subiendo archivo 32015052007.txt al FTP"});
            QCOMPARE(m_.shown.last().title, QString("FTP"));
            QCOMPARE(m_.shown.last().icon, clerk::Icon::Information);
        } else {
            QVERIFY(avisos.isEmpty());
            QVERIFY(!m_.shown.isEmpty());
        }
        // In both cases nothing may reach the server, while the local file remains.
        QVERIFY(!QFile::exists(QDir(raiz.path()).filePath("32015052007.txt")));
        QVERIFY(QFile::exists(t_->filePath("32015052007.txt")));
        // The buttons that were out of use during the upload must work again, or the clerk would
        // be left with a window that cannot be closed or used to try again.
        for (const char* boton : {"CLOSE", "PRINT", "BUTTON1", "CALENDAR"})
            QVERIFY2(control<QPushButton>(w.get(), boton)->isEnabled(), boton);
        QVERIFY(!w->subiendo());
        QVERIFY(w->close());
    }

    // Reversed rows are drawn in red, in yellow when selected; the others in the list's own colours. Read
    // from what the list's delegate paints, on an image.
    void closingListColoursReversedRows() {
        // The list orders by notice, so row 0 is the normal payment 111 and row 1 the reversed
        // 222; the calls to pintar below rely on this.
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        agregarPago(111, 1000, false, "cajero1", hoy, "7000000111");
        agregarPago(222, 1500, true, "beto", hoy, "7000000222");
        auto w = abrirCierre();
        QVERIFY(w);
        auto* lista = control<QTreeWidget>(w.get(), "LIST");
        QCOMPARE(lista->topLevelItemCount(), 2);
        QCOMPARE(lista->topLevelItem(1)->text(4), QString("SI"));
        // Pixels of the text as the delegate paints the cell (column 0: the notice number).
        const auto pintar = [&](int fila, bool seleccionada) {
            QStyleOptionViewItem opcion;
            opcion.initFrom(lista);
            opcion.rect = QRect(0, 0, 240, 60);
            // Large bold letters leave many pixels of the pure text colour; in small ones,
            // smoothing would blend most of them with the background.
            opcion.font.setPointSize(28);
            opcion.font.setBold(true);
            // Replaces the state that initFrom copied from the list, so that selection depends
            // only on the argument and not on the list's current row or focus.
            opcion.state = QStyle::State_Enabled | QStyle::State_Active;
            if (seleccionada)
                opcion.state |= QStyle::State_Selected;
            QImage imagen(opcion.rect.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels. White fails both colour tests below, because
            // its blue is too high.
            imagen.fill(Qt::white);
            QPainter pintor(&imagen);
            // The delegate is called directly, so the row does not have to be selected or even
            // visible in the window.
            lista->itemDelegate()->paint(&pintor, opcion, lista->model()->index(fila, 0));
            // The painter has to let go of the image before it is returned.
            pintor.end();
            return imagen;
        };
        const auto cuenta = [](const QImage& imagen, const std::function<bool(const QColor&)>& es) {
            int n = 0;
            for (int y = 0; y < imagen.height(); ++y)
                for (int x = 0; x < imagen.width(); ++x)
                    n += es(imagen.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        // The two tests cannot both hold for one pixel: red needs green under 60, yellow needs it
        // over 200.
        const auto rojo = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto amarillo = [](const QColor& c) {
            return c.red() > 200 && c.green() > 200 && c.blue() < 60;
        };
        // More than 20 pixels are asked for so that a few stray ones do not pass for text.
        QVERIFY(cuenta(pintar(1, false), rojo) > 20);
        QCOMPARE(cuenta(pintar(1, false), amarillo), 0);
        QVERIFY(cuenta(pintar(1, true), amarillo) > 20);
        QCOMPARE(cuenta(pintar(1, true), rojo), 0);
        for (bool seleccionada : {false, true}) {
            const QImage normal = pintar(0, seleccionada);
            QCOMPARE(cuenta(normal, rojo), 0);
            QCOMPARE(cuenta(normal, amarillo), 0);
            // A row that is not reversed must follow the list's palette, which has a separate text
            // colour for selected rows. The comparison allows a difference of up to 19 per
            // channel.
            const QColor texto =
                lista->palette().color(seleccionada ? QPalette::HighlightedText : QPalette::Text);
            QVERIFY(cuenta(normal, [&](const QColor& c) {
                        return qAbs(c.red() - texto.red()) < 20 && qAbs(c.green() - texto.green()) < 20 &&
                               qAbs(c.blue() - texto.blue()) < 20;
                    }) > 20);
        }
        w->close();
    }

    // Each tab orders the list by its key; typing in its locator selects the first row at or after the value.
    void closingListLocators() {
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        // Confirmations run opposite to notices, 333 having the lowest and 111 the highest, so
        // each tab must show a different order.
        agregarPago(333, 100, false, "beto", hoy, "7000000001");
        agregarPago(111, 100, false, "beto", hoy, "7000000003");
        agregarPago(222, 100, true, "beto", hoy, "7000000002");
        agregarPago(444, 100, false, "beto", hoy + 1, "7000000000"); // another date: never listed
        auto w = abrirCierre();
        QVERIFY(w);
        auto* lista = control<QTreeWidget>(w.get(), "LIST");
        const auto columna = [&](int c) {
            QStringList out;
            for (int i = 0; i < lista->topLevelItemCount(); ++i)
                out << lista->topLevelItem(i)->text(c);
            return out;
        };
        // Gives an empty text when no row is current, so a locator that found nothing fails the
        // comparison instead of crashing.
        const auto actual = [&] { return lista->currentItem() ? lista->currentItem()->text(0) : QString(); };
        QCOMPARE(columna(0), QStringList({"111", "222", "333"}));
        // No notice is 200, so the selection lands on the next one up, 222; the reversed payment
        // can be found like the others.
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:NUMERODEAVISO"), "200");
        QCOMPARE(actual(), QString("222"));
        // Typing adds to what is already in the entry; without clearing it the locator would read
        // 200223.
        control<QLineEdit>(w.get(), "SAN:NUMERODEAVISO")->clear();
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:NUMERODEAVISO"), "223");
        QCOMPARE(actual(), QString("333")); // the next notice
        control<QTabWidget>(w.get(), "SHEET1")->setCurrentIndex(1);
        QCOMPARE(columna(2), QStringList({"7000000001", "7000000002", "7000000003"}));
        QCOMPARE(columna(0), QStringList({"333", "222", "111"}));
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:CONFIRMACION"), "7000000002");
        QCOMPARE(actual(), QString("222"));
        control<QLineEdit>(w.get(), "SAN:CONFIRMACION")->clear();
        // One digit longer than the stored confirmations, this falls between 7000000002 and
        // 7000000003 when compared as text. Compared as a number it would be larger than all of
        // them and no row would follow it.
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:CONFIRMACION"), "70000000025");
        QCOMPARE(actual(), QString("111"));
        w->close();
    }

    // A date without payments (one reversed, others on other dates): the header and a total of zero.
    void closingReportOfADateWithoutPayments() {
        // The three payments are each left out for a different reason: one is reversed, one is
        // from the day before and one from the day after.
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        agregarPago(222, 1500, true, "beto", hoy, "7000000222");
        agregarPago(333, 2500, false, "cajero1", hoy - 1, "7000000333");
        agregarPago(444, 3500, false, "beto", hoy + 1, "7000000444");
        auto w = abrirCierre();
        QVERIFY(w);
        QCOMPARE(texto(w.get(), "LOC:RECUENTO"), QString("0"));
        const QString reporte = imprimirCierre(w.get());
        QVERIFY2(reporte.contains("Pagos Procesados en Linea SANAA"), qPrintable(reporte));
        QVERIFY(reporte.contains("20/05/2015"));
        // Only spaces may stand between the label and 0.00, so an amount such as 10.00 would not
        // match.
        QVERIFY(reporte.contains(QRegularExpression("Total:\\s+0\\.00\\s")));
        // With no payment there must be no cashier group either, neither its headings nor its
        // total, and none of the three amounts.
        for (const char* ausente : {"Cajero:", "Total de:", "Numero Aviso", "000000000222", "000000000333",
                                    "000000000444", "15.00", "25.00", "35.00"})
            QVERIFY2(!reporte.contains(ausente), ausente);
        QVERIFY(m_.shown.isEmpty());
        w->close();
    }

    // The closing report's progress window opens before the preview; "Cancel" shows nothing.
    void closingReportProgressWindow() {
        agregarPago(12345678, 15075, false, "cajero1", storage::clock::dayNumber(kAhora.date()),
                    "7000045678");
        auto w = abrirCierre();
        QVERIFY(w);
        // Cancelling comes first because pdf_ keeps its calls from one turn to the next: the count
        // must be 0 after the cancelled turn and 1 after the other. Running both on one window
        // also shows that a cancelled report can be asked for again.
        for (bool cancelar : {true, false}) {
            QString ventana;
            int salidas = -1;
            // Queued before the click, which returns only after the progress window has closed;
            // the lambda runs while that window is open.
            QTimer::singleShot(0, this, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                QVERIFY(modal);
                ventana = modal->windowTitle();
                salidas = int(pdf_->calls.size());
                if (cancelar)
                    modal->findChild<QAbstractButton*>("Progress:Cancel")->click();
            });
            click(w.get(), "PRINT");
            QCOMPARE(ventana, QString("Progress..."));
            QCOMPARE(salidas, 0);
            QCOMPARE(pdf_->calls.size(), cancelar ? 0 : 1);
        }
        QVERIFY(m_.shown.isEmpty());
        w->close();
    }

    // No printer on the terminal: the closing report is still previewed; printing from it says why nothing
    // was printed.
    void closingReportWithoutPrinterIsPreviewed_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("predeterminada");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no printer at all") << ""
                                           << ""
                                           << "la terminal no tiene una impresora escogida";
        // The current printer is empty, so the default is the one looked for, and the message must
        // name it.
        QTest::newRow("a printer that is gone") << ""
                                                << "Impresora Borrada"
                                                << "no se encontró la impresora \"Impresora Borrada\"";
    }
    void closingReportWithoutPrinterIsPreviewed() {
        QFETCH(QString, actual);
        QFETCH(QString, predeterminada);
        QFETCH(QString, motivo);
        glo_.ImpresoraActual = actual;
        glo_.ImpresoraPredeterminada = predeterminada;
        agregarPago(12345678, 15075, false, "cajero1", storage::clock::dayNumber(kAhora.date()),
                    "7000045678");
        auto w = abrirCierre();
        QVERIFY(w);
        click(w.get(), "PRINT");
        QCOMPARE(pdf_->calls.size(), 1);
        QCOMPARE(int(pdf_->calls[0].mode), int(receipts::PdfVoucherOutput::Mode::Preview));
        // The preview is made with an empty printer name instead of being refused.
        QCOMPARE(pdf_->calls[0].printer, QString());
        QVERIFY(pdfText(t_->filePath("recibo.pdf")).contains("000012345678"));
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].text, "No se imprimió rptCierre: " + motivo + ".");
        QCOMPARE(m_.shown[0].title, QString("Reporte de cierre"));
        // Closed without printing: nothing to say.
        pdf_->closePreview = true;
        // With closePreview set, the preview is closed without printing. The call count rises to
        // 2, but the message count stays at the 1 left by the first click.
        click(w.get(), "PRINT");
        QCOMPARE(pdf_->calls.size(), 2);
        QCOMPARE(m_.shown.size(), 1);
        w->close();
    }

    void closingWithoutFtpAsksNothingAndRightsHideButtons() {
        ui_->signInAs("cajero1", kPassword);
        auto w = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w->abrir());
        w->show();
        // isVisibleTo asks whether the button would show when its window does, so it finds buttons
        // hidden on purpose without depending on the screen.
        QVERIFY(!control<QPushButton>(w.get(), "PRINT")->isVisibleTo(w.get()));
        QVERIFY(!control<QPushButton>(w.get(), "BUTTON1")->isVisibleTo(w.get()));
        w->close();

        ui_->signInAs("jefe", kPassword);
        // The window is opened anew after the second sign-in, so that its buttons are set by the
        // rights of jefe.
        auto w2 = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w2->abrir());
        w2->show();
        click(w2.get(), "BUTTON1");
        // This test sets up no FTP server, so there is nothing to ask about; the file is still
        // written to the terminal's folder, even though the test added no payments.
        QVERIFY(q_.asked.isEmpty());
        QVERIFY(QFile::exists(t_->filePath("32015052007.txt")));
        w2->close();
    }

    void calendarChangesTheDate() {
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        storage::SanaaAuditoria f;
        // The only payment is dated two days before the terminal's date, so the list starts empty
        // and fills only once the date is changed.
        f.NUMERODEAVISO = 9;
        f.Fecha = storage::clock::dayNumber(QDate(2015, 5, 18));
        f.MONTO = 250;
        QVERIFY(t.add(f));
        ui_->signInAs("jefe", kPassword);
        auto w = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w->abrir());
        w->show();
        QCOMPARE(control<QTreeWidget>(w.get(), "LIST")->topLevelItemCount(), 0);
        click(w.get(), "CALENDAR");
        // The dialog can be looked up right after the click, so it opens without holding up the
        // caller, and it is a child of the closing window.
        auto* dialogo = w->findChild<QDialog*>("CALENDARIO");
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), QString("Selecione Fecha"));
        control<QCalendarWidget>(dialogo, "CALENDARIO:FECHA")->setSelectedDate(QDate(2015, 5, 18));
        // Accepting the date must refresh everything that hangs on it: the date shown, the list,
        // the total (250 cents, 2.50) and the date kept in glo_.
        click(dialogo, "CALENDARIO:OK");
        QCOMPARE(texto(w.get(), "MOD:FECHA"), QString("18/05/2015"));
        QCOMPARE(control<QTreeWidget>(w.get(), "LIST")->topLevelItemCount(), 1);
        QCOMPARE(texto(w.get(), "LOC:TOTALPAGOS"), QString("2.50"));
        QCOMPARE(glo_.MODFecha, storage::clock::dayNumber(QDate(2015, 5, 18)));
        w->close();
    }
};

// Generates main with the application object the windows need. The includes after it bring in the
// meta-object code of this class, declared in a source file, and of the fixture it derives from.
QTEST_MAIN(TestSanaaCierre)
#include "tst_sanaa_cierre.moc"
#include "moc_tst_sanaa_fixture.cpp"
