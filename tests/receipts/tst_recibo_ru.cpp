// The Registro Unico payment's recording: the Ventas and RUVentas rows, the print question, the text receipt
// against hand-written goldens (driver, serial port, file; with and without the name and event lines), a
// refusal, and rows that cannot be added.
#include "ReceiptTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/recibos/ReciboRegistroUnico.h"

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {

ResultadoVenta pago() {
    ResultadoVenta r;
    r.CiaPedida = QStringLiteral("RU");
    r.errorcode = QStringLiteral("00");
    r.errordes = QStringLiteral("Pago aplicado   ");
    r.correlativo = QStringLiteral("1234567");
    r.telefono = QStringLiteral("123");
    r.ice_transid = QStringLiteral("99");
    r.valor = 500000;
    r.fecha = day(2024, 3, 15);
    r.hora = time(14, 5);
    r.estadorecarga = 1;
    r.detallerecarga = QStringLiteral("Aplicado");
    return r;
}

DatosRU datos() {
    return DatosRU{QStringLiteral("Concierto Nacional del Teatro"), QStringLiteral("Ana Solis & Hijos"),
                   QStringLiteral("1-0234-0567"), QStringLiteral("Concierto Nacional")};
}

using RecordingRUVentas = RecordingStore<RUVentasStore, storage::RUVentas>;

} // namespace

class TestReciboRU : public QObject {
    Q_OBJECT
  private slots:
    void goldens_data() {
        QTest::addColumn<int>("out");
        QTest::addColumn<bool>("conNombre");
        QTest::addColumn<QString>("golden");
        QTest::newRow("driver") << int(PrintedTo::Driver) << true << "ru_driver.txt";
        QTest::newRow("serial") << int(PrintedTo::Serial) << true << "ru_serial.txt";
        QTest::newRow("file") << int(PrintedTo::File) << true << "ru_serial.txt";
        QTest::newRow("file without name and event") << int(PrintedTo::File) << false << "ru_serial_sin_nombre.txt";
    }
    void goldens() {
        QFETCH(int, out);
        QFETCH(bool, conNombre);
        QFETCH(QString, golden);
        Terminal t;
        if (conNombre) {
            withFooterSwitches(t);
        } else {
            t.glo.LFTM = 0;
            t.glo.CORTEPAPELTM = 0;
        }
        PseudoTerminal pty;
        QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
        sendTo(t, PrintedTo(out), pty, QStringLiteral("ru.prn"));
        DatosRU d = datos();
        if (!conNombre) {
            d.nombre = QStringLiteral("   ");
            d.nombreEvento.clear();
        }
        RecordingRUVentas ru;
        FakeTopUpWindow w;
        QVERIFY(RegistrarPagoRU(pago(), d, *t.ctx, ru, w));
        QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
        QCOMPARE(w.actions, QStringList{"cerrar"});
        verifyPrinted(t, PrintedTo(out), pty, QStringLiteral("ru.prn"), golden);
    }

