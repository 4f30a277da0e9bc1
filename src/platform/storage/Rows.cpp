/*
 * Converts each table's row struct to a Record and back by running its field list through two
 * small macros. The C++ type of a member picks the put or get overload, and the field's name
 * serves both as the member and as the key in the Record. Numbers cross unchanged, so a DECIMAL
 * stays scaled in both directions.
 */
#include "platform/storage/Rows.h"

namespace vexa::storage {

namespace {

void put(Record& r, const char* name, const QString& v) {
    r.set(QLatin1String(name), v);
}
void put(Record& r, const char* name, qint64 v) {
    r.set(QLatin1String(name), v);
}
// The array get reads this value back with toList(), so the two overloads must change together.
void put(Record& r, const char* name, const QVector<qint64>& v) {
    QVariantList list;
    list.reserve(v.size());
    for (qint64 x : v)
        list.push_back(x);
    r.set(QLatin1String(name), list);
}

void get(const Record& r, const char* name, QString& v) {
    v = r.text(QLatin1String(name));
}
void get(const Record& r, const char* name, qint64& v) {
    v = r.number(QLatin1String(name));
}
// v must already have its DIM size, which the member initialisers give it, because the loop runs
// over v and not over the stored list. With DIM(12), a list of 3 leaves v[3] to v[11] at 0, and a
// list of 15 loses its last three values.
void get(const Record& r, const char* name, QVector<qint64>& v) {
    const QVariantList list = r.value(QLatin1String(name)).toList();
    for (int i = 0; i < v.size(); ++i)
        v[i] = i < list.size() ? list.at(i).toLongLong() : 0;
}

} // namespace

#define VEXA_PUT_FIELD(kind, name, layout) put(r, #name, name);
#define VEXA_GET_FIELD(kind, name, layout) get(r, #name, row.name);
// rowId is not a listed field, so both directions copy it by hand.
#define VEXA_ROW(T)                                                                                          \
    Record T::toRecord() const {                                                                             \
        Record r;                                                                                            \
        r.rowId = rowId;                                                                                     \
        VEXA_FIELDS_##T(VEXA_PUT_FIELD) return r;                                                            \
    }                                                                                                        \
    T T::fromRecord(const Record& r) {                                                                       \
        T row;                                                                                               \
        row.rowId = r.rowId;                                                                                 \
        VEXA_FIELDS_##T(VEXA_GET_FIELD) return row;                                                          \
    }

// aVentas needs no line here: it inherits toRecord from Ventas and defines fromRecord in its
// header.
VEXA_ROW(PinMask)
VEXA_ROW(Companias)
VEXA_ROW(Sector)
VEXA_ROW(RUVentas)
VEXA_ROW(Proveedor)
VEXA_ROW(Ventas)
VEXA_ROW(Configuracion)
VEXA_ROW(Deposito)
VEXA_ROW(Diarias)
VEXA_ROW(Bancos)
VEXA_ROW(CadenaDetalle)
VEXA_ROW(Lote)
VEXA_ROW(Cadena)
VEXA_ROW(BlockCia)
VEXA_ROW(Sector2)
VEXA_ROW(NumeroFavorito)
VEXA_ROW(TicoBingoLocal)
VEXA_ROW(TipoPin)
VEXA_ROW(JpsVentas)
VEXA_ROW(Pins)
VEXA_ROW(VentaYuplon)
VEXA_ROW(Copias)
VEXA_ROW(Movimiento)
VEXA_ROW(AgenteVenta)
VEXA_ROW(Pais)
VEXA_ROW(SanaaAuditoria)
VEXA_ROW(Sucursales)
VEXA_ROW(Auditoria)
VEXA_ROW(Vendedores)
VEXA_ROW(Inventario)
VEXA_ROW(Sector3)
VEXA_ROW(Comissiones)

} // namespace vexa::storage
