/*
 * Builds sale results by hand and checks the row, the messages and the printed output that follow
 * from them. The row tests call pinSaleRow and topUpRow directly; the flow tests run a whole sale
 * on a fresh Terminal, whose fakes are set up before the call and read after it. A PIN sale is
 * stored first and printed even when the add fails. A top-up goes through its result code, the
 * add, the print question, the printing and the window action in that order, and a refused code or
 * failed add cuts the sequence short.
 */
#include "platform/Clerk.h"
// Recording a confirmed sale: the Ventas rows of each product family, the PIN flow and the top-up flow with
// their messages, question and window actions, printed through the recording driver.

#include "ReceiptTestSupport.h"

#include "receipts/ReceiptFormat.h"
#include "receipts/ReciboRecarga.h"
#include "receipts/VentasRows.h"

#include <QSqlQuery>

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

// Lets a whole ResultadoVenta be a column in the data tables. Qt requires this at global scope,
// outside any namespace, and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(vexa::receipts::ResultadoVenta)

namespace {
// One shared instance for the row tests, built on first use. The row under test and the expected
// value must be scrambled with the same key, or the comparison of PinSecreto would fail. The flow
// tests use the Terminal's own scrambler instead.
const Scrambler& testScrambler() {
    static const Scrambler s(QByteArrayLiteral("clave de prueba de vexa"));
    return s;
}

// A PIN sale as the server would confirm it. The amount is in hundredths and the rate in
// ten-thousandths, so 500 at 5401234 means 5.00 dollars at 540.1234 colones. Tests that store two
// sales on one terminal pass their own correlativo to choose whether the numbers clash.
ResultadoVenta pinSale(const QString& cia, qint64 valorCents, qint64 tasa,
                       const QString& correlativo = "700001") {
    ResultadoVenta r;
    r.CiaPedida = cia;
    r.correlativo = correlativo;
    r.pin = QStringLiteral("1234567890123456");
    r.num_serie = QStringLiteral("SER-000111");
    r.valor = valorCents;
    r.tasa = tasa;
    r.dias_exp = 30;
    r.fecha = day(2024, 3, 15);
    r.hora = time(14, 5);
    return r;
}

// A successful top-up; tests then change the one field they are about. The amount 150050 is
// 1500.50 colones, which the question text shows as 1500.5.
ResultadoVenta topUp(const QString& cia, const QString& telefono, const QString& id,
                     const QString& favorito = {}) {
    ResultadoVenta r;
    r.CiaPedida = cia;
    r.correlativo = QStringLiteral("123456");
    r.telefono = telefono;
    r.ice_transid = id;
    r.valor = 150050;
    r.dias_exp = 30;
    r.fecha = day(2024, 3, 15);
    r.hora = time(14, 5);
    r.errorcode = QStringLiteral("00");
    // The trailing blanks are intended: the expected question and refusal texts have the
    // description without them.
    r.errordes = QStringLiteral("Recarga exitosa     ");
    r.estadorecarga = 1;
    r.detallerecarga = QStringLiteral("Aplicada");
    r.NombreFavorito = favorito;
    return r;
}

// A small text receipt standing in for a PIN product's layout.
PinProduct pinProduct() {
    // Pairs the two things recordPinSale needs from a product: a layout for the text printer and a
    // function that names the voucher for the other printer kinds. The blank before the PIN and
    // the line end after it let tests search for the number as a complete line.
    return PinProduct{[](const ResultadoVenta& s, const SaleContext&) {
                          ReceiptLayout l;
                          l.opening().line(QStringLiteral(" ") + clip(s.pin)).closing();
                          return l;
                      },
                      [](qint64 kind, const ResultadoVenta&) {
                          return kind == 1 ? QStringLiteral("PrintICEMovilLS")
                                           : QStringLiteral("printICEMovilWindows");
                      }};
}

// Looks the row up by transaction number through a table object of its own, so it shows what was
// really stored and not what the flow still holds in memory. Callers check the optional before
// reading it.
std::optional<storage::Ventas> stored(qint64 number) {
    return storage::TypedTable<storage::Ventas>().get(QStringLiteral("VENT:XVENTNUMEROTRANSACCION"),
                                                      {number});
}
} // namespace

// Slots ending in _data feed the test of the same name, which runs once per row. The first group
// covers the row builders, the second the PIN flow and the third the top-up flow.
class TestSaleRecording : public QObject {
    Q_OBJECT
  private slots:
    void pinRows_data();
    void pinRows();
    void topUpRows_data();
    void topUpRows();
    void missingElementsAreNotData();

