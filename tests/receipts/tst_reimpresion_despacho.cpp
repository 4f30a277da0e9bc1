// The reprint dispatcher: which routine, voucher or service voucher a stored company code reaches on each
// printer kind, with the product rows it positions (the card stored last, the Registro Unico row of the
// serial, the PIN type of the rate, the Yuplon coupon of the sale), and the entries that match no sale.

#include "ReimpresionTestSupport.h"

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {

// The sales of the fixture: number and stored company code.
struct Sale {
    // The serial and the PIN of the stored sale are built from this number: 1002 gives SER-1002
    // and PIN1002.
    qint64 numero;
    // Stored exactly as written here, capitals and trailing blanks included, so the dispatcher has
    // to normalise it before looking it up.
    const char* cia;
};
// The codes mix cases, and "RU   " carries trailing blanks, so a lookup that compared the stored
// text directly would miss some of them.
constexpr Sale Sales[] = {{1001, "ICETA"},  {1002, "RU   "}, {1003, "col"},    {1004, "tvpac"},  {1005, "mud"},
                          {1006, "TICO"},   {1007, "TITI"},  {1008, "YUPLON"}, {1009, "tvpact"}, {1010, "tc"},
                          {1011, "tlm"},    {1012, "cle"},   {1013, "tvplus"}, {1014, "mcta"},   {1015, "mctl"}};

// Stores every sale of the table with the product rows they need, plus rows of other sales as
// decoys. A dispatcher that takes the wrong row then gives a different text instead of passing by
// luck.
void fixture(ReprintTerminal& t) {
    for (const Sale& s : Sales) {
        storage::Ventas v = t.venta(s.numero, QString::fromLatin1(s.cia), 100000,
                                    QStringLiteral("SER-%1").arg(s.numero), QStringLiteral("PIN%1").arg(s.numero));
        // The rate holds the PIN type times 10000: 120000 leads to type 12, "Paquete 5", and 70000
        // to type 7, "Penal".
        if (s.numero == 1007)
            v.Tasa = 120000; // PIN type 12
        if (s.numero == 1012)
            v.Tasa = 70000; // PIN type 7
        // For the activation on printer kind 0 this text is shown to the clerk as a message before
        // anything else is compared, so dispatch_data expects "mensaje Juan Perez".
        if (s.numero == 1009)
            v.RacZip = QStringLiteral("Juan Perez");
        t.guardar(v);
    }
    t.agregar(storage::TipoPin{0, 7, QStringLiteral("Penal")});
    t.agregar(storage::TipoPin{0, 12, QStringLiteral("Paquete 5")});
    // The Registro Unico row is found by the sale's serial. The matching row is stored first and
    // the decoy last, so taking the newest row would give "Otro evento".
    storage::RUVentas ru;
    ru.NUMEROSERIETARJETA = QStringLiteral("SER-1002");
    ru.EVENTO = QStringLiteral("Matricula");
    t.agregar(ru);
    ru.NUMEROSERIETARJETA = QStringLiteral("SER-9999");
    ru.EVENTO = QStringLiteral("Otro evento");
    t.agregar(ru);
    // The coupon is found by transaction number, and here the decoy comes first: taking the first
    // row of the table would give YUP-OTRA.
    storage::VentaYuplon y;
    y.NUMEROTRANSACCION = 999;
    y.CODIGOVERIFICACION = QStringLiteral("YUP-OTRA");
    t.agregar(y);
    y.NUMEROTRANSACCION = 1008;
    y.CODIGOVERIFICACION = QStringLiteral("YUP-42");
    t.agregar(y);
    // The card stored last has the lower code: file order decides, not the key.
    storage::TicoBingoLocal c;
    // Correlative 77 has the higher code, yet the expected texts name 88, the card added after it.
    c.CODIGO = 9;
    c.CORRELATIVO = 77;
    t.agregar(c);
    c.CODIGO = 3;
    c.CORRELATIVO = 88;
    t.agregar(c);
}

// Puts the voucher name and the product rows it was given into one string. Rows that are absent
// add nothing, so an expected "repZunMusic tipo Paquete 5" also proves that no card was passed,
// although the fixture holds two.
QString describe(const QString& name, const VentaReimpresa& f) {
    QString out = name;
    if (f.carton)
        out += QStringLiteral(" carton %1").arg(f.carton->CORRELATIVO);
    if (f.tipoPin)
        out += QStringLiteral(" tipo ") + f.tipoPin->NOMBRE;
    if (f.ru)
        out += QStringLiteral(" ru ") + f.ru->EVENTO;
    if (f.yuplon)
        out += QStringLiteral(" yuplon ") + f.yuplon->CODIGOVERIFICACION;
    return out;
}

} // namespace

