// The reprint routines with a frame of their own (TelePlus payment and activation, Tuyo and Full Movil
// top-ups, TicoBingo, TITI Online, Registro Unico, Yuplon), reached through ReimprimirVenta from stored rows,
// against hand-written goldens on the printer driver and the serial text.

#include "ReimpresionTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
// The two values in config and the two in glo are set together, so a test never inherits half of
// them. All four parameters have the same type, so swapped arguments still compile; the order is
// drawer, TM950, line feeds, cut.
void setSwitches(ReprintTerminal& t, qint64 drawer, qint64 tm950, qint64 lineFeeds, qint64 cut) {
    t.config.GATEWAYSWITCH = drawer;
    t.config.USEFTP = tm950;
    t.glo.LFTM = lineFeeds;
    t.glo.CORTEPAPELTM = cut;
}

// A card with a distinct value in nearly every field, so a receipt that prints one field in the
// place of another differs from its golden.
storage::TicoBingoLocal card() {
    storage::TicoBingoLocal c;
    c.CODIGO = 5;
    c.CORRELATIVO = 88;
    c.FECHA = day(2024, 2, 10);
    c.HORA = time(9, 7);
    c.NOMBREVENDEDOR = QStringLiteral("Luis Rojas");
    c.NUMEROSORTEO = QStringLiteral("S-12");
    c.NUMEROCARTON = QStringLiteral("C-345");
    c.CODIGOBARRA = QStringLiteral("111");
    c.CODIGOBARRAINF = QStringLiteral("222");
    c.PATROCINADOR = QStringLiteral("Cruz Roja");
    c.NUMERDELASUERTE = QStringLiteral("7");
    c.CEDULACOMPRADOR = QStringLiteral("1-1111-1111");
    c.NOMBRECOMPRADOR = QStringLiteral("Ana Perez");
    // Every number is its column and row ("34": column 3, row 4), but 07 and a one-digit 3 in row 1.
    storage::Record r = c.toRecord();
    // The forty numbers are set through a Record because its fields can be addressed by a name
    // built in the loop, such as NUM_3X4 for column 3, row 4.
    for (int col = 1; col <= 8; ++col)
        for (int row = 1; row <= 5; ++row)
            r.set(QStringLiteral("NUM_%1X%2").arg(col).arg(row), QStringLiteral("%1%2").arg(col).arg(row));
    // These two come after the loop, which would otherwise overwrite them. They cover a leading
    // zero and a leading blank.
    r.set(QStringLiteral("NUM_1X1"), QStringLiteral("07"));
    r.set(QStringLiteral("NUM_2X1"), QStringLiteral(" 3"));
    // Replaces the whole card. The fields filled in above survive because toRecord() carried them
    // into r; the ones below are set on the new object.
    c = storage::TicoBingoLocal::fromRecord(r);
    c.FECHASORTEO = day(2024, 2, 16);
    c.HORASORTEO = time(20, 30);
    c.CANAL = QStringLiteral("Teletica");
    c.NUMEROSERIE = QStringLiteral("TB-0099");
    return c;
}