    void pinSaleIsStoredScrambledAndSealed();
    void pinSalePrintsByPrinterKind_data();
    void pinSalePrintsByPrinterKind();
    void pinSaleFailedAddStillPrints();
    void pinSaleNonNumericCorrelativoIsAnError();
    void pinSaleWithBlankTextsIsStored();
    void driverNotReadyKeepsTheRow();
    void vouchersNotYetAvailableAreSaid();

    void topUpErrorCodeLeavesEverythingUntouched();
    void topUpIsRecordedOnlyForTheWholeCode00_data();
    void topUpIsRecordedOnlyForTheWholeCode00();
    void topUpQuestionText_data();
    void topUpQuestionText();
    void topUpAnswers_data();
    void topUpAnswers();
    void topUpVoucherByOperator_data();
    void topUpVoucherByOperator();
    void topUpFailedAdd_data();
    void topUpFailedAdd();
};

// The columns after the sale are the expected colones amount, rate and dollar amount. The
// conversion applies to VIA with a real exchange rate; in the other rows the amount passes through
// unchanged and the dollar field stays zero.
void TestSaleRecording::pinRows_data() {
    QTest::addColumn<ResultadoVenta>("sale");
    QTest::addColumn<qint64>("valorTarjeta");
    QTest::addColumn<qint64>("tasa");
    QTest::addColumn<qint64>("valorDolar");
    QTest::newRow("MOV") << pinSale("MOV", 250000, 0) << qint64(250000) << qint64(0) << qint64(0);
    // 5.00 x 540.1234 is 2700.617 colones. The expected 270100 is 2701.00, so the result is
    // rounded to whole colones and not to hundredths, which would have given 270062.
    QTest::newRow("Viajera 5 dollars at 540.1234")
        << pinSale("VIA", 500, 5401234) << qint64(270100) << qint64(5401234) << qint64(500);
    QTest::newRow("Viajera 5 dollars at 540")
        << pinSale("VIA", 500, 5400000) << qint64(270000) << qint64(5400000) << qint64(500);
    QTest::newRow("Viajera 49 dollars")
        << pinSale("VIA", 4900, 5400000) << qint64(2646000) << qint64(5400000) << qint64(4900);
    // A rate of 10000 is 1.0000 and marks a sale already in colones: the amount stays 100000, the
    // rate is kept and the dollar amount is zero.
    QTest::newRow("Viajera 1000 colones at 1")
        << pinSale("VIA", 100000, 10000) << qint64(100000) << qint64(10000) << qint64(0);
    // 1.00 x 540.5000 is 540.50, exactly halfway, and must become 541.00, stored as 54100.
    QTest::newRow("Viajera rounds half up")
        << pinSale("VIA", 100, 5405000) << qint64(54100) << qint64(5405000) << qint64(100);
    // A rate is supplied, but for COL the row must hold zero in Tasa and leave the amount alone.
    QTest::newRow("Colibri ignores the rate")
        << pinSale("COL", 300000, 5401234) << qint64(300000) << qint64(0) << qint64(0);
}

void TestSaleRecording::pinRows() {
    QFETCH(ResultadoVenta, sale);
    QFETCH(qint64, valorTarjeta);
    QFETCH(qint64, tasa);
    QFETCH(qint64, valorDolar);
    const storage::Ventas v = pinSaleRow(sale, QStringLiteral("vendedor_de_turno_largo"), testScrambler());
    QCOMPARE(v.NumeroTransaccion, qint64(700001));
    QCOMPARE(v.PinSecreto, testScrambler().apply(QStringLiteral("1234567890123456")));
    // Makes sure the scrambler really changed the text; the comparison above would also hold if
    // apply returned its input.
    QVERIFY(v.PinSecreto != sale.pin);
    QCOMPARE(v.NumeroSerieTarjeta, QStringLiteral("SER-000111"));
    QCOMPARE(v.ValorTarjeta, valorTarjeta);
    QCOMPARE(v.Tasa, tasa);
    QCOMPARE(v.ValorDolar, valorDolar);
    QCOMPARE(v.DiasDuracion, qint64(30));
    QCOMPARE(v.FechaTransaccion, day(2024, 3, 15));
    QCOMPARE(v.HoraTransaccion, time(14, 5));
    // PIN rows carry this fixed expiry date. It is not worked out from the sale date and the 30
    // days, which are kept separately in DiasDuracion.
    QCOMPARE(storage::clock::dateOf(v.FechaVencimiento), QDate(2007, 1, 1));
    // The seller's login is cut to twelve characters, here just after the second underscore.
    QCOMPARE(v.CodigoVendedor, QStringLiteral("vendedor_de_"));
    QCOMPARE(v.CodigoCompania, sale.CiaPedida);
    QCOMPARE(v.RacZip, QString());
    QCOMPARE(v.RacHoras, qint64(0));
}