    // The serial text is built in a buffer of 2000 bytes: what does not fit is left out (here the end of a very
    // long name and every line after it).
    void serialTextCutAt2000Bytes() {
        Terminal t;
        t.glo.LFTM = 0;
        t.glo.CORTEPAPELTM = 0;
        t.config.RS232 = 1;
        t.glo.IMPRIMIRARCHIVO = 1;
        t.glo.NOMBREARCIVO = QStringLiteral(".\\ru.prn");
        DatosRU d = datos();
        d.nombre = QString(1990, QLatin1Char('N'));
        RecordingRUVentas ru;
        FakeTopUpWindow w;
        QVERIFY(RegistrarPagoRU(pago(), d, *t.ctx, ru, w));
        const QByteArray golden = goldenSerial(QStringLiteral("ru_serial_sin_nombre.txt"));
        const qsizetype recibo = golden.indexOf("123\n");
        QVERIFY(recibo > 0);
        QByteArray expected = golden.left(recibo + 4) + "Nombre:                    \n" + QByteArray(1990, 'N');
        expected.truncate(2000);
        QFile f(t.folder.filePath(QStringLiteral("ru.prn")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString why;
        QVERIFY2(sameText(f.readAll(), expected, &why), qPrintable(why));
    }

    void rowsQuestionAndNo() {
        Terminal t;
        t.question.answer = false;
        RecordingRUVentas ru;
        FakeTopUpWindow w;
        QVERIFY(RegistrarPagoRU(pago(), datos(), *t.ctx, ru, w));
        const QVector<storage::Ventas> rows = t.rows();
        QCOMPARE(rows.size(), 1);
        const storage::Ventas& v = rows[0];
        QCOMPARE(v.NumeroTransaccion, qint64(1234567));
        QCOMPARE(v.CodigoCompania, QString("RU"));
        QCOMPARE(v.NumeroSerieTarjeta, QString("123-99"));
        QCOMPARE(v.ValorTarjeta, qint64(500000));
        QCOMPARE(v.PinSecreto, QString("Concierto Nacional d")); // the event, cut to 20, not scrambled
        QCOMPARE(v.RacZip, QString("Ana Solis & Hijos"));
        QCOMPARE(v.FechaTransaccion, day(2024, 3, 15));
        QCOMPARE(v.HoraTransaccion, time(14, 5));
        QCOMPARE(v.FechaVencimiento, day(2099, 1, 1));
        QCOMPARE(v.CodigoVendedor, QString("mrojas"));
        QCOMPARE(v.DiasDuracion, qint64(0));
        QCOMPARE(ru.rows.size(), 1);
        QCOMPARE(ru.rows[0].NUMEROSERIETARJETA, QString("123-99"));
        QCOMPARE(ru.rows[0].CEDULA, QString("1-0234-0567"));
        QCOMPARE(ru.rows[0].NOMBRE, QString("Ana Solis & Hijos"));
        QCOMPARE(ru.rows[0].EVENTO, QString("Concierto Nacional del Teatro"));
        QCOMPARE(ru.rows[0].MONTO, qint64(500000));
        QCOMPARE(t.question.asked.size(), 1);
        QCOMPARE(t.question.asked[0].text,
                 QString("00 - Pago aplicado TransID = 99|Al recibo 123 se pago exitosamente el "
                         "monto de: 5000 Colones en Registro Unico|Codigo Estatus: 1 - Aplicado.|Desea Imprimir "
                         "un comprobante?"));
        QCOMPARE(t.question.asked[0].title, QString("ICE recarga Respuesta"));
        QVERIFY(t.driver.jobs.isEmpty()); // No prints nothing
        QCOMPARE(w.actions, QStringList{"cerrar"});
    }

    void refusalStoresNothing() {
        Terminal t;
        ResultadoVenta r = pago();
        r.errorcode = QStringLiteral("05");
        r.errordes = QStringLiteral("Recibo ya pagado");
        RecordingRUVentas ru;
        FakeTopUpWindow w;
        QVERIFY(!RegistrarPagoRU(r, datos(), *t.ctx, ru, w));
        QCOMPARE(t.messages.texts(), QStringList{"05 - Recibo ya pagado"});
        QVERIFY(t.rows().isEmpty());
        QVERIFY(ru.rows.isEmpty());
        QVERIFY(t.question.asked.isEmpty());
        QVERIFY(w.actions.isEmpty());
    }

    // A payment the server confirmed is never lost from sight: a row that cannot be added is told with the
    // transaction number, and the receipt is still offered and printed. The Ventas and RUVentas rows are
    // added together or not at all.
    void failedAddsStillPrint_data() {
        QTest::addColumn<bool>("ventasRepetida");
        QTest::addColumn<bool>("ruFalla");
        QTest::newRow("Ventas already holds the number") << true << false;
        QTest::newRow("RUVentas fails") << false << true;
    }
    void failedAddsStillPrint() {
        QFETCH(bool, ventasRepetida);
        QFETCH(bool, ruFalla);
        Terminal t;
        RecordingRUVentas ru;
        ru.fail = ruFalla;
        FakeTopUpWindow w;
        if (ventasRepetida) {
            t.question.answer = false;
            QVERIFY(RegistrarPagoRU(pago(), datos(), *t.ctx, ru, w));
            t.question.answer = true;
            ru.rows.clear();
        }
        RegistrarPagoRU(pago(), datos(), *t.ctx, ru, w);
        QCOMPARE(t.messages.shown.size(), 1);
        QVERIFY2(t.messages.texts()[0].startsWith("Error Agregando en archivo local de ventas "),
                 qPrintable(t.messages.texts()[0]));
        QVERIFY(t.messages.texts()[0].contains("1234567"));
        QCOMPARE(t.rows().size(), 1 - (ruFalla ? 1 : 0)); // a Ventas row without its RUVentas row is not kept
        if (ventasRepetida)
            QVERIFY(ru.rows.isEmpty()); // no RUVentas row beside a Ventas row that was not added
        QCOMPARE(t.driver.jobs.size(), 1); // still printed
    }
};

QTEST_MAIN(TestReciboRU)
#include "tst_recibo_ru.moc"
