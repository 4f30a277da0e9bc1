#pragma once

// The rows of the services family: Registro Unico payments, Yuplon coupons, lottery receipt lines, SANAA
// payments and the provinces, cantons and districts of the SIM activation look-ups.
// Each table's fields are listed once (RowFields.h says how the list is used).

#include "platform/storage/RowFields.h"

namespace vexa::storage {

// RUVentas (RUV)
// clang-format off
#define VEXA_FIELDS_RUVentas(X) \
    X(Text, NUMEROSERIETARJETA, "STRING(20)")  \
    X(Text, CEDULA, "STRING(20)")              \
    X(Text, NOMBRE, "STRING(50)")              \
    X(Text, EVENTO, "STRING(50)")              \
    X(Number, MONTO, "DECIMAL(9,2)")
// clang-format on

struct RUVentas {
    static constexpr const char* Label = "RUVentas";
    qint64 rowId = 0;
    VEXA_FIELDS_RUVentas(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static RUVentas fromRecord(const Record& r);
};

// VentaYuplon (VYU)
// clang-format off
#define VEXA_FIELDS_VentaYuplon(X) \
    X(Number, NUMEROTRANSACCION, "LONG")              \
    X(Text, CODIGOYULON, "STRING(20)")                \
    X(Text, TITULO, "STRING(60)")                     \
    X(Text, CEDULA, "STRING(20)")                     \
    X(Text, NOMBRECLIENTE, "STRING(50)")              \
    X(Text, CELULAR, "STRING(20)")                    \
    X(Number, PRECIO, "DECIMAL(9,2)")                 \
    X(Text, CODIGOVERIFICACION, "STRING(30) secret")  \
    X(Number, FECHA, "DATE")                          \
    X(Number, HORA, "TIME")                           \
    X(Text, VENDEDORVEXA, "STRING(20)")               \
    X(Text, DESCRIPCION, "STRING(1000)")              \
    X(Text, YOUMUSTKNOW1, "STRING(1000)")             \
    X(Text, CORREO, "STRING(255)")
// clang-format on

struct VentaYuplon {
    static constexpr const char* Label = "VentaYuplon";
    qint64 rowId = 0;
    VEXA_FIELDS_VentaYuplon(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static VentaYuplon fromRecord(const Record& r);
};

// JpsVentas (JPS)
// clang-format off
#define VEXA_FIELDS_JpsVentas(X) \
    X(Number, IDENTITY, "LONG")      \
    X(Number, FECHA, "DATE")         \
    X(Number, NUMERORECIBO, "LONG")  \
    X(Number, NUMLINEA, "SHORT")     \
    X(Text, LINEA, "CSTRING(1000)")
// clang-format on

struct JpsVentas {
    static constexpr const char* Label = "JpsVentas";
    qint64 rowId = 0;
    VEXA_FIELDS_JpsVentas(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static JpsVentas fromRecord(const Record& r);
};

// SanaaAuditoria (SAN)
// clang-format off
#define VEXA_FIELDS_SanaaAuditoria(X) \
    X(Number, NUMERODEAVISO, "LONG")         \
    X(Text, BCID, "STRING(20)")              \
    X(Text, CONFIRMACION, "STRING(10)")      \
    X(Number, Fecha, "DATE")                 \
    X(Number, MONTO, "DECIMAL(11,2)")        \
    X(Number, Reversado, "BYTE")             \
    X(Text, CODIGOCAJERO, "STRING(15)")      \
    X(Text, NOMBRECAJERO, "STRING(40)")      \
    X(Text, CODIGOSUPERVISOR, "STRING(20)")  \
    X(Number, HORAREVERSION, "TIME")
// clang-format on

struct SanaaAuditoria {
    static constexpr const char* Label = "SanaaAuditoria";
    qint64 rowId = 0;
    VEXA_FIELDS_SanaaAuditoria(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static SanaaAuditoria fromRecord(const Record& r);
};

// Sector (SEC)
// clang-format off
#define VEXA_FIELDS_Sector(X) \
    X(Text, CodigoSector, "STRING(3)")                    \
    X(Text, NOMBRE, "STRING(30)")                         \
    X(Numbers, VENTASMENSUALES, "DECIMAL(11,2) DIM(12)")
// clang-format on

struct Sector {
    static constexpr const char* Label = "Sector";
    qint64 rowId = 0;
    VEXA_FIELDS_Sector(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Sector fromRecord(const Record& r);
};

// Sector2 (SEC2)
// clang-format off
#define VEXA_FIELDS_Sector2(X) \
    X(Text, CodigoSector2, "STRING(3)")  \
    X(Text, CodigoSector, "STRING(3)")   \
    X(Text, NOMBRE, "STRING(30)")
// clang-format on

struct Sector2 {
    static constexpr const char* Label = "Sector2";
    qint64 rowId = 0;
    VEXA_FIELDS_Sector2(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Sector2 fromRecord(const Record& r);
};

// Sector3 (SEC3)
// clang-format off
#define VEXA_FIELDS_Sector3(X) \
    X(Text, CodigoSector, "STRING(3)")   \
    X(Text, CodigoSector2, "STRING(3)")  \
    X(Text, CODIGOSECTOR3, "STRING(3)")  \
    X(Text, NOMBRE, "STRING(30)")
// clang-format on

struct Sector3 {
    static constexpr const char* Label = "Sector3";
    qint64 rowId = 0;
    VEXA_FIELDS_Sector3(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Sector3 fromRecord(const Record& r);
};

} // namespace vexa::storage