// Covers how the serial is put together as telephone, dash and id, and how the favourite name
// lands in RacZip. Kolbi and Tuyo treat the id as a number, while Full Movil keeps it as text.
void TestSaleRecording::topUpRows_data() {
    QTest::addColumn<ResultadoVenta>("sale");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("racZip");
    QTest::newRow("Kolbi") << topUp("ICETA", "50688887777", "12345678") << "50688887777-12345678"
                           << "";
    // The joined text would be 11 + 1 + 10 = 22 characters. The limit is 20, so the last two
    // digits of the id are lost.
    QTest::newRow("Kolbi id cut to 20")
        << topUp("ICETA", "50688887777", "1234567890") << "50688887777-12345678"
        << "";
    // Two effects in one row: the blanks after the telephone go before joining, and the id read as
    // a number loses its zeros, so 0000042 becomes 42.
    QTest::newRow("Kolbi id leading zeros") << topUp("ICETA", "50688887777  ", "0000042") << "50688887777-42"
                                            << "";
    // An id that cannot be read as a number becomes 0, and the row is still built.
    QTest::newRow("Kolbi id not a number") << topUp("ICETA", "50688887777", "X1") << "50688887777-0"
                                           << "";
    QTest::newRow("Kolbi favourite") << topUp("ICETA", "50688887777", "5", "Ana Mora") << "50688887777-5"
                                     << "Ana Mora";
    QTest::newRow("Full Movil text id") << topUp("FMOVIL", "88887777", "FM00012345") << "88887777-FM00012345"
                                        << "";
    // As text the id keeps its leading zeros and loses the blanks at its end, so the result is
    // 0042 and not 42.
    QTest::newRow("Full Movil clipped id")
        << topUp("FMOVIL", "88887777", "0042      ", "Luis") << "88887777-0042"
        << "Luis";
    // The name is cut at 20 characters, which here falls right after a blank; the expected value
    // therefore ends in one.
    QTest::newRow("Tuyo") << topUp("TUYO", "88887777", "000987", "Un nombre de mas de veinte letras")
                          << "88887777-987"
                          << "Un nombre de mas de ";
}

void TestSaleRecording::topUpRows() {
    QFETCH(ResultadoVenta, sale);
    QFETCH(QString, serial);
    QFETCH(QString, racZip);
    const storage::Ventas v = topUpRow(sale, QStringLiteral("mrojas"), testScrambler());
    QCOMPARE(v.NumeroTransaccion, qint64(123456));
    QCOMPARE(v.NumeroSerieTarjeta, serial);
    QCOMPARE(v.RacZip, racZip);
    // A top-up has no PIN, so the column must be empty text and not a scrambled empty value.
    QCOMPARE(v.PinSecreto, QString());
    QCOMPARE(v.ValorTarjeta, qint64(150050));
    QCOMPARE(v.DiasDuracion, qint64(30));
    // The fixed expiry date differs from the one PIN rows get: 2099 here against 2007 there.
    QCOMPARE(storage::clock::dateOf(v.FechaVencimiento), QDate(2099, 1, 1));
    QCOMPARE(v.CodigoCompania, sale.CiaPedida);
    QCOMPARE(v.CodigoVendedor, QStringLiteral("mrojas"));
    QCOMPARE(v.Tasa, qint64(0));
    QCOMPARE(v.ValorDolar, qint64(0));
}

// GetPropertyFailed is the text a result field holds when its element was absent. It must count as
// empty: not stored as the favourite name, shown in the question or printed, and the Nombre: label
// goes away with the name.
void TestSaleRecording::missingElementsAreNotData() {
    Terminal t;
    t.question.answer = true;
    ResultadoVenta s = topUp("ICETA", "50688887777", "12345678", "GetPropertyFailed");
    s.detallerecarga = QStringLiteral("GetPropertyFailed");
    FakeTopUpWindow w;
    ImprimirReciboRecargaKolbi(s, *t.ctx, w);
    QCOMPARE(t.rows().size(), 1);
    QCOMPARE(t.rows()[0].RacZip, QString());
    QVERIFY(!t.question.asked.value(0).text.contains(QStringLiteral("GetPropertyFailed")));
    QVERIFY(!t.driver.printed().contains("GetPropertyFailed"));
    QVERIFY(!t.driver.printed().contains("Nombre:"));
}

