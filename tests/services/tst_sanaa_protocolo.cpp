// The SANAA records: the four 38-byte requests and the 319-byte reply, against bytes written by hand from
// the protocol's position tables.
#include "services/sanaa/TramaSanaa.h"

#include <QtTest>

using namespace vexa;
using namespace vexa::sanaa;

namespace {

// The defaults give the tail shared by most expected requests: "CAJA000017" appears there as its
// first four characters, 20 May 2015 at 09:05 as "20150520" "0905", and counter 41 as "0041". Rows
// that need another till or counter override it by position.
DatosTrama datos(const QString& caja = "CAJA000017", const QString& banco = "3", qint64 correlativo = 41) {
    return {caja, banco, correlativo, QDateTime(QDate(2015, 5, 20), QTime(9, 5))};
}

// A whole reply, field by field from the position table (1-based positions in the comments).
QByteArray respuestaConsulta() {
    // The widths must add up to 319, and other tests cut or patch this reply by byte offset, so
    // changing one field's width shifts every field behind it.
    QByteArray r;
    r += "0012345678";                                 // 1-10 notice
    r += "00123";                                      // 11-15 current reading
    r += "00100";                                      // 16-20 previous reading
    r += "00023";                                      // 21-25 consumption
    r += "2015-05";                                    // 26-32 period
    r += "02";                                         // 33-34 category
    r += "01";                                         // 35-36 sub-category
    r += "0000000012550";                              // 37-49 water, cents
    r += "0000000004025";                              // 50-62 sewage, cents
    r += "XXXXX";                                      // 63-67 not read
    // These are the same digits as the total on the next line, in another unit: here they must
    // read as 150000 cents, there as 1500.
    r += "0000000001500";                              // 68-80 arrears, whole units
    r += "0000000001500";                              // 81-93 total, cents
    r += "001234567890";                               // 94-105 commercial account
    // The literal is split after \xD1 because a hex escape takes every hex digit that follows, and
    // the A would become part of it. The name is 16 bytes plus 24 blanks, 40 in all.
    r += "JOSE PE\xD1" "A SOLANO                        "; // 106-145 name (40, Windows-1252)
    r += "000250";                                     // 146-151 pensioner discount, cents
    r += "0";                                          // 152 paid flag
    r += "0000000000700";                              // 153-165 balance, cents
    r += "BARRIO EL CENTRO                        ";   // 166-205 address 1
    r += "CASA 12                                 ";   // 206-245 address 2
    r += "3";                                          // 246 bank
    r += "BC1234567890123456  ";                       // 247-266 BCID
    r += "   ";                                        // 267-269 not read
    r += "CONSULTA EXITOSA                        ";   // 270-309 message
    r += "          ";                                 // 310-319 confirmation
    return r;
}

} // namespace

