// The top-up window's sales end to end without a screen: the window's logic against the authorisation server
// double, handing each confirmed sale to the receipt operations, which record it in Ventas and print it on
// the recording printer driver or the serial port (a pseudo-terminal). Also the sale result filled from
// replies.
#include "ReceiptTestSupport.h"
#include "sales/tst_telemas_fixture.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/ReciboRecarga.h"
#include "receipts/VentasRows.h"
#include "receipts/recibos/RecibosTeleMas.h"

#include <QSignalSpy>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
using vexa::telemas::TeleMasController;
namespace tt = vexa::telemas::testing;
namespace rt = vexa::receipts::testing;

namespace {

// A reply that does not load ends the whole run through qFatal. QVERIFY cannot serve here: on
// failure it does a bare return, which does not compile in a function that returns a document.
xml::ReplyDocument documento(const QByteArray& bytes) {
    xml::ReplyDocument d;
    if (!d.load(bytes))
        qFatal("reply does not load");
    return d;
}

// The receipt side of one window, recording what it prints and asks.
struct Recibos {
    // Members are built in the order they are declared. The driver and the messages must stand
    // before the printer, whose constructor takes them, and puente comes last because it is handed
    // nearly everything above it. It is therefore also the first to be destroyed.
    RecordingPrinterDriver driver;
    clerk::RecordingMessages messages;
    // The clerk answers yes unless a test changes `answer`, so a top-up prints its receipt by
    // default. A test that wants a no has to set it before the sale starts.
    clerk::ScriptedQuestion question{true};
    rt::RecordingVouchers vouchers;
    receipts::TableVentasStore ventas;
    Scrambler scrambler;
    receipts::ReceiptPrinter printer;
    std::unique_ptr<receipts::RecibosTeleMas> puente;

    // The pointer is taken by reference because the controller does not exist yet: it needs puente
    // for its own construction. The first lambda below looks through `c` at each call, so it finds
    // the controller once Ventana has filled the pointer in. It must not be called before that.
    Recibos(tt::Terminal& t, TeleMasController*& c)
        : scrambler(link::deploymentScrambler(t.deployment)), printer(driver, t.deployment, messages) {
        t.glo.TextoRecargaPor = QStringLiteral("Recarga por RED ZUN");
        t.glo.TEXTWWW = QStringLiteral("www.vexa.example");
        // The constant "cajero1" is what the Kolbi test later expects in CodigoVendedor. The
        // scrambler comes from the terminal's deployment, and the same object lets a test turn a
        // stored PIN back into readable form.
        puente = std::make_unique<receipts::RecibosTeleMas>(receipts::PartesRecibo{
            [&c]() -> const storage::Configuracion& { return c->configuracion(); }, t.glo, t.deployment,
            [] { return QStringLiteral("cajero1"); }, [] { return QStringLiteral("Ana Mora"); }, scrambler,
            ventas, printer, messages, question, vouchers});
    }
};

// The top-up window's logic in `modo` over its receipt side, opened; `cerrar` counts its closings.
struct Ventana {
    // The order of these members matters. `c` must exist before recibos binds to it, recibos
    // before the controller that receives its puente, and the controller before the spy that
    // listens to its signal.
    TeleMasController* c = nullptr;
    Recibos recibos;
    TeleMasController controller;
    QSignalSpy cerrar;

    // The receipt side and the controller need each other. The knot is undone by giving recibos
    // the still null pointer `c` and giving the controller the finished puente.
    Ventana(tt::Terminal& t, const QString& modo)
        : recibos(t, c), controller(modo, t.glo, t.deployment, t.entorno(recibos.puente.get())),
          cerrar(&controller, &TeleMasController::cerrar) {
        // Assigned before abrir(), so that whatever opening the window triggers can already reach
        // the configuration. Until this line the lambda in Recibos would go through a null
        // pointer.
        c = &controller;
        c->abrir();
    }

