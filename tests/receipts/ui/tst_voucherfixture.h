/*
 * Builds fixed sales, globals and web addresses for the voucher tests, and reads the drawn PDFs
 * back through poppler's command-line tools. A test takes sale() for a member, changes what it
 * wants to try, and passes it to values() or to a VoucherPrinter; the resulting PDF then goes
 * through the reading helpers, which all start their tool by way of run(). The scrambling key is
 * shared by both ends: sale() scrambles the PIN with it and values() hands the same key to the
 * voucher code.
 */
#pragma once
// A sale of every kind of voucher and the PDF readers the voucher tests share.

#include "platform/Scrambler.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "receipts/ui/Vouchers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace voucherfixture {

using namespace vexa;
using namespace vexa::receipts;

inline const QByteArray ScrambleKey = "clave-de-prueba";
inline const QString ClearPin = QStringLiteral("1234567890");

// Returns a fresh copy on each call, so a test may change a field, as the ones setting
// VistaPreliminarPin do, without touching the next test.
inline ProcessState globals() {
    ProcessState glo;
    glo.TEXTWWW = QStringLiteral("www.redzun.example");
    glo.MSG1 = QStringLiteral("Gracias por su compra");
    glo.MSG2 = QStringLiteral("Vuelva pronto");
    glo.VistaPreliminarPin = 0;
    return glo;
}

// Each field gets a different host, so a voucher that prints the address of another service fails
// its text check.
inline VoucherWebAddresses webAddresses() {
    VoucherWebAddresses w;
    w.redComercial = QStringLiteral("www.red-comercial.example");
    w.telemas = QStringLiteral("www.telemas.example");
    w.racsa = QStringLiteral("www.racsa.example");
    w.gamex = QStringLiteral("www.gamex.example");
    w.consultaLegal = QStringLiteral("www.consultalegal.example");
    w.mudis = QStringLiteral("www.mudis.example");
    w.titi = QStringLiteral("www.titi.example");
    w.fullMovil = QStringLiteral("www.fullmovil.example");
    w.ticoBingo = QStringLiteral("www.ticobingo.example");
    return w;
}

// Card numbers that appear nowhere else on the voucher: column c, row r holds "c" then a letter for r.
inline QString bingoNumber(int column, int row) {
    // Both count from 1: column 3, row 2 gives 'a' + 2 - 1 = 'b', so "3b".
    return QString::number(column) + QChar(char16_t(u'a' + row - 1));
}

inline storage::TicoBingoLocal bingoCard() {
    storage::TicoBingoLocal b;
    // The card's day, 4 March, its draw day, 10 March, and the sale's day, 5 March, all differ, so
    // a printed date tells which field it came from.
    b.FECHA = storage::clock::dayNumber(QDate(2024, 3, 4));
    b.HORA = storage::clock::timeNumber(QTime(9, 8, 7));
    b.NUMEROSORTEO = "S-771";
    b.NUMEROCARTON = "C-5512";
    b.CODIGOBARRA = "BAR111222";
    b.CODIGOBARRAINF = "BARINF333";
    b.PATROCINADOR = "Patrocinio SA";
    b.NUMERDELASUERTE = "07";
    b.CEDULACOMPRADOR = "1-0234-0567";
    b.NOMBRECOMPRADOR = "Ana Mora";
    b.NUMEROSERIE = "TB-SERIE-42";
    b.FECHASORTEO = storage::clock::dayNumber(QDate(2024, 3, 10));
    b.HORASORTEO = storage::clock::timeNumber(QTime(20, 30));
    b.CANAL = "Canal 7";
    // The card's numbers go in by their field names (NUM_<column>X<row>), not through the voucher's own grid,
    // so a number the voucher takes from the wrong field shows.
    storage::Record fields = b.toRecord();
    // Fills 40 fields with 40 different texts, from NUM_1X1 = "1a" to NUM_8X5 = "8e".
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 5; ++r)
            fields.set(QStringLiteral("NUM_%1X%2").arg(c).arg(r), bingoNumber(c, r));
    return storage::TicoBingoLocal::fromRecord(fields);
}