void TestSaleRecording::pinSaleIsStoredScrambledAndSealed() {
    Terminal t;
    QVERIFY(recordPinSale(pinSale("MOV", 250000, 0), *t.ctx, pinProduct()));
    const auto row = stored(700001);
    QVERIFY(row);
    QCOMPARE(row->PinSecreto, t.scrambler.apply(QStringLiteral("1234567890123456")));
    // Applying the scrambler a second time gives back the clear PIN, so the same call both hides
    // and recovers it.
    QCOMPARE(t.scrambler.apply(row->PinSecreto), QStringLiteral("1234567890123456"));
    // At rest the column holds neither the clear nor the scrambled PIN.
    QSqlQuery q(storage::Database::connection());
    // Plain SQL goes round the typed table, which returns the column already opened, and so reads
    // the bytes as they lie in the database.
    QVERIFY(q.exec(QStringLiteral("SELECT PinSecreto FROM Ventas")) && q.next());
    const QByteArray raw = q.value(0).toByteArray();
    // Without this, an empty column would satisfy the two checks that follow.
    QVERIFY(!raw.isEmpty());
    QVERIFY(!raw.contains("1234567890123456"));
    QVERIFY(!raw.contains(row->PinSecreto.toLatin1()));
    QVERIFY(t.messages.shown.isEmpty());
}

// Kind 0 prints text through the driver, so its voucher column is empty and unused. The other
// kinds go to a named voucher: 1 has its own, 2 and 3 share one, as pinProduct() decides.
void TestSaleRecording::pinSalePrintsByPrinterKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("voucher");
    QTest::newRow("text printer") << 0 << "";
    QTest::newRow("kind 1") << 1 << "PrintICEMovilLS";
    QTest::newRow("kind 2") << 2 << "printICEMovilWindows";
    QTest::newRow("kind 3") << 3 << "printICEMovilWindows";
}

void TestSaleRecording::pinSalePrintsByPrinterKind() {
    QFETCH(int, kind);
    QFETCH(QString, voucher);
    Terminal t;
    t.config.TipoImpresora = kind;
    QVERIFY(recordPinSale(pinSale("MOV", 250000, 0), *t.ctx, pinProduct()));
    QCOMPARE(t.rows().size(), 1);
    if (kind == 0) {
        QCOMPARE(t.driver.jobs.size(), 1);
        QCOMPARE(t.driver.lastJob()->printerName, QStringLiteral("TM220"));
        QVERIFY(t.driver.printed().contains(" 1234567890123456\n"));
        QVERIFY(t.vouchers.reports.isEmpty());
    } else {
        // The two ways of printing exclude each other: with a voucher the text driver must not
        // even be started.
        QVERIFY(t.driver.initialiseCalls.isEmpty());
        QCOMPARE(t.vouchers.reports, QStringList{voucher});
        // The voucher receives the sale's row along with its name, so the number identifies which
        // sale it prints.
        QCOMPARE(t.vouchers.rows.value(0).NumeroTransaccion, qint64(700001));
    }
    QVERIFY(t.messages.shown.isEmpty());
}

// The second sale reuses number 555, so its add is refused as a duplicate. The result is false and
// the first row keeps its amount of 250000, yet the message names the number and the PIN, and the
// receipt is still printed.
void TestSaleRecording::pinSaleFailedAddStillPrints() {
    Terminal t;
    QVERIFY(recordPinSale(pinSale("MOV", 250000, 0, "555"), *t.ctx, pinProduct()));
    ResultadoVenta again = pinSale("MOV", 500000, 0, "555");
    // A different PIN, so that finding it in the message and in the printed text can come from the
    // second sale alone.
    again.pin = QStringLiteral("9999888877776666");
    QVERIFY(!recordPinSale(again, *t.ctx, pinProduct()));
    QCOMPARE(t.rows().size(), 1);
    QCOMPARE(t.rows()[0].ValorTarjeta, qint64(250000));
    QCOMPARE(t.messages.shown.size(), 1);
    const QString text = t.messages.shown[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Error Agregando en archivo local de ventas 40 ")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Numero de Transaccion")));
    QVERIFY(text.contains(QStringLiteral("|Transaccion: 555")));
    QVERIFY(text.contains(QStringLiteral("PIN: 9999888877776666")));
    QCOMPARE(t.messages.shown[0].title, QString());
    QCOMPARE(t.messages.shown[0].icon, clerk::Icon::None);
    // The sold PIN still comes out of the printer.
    QCOMPARE(t.driver.jobs.size(), 2);
    QVERIFY(t.driver.printed().contains(" 9999888877776666\n"));
}