class TestReimpresionDespacho : public QObject {
    Q_OBJECT
  private slots:
    void dispatch_data();
    void dispatch();
    void entriesThatMatchNoSale_data();
    void entriesThatMatchNoSale();
    void productRowNotFoundPrintsBlank();
    void paymentWithoutItsOwnRowSaysSo_data();
    void paymentWithoutItsOwnRowSaysSo();
    void serviceVoucherNotYetAvailable_data();
    void serviceVoucherNotYetAvailable();
    void everyCellNamesSomethingThatExists();
};

// One row for a sale on one printer kind. An empty effects list with an empty printed text means
// that the pair does nothing at all, which dispatch() checks as strictly as an output.
void TestReimpresionDespacho::dispatch_data() {
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QString>("printed"); // a text the kind-0 receipt holds; empty: no text receipt
    const QStringList none;
    // Leaving out the last argument means that no text receipt is expected.
    auto row = [](const char* name, qint64 n, int kind, QStringList effects, const char* printed = "") {
        QTest::newRow(name) << n << kind << effects << QString::fromUtf8(printed);
    };
    row("ICETA 0", 1001, 0, none, "ICE KOLBI MOVIL RECARGA");
    row("ICETA 1", 1001, 1, none);
    row("ICETA 2", 1001, 2, {"comprobante printRecaICEMovilWindows"});
    row("ICETA 3", 1001, 3, {"comprobante printRecaICEMovilWindows"});
    // The stored code is "RU   ", so this also shows that the blanks are dropped. The event on the
    // next line comes from the row with serial SER-1002.
    row("RU with blanks 0", 1002, 0, none, "Evento                     \nMatricula\n");
    row("RU with blanks 1", 1002, 1, {"gancho printRUWindows 1002 Matricula"});
    row("RU with blanks 2", 1002, 2, {"gancho printRUWindows 1002 Matricula"});
    row("col 0", 1003, 0, none);
    // Kinds 1 and 3 reach different vouchers for this code, unlike RU and TITI, whose kind 1 gives
    // the same as the higher kind tested.
    row("col 1", 1003, 1, {"comprobante PrintColWindowsLS"});
    row("col 3", 1003, 3, {"comprobante PrintColWindows"});
    // These two codes have no reprint on any of the four kinds, and no message says so.
    for (int k = 0; k <= 3; ++k) {
        row(qPrintable(QStringLiteral("tvpac %1").arg(k)), 1004, k, none);
        row(qPrintable(QStringLiteral("mud %1").arg(k)), 1005, k, none);
    }
    // The 88 is the correlative of the card stored last; the sale itself has no link to a card.
    row("TICO 0", 1006, 0, none, "Fecha:  Hora:  #88\n");
    row("TICO 1", 1006, 1, none);
    row("TICO 2", 1006, 2, {"comprobante PrintTCWindows carton 88"});
    row("TITI 0", 1007, 0, none, "*** REIMPRESION ***\n");
    row("TITI 1", 1007, 1, {"comprobante repZunMusic tipo Paquete 5"});
    row("TITI 3", 1007, 3, {"comprobante repZunMusic tipo Paquete 5"});
    row("YUPLON 0", 1008, 0, none, "YUP-42\n");
    row("YUPLON 1", 1008, 1, none);
    // Yuplon goes through a hook on kind 2 but does nothing on kind 1, whereas RU reaches its hook
    // on both.
    row("YUPLON 2", 1008, 2, {"gancho PrintYuplonVoucher 1008 YUP-42"});
    // The one pair in this table with both an effect and a text: the message appears and the
    // receipt is printed as well.
    row("tvpact 0", 1009, 0, {"mensaje Juan Perez"}, "TELEPLUS DIGITAL ACTIVACION");
    row("tvpact 1", 1009, 1, none);
    row("tvpact 2", 1009, 2, {"comprobante ImprimirActivacionTP"});
    row("tc 0", 1010, 0, none);
    // The reverse of TICO: here kind 1 has the voucher and kind 2 has nothing. Both codes are
    // given the same card.
    row("tc 1", 1010, 1, {"comprobante PrintTCWindowsLS2 carton 88"});
    row("tc 2", 1010, 2, none);
    row("tlm 1", 1011, 1, none);
    row("tlm 2", 1011, 2, {"comprobante PrintTelemas"});
    row("cle 0", 1012, 0, none);
    row("cle 1", 1012, 1, {"comprobante repConsultaLegal tipo Penal"});
    row("cle 2", 1012, 2, {"comprobante repConsultaLegal tipo Penal"});
    row("tvplus 0", 1013, 0, none, "TELEPLUS DIGITAL");
    row("tvplus 1", 1013, 1, {"comprobante printRecaCOCOWindows"});
    row("mcta 1", 1014, 1, none);
    row("mcta 2", 1014, 2, {"comprobante PrintMacrotelWindow"});
    row("mctl 0", 1015, 0, none, "ACTIVA/MACROTEL");
    row("mctl 2", 1015, 2, none);
}