// A sale as the recording stores it: the PIN scrambled, the value in cents.
inline VoucherSale sale(VoucherMember member) {
    const Scrambler scrambler(ScrambleKey);
    VoucherSale s;
    s.venta.NumeroTransaccion = 4711;
    // Tests look for ClearPin in the print, so a voucher that printed the stored text as it is
    // would fail.
    s.venta.PinSecreto = scrambler.apply(ClearPin);
    s.venta.NumeroSerieTarjeta = "SER00123456789012345";
    s.venta.ValorTarjeta = 550000;
    s.venta.DiasDuracion = 45;
    s.venta.FechaTransaccion = storage::clock::dayNumber(QDate(2024, 3, 5));
    s.venta.HoraTransaccion = storage::clock::timeNumber(QTime(14, 7));
    s.venta.RacZip = "ZIP998877";
    s.venta.RacHoras = 15;
    // Goes with the 7 in the TipoPin row set below; a row with another code leaves the type's name
    // blank on the voucher.
    s.venta.Tasa = 70000; // PIN type 7
    s.config.CODIGO = 1;
    s.config.NUMERODETALLISTA = "1020304";
    s.config.NOMBREDETALLISTA = "Pulperia Esquina";
    s.config.NOMBREIMPRESORA = "Termica del mostrador   ";
    s.config.GATEWAYSWITCH = 1;
    s.nombreVendedor = "Luis Vargas   ";
    // Only what differs from the common sale is changed. The top-ups carry telephone and
    // transaction in the serial, joined by a dash, and have no PIN.
    switch (member) {
    case VoucherMember::printRecaTuyoWindows:
    case VoucherMember::printRecaICEMovilWindows:
        s.venta.NumeroSerieTarjeta = "50688887777-123456";
        s.venta.PinSecreto.clear();
        s.venta.RacZip = "Mama Rosa";
        break;
    case VoucherMember::printRecaFullMovilRep:
        s.venta.NumeroSerieTarjeta = "88887777-FM5521";
        s.venta.PinSecreto.clear();
        s.venta.RacZip = "Tio Juan";
        break;
    case VoucherMember::printRecaCOCOWindows:
        // Here the field holds the customer's name in clear, so it must not be scrambled like a
        // PIN.
        s.venta.PinSecreto = "Maria Rojas";
        s.venta.RacZip = "CONTRATO-7781";
        break;
    case VoucherMember::repConsultaLegal:
    case VoucherMember::repMudis:
    case VoucherMember::repZunMusic:
        s.tipoPin = storage::TipoPin{0, 7, QStringLiteral("Paquete Dorado")};
        break;
    case VoucherMember::PrintTCWindows:
    case VoucherMember::PrintTCWindowsLS2:
        s.bingo = bingoCard();
        break;
    default:
        break;
    }
    return s;
}

inline VoucherValues values(VoucherMember member, const VoucherSale& s, const ProcessState& glo = globals()) {
    return voucherValues(member, s, glo, Scrambler(ScrambleKey), webAddresses());
}

// ---- reading the PDF back ----

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A tool that cannot start, takes over 20 seconds or exits with an error gives a marker text
    // holding its error output, so a failed phrase check shows the cause in its message.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfText(const QString& pdf) {
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

inline int pdfPages(const QString& pdf) {
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(run(QStringLiteral("pdfinfo"), {pdf}));
    // -1 can never equal an expected page count, so an unreadable PDF fails the comparison.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct Word {
    QString text;
    QRectF box; // points, from the page's top-left corner
};

// The words of the first page with their boxes, as pdftotext finds them.
inline QVector<Word> pdfWords(const QString& pdf) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVector<Word> words;
    // The optional minus sign keeps words that start left of or above the page; otherwise they
    // would not match and would escape the band checks.
    const QRegularExpression re(QStringLiteral("<word xMin=\"(-?[\\d.]+)\" yMin=\"(-?[\\d.]+)\" "
                                               "xMax=\"(-?[\\d.]+)\" yMax=\"(-?[\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString t = m.captured(5);
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        const qreal x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        // The last two captures are the far corner, not a width and height, hence the two-point
        // constructor.
        words.append(
            {t, QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The text inside a rectangle of the page (points), read on its own.
inline QString pdfTextIn(const QString& pdf, const QRectF& r) {
    // The crop options take whole pixels, and at 72 dpi one pixel is one point. The rectangle is
    // rounded outwards: x 10.4 with width 20.2 becomes 10 to 31, width 21.
    const QRect px = r.toAlignedRect();
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-x"), QString::number(px.x()),
                QStringLiteral("-y"), QString::number(px.y()), QStringLiteral("-W"),
                QString::number(px.width()), QStringLiteral("-H"), QString::number(px.height()), pdf,
                QStringLiteral("-")});
}

// The words joined by single blanks, for finding phrases whatever the line breaks.
inline QString joined(const QString& text) {
    return text.simplified();
}

} // namespace voucherfixture