// Neither A12 nor an empty text can be turned into a number, so the add is not attempted with a
// made-up one. The message then has a bar straight after its opening words, where a refused add
// has the code 40. Both receipts are still printed, hence two jobs.
void TestSaleRecording::pinSaleNonNumericCorrelativoIsAnError() {
    Terminal t;
    QVERIFY(!recordPinSale(pinSale("MOV", 250000, 0, "A12"), *t.ctx, pinProduct()));
    QVERIFY(!recordPinSale(pinSale("MOV", 250000, 0, ""), *t.ctx, pinProduct()));
    QVERIFY(t.rows().isEmpty()); // never stored under transaction 0
    QCOMPARE(t.messages.shown.size(), 2);
    QVERIFY(
        t.messages.shown[0].text.startsWith(QStringLiteral("Error Agregando en archivo local de ventas|")));
    QVERIFY(t.messages.shown[0].text.contains(QStringLiteral("\"A12\"")));
    QVERIFY(t.messages.shown[0].text.contains(QStringLiteral("PIN: 1234567890123456")));
    QCOMPARE(t.driver.jobs.size(), 2);
}

// Absent serial, empty PIN and empty seller login together must not stop the add. Serial and PIN
// are read back as empty text, and no message appears.
void TestSaleRecording::pinSaleWithBlankTextsIsStored() {
    Terminal t;
    ResultadoVenta s = pinSale("COL", 300000, 0);
    s.num_serie = QStringLiteral("GetPropertyFailed");
    s.pin.clear();
    t.ctx->sellerLogin.clear();
    QVERIFY(recordPinSale(s, *t.ctx, pinProduct()));
    const auto row = stored(700001);
    QVERIFY(row);
    QCOMPARE(row->NumeroSerieTarjeta, QString());
    QCOMPARE(row->PinSecreto, QString());
    QVERIFY(t.messages.shown.isEmpty());
}

void TestSaleRecording::driverNotReadyKeepsTheRow() {
    Terminal t;
    t.driver.initialiseResult = false;
    // The result tells whether the row was stored, not whether paper came out, so it is true
    // although the driver refuses to start.
    QVERIFY(recordPinSale(pinSale("MOV", 250000, 0), *t.ctx, pinProduct()));
    QVERIFY(stored(700001));
    QCOMPARE(t.driver.initialiseCalls, QStringList{QStringLiteral("TM220")});
    QCOMPARE(t.driver.writesWithoutJob, 0);
    // A job that never began must not be finalised either; only the one start attempt is recorded.
    QCOMPARE(t.driver.finaliseCalls, 0);
    QCOMPARE(t.messages.shown.size(), 1);
    QCOMPARE(t.messages.shown[0].text, QStringLiteral("ERROR INICIALIZANDO IMPRESORA DE PINES"));
    QCOMPARE(t.messages.shown[0].title, QStringLiteral("Mensaje"));
    QCOMPARE(t.messages.shown[0].icon, clerk::Icon::Exclamation);

    // A top-up answered Yes goes on to its window action after the failed printer.
    FakeTopUpWindow w;
    // No answer is set, so this relies on the fake question starting out as yes. The same terminal
    // is used again, which is why the message is looked for at the end of the list.
    ImprimirReciboRecargaKolbi(topUp("ICETA", "50688887777", "1"), *t.ctx, w);
    QVERIFY(stored(123456));
    QCOMPARE(t.messages.texts().last(), QStringLiteral("ERROR INICIALIZANDO IMPRESORA DE PINES"));
    QCOMPARE(w.actions, QStringList{QStringLiteral("cerrar")});
    QCOMPARE(t.driver.finaliseCalls, 0);
}