    // 1000 colones of air time to the favourite 88887777 (Maria Perez).
    void recargarAlFavorito() {
        // Number and name both come from the favourite. The name is what the tests find again in
        // RacZip. The amount is typed in whole colones, while replies and rows carry hundredths:
        // 1000 here is 100000 in ValorTarjeta.
        storage::NumeroFavorito fav;
        fav.NUMERO = "88887777";
        fav.NOMBRE = "Maria Perez";
        c->seleccionarFavorito(fav);
        c->setMontoTA(1000);
        c->recargar();
    }
};

// Reads through a table object of its own instead of the window's store, so a test sees what was
// actually written to Ventas.
QVector<storage::Ventas> filas() {
    return storage::TypedTable<storage::Ventas>().all();
}

// Each golden line is one piece: a digit for the flag, one separator character, then the text. "1
// abc" gives flag 1 and text "abc".
QVector<RecordingPrinterDriver::Piece> piezas(const QString& name) {
    QVector<RecordingPrinterDriver::Piece> out;
    for (const QByteArray& line : tt::golden(name).split('\n'))
        if (!line.isEmpty())
            out.push_back({rt::readable(QString::fromUtf8(line.mid(2))), line.left(1).toInt()});
    return out;
}

} // namespace

// The first three tests call the conversion functions directly. The others build a Terminal and a
// Ventana, drive the controller as the window would, and look at the row, the question, the
// printed output and the window state. Their expected counts of one row or none hold because each
// Terminal starts with an empty Ventas.
class TestRecibosTeleMas : public QObject {
    Q_OBJECT
  private slots:
    // ---- The sale result ----

    void topUpResultFromItsReply() {
        const auto r = documento(tt::respuestaRecarga("ta_ice_rec", "50688887777", "00", "0012345678"));
        telemas::DatosVenta d;
        d.CiaPedida = "ICETA";
        // The name and the repeat flag are choices made in the window, not elements of the reply.
        // They travel through DatosVenta and must come out in the result unchanged.
        d.NombreFavorito = "Maria Perez";
        d.RecargarDeNuevo = 1;
        const receipts::ResultadoVenta s = receipts::resultadoRecarga("ta_ice_rec", r, d);
        QCOMPARE(s.CiaPedida, QString("ICETA"));
        QCOMPARE(s.correlativo, QString("700123"));
        QCOMPARE(s.telefono, QString("50688887777"));
        // Money is held in hundredths of a colon, so 100000 stands for 1000 colones.
        QCOMPARE(s.valor, qint64(100000));
        QCOMPARE(s.dias_exp, qint64(30));
        QCOMPARE(s.fecha, storage::clock::dayNumber(QDate(2024, 3, 5)));
        QCOMPARE(s.hora, storage::clock::timeNumber(QTime(14, 5)));
        // The result keeps the leading zeros. They are dropped later, when the row's serial and
        // the question are composed.
        QCOMPARE(s.ice_transid, QString("0012345678"));
        QCOMPARE(s.errorcode, QString("00"));
        QCOMPARE(s.errordes, QString("Recarga exitosa"));
        QCOMPARE(s.estadorecarga, qint64(1));
        QCOMPARE(s.detallerecarga, QString("Aplicada"));
        QCOMPARE(s.NombreFavorito, QString("Maria Perez"));
        QCOMPARE(s.RecargarDeNuevo, qint64(1));
    }

    void topUpResultCutsAndMissing() {
        // The reply carries five elements, three of them chosen to test conversion: a transaction
        // id of 15 characters, an amount with decimals and a detail of 40 characters. Everything
        // else is left out to show what a missing element becomes.
        const auto r = documento(AuthServerDouble::replyXml({{"operacion", "ta_fmovil_rec"},
                                                             {"ice_transid", "FM0001234567890"},
                                                             {"valor", "1500.50"},
                                                             {"errorcode", "0005"},
                                                             {"detallerecarga", QString(40, 'd')}}));
        const receipts::ResultadoVenta s = receipts::resultadoRecarga("ta_fmovil_rec", r, {});
        QCOMPARE(s.ice_transid, QString("FM00012345")); // ten characters
        // The decimals survive as hundredths: 1500.50 becomes 150050.
        QCOMPARE(s.valor, qint64(150050));
        QCOMPARE(s.errorcode, QString("0005")); // whole: a longer code never reads as "00"
        // The detail is cut to its first 30 characters.
        QCOMPARE(s.detallerecarga, QString(30, 'd'));
        // Missing elements are blank or 0, never the reader's marker.
        QCOMPARE(s.correlativo, QString());
        QCOMPARE(s.telefono, QString());
        QCOMPARE(s.errordes, QString());
        // A missing date is day number 0, not the current day.
        QCOMPARE(s.fecha, qint64(0));
    }