// Builds a new terminal for every data row, so messages, jobs and vouchers recorded for one pair
// cannot leak into the next.
void TestReimpresionDespacho::dispatch() {
    QFETCH(qint64, numero);
    QFETCH(int, kind);
    QFETCH(QStringList, effects);
    QFETCH(QString, printed);
    ReprintTerminal t;
    fixture(t);
    t.config.TipoImpresora = kind;
    // Sends text receipts to the printer driver, where t.driver records them, instead of the
    // serial route.
    t.config.RS232 = 0;
    ReimprimirVenta(QString::number(numero), *t.rctx);

    // Effects are gathered by type, first messages, then vouchers, then hooks. Expected lists with
    // several entries must follow that order, which is not necessarily the order in which they
    // happened.
    QStringList seen;
    for (const auto& m : t.messages.shown)
        seen << QStringLiteral("mensaje ") + m.text;
    // nombres and filasVistas run in parallel: entry i of the second holds the rows that voucher i
    // was given.
    for (int i = 0; i < t.comprobantes.nombres.size(); ++i)
        seen << QStringLiteral("comprobante ") + describe(t.comprobantes.nombres[i], t.comprobantes.filasVistas[i]);
    for (const QString& g : t.ganchos)
        seen << QStringLiteral("gancho ") + g;
    QCOMPARE(seen, effects);
    if (printed.isEmpty()) {
        // Stronger than having no finished job: the driver must not even have been initialised.
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    } else {
        QCOMPARE(t.driver.jobs.size(), 1);
        const QByteArray text = t.driver.printed();
        // Looks for a fragment, not the whole receipt; on failure the full text is printed to show
        // what came out instead.
        QVERIFY2(text.contains(printed.toUtf8()), text.constData());
    }
}

// Pairs the text typed with the text the message must quote back.
void TestReimpresionDespacho::entriesThatMatchNoSale_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letters") << "abc" << "abc";
    // The not-available messages of other tests use the bar between their parts; typed by the
    // clerk, it must still be quoted as it is.
    QTest::newRow("bar") << "|" << "|";
    QTest::newRow("zero") << "0" << "0";
    QTest::newRow("number and letters") << "1001x" << "1001x";
    // As a number this is 1001, a sale the fixture stores. It must still not match, so an entry of
    // this length is refused before its value counts.
    QTest::newRow("twenty digits") << "00000000000000001001" << "00000000000000001001";
    // A well-formed number without a sale. The message quotes it without the trailing blanks.
    QTest::newRow("not stored") << "424242   " << "424242";
    QTest::newRow("negative") << "-1001" << "-1001";
}