void TestSaleRecording::vouchersNotYetAvailableAreSaid() {
    Terminal t;
    t.config.TipoImpresora = 2;
    UnavailableVouchers none(t.messages);
    // Rebuilds the terminal's context with the same parts except the last, the voucher printer.
    // The values are matched by position, so their order must follow the members of SaleContext.
    // The replacement is declared first and therefore outlives the context.
    SaleContext ctx{t.config,          t.glo,       t.deployment, t.ctx->sellerLogin,
                    t.ctx->sellerName, t.scrambler, t.ventas,     t.printer,
                    t.messages,        t.question,  none};
    FakeTopUpWindow w;
    ImprimirReciboRecargaKolbi(topUp("ICETA", "50688887777", "1"), ctx, w);
    // Comparing the full list shows this is the one message. The sale is stored and the window
    // closes as usual, so a voucher that cannot be printed does not hold up the rest.
    QCOMPARE(t.messages.texts(), QStringList{QString::fromLatin1(UnavailableVouchers::Text)});
    QCOMPARE(t.messages.shown[0].icon, clerk::Icon::Exclamation);
    QCOMPARE(t.rows().size(), 1);
    QCOMPARE(w.actions, QStringList{QStringLiteral("cerrar")});
    QVERIFY(t.driver.initialiseCalls.isEmpty());
}

void TestSaleRecording::topUpErrorCodeLeavesEverythingUntouched() {
    Terminal t;
    ResultadoVenta s = topUp("ICETA", "50688887777", "12345678");
    s.errorcode = QStringLiteral("05");
    s.errordes = QStringLiteral("Numero no valido para recarga          ");
    // Asks for another top-up after this one, which on success would clear the window. After a
    // refusal no action may follow, so the window stays as the clerk left it.
    s.RecargarDeNuevo = 1;
    FakeTopUpWindow w;
    ImprimirReciboRecargaKolbi(s, *t.ctx, w);
    QCOMPARE(t.messages.shown.size(), 1);
    QCOMPARE(t.messages.shown[0].text, QStringLiteral("05 - Numero no valido para recarga"));
    QCOMPARE(t.messages.shown[0].title, QString());
    QCOMPARE(t.messages.shown[0].icon, clerk::Icon::None);
    QVERIFY(t.rows().isEmpty());
    QVERIFY(w.actions.isEmpty());
    QVERIFY(t.question.asked.isEmpty());
    QVERIFY(t.driver.initialiseCalls.isEmpty());
}

// The receipt step reads the code as the top-up window does: "00" records, any other code (a longer one
// beginning with "00" too) refuses, no code records nothing and says the outcome is unknown, never a success.
void TestSaleRecording::topUpIsRecordedOnlyForTheWholeCode00_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("filas");
    QTest::addColumn<QString>("mensaje"); // the one message, or empty when the print question came instead
    QTest::newRow("00") << "00" << 1 << "";
    // The description still says Recarga exitosa in the refused rows. That shows the code alone
    // decides, and that the message passes the description on unchanged.
    QTest::newRow("another code") << "14" << 0 << "14 - Recarga exitosa";
    QTest::newRow("001") << "001" << 0 << "001 - Recarga exitosa";
    QTest::newRow("0005") << "0005" << 0 << "0005 - Recarga exitosa";
    QTest::newRow("no code") << "" << 0 << "La respuesta del servidor no trae el codigo de resultado";
    QTest::newRow("blanks") << "  " << 0 << "La respuesta del servidor no trae el codigo de resultado";
}

void TestSaleRecording::topUpIsRecordedOnlyForTheWholeCode00() {
    QFETCH(QString, codigo);
    QFETCH(int, filas);
    QFETCH(QString, mensaje);
    Terminal t;
    // Answering no keeps the printer out of the one row that gets as far as the question.
    t.question.answer = false;
    ResultadoVenta s = topUp("ICETA", "50688887777", "12345678");
    s.errorcode = codigo;
    FakeTopUpWindow w;
    ImprimirReciboRecargaKolbi(s, *t.ctx, w);
    QCOMPARE(int(t.rows().size()), filas);
    // An empty expected message stands for the recorded case: the question must have been asked
    // and nothing else shown. The checks after this block are for the refused codes and would not
    // hold here.
    if (mensaje.isEmpty()) {
        QVERIFY(t.messages.shown.isEmpty());
        QCOMPARE(t.question.asked.size(), 1);
        return;
    }
    QCOMPARE(t.messages.shown.size(), 1);
    QVERIFY2(t.messages.shown[0].text.startsWith(mensaje), qPrintable(t.messages.shown[0].text));
    QVERIFY(t.question.asked.isEmpty());
    QVERIFY(w.actions.isEmpty());
    QVERIFY(t.driver.initialiseCalls.isEmpty());
}