// Stores the sale a golden prints (and its product row) and sets the switches; returns its number.
qint64 store(ReprintTerminal& t, const QString& product) {
    if (product == QLatin1String("teleplus")) {
        setSwitches(t, 1, 1, 2, 1);
        storage::Ventas v = t.venta(3001, QStringLiteral("TVPLUS"), 350000, QStringLiteral("ID77-9001"));
        // The company code is stored in capitals here and in lower case for the activation, so
        // both spellings reach a routine.
        v.PinSecreto = QStringLiteral("Carlos Vargas"); // the customer's name, stored in clear
        v.RacZip = QStringLiteral("CT-5566");
        t.guardar(v);
        return 3001;
    }
    // Both products get the same sale apart from the company code.
    // fullMovilDiffersFromTuyoOnlyInItsTitle depends on this, since it compares the Full Movil
    // output with the Tuyo golden.
    if (product == QLatin1String("tuyo") || product == QLatin1String("fullmovil")) {
        setSwitches(t, 0, 0, 0, 2);
        // One message line empty and the other filled, so the golden shows how the receipt treats
        // each.
        t.glo.MSG1.clear();
        t.glo.MSG2 = QStringLiteral("Promo 2x1");
        storage::Ventas v = t.venta(3002, product == QLatin1String("tuyo") ? QStringLiteral("TUYO") : QStringLiteral("FMOVIL"),
                                    200000, QStringLiteral("88887777-12345678"));
        v.RacZip = QStringLiteral("Abuela Carmen"); // the favourite's name: not printed
        t.guardar(v);
        return 3002;
    }
    if (product == QLatin1String("activacion")) {
        setSwitches(t, 1, 1, 2, 1);
        storage::Ventas v = t.venta(3003, QStringLiteral("tvpact"), 1500000, QStringLiteral("TVP-SER-1"));
        v.RacZip = QStringLiteral("Hogar Vargas");
        v.PinSecreto = QStringLiteral("Carlos Vargas");
        t.guardar(v);
        return 3003;
    }
    if (product == QLatin1String("ticobingo")) {
        setSwitches(t, 0, 1, 1, 1);
        t.guardar(t.venta(4001, QStringLiteral("TICO"), 100000, QStringLiteral("TB-SALE")));
        // A decoy that is stored first and has the higher code. If it were chosen, the receipt
        // would carry correlative 11 instead of 88.
        storage::TicoBingoLocal other = card();
        other.CORRELATIVO = 11;
        other.CODIGO = 9;
        t.agregar(other);
        t.agregar(card()); // stored last
        return 4001;
    }
    if (product == QLatin1String("titi")) {
        setSwitches(t, 0, 0, 1, 0);
        // The last argument is the PIN, so this product has a code of its own to print.
        storage::Ventas v =
            t.venta(4002, QStringLiteral("TITI"), 500000, QStringLiteral("TITI-001"), QStringLiteral("ACT-778899"));
        // 120000 is PIN type 12 times 10000, which leads to the "Paquete 5" row added below.
        v.Tasa = 120000;
        t.guardar(v);
        t.agregar(storage::TipoPin{0, 12, QStringLiteral("Paquete 5")});
        return 4002;
    }
    if (product == QLatin1String("registrounico")) {
        setSwitches(t, 0, 0, 1, 1);
        storage::Ventas v = t.venta(4003, QStringLiteral("RU"), 250000, QStringLiteral("RU-0001"));
        v.RacZip = QStringLiteral("Jose Mora");
        t.guardar(v);
        storage::RUVentas ru;
        // Must equal the serial of the sale above: the payment's row is looked up by serial, not
        // by transaction number.
        ru.NUMEROSERIETARJETA = QStringLiteral("RU-0001");
        ru.EVENTO = QStringLiteral("Matricula 2024");
        t.agregar(ru);
        return 4003;
    }
    if (product == QLatin1String("yuplon")) {
        setSwitches(t, 0, 0, 1, 1);
        t.guardar(t.venta(4004, QStringLiteral("YUPLON"), 1200000, QStringLiteral("YS-1")));
        storage::VentaYuplon y;
        // Must equal the number of the sale: the coupon is tied to it by transaction, unlike the
        // Registro Unico row.
        y.NUMEROTRANSACCION = 4004;
        y.CODIGOVERIFICACION = QStringLiteral("YUP-42");
        // 57 characters, more than the 40 to which a short title is padded, so the golden covers a
        // title that does not fit one such line.
        y.TITULO = QStringLiteral("Cena para dos en restaurante La Terraza con vino incluido");
        y.VENDEDORVEXA = QStringLiteral("vendedor9");
        t.agregar(y);
        return 4004;
    }
    // Ends the program, so a misspelt product name cannot pass as an empty receipt. It is also why
    // the function needs no return value at its end.
    qFatal("unknown product %s", qPrintable(product));
}