void TestReimpresionDespacho::entriesThatMatchNoSale() {
    QFETCH(QString, entrada);
    QFETCH(QString, shown);
    ReprintTerminal t;
    fixture(t);
    // QString's number conversions give 0 on failure, so without a check of their result "abc"
    // would find this row.
    storage::Ventas cero = t.venta(0, QStringLiteral("ICETA"), 100, QStringLiteral("X"));
    t.guardar(cero); // a row numbered 0 is never reprinted by an entry that is not a number
    const AccionReimpresion a = ReimprimirVenta(entrada, *t.rctx);
    // The returned action has to agree with what the clerk saw: no destination, one message, and
    // below that neither a driver job nor a voucher.
    QCOMPARE(a.destino, Destino::Nada);
    QCOMPARE(t.messages.shown.size(), 1);
    QCOMPARE(t.messages.shown[0].text, QStringLiteral("Número de Transacción: ") + shown +
                                           QStringLiteral(" no se encuentra en archivo local de ventas."));
    QCOMPARE(t.messages.shown[0].title, QStringLiteral("Aviso"));
    QCOMPARE(t.messages.shown[0].icon, clerk::Icon::Exclamation);
    QVERIFY(t.driver.initialiseCalls.isEmpty());
    QVERIFY(t.comprobantes.nombres.isEmpty());
}

// For these two products a missing row does not stop the reprint: the voucher is still called,
// with a null row that it has to cope with. The payments tested further down behave differently.
void TestReimpresionDespacho::productRowNotFoundPrintsBlank() {
    // No card, no PIN type: the rows are absent, never another sale's.
    ReprintTerminal t;
    // fixture() is not called here, so the card table holds nothing that could be picked up.
    t.guardar(t.venta(2001, QStringLiteral("tico"), 100, QStringLiteral("S1")));
    storage::Ventas titi = t.venta(2002, QStringLiteral("titi"), 100, QStringLiteral("S2"));
    // 50000 stands for PIN type 5, while the one type stored below is 4. A lookup that settled for
    // the nearest or first row would pass "Otro paquete".
    titi.Tasa = 50000;
    t.guardar(titi);
    t.config.TipoImpresora = 2;
    t.agregar(storage::TipoPin{0, 4, QStringLiteral("Otro paquete")});
    for (const char* n : {"2001", "2002"})
        ReimprimirVenta(QString::fromLatin1(n), *t.rctx);
    QCOMPARE(t.comprobantes.nombres, (QStringList{"PrintTCWindows", "repZunMusic"}));
    QVERIFY(!t.comprobantes.filasVistas[0].carton);
    QVERIFY(!t.comprobantes.filasVistas[1].tipoPin);
    // The clerk is not told about the missing rows.
    QVERIFY(t.messages.shown.isEmpty());
}

void TestReimpresionDespacho::paymentWithoutItsOwnRowSaysSo_data() {
    QTest::addColumn<QString>("cia");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("names"); // what the message says is missing
    // RU has a destination on every kind, so the missing row must be reported on all four.
    for (int k : {0, 1, 2, 3})
        QTest::addRow("RU %d", k) << "RU" << k << "del Registro Unico (evento y serie)";
    // Kind 1 is left out because a Yuplon sale does nothing there, with or without its coupon, as
    // the dispatch table shows.
    for (int k : {0, 2, 3})
        QTest::addRow("Yuplon %d", k) << "YUPLON" << k << "del cupon Yuplon (codigo, oferta, serie y vendedor)";
}