// Checks both directions without a connection. Request rows are built by the trama functions and
// compared whole with literals; reply tests pass a hand-made buffer to leerRespuesta and look at
// the GrupoSanaa it filled, including what it had to leave alone.
class TestSanaaProtocolo : public QObject {
    Q_OBJECT
  private slots:
    // Each row builds its request while the table is being filled, so requests() has just two byte
    // strings to compare. With a till, the widths are 2 + 15 + 4 + 8 + 4 + 4 + 1 = 38.
    void requests_data() {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        // Ten digits choose type "00", with the number at the left of its 15 places and blanks
        // behind it. The rows with 9 and 11 digits get "01", right-aligned behind zeros.
        QTest::newRow("00 notice of 10") << tramaConsulta("1234567890", datos())
                                         << QByteArray("00" "1234567890" "     " "CAJA" "20150520" "0905" "0041" "3");
        QTest::newRow("01 account of 9") << tramaConsulta("123456789", datos())
                                         << QByteArray("01" "000000123456789" "CAJA" "20150520" "0905" "0041" "3");
        QTest::newRow("01 account of 11") << tramaConsulta("12345678901", datos())
                                          << QByteArray("01" "000012345678901" "CAJA" "20150520" "0905" "0041" "3");
        // An entry with no usable number still gives a full-length request, for account zero.
        // "12AB" below does the same; its leading 12 is not used.
        QTest::newRow("01 empty entry") << tramaConsulta("", datos())
                                        << QByteArray("01" "000000000000000" "CAJA" "20150520" "0905" "0041" "3");
        QTest::newRow("01 not a number") << tramaConsulta("12AB", datos())
                                         << QByteArray("01" "000000000000000" "CAJA" "20150520" "0905" "0041" "3");
        // A payment carries the 20-byte BCID where the others have till, date, time and counter: 2
        // + 15 + 20 + 1 = 38. Its trailing blanks belong to the field.
        QTest::newRow("11 payment") << tramaPago(12345678, "BC1234567890123456  ", "3")
                                    << QByteArray("11" "000000012345678" "BC1234567890123456  " "3");
        QTest::newRow("21 reversal of 123") << tramaReversion(123, datos())
                                            << QByteArray("21" "000000000000123" "CAJA" "20150520" "0905" "0041" "3");
        QTest::newRow("short till padded") << tramaReversion(5, datos("C1"))
                                           << QByteArray("21" "000000000000005" "C1  " "20150520" "0905" "0041" "3");
        QTest::newRow("counter 1") << tramaConsulta("1", datos("CAJA000017", "3", 1))
                                   << QByteArray("01" "000000000000001" "CAJA" "20150520" "0905" "0001" "3");
        // A byte below the blank would reach the wire as a control character, so it is replaced by
        // a blank and the length stays 38. The one-letter BCID is also padded to 20.
        QTest::newRow("control byte in bank code") << tramaPago(1, "B", "\x01")
                                                   << QByteArray("11" "000000000000001" "B                   " " ");
        // Ñ is one byte in Windows-1252 but two in UTF-8, so four letters fill the four till bytes
        // exactly. Encoding as UTF-8 would cut the till short or shift the fields behind it.
        QTest::newRow("Windows-1252 till") << tramaReversion(5, datos(QString::fromUtf8("ÑAÑA")))
                                           << QByteArray("21" "000000000000005" "\xD1" "A" "\xD1" "A" "20150520"
                                                         "0905" "0041" "3");
    }
    void requests() {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        // The hand-written side is measured first, so a miscounted literal shows up as such and
        // not as a wrong request.
        QCOMPARE(expected.size(), LargoTrama);
        QCOMPARE(actual, expected);
    }

    void consultReplyFillsEveryField() {
        const QByteArray r = respuestaConsulta();
        QCOMPARE(r.size(), LargoRespuesta);
        GrupoSanaa d;
        d.Medidor = 77; // never filled by a reply
        leerRespuesta(r, d, Lectura::Todo);
        QCOMPARE(d.Aviso, qint64(12345678));
        QCOMPARE(d.LecturaActual, qint64(123));
        QCOMPARE(d.LecturaAnterior, qint64(100));
        QCOMPARE(d.Consumo, qint64(23));
        QCOMPARE(d.Periodo, QString("2015-05"));
        QCOMPARE(d.Categoria, qint64(2));
        QCOMPARE(d.SubCategoria, qint64(1));
        QCOMPARE(d.Agua, qint64(12550));
        QCOMPARE(d.Alcantarillado, qint64(4025));
        QCOMPARE(d.Mora, qint64(150000));     // 1500.00: not divided
        QCOMPARE(d.TotalPagar, qint64(1500)); // 15.00
        QCOMPARE(d.CuentaComercial, QString("001234567890"));
        // Text is decoded with its padding kept: 16 characters and 24 blanks. Code that needs the
        // bare name has to trim it.
        QCOMPARE(d.Nombre, QString::fromUtf8("JOSE PEÑA SOLANO").leftJustified(40));
        QCOMPARE(d.DescuentoJubilado, qint64(250));
        QCOMPARE(d.Pagado, QString("0"));
        QCOMPARE(d.SaldoPendiente, qint64(700));
        QCOMPARE(d.Direccion1.trimmed(), QString("BARRIO EL CENTRO"));
        QCOMPARE(d.Direccion2.trimmed(), QString("CASA 12"));
        QCOMPARE(d.Banco, QString("3"));
        QCOMPARE(d.BCID, QString("BC1234567890123456  ")); // as sent, for the payment request
        QCOMPARE(d.ErrorMessage.trimmed(), QString("CONSULTA EXITOSA"));
        QCOMPARE(d.Confirmacion, QString(10, ' '));
        QCOMPARE(d.Medidor, qint64(77));
    }

