// What the voucher layouts are built from: the short builders of texts and fields, the sale header every
// product prints, and the declarations of the layouts of each family of products (one file per family).
#pragma once

#include "receipts/ui/Vouchers.h"

namespace vexa::receipts::layouts {

using namespace voucher;
using Rows = QVector<VoucherRow>;
using F = VoucherFormat;

inline VoucherItem T(const char* literal, VoucherStyle style = {}) {
    return text(QString::fromUtf8(literal), style);
}
inline VoucherItem V(const char* key, VoucherStyle style = {}, VoucherFormat format = F::Text) {
    return field(QString::fromLatin1(key), style, format);
}
inline VoucherItem V(const char* key, VoucherFormat format, VoucherStyle style = {}) {
    return field(QString::fromLatin1(key), style, format);
}
inline VoucherRow line(const char* literal, VoucherStyle style = {}) {
    return row({T(literal, style)});
}
inline VoucherRow title(const char* literal, VoucherStyle style = bold(14)) {
    return centred({T(literal, style)});
}
inline VoucherStyle size(qreal points) {
    return VoucherStyle{QString(), points, -1};
}

// The retailer, date and time, seller and transaction lines of the sale header.
inline Rows retailerLines() {
    return {row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
            row({T("Fecha:"), V("VENT:FechaTransaccion", F::Date), atRight(T("Hora:")),
                 atRight(V("VENT:HoraTransaccion", F::TimeHM))}),
            row({T("Por:"), V("LOC:NombreVendedor")}),
            row({T("Correlativo:"), V("VENT:NumeroTransaccion", F::Right14)})};
}

struct ValueStyle {
    VoucherStyle label = bold(14);
    VoucherStyle value = bold(14);
    VoucherFormat format = F::Amount10;
};

// The sale header after the product's title: the value line, a rule and the retailer lines.
inline Rows header(VoucherItem label, ValueStyle vs = {}) {
    label.style = vs.label;
    return Rows{row({label, V("VENT:ValorTarjeta", vs.value, vs.format)}), rule()} + retailerLines();
}
inline Rows header(const char* label, ValueStyle vs = {}) {
    return header(T(label), vs);
}

inline Rows footerLines() {
    return {rule(), row({V("GLO:MSG1")}), row({V("GLO:MSG2")})};
}

inline VoucherLayout narrow(const char* name, qreal width, qreal height, const Rows& rows) {
    VoucherLayout l;
    l.name = QString::fromLatin1(name);
    l.band = QSizeF(width, height);
    l.columns = {VoucherColumn{0, width, rows}};
    return l;
}

inline VoucherLayout wide(const char* name, VoucherUnit unit, QSizeF band,
                          const QVector<VoucherColumn>& columns) {
    VoucherLayout l;
    l.name = QString::fromLatin1(name);
    l.unit = unit;
    l.band = band;
    l.columns = columns;
    return l;
}

// The phone cards (VoucherLayoutsCards.cpp).
VoucherLayout tigo();
VoucherLayout tigoLS();
VoucherLayout colibri();
VoucherLayout colibriLS();
VoucherLayout multifon();
VoucherLayout multifonLS();
VoucherLayout viajera();
VoucherLayout viajeraLS();
VoucherLayout viajeraE();
VoucherLayout viajeraLSE();
VoucherLayout iceMovil();
VoucherLayout iceMovilLS();

// Internet and the digital products (VoucherLayoutsInternet.cpp).
VoucherLayout macrotel();
VoucherLayout macrotelLS();
VoucherLayout telemas();
VoucherLayout gamex();
VoucherLayout gamexLS();
VoucherLayout consultaLegal();
VoucherLayout mudis();
VoucherLayout titiOnline();

} // namespace vexa::receipts::layouts