// Prints a stored sale by the serial route but into a file, and returns the bytes. It changes only
// the output settings, so switches set earlier by store() or by the test stay in force.
QByteArray serialOf(ReprintTerminal& t, qint64 numero) {
    t.config.RS232 = 1;
    t.glo.IMPRIMIRARCHIVO = 1;
    t.glo.NOMBREARCIVO = QStringLiteral("reimpresion.prn");
    ReimprimirVenta(QString::number(numero), *t.rctx);
    QFile f(t.folder.filePath(QStringLiteral("reimpresion.prn")));
    // A text no receipt contains, so a failed comparison tells a file that was never written from
    // an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}
} // namespace

class TestReimpresionRutinas : public QObject {
    Q_OBJECT
  private slots:
    void goldens_data();
    void goldens();
    void serialPortGetsTheSameText();
    void fullMovilDiffersFromTuyoOnlyInItsTitle_data();
    void fullMovilDiffersFromTuyoOnlyInItsTitle();
    void registroUnicoWithoutNameOrEvent();
    void yuplonShortTitleIsPaddedTo40();
    void ticoBingoOnTheSerialFeedsSevenWithoutTm950();
};

void TestReimpresionRutinas::goldens_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("driver");
    // Seven products on two routes give fourteen rows. A product added here also needs a branch in
    // store() and two golden files, named after it with _driver.txt and _serial.txt.
    for (const char* p : {"teleplus", "tuyo", "activacion", "ticobingo", "titi", "registrounico", "yuplon"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 driver").arg(p))) << p << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 serial").arg(p))) << p << false;
    }
}

// Stores the product, reprints it by one route and compares the result with the golden of that
// route. The expected messages are the same for both.
void TestReimpresionRutinas::goldens() {
    QFETCH(QString, product);
    QFETCH(bool, driver);
    ReprintTerminal t;
    const qint64 numero = store(t, product);
    // The TelePlus activation first shows the activation name, with no title and no icon.
    const QStringList shown = product == QLatin1String("activacion") ? QStringList{"Hogar Vargas"} : QStringList{};
    QString why;
    if (driver) {
        t.config.RS232 = 0;
        ReimprimirVenta(QString::number(numero), *t.rctx);
        QCOMPARE(t.messages.texts(), shown);
        QCOMPARE(t.driver.jobs.size(), 1);
        // The job must have been closed as well as filled, or the paper would never come out of a
        // real driver.
        QVERIFY(t.driver.lastJob()->finalised);
        // Compares the job piece by piece with the golden; why receives the first explanation of a
        // difference for the failure text.
        QVERIFY2(samePieces(t.driver.lastJob()->pieces, reprintPieces(product + "_driver.txt"), &why), qPrintable(why));
    } else {
        const QByteArray text = serialOf(t, numero);
        QCOMPARE(t.messages.texts(), shown);
        QVERIFY2(sameText(text, reprintSerial(product + "_serial.txt"), &why), qPrintable(why));
        // The serial route must leave the printer driver untouched.
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    }
    // Has something to check only for the activation, the one product here that shows a message.
    for (const auto& m : t.messages.shown) {
        QCOMPARE(m.title, QString());
        QCOMPARE(m.icon, clerk::Icon::None);
    }
}

// Sends the receipt to a pseudo-terminal in place of a real port and expects the same bytes as the
// file route, so one golden serves both.
void TestReimpresionRutinas::serialPortGetsTheSameText() {
    ReprintTerminal t;
    const qint64 numero = store(t, QStringLiteral("tuyo"));
    PseudoTerminal pty;
    QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
    // Points the com1 setting at the slave end; what the program writes there is read back from
    // pty.
    t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
    t.config.RS232 = 1;
    ReimprimirVenta(QString::number(numero), *t.rctx);
    const QByteArray expected = reprintSerial(QStringLiteral("tuyo_serial.txt"));
    QString why;
    // Reads as many bytes as the golden holds. The check after it then makes sure that nothing
    // more was sent.
    QVERIFY2(sameText(fakes::readPrinted(pty, expected.size()), expected, &why), qPrintable(why));
    QVERIFY(pty.readAvailable().isEmpty());
}