    // The payment reply is read into the record the consultation filled, as a second pass. With
    // SoloPago the earlier notice, total and paid flag must survive while BCID, message and
    // confirmation are replaced.
    void paymentReplyReadsOnlyItsTail() {
        GrupoSanaa d;
        leerRespuesta(respuestaConsulta(), d, Lectura::Todo);
        // The nines make a wrong read visible: a paid flag taken from this head would turn from
        // "0" to "9". The tail adds 1 + 20 + 3 + 40 + 10 = 74 bytes, which makes 319.
        QByteArray pago(245, '9'); // the head of a payment reply is not read
        pago += "3" "BC9999999999999999  " "   " "PAGO EXITOSO                            " "7000000001";
        QCOMPARE(pago.size(), LargoRespuesta);
        leerRespuesta(pago, d, Lectura::SoloPago);
        QCOMPARE(d.Aviso, qint64(12345678));
        QCOMPARE(d.TotalPagar, qint64(1500));
        QCOMPARE(d.Pagado, QString("0"));
        QCOMPARE(d.BCID, QString("BC9999999999999999  "));
        QCOMPARE(d.ErrorMessage.trimmed(), QString("PAGO EXITOSO"));
        QCOMPARE(d.Confirmacion, QString("7000000001"));
    }

    void shortReplyLeavesTheRestEmpty() {
        GrupoSanaa d;
        // Old values are put in first to show that a field past the cut is emptied and does not
        // keep what an earlier reply left. The name starts at byte 106, so 15 of its 40 bytes
        // remain.
        d.Nombre = "viejo";
        d.Confirmacion = "1234567890";
        leerRespuesta(respuestaConsulta().left(120), d, Lectura::Todo);
        QCOMPARE(d.Aviso, qint64(12345678));
        QCOMPARE(d.Nombre, QString::fromUtf8("JOSE PEÑA SOLAN")); // cut at byte 120, before decoding
        QCOMPARE(d.SaldoPendiente, qint64(0));
        QCOMPARE(d.BCID, QString());
        QCOMPARE(d.Confirmacion, QString());
    }

    // The paid flag says "paid" only as "1" and "not paid" only as "0"; anything else says neither.
    void paidFlagIsReadOnlyAsZeroOrOne_data() {
        // The state travels as an int, a type QTest columns and comparisons take without
        // registering the enum.
        QTest::addColumn<QString>("marca");
        QTest::addColumn<int>("estado");
        QTest::newRow("1") << "1" << int(EstadoPagado::Pagado);
        QTest::newRow("0") << "0" << int(EstadoPagado::NoPagado);
        QTest::newRow("blank") << " " << int(EstadoPagado::Ilegible);
        QTest::newRow("missing") << "" << int(EstadoPagado::Ilegible);
        QTest::newRow("S") << "S" << int(EstadoPagado::Ilegible);
        QTest::newRow("2") << "2" << int(EstadoPagado::Ilegible);
        QTest::newRow("O for 0") << "O" << int(EstadoPagado::Ilegible);
    }
    void paidFlagIsReadOnlyAsZeroOrOne() {
        QFETCH(QString, marca);
        QFETCH(int, estado);
        QCOMPARE(int(estadoPagado(marca)), estado);
    }

    void numbersThatAreNoNumbersReadAsZero() {
        QByteArray r = respuestaConsulta();
        // Offset 36 is position 37, where the water amount starts. The replacement is also 13
        // bytes, so the later fields stay in place. One letter makes the whole number 0, not the
        // digits before or after it.
        r.replace(36, 13, "00000000A2550"); // water
        GrupoSanaa d;
        leerRespuesta(r, d, Lectura::Todo);
        QCOMPARE(d.Agua, qint64(0));
    }
};

// Runs the slots under a QCoreApplication, with no display needed. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestSanaaProtocolo)
#include "tst_sanaa_protocolo.moc"
