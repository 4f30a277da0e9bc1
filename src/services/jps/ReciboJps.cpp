/*
 * Carries the lines of a lottery receipt from the service's reply to storage and to paper.
 * lineasCambioPremio takes them from the reply, registrarReciboJps stores them under the receipt
 * number and lineasReciboJps reads them back. From such a list reciboJps lays out the text
 * receipt, while filasVoucherJps and resultadosVoucherJps split it between the voucher's rows and
 * its block. No state is held between calls, so the receipt number and the order of the lines are
 * what tie storing to printing. Control characters are dropped when a layout is built, not when
 * rows are stored.
 */
#include "services/jps/ReciboJps.h"

#include "core/ProcessState.h"
#include "platform/print/EscPos.h"
#include "platform/Text1252.h"
#include "platform/xml/ReplyDocument.h"
#include "receipts/ReceiptFormat.h"
#include "sales/link/OperacionEnVuelo.h"

namespace vexa::jps {

using receipts::Channel;
using receipts::clip;
using receipts::ReceiptLayout;
using receipts::Term;

QStringList lineasCambioPremio(const xml::ReplyDocument& respuesta) {
    QStringList lineas = respuesta.items(QStringLiteral("linea"));
    for (QString& linea : lineas)
        linea = receipts::present(linea).left(999);
    return lineas;
}

namespace {

constexpr Channel Driver = Channel::DriverOnly;
constexpr Channel Serial = Channel::SerialOnly;

// Drops the characters below 20, 7F and the range 80 to 9F, which a printer could take as
// commands. They are removed, not replaced by a blank, so a tab between A and B leaves "AB".
QString sinControles(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() < 0xA0))
            out.append(c);
    return out;
}

QString sinBlancosIniciales(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString guiones() {
    return QString(receipts::ReceiptWidth, QLatin1Char('_'));
}

} // namespace

QStringList lineasReciboJps(qint64 numeroRecibo, storage::Error* error) {
    storage::TypedTable<storage::JpsVentas> tabla;
    QStringList lineas;
    // An empty list can mean either no such receipt or a failed read; a caller that must tell them
    // apart has to pass error.
    const QVector<storage::JpsVentas> filas = tabla.list(QStringLiteral("JPS:XJPSRECIBO"), {numeroRecibo});
    if (tabla.error() && error)
        *error = tabla.error();
    lineas.reserve(filas.size());
    for (const storage::JpsVentas& f : filas)
        lineas.append(f.LINEA);
    return lineas;
}

bool registrarReciboJps(qint64 numeroRecibo, const QStringList& lineas, qint64 fecha, storage::Error* error,
                        qint64 pendiente) {
    storage::TypedTable<storage::JpsVentas> tabla;
    // The table is opened before registrarOperacion starts, so a failure to open is reported with
    // no row added and the pending record untouched.
    if (!tabla.open()) {
        if (error)
            *error = tabla.error();
        return false;
    }
    return link::registrarOperacion(
        pendiente,
        [&](storage::Error* fallo) {
            // Returning false at the first row that fails is what makes the whole operation fail,
            // and fallo carries the reason out. An empty list adds no row and still counts as
            // success.
            for (int i = 0; i < lineas.size(); ++i) {
                storage::JpsVentas fila;
                fila.FECHA = fecha;
                fila.NUMERORECIBO = numeroRecibo;
                fila.NUMLINEA = i;
                fila.LINEA = lineas.at(i);
                if (!tabla.add(fila)) {
                    *fallo = tabla.error();
                    return false;
                }
            }
            return true;
        },
        error);
}

QStringList piezasLineaJps(const QString& linea) {
    const QString texto = sinControles(linea);
    if (texto.trimmed().isEmpty())
        return {};
    // Leading blanks are kept on this path, so a line the service has indented stays indented; the
    // pieces of a line with ";" lose theirs.
    if (!texto.contains(QLatin1Char(';')))
        return {clip(texto)};
    // For " A; B ;C" the pieces are "A;", "B ;" and "C": the blank before a ";" stays, because the
    // ";" is the last character of its piece. Two in a row, as in "A;;B", give a piece that is
    // just ";".
    QStringList piezas;
    qsizetype desde = 0;
    for (qsizetype pos = texto.indexOf(QLatin1Char(';')); pos >= 0;
         pos = texto.indexOf(QLatin1Char(';'), desde)) {
        piezas.append(clip(sinBlancosIniciales(texto.mid(desde, pos + 1 - desde))));
        desde = pos + 1;
    }
    const QString resto = clip(sinBlancosIniciales(texto.mid(desde)));
    if (!resto.isEmpty())
        piezas.append(resto);
    return piezas;
}

