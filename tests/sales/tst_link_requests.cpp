// The request texts the terminal sends to the authorisation server, byte for byte.
// Every expected text below is written out by hand from the server's protocol tables: one source line per
// line of the request, CR LF spelled "\r\n".
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/SecretBox.h"
#include "sales/link/Requests.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace vexa;
using namespace vexa::link;

namespace {

// Retailer 1234567 padded to the field's width, as the configuration record holds it.
Identity clerk() {
    Identity id;
    id.vendedor = "cajero1  ";
    id.nombre = "Ana Mora   ";
    id.detallista = "1234567";
    id.chksm = "k8#Zq!2m/P";
    id.IP = "201.200.10.7        ";
    return id;
}

// The same sale for every kind, so the three expected top-ups differ only by what the kind
// decides: operation, cia, phone prefix, channel and line breaks. The date has a one-digit month
// and day, which shows a lost leading zero at once.
TopUp topUp(TopUpKind kind) {
    TopUp t;
    t.kind = kind;
    t.monto = 1000;
    t.telefono = "88881234";
    t.fecha = QDate(2024, 3, 5);
    // Joined to the retailer by a hyphen, this becomes both documento and idtrans: 1234567-815.
    t.correlativo = 815;
    return t;
}

} // namespace

// Most cases compare a whole request with text written by hand, so a single changed blank or line
// break fails; the others look for one fragment in it. No case opens a connection. A slot ending
// in _data supplies the rows for the slot of the same name, which Qt Test runs once per row.
class TestLinkRequests : public QObject {
    Q_OBJECT

private slots:
    // The company is always MOV here, since the caller passes only the identity. No line break
    // follows the closing root tag.
    void existenciaHasFourBlanksBeforeTheRetailer() {
        const QByteArray expected = "<?xml version=\"1.0\" ?>\r\n"
                                    "<raiz>\r\n"
                                    "  <operacion>existencia</operacion>\r\n"
                                    "  <cia>MOV</cia>\r\n"
                                    "    <detallista>1234567</detallista>\r\n"
                                    "  <chksm>k8#Zq!2m/P</chksm>\r\n"
                                    "</raiz>";
        QCOMPARE(existencia(clerk()), expected);
    }