void TestSaleRecording::topUpQuestionText_data() {
    QTest::addColumn<ResultadoVenta>("sale");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The id 0012345678 is shown without its zeros, the 506 prefix goes in brackets, the eight
    // digits are split in two groups, and 1500.50 loses its last zero.
    QTest::newRow("Kolbi")
        << topUp("ICETA", "50688887777", "0012345678") << "ICE recarga Respuesta"
        << "00 - Recarga exitosa TransID = 12345678|Al numero: (506) 8888-7777 se le recargo "
           "exitosamente el monto de: 1500.5 Colones en Tiempo Aire|Codigo Estatus: 1 - "
           "Aplicada.|Desea Imprimir un comprobante?";
    ResultadoVenta tuyo = topUp("TUYO", "88887777", "987");
    // A whole amount shows no decimals at all: 100000 is printed as 1000.
    tuyo.valor = 100000;
    QTest::newRow("Tuyo")
        << tuyo << "ICE recarga Respuesta"
        << "00 - Recarga exitosa TransID = 987|Al numero: 8888-7777 se le recargo exitosamente el "
           "monto de: 1000 Colones en Tiempo Aire|Codigo Estatus: 1 - Aplicada.|Desea Imprimir un "
           "comprobante?";
    // The Full Movil id is text and is shown at a fixed width of ten, so FM123 is followed by five
    // blanks before the bar. The title differs from that of the other two operators as well.
    QTest::newRow("Full Movil")
        << topUp("FMOVIL", "88887777", "FM123") << "FULL Movil recarga Respuesta"
        << "00 - Recarga exitosa TransID = FM123     |Al numero: 8888-7777 se le recargo "
           "exitosamente el monto de: 1500.5 Colones en Tiempo Aire|Codigo Estatus: 1 - "
           "Aplicada.|Desea Imprimir un comprobante?";
}

void TestSaleRecording::topUpQuestionText() {
    QFETCH(ResultadoVenta, sale);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Terminal t;
    t.question.answer = false;
    FakeTopUpWindow w;
    const QString cia = sale.CiaPedida;
    // Goes through each operator's own entry function, not recordTopUp, so that the link between
    // function and product is tested too.
    if (cia == QLatin1String("ICETA"))
        ImprimirReciboRecargaKolbi(sale, *t.ctx, w);
    else if (cia == QLatin1String("TUYO"))
        ImprimirReciboRecargaTuyo(sale, *t.ctx, w);
    else
        ImprimirReciboRecargaFullMovil(sale, *t.ctx, w);
    QCOMPARE(t.question.asked.size(), 1);
    QCOMPARE(t.question.asked[0].text, text);
    QCOMPARE(t.question.asked[0].title, title);
    QCOMPARE(t.question.asked[0].icon, clerk::Icon::Exclamation);
}

// Crosses the print answer with the wish to make another top-up. Close and clear depend on that
// wish alone; the extra espera 0 comes when the clerk declines printing and wants to go on.
void TestSaleRecording::topUpAnswers_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("again");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("Yes, close") << true << 0 << QStringList{"cerrar"};
    QTest::newRow("Yes, another") << true << 1 << QStringList{"limpiar"};
    QTest::newRow("No, close") << false << 0 << QStringList{"cerrar"};
    QTest::newRow("No, another") << false << 1 << QStringList{"limpiar", "espera 0"};
}

void TestSaleRecording::topUpAnswers() {
    QFETCH(bool, yes);
    QFETCH(int, again);
    QFETCH(QStringList, actions);
    Terminal t;
    t.question.answer = yes;
    ResultadoVenta s = topUp("ICETA", "50688887777", "12345678", "Ana Mora");
    s.RecargarDeNuevo = again;
    FakeTopUpWindow w;
    ImprimirReciboRecargaKolbi(s, *t.ctx, w);
    QCOMPARE(w.actions, actions);
    QCOMPARE(t.rows().size(), 1); // recorded before the question, whatever the answer
    QCOMPARE(t.rows()[0].RacZip, QStringLiteral("Ana Mora"));
    // The answer decides this and nothing else about the sale: one job after yes, none after no,
    // with the row present either way.
    QCOMPARE(t.driver.jobs.size(), yes ? 1 : 0);
    QVERIFY(t.messages.shown.isEmpty());
}