MarcoReciboJps MarcoReciboJps::from(const storage::Configuracion& con, const ProcessState& glo,
                                    const QString& vendedor) {
    return {con.NOMBREDETALLISTA, vendedor, glo.TextoRecargaPor, glo.TEXTWWW, glo.MSG1, glo.MSG2};
}

ReceiptLayout reciboJps(const QStringList& lineas, const MarcoReciboJps& marco) {
    ReceiptLayout l;
    // Opening: init, the drawer group (with its switch), TM-950 on; then double height, centred.
    l.opening();
    l.command(Term::Tm950On);
    l.commands({Term::Double, Term::Centre});
    l.line(QStringLiteral("JPS"), {.channel = Driver});
    // The title was in double height. On the driver channel Init comes first, and TM-950 mode and
    // centring are then set again after it.
    l.commands({Term::Init, Term::Tm950On, Term::Centre}, Driver);
    l.rule();
    l.line(clip(marco.textoRecargaPor), {.channel = Serial});
    l.line(receipts::retailerLine(marco.nombreDetallista));
    l.line(receipts::sellerLine(QStringLiteral("Vendedor: "), marco.vendedor));
    l.command(Term::Left);
    l.rule();
    // A stored line can give no printed line, one or several, so the length of the receipt does
    // not follow from the number of rows.
    for (const QString& linea : lineas)
        for (const QString& pieza : piezasLineaJps(linea))
            l.line(pieza);
    l.line(clip(marco.textoWWW), {.channel = Driver});
    l.line(QStringLiteral("PUESTO AUTORIZADO"));
    // "followed by three LF": the line's own LF is the first of the three.
    l.line(QStringLiteral("JUNTA DE PROTECCION SOCIAL"), {.extraLineFeeds = 2});
    // Each row of underscores is the place to write on, and its caption comes below it; the extra
    // feeds after the previous text leave the room for the writing.
    l.line(guiones());
    l.line(QStringLiteral("FIRMA SELLO DEL COMERCIO"), {.extraLineFeeds = 2});
    l.line(guiones());
    l.line(QStringLiteral("TELEFONO DEL COMERCIO"), {.extraLineFeeds = 2});
    l.line(QString());
    l.line(guiones());
    l.line(QStringLiteral("FIRMA DEL CLIENTE"));
    l.line(QStringLiteral("CANCELADO"));
    // First closing, on both channels: the cut ends the receipt.
    l.command(Term::Centre);
    l.lineFeeds(Channel::Both, true);
    l.command(Term::Cut, {.when = receipts::When::CutSwitch});
    l.command(Term::Tm950Off);
    l.command(Term::Init);
    // The serial text goes on with a short second piece: the web line and the footer lines.
    l.line(clip(marco.textoWWW), {.channel = Serial});
    l.rule({.channel = Serial});
    for (const QString& m : {marco.msg1, marco.msg2}) {
        const QString texto = clip(receipts::present(m));
        // A message that is empty once cleaned and clipped is skipped, so it leaves no blank line
        // in the footer.
        if (!texto.isEmpty())
            l.line(texto, {.channel = Serial});
    }
    l.command(Term::Centre, Serial);
    l.lineFeeds(Serial, true);
    l.command(Term::Cut, {.channel = Serial, .when = receipts::When::CutSwitch});
    l.command(Term::Tm950Off, Serial);
    l.command(Term::Init, Serial);
    return l;
}

QStringList filasVoucherJps(const QStringList& lineas) {
    // The list has FilasVoucherJps entries whatever the receipt's length: 3 lines give 3 rows and
    // 15 empty strings, so a caller can index it up to 17 without a check.
    QStringList filas;
    for (int i = 0; i < FilasVoucherJps; ++i)
        filas.append(i < lineas.size() ? clip(sinControles(lineas.at(i)).left(50)) : QString());
    return filas;
}

QString resultadosVoucherJps(const QStringList& lineas) {
    QStringList resto;
    // Starts where filasVoucherJps stops, so no line appears in both. With 20 lines the block
    // holds those at index 18 and 19; with 18 or fewer it is empty. The limit of 1000 counts the
    // line breaks too and can cut the last line short.
    for (int i = FilasVoucherJps; i < lineas.size(); ++i)
        resto.append(clip(sinControles(lineas.at(i))));
    return resto.join(QLatin1Char('\n')).left(1000);
}

} // namespace vexa::jps