    // The amount comes in as cents and goes out in whole units with no more decimals than it
    // needs: 250000 gives 2500, 795 gives 7.95 and 1450 gives 14.5.
    void venderCarriesThePlainAmount_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QByteArray>("valor");
        QTest::newRow("2500 colones") << qint64(250000) << QByteArray("2500");
        QTest::newRow("7.95 dollars") << qint64(795) << QByteArray("7.95");
        QTest::newRow("14.50 keeps no trailing zero") << qint64(1450) << QByteArray("14.5");
        QTest::newRow("5 dollars") << qint64(500) << QByteArray("5");
        // The zero right after the point must stay: 1005 cents is 10.05, and dropping it would
        // charge 10.5.
        QTest::newRow("10.05") << qint64(1005) << QByteArray("10.05");
    }
    void venderCarriesThePlainAmount() {
        QFETCH(qint64, cents);
        QFETCH(QByteArray, valor);
        // Only the row's amount is spliced in; all the rest is fixed, so the rows also prove that
        // the amount changes nothing else in the request.
        const QByteArray expected = "<?xml version=\"1.0\" ?>\r\n"
                                    "<raiz>\r\n"
                                    "  <operacion>vender</operacion>\r\n"
                                    "  <valor>" +
                                    valor +
                                    "</valor>\r\n"
                                    "  <cia>MOV</cia>\r\n"
                                    "  <vendedor>cajero1</vendedor>\r\n"
                                    "  <detallista>1234567</detallista>\r\n"
                                    "  <nombre>Ana Mora</nombre>\r\n"
                                    "  <chksm>k8#Zq!2m/P</chksm>\r\n"
                                    "</raiz>";
        // The third argument ends up in the cia element; seller and name come from the identity
        // with their trailing blanks removed.
        QCOMPARE(vender(clerk(), cents, "MOV"), expected);
    }

    // Kolbi is the kind that puts 506 in front of the phone, so 88881234 travels as 50688881234;
    // the other two send it bare. The two blanks before each element stay even though the line
    // breaks are gone.
    void kolbiTopUpHasNoDeclarationAndNoLineBreak() {
        const QByteArray expected = "<raiz>"
                                    "  <operacion>ta_ice_rec</operacion>"
                                    "  <valor>1000</valor>"
                                    "  <cia>ICETA</cia>"
                                    "  <detallista>1234567</detallista>"
                                    "  <telefono>50688881234</telefono>"
                                    "  <provincia>0</provincia>"
                                    "  <canton>0</canton>"
                                    "  <distrito>0</distrito>"
                                    "  <vendedor>cajero1</vendedor>"
                                    "  <nombre>Ana Mora</nombre>"
                                    "  <sucursal>1234567</sucursal>"
                                    "  <fecha>20240305</fecha>"
                                    "  <documento>1234567-815</documento>"
                                    "  <idtrans>1234567-815</idtrans>"
                                    "  <IP>201.200.10.7</IP>"
                                    "</raiz>";
        const QByteArray sent = recarga(clerk(), topUp(TopUpKind::Kolbi));
        QCOMPARE(sent, expected);
        // The comparison above already implies this. Stated apart, the rule still holds if someone
        // edits the expected text and the builder together.
        QVERIFY(!sent.contains('\r') && !sent.contains('\n'));
    }

    // The declaration has no blank before its closing mark, unlike the one of existencia or
    // vender, and the IP line runs straight into the closing root tag without a line break. Both
    // are part of the exact text.
    void fullMovilTopUp() {
        const QByteArray expected = "<?xml version=\"1.0\"?>\r\n"
                                    "<raiz>\r\n"
                                    "  <operacion>ta_fmovil_rec</operacion>\r\n"
                                    "  <valor>1000</valor>\r\n"
                                    "  <cia>FMOVIL</cia>\r\n"
                                    "  <detallista>1234567</detallista>\r\n"
                                    "  <telefono>88881234</telefono>\r\n"
                                    "  <provincia>0</provincia>\r\n"
                                    "  <canton>0</canton>\r\n"
                                    "  <distrito>0</distrito>\r\n"
                                    "  <vendedor>cajero1</vendedor>\r\n"
                                    "  <nombre>Ana Mora</nombre>\r\n"
                                    "  <sucursal>1234567</sucursal>\r\n"
                                    "  <fecha>20240305</fecha>\r\n"
                                    "  <documento>1234567-815</documento>\r\n"
                                    "  <idtrans>1234567-815</idtrans>\r\n"
                                    "  <IP>201.200.10.7</IP>"
                                    "</raiz>";
        QCOMPARE(recarga(clerk(), topUp(TopUpKind::FullMovil)), expected);
    }

    // Apart from operation and cia this equals the FullMovil text plus one line, canal with the
    // value 3. Its place matters here, because the bytes are compared in order.
    void tuyoTopUpAddsTheChannelBetweenCantonAndDistrict() {
        const QByteArray expected = "<?xml version=\"1.0\"?>\r\n"
                                    "<raiz>\r\n"
                                    "  <operacion>ta_tuyo_rec</operacion>\r\n"
                                    "  <valor>1000</valor>\r\n"
                                    "  <cia>TUYO</cia>\r\n"
                                    "  <detallista>1234567</detallista>\r\n"
                                    "  <telefono>88881234</telefono>\r\n"
                                    "  <provincia>0</provincia>\r\n"
                                    "  <canton>0</canton>\r\n"
                                    "  <canal>3</canal>\r\n"
                                    "  <distrito>0</distrito>\r\n"
                                    "  <vendedor>cajero1</vendedor>\r\n"
                                    "  <nombre>Ana Mora</nombre>\r\n"
                                    "  <sucursal>1234567</sucursal>\r\n"
                                    "  <fecha>20240305</fecha>\r\n"
                                    "  <documento>1234567-815</documento>\r\n"
                                    "  <idtrans>1234567-815</idtrans>\r\n"
                                    "  <IP>201.200.10.7</IP>"
                                    "</raiz>";
        QCOMPARE(recarga(clerk(), topUp(TopUpKind::Tuyo)), expected);
    }

    // The number of the sale in question is passed in and no new one is made: 815 gives the same
    // documento and idtrans that recarga sent. Of the identity only the retailer is used, and here
    // a line break does precede the closing root tag.
    void reconsultaReusesTheSaleNumber() {
        const QByteArray expected = "<?xml version=\"1.0\"?>\r\n"
                                    "<raiz>\r\n"
                                    "  <operacion>reconsulta</operacion>\r\n"
                                    "  <documento>1234567-815</documento>\r\n"
                                    "  <idtrans>1234567-815</idtrans>\r\n"
                                    "</raiz>";
        QCOMPARE(reconsulta(clerk(), 815), expected);
    }

    // The two blanks stand after the closing tag, outside the element, so they are not part of the
    // retailer's number. An editor that strips blanks before line ends would not touch them, as
    // they sit inside the literal.
    void saldoEndsTheRetailerLineWithTwoBlanks() {
        const QByteArray expected = "<?xml version=\"1.0\" ?>\r\n"
                                    "<raiz>\r\n"
                                    "  <operacion>saldo</operacion>\r\n"
                                    "  <detallista>1234567</detallista>  \r\n"
                                    "</raiz>";
        QCOMPARE(saldo(clerk()), expected);
    }

    // The version is spelled out in the expected text, so this case has to be updated whenever the
    // version reported by actConfig changes. The retailer line ends in two blanks, as in saldo.
    void actConfigReportsTheVersionFirst() {
        const QByteArray expected = "<?xml version=\"1.0\" ?>\r\n"
                                    "<raiz>\r\n"
                                    "  <vexa_version>1.28.8</vexa_version>\r\n"
                                    "  <operacion>act_config</operacion>\r\n"
                                    "  <detallista>1234567</detallista>  \r\n"
                                    "  <chksm>k8#Zq!2m/P</chksm>\r\n"
                                    "</raiz>";
        QCOMPARE(actConfig(clerk()), expected);
    }

    // Both queries take just the transaction, with no identity, and send the constant 223 as
    // idtrans instead of a retailer and sale number. The transaction is text, so the leading zeros
    // of 00012345 survive.
    void statusQueriesIndentTheRootAndSend223() {
        const QByteArray ice = "<?xml version=\"1.0\" ?>\r\n"
                               "  <raiz>\r\n"
                               "  <operacion>ta_ice_con</operacion>\r\n"
                               "  <ice_transid>00012345</ice_transid>\r\n"
                               "  <idtrans>223</idtrans>\r\n"
                               "</raiz>";
        QCOMPARE(consultaRecargaIce("00012345"), ice);
        // A transaction taken from a log row keeps its trailing blanks.
        const QByteArray fmovil = "<?xml version=\"1.0\" ?>\r\n"
                                  "  <raiz>\r\n"
                                  "  <operacion>ta_fmovil_con</operacion>\r\n"
                                  "  <ice_transid>A77   </ice_transid>\r\n"
                                  "  <idtrans>223</idtrans>\r\n"
                                  "</raiz>";
        QCOMPARE(consultaRecargaFullmovil("A77   "), fmovil);
    }

    // The request has its own root, no declaration and no operacion element, and both closing tags
    // share the last line. The server link tests expect these same bytes on the wire.
    void addressDiscoveryIsNoEnvelope() {
        const QByteArray expected = "<ReplyIP>\r\n"
                                    "  <NumeroVendedor>1234567</NumeroVendedor></ReplyIP>";
        QCOMPARE(replyIP(clerk()), expected);
    }

    // Trimming has to happen before the retailer is joined to the sale number; otherwise "12345  "
    // and 815 would give "12345  -815", and a later reconsulta would have to repeat those blanks
    // to match.
    void shortRetailerIsSentWithoutItsBlanks() {
        Identity id = clerk();
        id.detallista = "12345  ";
        QCOMPARE(documento(id.detallista, 815), QString("12345-815"));
        // The two blanks matched here are the fixed ones after the closing tag, not the two that
        // pad the retailer.
        QVERIFY(saldo(id).contains("<detallista>12345</detallista>  \r\n"));
        QVERIFY(recarga(id, topUp(TopUpKind::Kolbi)).contains("<documento>12345-815</documento>"));
        QVERIFY(reconsulta(id, 9).contains("<idtrans>12345-9</idtrans>"));
    }

    void valuesAreEscaped_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("ampersand") << "Pulperia M&M" << QByteArray("<nombre>Pulperia M&amp;M</nombre>");
        QTest::newRow("less than") << "<b>Ana</b>" << QByteArray("<nombre>&lt;b&gt;Ana&lt;/b&gt;</nombre>");
        // Unescaped, this name would close its own element and add a second operacion to the
        // request. Escaped, it stays a single odd name.
        QTest::newRow("element smuggling")
            << "x</nombre><operacion>vender</operacion><nombre>"
            << QByteArray("<nombre>x&lt;/nombre&gt;&lt;operacion&gt;vender&lt;/operacion&gt;&lt;nombre&gt;</"
                          "nombre>");
        // The accented letter goes out as the single byte F1, not as its two UTF-8 bytes, and
        // quotes need no escape in element text. The literal is split after the escape because the
        // following "a" is a hex digit and would be read as part of it.
        QTest::newRow("quotes and accents stay") << QString::fromUtf8("O'Brien \"Peña\"")
                                                 << QByteArray("<nombre>O'Brien \"Pe\xF1"
                                                               "a\"</nombre>");
        // XML 1.0 does not allow character 1 even in escaped form, so it can only be left out.
        QTest::newRow("control byte dropped")
            << QString("Ana\x01Mora") << QByteArray("<nombre>AnaMora</nombre>");
    }
    void valuesAreEscaped() {
        QFETCH(QString, nombre);
        QFETCH(QByteArray, sent);
        Identity id = clerk();
        id.nombre = nombre;
        const QByteArray request = vender(id, 250000, "MOV");
        // Including the indentation and the line break in the search proves that the value fills
        // its line and nothing is left over on either side.
        QVERIFY2(request.contains("  " + sent + "\r\n"), request.constData());
        // Whatever the name holds, the request must still ask for exactly one operation.
        QCOMPARE(request.count("<operacion>"), 1);
    }

    // The HTTP form carries the fields of the TCP request in the same order, but without the IP.
    // The blanks at the end of the name are trimmed before encoding, while the inner one becomes
    // %20.
    void httpTopUp() {
        const QByteArray expected = "http://web.vexa.test:7774/wmkQVNWS/ProcesoGeneral?operacion=ta_ice_rec"
                                    "&valor=1000&cia=ICETA&detallista=1234567&telefono=50688881234"
                                    "&provincia=0&canton=0&distrito=0"
                                    "&vendedor=cajero1&nombre=Ana%20Mora&sucursal=1234567&fecha=20240305"
                                    "&documento=1234567-815&idtrans=1234567-815";
        QCOMPARE(recargaUrl("web.vexa.test", 7774, clerk(), topUp(TopUpKind::Kolbi)), expected);

        const QByteArray tuyo = recargaUrl("web.vexa.test", 7774, clerk(), topUp(TopUpKind::Tuyo));
        QVERIFY(tuyo.contains(
            "?operacion=ta_tuyo_rec&valor=1000&cia=TUYO&detallista=1234567&telefono=88881234&"));
        // The channel belongs to the TCP request of this kind and must not leak into the HTTP
        // form.
        QVERIFY(!tuyo.contains("canal") && !tuyo.contains("IP="));
    }

    // The characters & = ? # separate the parts of a URL, so inside a value each one has to be
    // percent-encoded. The accented letter is encoded from its single byte, as %F1 and not %C3%B1.
    void httpTopUpValuesAreEncoded() {
        Identity id = clerk();
        id.nombre = QString::fromUtf8("Peña & Hijos=1");
        id.vendedor = "a?b#c";
        const QByteArray url = recargaUrl("web.vexa.test", 7774, id, topUp(TopUpKind::FullMovil));
        QVERIFY2(url.contains("&vendedor=a%3Fb%23c&nombre=Pe%F1a%20%26%20Hijos%3D1&sucursal="),
                 url.constData());
        // Strict parsing refuses characters that should have been encoded, so this checks the
        // whole address and not just the two fields compared above.
        const QUrl parsed = QUrl::fromEncoded(url, QUrl::StrictMode);
        QVERIFY(parsed.isValid());
        QCOMPARE(parsed.host(), QString("web.vexa.test"));
        QCOMPARE(parsed.port(), 7774);
    }

    // A top-up's date travels as eight digits, month and day with their leading zeros, in the TCP request and
    // in the HTTP form alike.
    void fechaTravelsAsEightDigits() {
        TopUp t = topUp(TopUpKind::FullMovil);
        t.fecha = QDate(2024, 1, 9);
        QVERIFY(recarga(clerk(), t).contains("\r\n  <fecha>20240109</fecha>\r\n"));
        QVERIFY(recargaUrl("web.vexa.test", 7774, clerk(), t).contains("&fecha=20240109&"));
        // The Kolbi request has no line breaks, so the fragment searched for has none either.
        // Month 12 and day 31 show that two-digit values get no extra zero.
        t.kind = TopUpKind::Kolbi;
        t.fecha = QDate(1999, 12, 31);
        QVERIFY(recarga(clerk(), t).contains("  <fecha>19991231</fecha>"));
    }

    // The identity value is written unsigned before it is scrambled, so a serial of 2^31 or more has no minus
    // sign.
    void checksumOfALargeSerialIsUnsigned_data() {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("digits");
        // This is 2^31, the first value that a signed 32-bit number would show as negative; the
        // next row is the largest serial, which would read as -1.
        QTest::newRow("2147483648") << quint32(2147483648u) << "2147483648";
        QTest::newRow("4294967295") << quint32(4294967295u) << "4294967295";
        QTest::newRow("7") << quint32(7) << "7";
    }
    void checksumOfALargeSerialIsUnsigned() {
        QFETCH(quint32, serial);
        QFETCH(QString, digits);
        const Scrambler scrambler("clave-de-prueba");
        const QString chksm = terminalChecksum(serial, scrambler);
        // Applying the scrambler twice gives back the original text, so the same call serves to
        // scramble and to unscramble.
        QCOMPARE(scrambler.apply(chksm), digits); // the server unscrambles it to the plain number
        // Without this check a scrambler that changes nothing would pass the line above.
        QVERIFY(chksm != digits);
    }

    // The checksum is taken from settings that were saved and then loaded by a second object, so
    // the values must have survived the file and are not just remembered by the first one. Key and
    // settings live in a temporary directory that is removed at the end.
    void checksumFollowsTheDeployment() {
        QTemporaryDir dir;
        QVERIFY(SecretBox::setUpInstallation(dir.filePath("vexa.key")));
        DeploymentSettings d(dir.filePath("vexa-deployment.ini"));
        d.setValue("ClaveMezcla", "clave-de-prueba");
        // Above 2147483647, so the stored text too must be read as an unsigned number.
        d.setValue("IdentidadTerminal", "3000000000");
        QVERIFY(d.save());
        DeploymentSettings read(dir.filePath("vexa-deployment.ini"));
        QVERIFY(read.load());
        const QString chksm = terminalChecksum(dir.path(), read);
        QCOMPARE(Scrambler("clave-de-prueba").apply(chksm), QString("3000000000"));
    }
};

// These tests need no window, so the program runs without a GUI application object. The include
// after it brings in the generated meta-object code of the class, which has to be compiled here
// because the class is declared in a source file.
QTEST_GUILESS_MAIN(TestLinkRequests)
#include "tst_link_requests.moc"