void TestReimpresionRutinas::fullMovilDiffersFromTuyoOnlyInItsTitle_data() {
    QTest::addColumn<bool>("driver");
    QTest::newRow("driver") << true;
    QTest::newRow("serial") << false;
}

void TestReimpresionRutinas::fullMovilDiffersFromTuyoOnlyInItsTitle() {
    QFETCH(bool, driver);
    ReprintTerminal t;
    const qint64 numero = store(t, QStringLiteral("fullmovil"));
    QByteArray expected, actual;
    if (driver) {
        t.config.RS232 = 0;
        ReimprimirVenta(QString::number(numero), *t.rctx);
        // Checked first because the loop below dereferences the job.
        QVERIFY(t.driver.lastJob());
        // Each piece becomes its flag, its text and a bar, so a changed flag, a changed text or a
        // different split all show in one comparison.
        for (const auto& p : t.driver.lastJob()->pieces)
            actual += QByteArray::number(p.flag) + ' ' + p.text + '|';
        for (const auto& p : reprintPieces(QStringLiteral("tuyo_driver.txt")))
            expected += QByteArray::number(p.flag) + ' ' + p.text + '|';
    } else {
        actual = serialOf(t, numero);
        expected = reprintSerial(QStringLiteral("tuyo_serial.txt"));
    }
    // Only the title is replaced in the Tuyo golden. Every other byte has to be equal, message
    // lines and paper cut included.
    expected.replace("TUYO MOVIL RECARGA", "FULL MOVIL RECARGA");
    QCOMPARE(actual, expected);
}

void TestReimpresionRutinas::registroUnicoWithoutNameOrEvent() {
    ReprintTerminal t;
    t.guardar(t.venta(4010, QStringLiteral("ru"), 100000, QStringLiteral("RU-0404")));
    storage::RUVentas ru; // the payment's own row, without an event
    // The row has to exist even without an event: with no row for this serial the reprint stops
    // with a message and there would be no text to check.
    ru.NUMEROSERIETARJETA = QStringLiteral("RU-0404");
    t.agregar(ru);
    const QByteArray text = serialOf(t, 4010);
    // The next label follows 4010 directly, with no blank line left for what is missing.
    QVERIFY(text.contains("4010\nNumero Transaccion:"));
    QVERIFY(!text.contains("Nombre:"));
    QVERIFY(!text.contains("Evento"));
}

void TestReimpresionRutinas::yuplonShortTitleIsPaddedTo40() {
    ReprintTerminal t;
    t.guardar(t.venta(4011, QStringLiteral("yuplon"), 100000, QStringLiteral("Y")));
    storage::VentaYuplon y;
    y.NUMEROTRANSACCION = 4011;
    y.TITULO = QStringLiteral("Pizza");
    t.agregar(y);
    const QByteArray text = serialOf(t, 4011);
    // "Pizza" has 5 characters, so 35 blanks fill it up to 40 before the line ends.
    QVERIFY2(text.contains("\nPizza" + QByteArray(35, ' ') + "\n"), text.constData());
}

void TestReimpresionRutinas::ticoBingoOnTheSerialFeedsSevenWithoutTm950() {
    ReprintTerminal t;
    const qint64 numero = store(t, QStringLiteral("ticobingo"));
    // Must come after store(), which turns this switch on for the TicoBingo sale.
    t.config.USEFTP = 0;
    const QByteArray text = serialOf(t, numero);
    // The receipt has to end with the command ESC d 7, which feeds seven lines, and then the cut
    // and the reset. readable() turns the escaped notation into the actual bytes.
    QVERIFY(text.endsWith(readable("<centre>\\n\\x1Bd\\x07<cut><init>")));
    // With the switch off, the sequence ESC z must not appear anywhere in the text.
    QVERIFY(!text.contains("\x1b\x7a"));
}

// No window system is needed here either: messages, driver jobs and serial text are all captured
// by the test terminal.
QTEST_GUILESS_MAIN(TestReimpresionRutinas)
#include "tst_reimpresion_rutinas.moc"