    void pinResultFromItsReply() {
        tt::Terminal t;
        const auto r = documento(tt::respuestaPin(t.server, "1111-2222"));
        telemas::DatosVenta d;
        d.CiaPedida = "MOV";
        d.ImprimirEnIngles = 1;
        // The readable PIN is passed as an argument of its own beside the reply, and the amount,
        // serial and correlative are read from the reply.
        const receipts::ResultadoVenta s = receipts::resultadoPin(r, "1111-2222", d);
        QCOMPARE(s.pin, QString("1111-2222"));
        QCOMPARE(s.valor, qint64(250000));
        QCOMPARE(s.correlativo, QString("900555"));
        QCOMPARE(s.num_serie, QString("SN0011223344"));
        QCOMPARE(s.dias_exp, qint64(5));
        QCOMPARE(s.ImprimirEnIngles, qint64(1));
        QCOMPARE(s.CiaPedida, QString("MOV"));
    }

    // ---- End to end ----

    void kolbiTopUpFromAFavouriteIsRecordedAndPrinted() {
        tt::Terminal t;
        // The reply has to be in place before the sale is sent. It names the phone with the prefix
        // 506, although the favourite holds only the eight digits.
        t.server.setReply("ta_ice_rec",
                          ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        Ventana v(t, QStringLiteral("1"));
        v.recargarAlFavorito();
        // The sale completes through the event loop, so this waits for the close signal. Rows,
        // question and print job are examined only afterwards, when the receipt side has finished.
        QTRY_COMPARE(v.cerrar.count(), 1);
        // The request is compared whole, as the raw bytes the server double received, so a change
        // in element order or spacing also fails.
        QCOMPARE(t.server.requests()[0].raw, tt::golden("ta_ice_rec_816.xml"));

        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroTransaccion, qint64(700123));
        // The serial joins the phone from the reply and the transaction id with a hyphen. The id
        // has lost its leading zeros here.
        QCOMPARE(rows[0].NumeroSerieTarjeta, QString("50688887777-12345678"));
        QCOMPARE(rows[0].RacZip, QString("Maria Perez"));
        QCOMPARE(rows[0].CodigoCompania, QString("ICETA"));
        QCOMPARE(rows[0].CodigoVendedor, QString("cajero1"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(100000));
        // The expiry comes from topUpExpiryDay(), which takes no argument and so does not depend
        // on the 30 days in the reply.
        QCOMPARE(rows[0].FechaVencimiento, receipts::topUpExpiryDay());

        QCOMPARE(v.recibos.question.asked.size(), 1);
        QCOMPARE(v.recibos.question.asked[0].title, QString("ICE recarga Respuesta"));
        // This one text covers several conversions: 50688887777 is shown as (506) 8888-7777,
        // 100000 hundredths as 1000 Colones, and the status number is joined to its detail as "1 -
        // Aplicada".
        QCOMPARE(
            v.recibos.question.asked[0].text,
            QString("00 - Recarga exitosa TransID = 12345678|Al numero: (506) 8888-7777 se le recargo "
                    "exitosamente el monto de: 1000 Colones en Tiempo Aire|Codigo Estatus: 1 - Aplicada.|"
                    "Desea Imprimir un comprobante?"));
        QCOMPARE(v.recibos.driver.jobs.size(), 1);
        QString why;
        QVERIFY2(rt::samePieces(v.recibos.driver.lastJob()->pieces, piezas("kolbi_favorito_driver.txt"), &why),
                 qPrintable(why));
        QVERIFY(v.recibos.messages.shown.isEmpty());
        // Only the first line of the server message is pinned down, since startsWith leaves the
        // rest free.
        QVERIFY(t.glo.MENSAJESERVIDOR.startsWith("Tiempo Aire 50688887777 Monto: 1000 Expira: 30 dias\r\n"));
    }

    void operatorsOwnReceipts_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QString>("transid");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("golden");
        QTest::newRow("Full Movil") << "2"
                                    << "ta_fmovil_rec"
                                    << "FM00012345"
                                    << "88887777-FM00012345"
                                    << "fullmovil_serial.txt";
        // The two rows show both cases of the serial. "0012345678" loses its leading zeros and
        // gives 88887777-12345678, while "FM00012345" begins with letters and is stored whole.
        QTest::newRow("Tuyo") << "3"
                              << "ta_tuyo_rec"
                              << "0012345678"
                              << "88887777-12345678"
                              << "tuyo_serial.txt";
    }
    void operatorsOwnReceipts() {
        QFETCH(QString, modo);
        QFETCH(QString, operacion);
        QFETCH(QString, transid);
        QFETCH(QString, golden);
        tt::Terminal t;
        // Must come before the block below, which dereferences the configuration record with key 1
        // without checking that it was found.
        t.configuracion(tt::CorrelativoInicial);
        {
            // The inner scope ends the table object before the window opens, so the window starts
            // from the changed record.
            storage::TypedTable<storage::Configuracion> table;
            QVERIFY(table.open());
            auto con = *table.get("CON:XCONCODIGO", {1});
            // Sends the receipt to the serial port instead of the printer driver.
            con.RS232 = 1;
            QVERIFY(table.put(con));
        }
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        // The port setting names the slave end of the pseudo-terminal. The test reads what was
        // printed through `pty`, so that object has to live until the comparison is done.
        t.deployment.setValue("com1", pty.slavePath());
        t.deployment.setValue(QString::fromLatin1(receipts::WebFullMovilKey), "www.fullmovil.example");
        t.server.setReply(operacion,
                          ScriptedReply::whole(tt::respuestaRecarga(operacion, "88887777", "00", transid)));
        Ventana v(t, modo);
        v.recargarAlFavorito();
        QTRY_COMPARE(v.cerrar.count(), 1);
        // Checked before the port is read, so that a printing error shows its own text rather than
        // a puzzling difference in the receipt.
        QVERIFY2(v.recibos.messages.shown.isEmpty(), qPrintable(v.recibos.messages.texts().join(" / ")));
        // Loaded first because its length tells readPrinted how many bytes to expect.
        const QByteArray expected = rt::readable(QString::fromUtf8(tt::golden(golden)));
        QString why;
        QVERIFY2(rt::sameText(fakes::readPrinted(pty, expected.size()), expected, &why), qPrintable(why));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        // QTEST compares with the "serie" column of the current data row, which is why that column
        // has no QFETCH above.
        QTEST(rows[0].NumeroSerieTarjeta, "serie");
        QCOMPARE(rows[0].RacZip, QString("Maria Perez")); // stored even where the receipt does not print it
    }