void TestSaleRecording::topUpVoucherByOperator_data() {
    QTest::addColumn<ResultadoVenta>("sale");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("voucher");
    // For top-ups the voucher depends on the operator and is the same for kinds 1, 2 and 3, unlike
    // the PIN product above, where kind 1 has its own.
    for (int kind : {1, 2, 3}) {
        QTest::addRow("Kolbi kind %d", kind)
            << topUp("ICETA", "50688887777", "1") << kind << "printRecaICEMovilWindows";
        QTest::addRow("Full Movil kind %d", kind)
            << topUp("FMOVIL", "88887777", "FM1") << kind << "printRecaFullMovilRep";
        QTest::addRow("Tuyo kind %d", kind)
            << topUp("TUYO", "88887777", "1") << kind << "printRecaTuyoWindows";
    }
}

void TestSaleRecording::topUpVoucherByOperator() {
    QFETCH(ResultadoVenta, sale);
    QFETCH(int, kind);
    QFETCH(QString, voucher);
    for (bool yes : {true, false}) {
        // A new terminal for each answer, so a voucher recorded for yes cannot be counted in the
        // round for no.
        Terminal t;
        t.config.TipoImpresora = kind;
        t.question.answer = yes;
        FakeTopUpWindow w;
        // recordTopUp does not choose the product from the sale, so the caller has to pass the one
        // that matches CiaPedida. TUYO is what remains after the other two.
        const TopUpProduct product = sale.CiaPedida == QLatin1String("ICETA")    ? recargaKolbi()
                                     : sale.CiaPedida == QLatin1String("FMOVIL") ? recargaFullMovil()
                                                                                 : recargaTuyo();
        recordTopUp(sale, *t.ctx, w, product);
        QCOMPARE(t.vouchers.reports, yes ? QStringList{voucher} : QStringList{});
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    }
}

// Two ways for the add to fail: a number already in the table, and one that cannot be read as a
// number. Just the first has a code in its message, so the second is expected to start with a bar
// after the opening words.
void TestSaleRecording::topUpFailedAdd_data() {
    QTest::addColumn<QString>("cia");
    QTest::addColumn<QString>("correlativo");
    QTest::addColumn<int>("again");
    QTest::addColumn<QString>("start");
    QTest::newRow("Kolbi duplicate") << "ICETA"
                                     << "123456" << 0 << "Error Agregando en archivo local de ventas 40 ";
    QTest::newRow("Full Movil duplicate, another")
        << "FMOVIL"
        << "123456" << 1 << "Error Agregando en archivo local de ventas 40 ";
    QTest::newRow("Tuyo correlativo not a number")
        << "TUYO"
        << "12-34" << 0 << "Error Agregando en archivo local de ventas|";
}

void TestSaleRecording::topUpFailedAdd() {
    QFETCH(QString, cia);
    QFETCH(QString, correlativo);
    QFETCH(int, again);
    QFETCH(QString, start);
    Terminal t;
    storage::Ventas earlier;
    // The number topUp() gives by default, stored beforehand to cause the clash. The Tuyo row does
    // not collide with it, because 12-34 fails before any add.
    earlier.NumeroTransaccion = 123456;
    storage::Error error;
    QVERIFY2(t.ventas.add(earlier, &error), qPrintable(error.message));
    ResultadoVenta s = topUp(cia, "88887777", "1");
    s.correlativo = correlativo;
    s.RecargarDeNuevo = again;
    FakeTopUpWindow w;
    recordTopUp(s, *t.ctx, w,
                cia == "ICETA"    ? recargaKolbi()
                : cia == "FMOVIL" ? recargaFullMovil()
                                  : recargaTuyo());
    // The row counted here is the earlier one; the failed sale has added nothing.
    QCOMPARE(t.rows().size(), 1);
    QCOMPARE(t.messages.shown.size(), 1);
    QVERIFY2(t.messages.shown[0].text.startsWith(start), qPrintable(t.messages.shown[0].text));
    QVERIFY(t.messages.shown[0].text.contains(correlativo));
    QVERIFY(t.question.asked.isEmpty());
    QVERIFY(t.driver.initialiseCalls.isEmpty());
    // Unlike a refused code, a failed add still ends with the window action, because the top-up
    // itself went through. With another one wanted the window is cleared, and no espera follows
    // since the question was never put.
    QCOMPARE(w.actions, QStringList{again ? QStringLiteral("limpiar") : QStringLiteral("cerrar")});
}

// As the fakes stand in for clerk and printer, no GUI is needed. The moc include below has to come
// after the class, which is declared in this source file.
QTEST_GUILESS_MAIN(TestSaleRecording)
#include "tst_salerecording.moc"