void TestReimpresionDespacho::paymentWithoutItsOwnRowSaysSo() {
    // A payment whose own row is missing (only another sale's is there) is not printed with blanks: the clerk
    // is told what is missing.
    QFETCH(QString, cia);
    QFETCH(int, kind);
    QFETCH(QString, names);
    ReprintTerminal t;
    // Brings in the product rows of other sales. Neither serial S3 nor transaction 2003 matches
    // one of them, so the lookup runs over filled tables and still finds nothing.
    fixture(t);
    t.guardar(t.venta(2003, cia, 100, QStringLiteral("S3")));
    t.config.TipoImpresora = kind;
    t.config.RS232 = 0;
    const AccionReimpresion a = ReimprimirVenta(QStringLiteral("2003"), *t.rctx);
    QCOMPARE(a.destino, Destino::Nada);
    QCOMPARE(t.messages.shown.size(), 1);
    QCOMPARE(t.messages.shown[0].title, QStringLiteral("Aviso"));
    // The whole text is compared, with bars between its parts; for RU the middle part ends "pero
    // sin los datos del Registro Unico (evento y serie).".
    QCOMPARE(t.messages.shown[0].text,
             QStringLiteral("Transaccion: 2003|La venta esta en el archivo local de ventas, pero sin los datos ") +
                 names + QStringLiteral(".|No se puede reimprimir su recibo: consulte la bitacora de ventas."));
    QVERIFY(t.driver.initialiseCalls.isEmpty());
    // The check for the missing row must come before the hook is called, or the hook would be
    // recorded here.
    QVERIFY(t.ganchos.isEmpty());
    QVERIFY(t.comprobantes.nombres.isEmpty());
}

// The two sales whose vouchers go through hooks; both have their product row in the fixture, so
// the missing-row message cannot be the one that appears.
void TestReimpresionDespacho::serviceVoucherNotYetAvailable_data() {
    QTest::addColumn<qint64>("numero");
    QTest::newRow("Registro Unico") << qint64(1002);
    QTest::newRow("Yuplon") << qint64(1008);
}

void TestReimpresionDespacho::serviceVoucherNotYetAvailable() {
    QFETCH(qint64, numero);
    ReprintTerminal t;
    fixture(t);
    // Replaces the recording hooks with default ones, as on a terminal where nobody has supplied
    // them. The dispatcher must then show a message instead of calling an empty hook.
    t.hooks = GanchosReimpresion{};
    t.config.TipoImpresora = 3;
    ReimprimirVenta(QString::number(numero), *t.rctx);
    QCOMPARE(t.messages.texts(), QStringList{"Impresion de comprobantes no disponible en esta version."});
    QVERIFY(t.ganchos.isEmpty());
    QVERIFY(t.driver.initialiseCalls.isEmpty());
}

void TestReimpresionDespacho::everyCellNamesSomethingThatExists() {
    // A routine cell reaches a routine: the kind-0 column of every code with a text prints something.
    ReprintTerminal t;
    for (const FilaDespacho& f : tablaDespacho()) {
        // Upper case plus two blanks must come back as the table's own code: "ICETA  " gives
        // "iceta". This also requires the codes in the table to be lower case and without blanks,
        // or no sale could reach them.
        QCOMPARE(claveCompania(QString::fromLatin1(f.codigo).toUpper() + QStringLiteral("  ")),
                 QString::fromLatin1(f.codigo));
        // The three cells of a table row: printer kind 0, kind 1 and the other kinds. Cells that
        // lead elsewhere than to a routine pass without a look at their name.
        for (const AccionReimpresion& a : {f.tipo0, f.tipo1, f.otros})
            QVERIFY2(a.destino != Destino::Rutina || QString::fromLatin1(a.nombre).startsWith(QLatin1String("Reimprimir")) ||
                         QString::fromLatin1(a.nombre).startsWith(QLatin1String("Texto")),
                     f.codigo);
    }
    // The code has to match in full: neither a shorter nor a longer one reaches the row of
    // "iceta".
    QCOMPARE(accionReimpresion(QStringLiteral("ice"), 0).destino, Destino::Nada); // a prefix of "iceta"
    QCOMPARE(accionReimpresion(QStringLiteral("icetax"), 2).destino, Destino::Nada);
}

QTEST_GUILESS_MAIN(TestReimpresionDespacho)
#include "tst_reimpresion_despacho.moc"