    void refusedTopUpRecordsNothingAndLeavesTheWindow() {
        tt::Terminal t;
        t.server.setReply("ta_ice_rec",
                          ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777", "14")));
        Ventana v(t, QStringLiteral("1"));
        v.c->setNumero("88887777");
        v.c->setMontoTA(1000);
        v.c->recargar();
        // Waits for the message because a refused sale gives no close signal to wait for.
        QTRY_COMPARE(v.recibos.messages.shown.size(), 1);
        QCOMPARE(v.recibos.messages.shown[0].text, QString("14 - Numero no valido"));
        QVERIFY(filas().isEmpty());
        QVERIFY(v.recibos.driver.jobs.isEmpty());
        // A short run of the event loop gives a late close signal the chance to arrive. Without it
        // the zero count below could pass too early.
        QTest::qWait(20);
        QCOMPARE(v.cerrar.count(), 0);
        QCOMPARE(v.c->vista().espera, qint64(0));
        QVERIFY(v.c->puedeCerrar());
        // After a refusal the waiting is over and the window may be closed, but the top-up button
        // stays disabled until limpiar() is called.
        QVERIFY(!v.c->vista().recargarHabilitado);
        v.c->limpiar();
        QVERIFY(v.c->vista().recargarHabilitado);
    }

    void answerNoWithRecargarDeNuevoClearsTheForm() {
        tt::Terminal t;
        t.server.setReply("ta_ice_rec",
                          ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        Ventana v(t, QStringLiteral("1"));
        // Answering no stops the receipt, not the sale: the row is still expected below. Together
        // with RecargarDeNuevo the window then clears its form and stays open.
        v.recibos.question.answer = false;
        v.c->setRecargarDeNuevo(true);
        v.c->setNumero("88887777");
        v.c->setMontoTA(1000);
        v.c->recargar();
        // With no close signal in this case, the row is the event to wait for. The checks that
        // follow do not wait, so they rely on the question and the clearing happening in the same
        // turn of the event loop as the row.
        QTRY_COMPARE(filas().size(), 1);
        QCOMPARE(v.recibos.question.asked.size(), 1);
        QVERIFY(v.recibos.driver.jobs.isEmpty());
        QVERIFY(v.c->vista().numero.isEmpty());
        QCOMPARE(v.c->vista().espera, qint64(0));
        QVERIFY(v.c->vista().recargarHabilitado);
        QTest::qWait(20);
        QCOMPARE(v.cerrar.count(), 0);
    }

    void mobilePinSaleKeepsThePinScrambled() {
        tt::Terminal t;
        t.glo.ExistenciaEnCache = 1;
        t.server.setReply("vender", ScriptedReply::whole(tt::respuestaPin(t.server, "1234-5678-9012")));
        Ventana v(t, QStringLiteral("0"));
        v.c->venderPin(0);
        QTRY_COMPARE(v.cerrar.count(), 1);
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("MOV"));
        QCOMPARE(rows[0].NumeroTransaccion, qint64(900555));
        QCOMPARE(rows[0].ValorTarjeta, qint64(250000));
        QVERIFY(rows[0].PinSecreto != QString("1234-5678-9012"));
        // The inequality above would also hold for a damaged PIN. Applying the scrambler to the
        // stored text and getting the original back shows that it can still be recovered.
        QCOMPARE(v.recibos.scrambler.apply(rows[0].PinSecreto), QString("1234-5678-9012"));
        QVERIFY(v.recibos.question.asked.isEmpty()); // a PIN prints without asking
        QCOMPARE(v.recibos.driver.jobs.size(), 1);
        QVERIFY(v.recibos.driver.printed().contains(" NUMERO PIN:\n 1234-5678-9012\n"));
        QVERIFY(v.recibos.driver.printed().contains("Marque *888# para consultar"));
    }

    void noStockRecordsNothing() {
        tt::Terminal t;
        t.glo.ExistenciaEnCache = 1;
        // "NO HAY" in place of a PIN means there is no stock. It must not be recorded or printed
        // as if it were a PIN.
        t.server.setReply("vender", ScriptedReply::whole(tt::respuestaPin(t.server, "NO HAY")));
        Ventana v(t, QStringLiteral("0"));
        v.c->venderPin(0);
        // Unlike a refused top-up, an empty stock closes the window.
        QTRY_COMPARE(v.cerrar.count(), 1);
        // The notice is read from the terminal's own texts, not from the receipt side's messages.
        // Its 2500 is the price in whole colones.
        QCOMPARE(t.textos(), QStringList{"No hay Pines de 2500 disponibles"});
        QVERIFY(filas().isEmpty());
        QVERIFY(v.recibos.driver.jobs.isEmpty());
    }
};

// The guiless main creates a QCoreApplication, which supplies the event loop the waits need
// without requiring a display.
QTEST_GUILESS_MAIN(TestRecibosTeleMas)
#include "tst_recibos_telemas.moc"
