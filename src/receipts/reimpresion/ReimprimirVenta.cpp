/*
 * Prints a stored sale again. The typed entry becomes a transaction number, the number fetches the
 * sale row, and the sale's company key together with the configured printer kind picks one cell of
 * a static table. The cell says which product row to read and which name to run; the row is read
 * before anything prints, so a sale that lacks a needed row can still be refused. Cells hold names
 * instead of function pointers, so a routine name is resolved through a second map at run time,
 * and the spelling in the two tables has to agree.
 */
#include "receipts/reimpresion/ReimprimirVenta.h"

#include "platform/storage/Storage.h"
#include "receipts/ReceiptFormat.h"

#include <QHash>
#include <cstring>

namespace vexa::receipts {

namespace {
constexpr AccionReimpresion nada{};
// Cells built by these helpers leave mostrarRacZip false. A cell that needs it spells out its four
// members in the table, as "tvpact" does for kind 0.
constexpr AccionReimpresion rutina(const char* nombre, Lectura lectura = Lectura::Ninguna) {
    return {Destino::Rutina, nombre, lectura, false};
}
constexpr AccionReimpresion comprobante(const char* nombre, Lectura lectura = Lectura::Ninguna) {
    return {Destino::Comprobante, nombre, lectura, false};
}
constexpr AccionReimpresion gancho(const char* nombre, Lectura lectura = Lectura::Ninguna) {
    return {Destino::Gancho, nombre, lectura, false};
}
// Recognised, and nothing prints.
constexpr AccionReimpresion reconocido{Destino::Nada, "reconocido", Lectura::Ninguna, false};

using Rutina = void (*)(const VentaReimpresa&, ContextoReimpresion&);
// Each key is the name a Rutina cell carries, not necessarily the function's own name:
// "TextoViajera" runs ReimprimirViajera. When a routine cell is added to the dispatch table, its
// name has to be added here too, because ejecutar runs nothing for a name it cannot find.
const QHash<QString, Rutina>& rutinas() {
    static const QHash<QString, Rutina> r{
        {QStringLiteral("ReimprimirYuplon"), ReimprimirYuplon},
        {QStringLiteral("ReimprimirTicoBingo"), ReimprimirTicoBingo},
        {QStringLiteral("ReimprimirTitiOnline"), ReimprimirTitiOnline},
        {QStringLiteral("ReimprimirRegistroUnico"), ReimprimirRegistroUnico},
        {QStringLiteral("ReimprimirTelePlus"), ReimprimirTelePlus},
        {QStringLiteral("ReimprimirActivacionTelePlus"), ReimprimirActivacionTelePlus},
        {QStringLiteral("ReimprimirRecargaTuyo"), ReimprimirRecargaTuyo},
        {QStringLiteral("ReimprimirRecargaFullMovil"), ReimprimirRecargaFullMovil},
        {QStringLiteral("TextoViajera"), ReimprimirViajera},
        {QStringLiteral("TextoICEMovil"), ReimprimirICEMovil},
        {QStringLiteral("TextoGamex"), ReimprimirGamex},
        {QStringLiteral("TextoRacsa"), ReimprimirRacsa},
        {QStringLiteral("TextoKolbi"), ReimprimirKolbi},
        {QStringLiteral("TextoMacrotel"), ReimprimirMacrotel},
    };
    return r;
}
} // namespace

bool AccionReimpresion::operator==(const AccionReimpresion& o) const {
    // The names are C strings, so they are compared by content; comparing pointers would depend on
    // whether equal literals share storage. strcmp needs non-null pointers, which the "" default
    // of nombre provides.
    return destino == o.destino && std::strcmp(nombre, o.nombre) == 0 && lectura == o.lectura &&
           mostrarRacZip == o.mostrarRacZip;
}

const QVector<FilaDespacho>& tablaDespacho() {
    using L = Lectura;
    // Codes are written in lower case because the key they are compared with has been lowered; an
    // upper-case letter here could never match. The cells of one row are independent: "tvplus"
    // reads TipoPin for kind 0 and no product row for the others, and "tvpact" shows RacZip for
    // kind 0 alone.
    static const QVector<FilaDespacho> tabla{
        // code      kind 0 (text)                                     kind 1 (wide)                          kinds 2, 3 (narrow)
        {"yuplon", rutina("ReimprimirYuplon", L::VentaYuplon), nada, gancho("PrintYuplonVoucher", L::VentaYuplon)},
        {"tico", rutina("ReimprimirTicoBingo", L::UltimoCarton), nada, comprobante("PrintTCWindows", L::UltimoCarton)},
        {"titi", rutina("ReimprimirTitiOnline", L::TipoPin), rutina("ReimprimirTitiOnline", L::TipoPin),
         rutina("ReimprimirTitiOnline", L::TipoPin)},
        {"ru", rutina("ReimprimirRegistroUnico", L::RUVentas), rutina("ReimprimirRegistroUnico", L::RUVentas),
         gancho("printRUWindows", L::RUVentas)},
        {"tvplus", rutina("ReimprimirTelePlus", L::TipoPin), comprobante("printRecaCOCOWindows"),
         comprobante("printRecaCOCOWindows")},
        {"tvpact", {Destino::Rutina, "ReimprimirActivacionTelePlus", L::Ninguna, true}, nada,
         rutina("ReimprimirActivacionTelePlus")},
        {"tuyo", rutina("ReimprimirRecargaTuyo"), nada, comprobante("printRecaTuyoWindows")},
        {"fmovil", rutina("ReimprimirRecargaFullMovil"), comprobante("printRecaFullMovilRep"),
         comprobante("printRecaFullMovilRep")},
        {"via", rutina("TextoViajera"), comprobante("PrintViaWindowsLS"), comprobante("PrintViaWindows")},
        {"mov", rutina("TextoICEMovil"), comprobante("PrintICEMovilLS"), comprobante("printICEMovilWindows")},
        {"gam", rutina("TextoGamex"), comprobante("PrintGamexWindowsLS"), comprobante("PrintGamexWindows")},
        {"rac", rutina("TextoRacsa"), comprobante("PrintMacrotelWindowLS"), comprobante("PrintMacrotelWindow")},
        {"iceta", rutina("TextoKolbi"), nada, comprobante("printRecaICEMovilWindows")},
        {"mctl", rutina("TextoMacrotel"), nada, nada},
        {"tigo", nada, comprobante("PrintTigoWindowsLS"), comprobante("PrintTigoWindows")},
        {"col", nada, comprobante("PrintColWindowsLS"), comprobante("PrintColWindows")},
        // The wide bingo voucher prints the card stored last, as the other kinds do.
        {"tc", nada, comprobante("PrintTCWindowsLS2", L::UltimoCarton), nada},
        {"mfsps", nada, comprobante("PrintMFWindowLS"), comprobante("PrintMFWindow")},
        {"mftgu", nada, comprobante("PrintMFWindowLS"), comprobante("PrintMFWindow")},
        {"tlm", nada, reconocido, comprobante("PrintTelemas")},
        {"mcta", nada, reconocido, comprobante("PrintMacrotelWindow")},
        // The voucher looks the PIN type up by the sale's rate, as every PIN-type voucher does.
        {"cle", nada, comprobante("repConsultaLegal", L::TipoPin), comprobante("repConsultaLegal", L::TipoPin)},
    };
    return tabla;
}

QString claveCompania(const QString& codigoCompania) {
    // A stored "TICO" followed by blanks becomes "tico", the form in which the table holds its
    // codes.
    return clip(codigoCompania).toLower();
}

AccionReimpresion accionReimpresion(const QString& clave, qint64 tipoImpresora) {
    // The first row with an equal code decides. Kind 0 takes tipo0, kind 1 takes tipo1, and any
    // other number, not just 2 and 3, takes otros. For example "tico" with kind 1 gives nada,
    // while with kind 2 it gives the PrintTCWindows voucher.
    for (const FilaDespacho& f : tablaDespacho())
        if (clave == QLatin1String(f.codigo))
            return tipoImpresora == 0 ? f.tipo0 : tipoImpresora == 1 ? f.tipo1 : f.otros;
    return nada;
}

std::optional<qint64> numeroTransaccion(const QString& entrada) {
    if (!isDigits(entrada))
        return std::nullopt;
    // The value is held in 64 bits so that one too large for the column can be seen and refused
    // instead of wrapping: 2147483647 passes, 2147483648 and 0 do not.
    const qint64 n = numberFromText(entrada);
    // VENT:NumeroTransaccion is a LONG.
    if (n <= 0 || n > 2147483647)
        return std::nullopt;
    return n;
}

// At most one product row is filled, the one `lectura` names; the others stay empty, and the
// caller tests them to learn whether the lookup succeeded.
VentaReimpresa leerFilas(const storage::Ventas& venta, Lectura lectura) {
    VentaReimpresa f;
    f.venta = venta;
    switch (lectura) {
    case Lectura::Ninguna:
        break;
    case Lectura::TipoPin: {
        storage::TypedTable<storage::TipoPin> t;
        // Tasa carries four implied decimals, and the integer division drops them: a stored 125000
        // (12.5) looks up PIN type 12.
        f.tipoPin = t.get(QStringLiteral("TIP:XTIPOPINCODIGO"), {venta.Tasa / 10000});
        break;
    }
    case Lectura::RUVentas: {
        storage::TypedTable<storage::RUVentas> t;
        // The serial number loses its trailing blanks first, so the padding of the sale's field
        // takes no part in the key.
        f.ru = t.get(QStringLiteral("RUV:XRUVENTAKEY"), {clip(venta.NumeroSerieTarjeta)});
        break;
    }
    case Lectura::VentaYuplon: {
        storage::TypedTable<storage::VentaYuplon> t;
        f.yuplon = t.get(QStringLiteral("VYU:XVYU:TRANSACCION"), {venta.NumeroTransaccion});
        break;
    }
    case Lectura::UltimoCarton: {
        storage::TypedTable<storage::TicoBingoLocal> t;
        f.carton = t.last();
        break;
    }
    }
    return f;
}

void ejecutar(const AccionReimpresion& accion, const VentaReimpresa& filas, ContextoReimpresion& ctx) {
    const QString nombre = QString::fromLatin1(accion.nombre);
    switch (accion.destino) {
    case Destino::Nada:
        return;
    case Destino::Rutina:
        if (accion.mostrarRacZip)
            ctx.messages.show(clip(filas.venta.RacZip));
        // value() gives a null pointer for a name that is not in the map, and the test keeps that
        // from being called.
        if (const Rutina r = rutinas().value(nombre))
            r(filas, ctx);
        return;
    case Destino::Comprobante:
        ctx.comprobantes.imprimir(nombre, filas);
        return;
    case Destino::Gancho:
        // Hooks are members of ctx.ganchos, not entries of a map, so a new Gancho cell also needs
        // a branch here.
        if (nombre == QLatin1String("PrintYuplonVoucher"))
            porGancho(ctx.ganchos.PrintYuplonVoucher, filas, ctx);
        else if (nombre == QLatin1String("printRUWindows"))
            porGancho(ctx.ganchos.printRUWindows, filas, ctx);
        return;
    }
}

AccionReimpresion ReimprimirVenta(const QString& entrada, ContextoReimpresion& ctx) {
    // Stays empty both for an entry that is no valid number and for a number without a sale, so
    // the two cases share one message.
    std::optional<storage::Ventas> venta;
    if (const auto numero = numeroTransaccion(entrada)) {
        storage::TypedTable<storage::Ventas> ventas;
        venta = ventas.get(QStringLiteral("VENT:XVENTNUMEROTRANSACCION"), {*numero});
    }
    if (!venta) {
        ctx.messages.show(QStringLiteral("Número de Transacción: ") + clip(entrada) +
                              QStringLiteral(" no se encuentra en archivo local de ventas."),
                          QStringLiteral("Aviso"), clerk::Icon::Exclamation);
        return nada;
    }
    const AccionReimpresion accion = accionReimpresion(claveCompania(venta->CodigoCompania), ctx.config.TipoImpresora);
    // Reading comes before running: the check below needs the result, and once ejecutar starts the
    // receipt can no longer be held back.
    const VentaReimpresa filas = leerFilas(*venta, accion.lectura);
    // The payment's own row (written with the sale's): without it the receipt would print blanks.
    const char* falta = accion.lectura == Lectura::RUVentas && !filas.ru ? "del Registro Unico (evento y serie)"
                        : accion.lectura == Lectura::VentaYuplon && !filas.yuplon
                            ? "del cupon Yuplon (codigo, oferta, serie y vendedor)"
                            : nullptr;
    // This stops Registro Unico and Yuplon sales only. An absent TipoPin or TicoBingoLocal row
    // does not end the reprint; the routine or voucher receives that optional empty.
    if (falta) {
        ctx.messages.show(QStringLiteral("Transaccion: %1|La venta esta en el archivo local de ventas, pero sin "
                                         "los datos %2.|No se puede reimprimir su recibo: consulte la bitacora "
                                         "de ventas.")
                              .arg(venta->NumeroTransaccion)
                              .arg(QString::fromLatin1(falta)),
                          QStringLiteral("Aviso"), clerk::Icon::Exclamation);
        return nada;
    }
    // A company code outside the table arrives here as nada, which prints nothing and shows no
    // message.
    ejecutar(accion, filas, ctx);
    // The caller can tell a recognised code that prints nothing from an unknown one: both have
    // Destino::Nada, but the first carries the name "reconocido".
    return accion;
}

} // namespace vexa::receipts
