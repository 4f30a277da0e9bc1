/*
 * Declares the row structs of the sales tables, each generated from a field list that supplies the
 * members, their empty values and a compile-time check of kind against layout. A row travels to
 * storage through toRecord and comes back through the static fromRecord, both generated from the
 * same list in Rows.cpp, so a listed field cannot be left out of one of them. The structs are
 * plain values that share no state. Amounts are integers whose scale is written only in the layout
 * text, so code that mixes fields must compare their layouts first.
 */
#pragma once

// The rows of the sales family: the sales (Ventas and its second view aVentas), the PIN types, favourite
// numbers and TicoBingo cards the windows use, and the back-office tables of companies, PINs, lots,
// movements, copies, daily totals and audit. Each table's fields are listed once (RowFields.h says how the
// list is used).

#include "platform/storage/RowFields.h"

namespace vexa::storage {

// Ventas (VENT)
// clang-format off
#define VEXA_FIELDS_Ventas(X) \
    X(Number, NumeroTransaccion, "LONG")       \
    X(Text, PinSecreto, "STRING(20) secret")   \
    X(Text, NumeroSerieTarjeta, "STRING(20)")  \
    X(Number, ValorTarjeta, "DECIMAL(7,2)")    \
    X(Number, DiasDuracion, "SHORT")           \
    X(Number, FechaTransaccion, "DATE")        \
    X(Number, HoraTransaccion, "TIME")         \
    X(Number, FechaVencimiento, "DATE")        \
    X(Text, CodigoVendedor, "STRING(12)")      \
    X(Text, CodigoCompania, "STRING(10)")      \
    X(Number, Tasa, "DECIMAL(11,4)")           \
    X(Number, ValorDolar, "DECIMAL(7,2)")      \
    X(Text, RacZip, "STRING(20) secret")       \
    X(Number, RacHoras, "SHORT")
// clang-format on

struct Ventas {
    // The label belongs to the type and takes no space in a row, so code that is given only the
    // struct type can still name the table.
    static constexpr const char* Label = "Ventas";
    // Kept outside the field list, so it is not one of the table's listed fields. It is 0 in a
    // fresh row, and the conversions carry it in the Record's own rowId.
    qint64 rowId = 0;
    // Each entry becomes one initialised member and one static_assert. The two-decimal amounts
    // hold hundredths, so a ValorTarjeta of 12.50 is 1250, while Tasa has four decimals, so 525.75
    // is 5257500. Multiplying a ValorDolar by a Tasa therefore gives a result scaled by 10^6.
    VEXA_FIELDS_Ventas(VEXA_ROW_MEMBER);

    // The word "secret" in a layout reaches the dictionary only. This conversion handles
    // PinSecreto and RacZip like other text, so the Record it returns holds both as they are in
    // the row.
    Record toRecord() const;
    // Starts from a default row and then overwrites each listed member from the Record, so the
    // result does not depend on any earlier row.
    static Ventas fromRecord(const Record& r);
};

// The second view of Ventas: the same rows under its own label.
struct aVentas : Ventas {
    // Hides Ventas::Label. The choice follows the static type: code that works through a Ventas
    // reference or type still gets "Ventas", even when the object is an aVentas.
    static constexpr const char* Label = "aVentas";
    // Without this overload, aVentas::fromRecord would find the inherited function and return a
    // Ventas. toRecord needs no counterpart, since the fields and rowId are all in the base.
    static aVentas fromRecord(const Record& r) {
        aVentas row;
        // Assigns the base part as a whole, rowId included. A member added to aVentas itself would
        // not be filled here, nor written by the inherited toRecord.
        static_cast<Ventas&>(row) = Ventas::fromRecord(r);
        return row;
    }
};

// TipoPin (TIP)
// clang-format off
#define VEXA_FIELDS_TipoPin(X) \
    X(Number, CODIGOPIN, "SHORT")  \
    X(Text, NOMBRE, "STRING(40)")
// clang-format on

struct TipoPin {
    static constexpr const char* Label = "TipoPin";
    qint64 rowId = 0;
    // CODIGOPIN is a SHORT in the layout but a qint64 here. The compile-time check compares only
    // the kind, so the member itself does not stop a value above 32767.
    VEXA_FIELDS_TipoPin(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static TipoPin fromRecord(const Record& r);
};

// NumeroFavorito (NUNF)
// clang-format off
#define VEXA_FIELDS_NumeroFavorito(X) \
    X(Text, NUMERO, "STRING(20)")  \
    X(Text, NOMBRE, "STRING(50)")
// clang-format on

struct NumeroFavorito {
    static constexpr const char* Label = "NumeroFavorito";
    qint64 rowId = 0;
    // NUMERO is text, so leading zeros and signs survive: "0088" stays four characters, where a
    // Number member would keep 88.
    VEXA_FIELDS_NumeroFavorito(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static NumeroFavorito fromRecord(const Record& r);
};

// TicoBingoLocal (TICOL)
// clang-format off
#define VEXA_FIELDS_TicoBingoLocal(X) \
    X(Number, CODIGO, "LONG")               \
    X(Number, CORRELATIVO, "LONG")          \
    X(Number, FECHA, "DATE")                \
    X(Number, HORA, "TIME")                 \
    X(Text, CODIGOVENDEDOR, "STRING(20)")   \
    X(Text, NOMBREVENDEDOR, "STRING(50)")   \
    X(Text, NUMEROSORTEO, "STRING(20)")     \
    X(Text, NUMEROCARTON, "STRING(20)")     \
    X(Text, CODIGOBARRA, "STRING(20)")      \
    X(Text, CODIGOBARRAINF, "STRING(20)")   \
    X(Text, PATROCINADOR, "STRING(20)")     \
    X(Text, NUMERDELASUERTE, "STRING(2)")   \
    X(Text, CEDULACOMPRADOR, "STRING(20)")  \
    X(Text, NOMBRECOMPRADOR, "STRING(50)")  \
    X(Text, NUM_1X1, "STRING(2)")           \
    X(Text, NUM_1X2, "STRING(2)")           \
    X(Text, NUM_1X3, "STRING(2)")           \
    X(Text, NUM_1X4, "STRING(2)")           \
    X(Text, NUM_1X5, "STRING(2)")           \
    X(Text, NUM_2X1, "STRING(2)")           \
    X(Text, NUM_2X2, "STRING(2)")           \
    X(Text, NUM_2X3, "STRING(2)")           \
    X(Text, NUM_2X4, "STRING(2)")           \
    X(Text, NUM_2X5, "STRING(2)")           \
    X(Text, NUM_3X1, "STRING(2)")           \
    X(Text, NUM_3X2, "STRING(2)")           \
    X(Text, NUM_3X3, "STRING(2)")           \
    X(Text, NUM_3X4, "STRING(2)")           \
    X(Text, NUM_3X5, "STRING(2)")           \
    X(Text, NUM_4X1, "STRING(2)")           \
    X(Text, NUM_4X2, "STRING(2)")           \
    X(Text, NUM_4X3, "STRING(2)")           \
    X(Text, NUM_4X4, "STRING(2)")           \
    X(Text, NUM_4X5, "STRING(2)")           \
    X(Text, NUM_5X1, "STRING(2)")           \
    X(Text, NUM_5X2, "STRING(2)")           \
    X(Text, NUM_5X3, "STRING(2)")           \
    X(Text, NUM_5X4, "STRING(2)")           \
    X(Text, NUM_5X5, "STRING(2)")           \
    X(Text, NUM_6X1, "STRING(2)")           \
    X(Text, NUM_6X2, "STRING(2)")           \
    X(Text, NUM_6X3, "STRING(2)")           \
    X(Text, NUM_6X4, "STRING(2)")           \
    X(Text, NUM_6X5, "STRING(2)")           \
    X(Text, NUM_7X1, "STRING(2)")           \
    X(Text, NUM_7X2, "STRING(2)")           \
    X(Text, NUM_7X3, "STRING(2)")           \
    X(Text, NUM_7X4, "STRING(2)")           \
    X(Text, NUM_7X5, "STRING(2)")           \
    X(Text, NUM_8X1, "STRING(2)")           \
    X(Text, NUM_8X2, "STRING(2)")           \
    X(Text, NUM_8X3, "STRING(2)")           \
    X(Text, NUM_8X4, "STRING(2)")           \
    X(Text, NUM_8X5, "STRING(2)")           \
    X(Text, NUMEROSERIE, "STRING(20)")      \
    X(Number, FECHASORTEO, "DATE")          \
    X(Number, HORASORTEO, "TIME")           \
    X(Text, CANAL, "STRING(50)")
// clang-format on

struct TicoBingoLocal {
    static constexpr const char* Label = "TicoBingoLocal";
    qint64 rowId = 0;
    // The 40 cells NUM_1X1 to NUM_8X5 are separate members because a Text layout with DIM does not
    // pass fits, and only numeric kinds can be arrays. As text, a cell keeps "07" apart from "7".
    // Code that walks the card has to name the members or build the Record keys, for example
    // "NUM_" + row + "X" + column.
    VEXA_FIELDS_TicoBingoLocal(VEXA_ROW_MEMBER);

    Record toRecord() const;
    // Each cell is looked up by its own name, so the order of the list does not affect which value
    // lands in which member.
    static TicoBingoLocal fromRecord(const Record& r);
};

// PinMask (PIM)
// clang-format off
#define VEXA_FIELDS_PinMask(X) \
    X(Text, CODIGOCOMPANIA, "STRING(10)")  \
    X(Number, FECHADESDE, "DATE")          \
    X(Text, MASCARA, "STRING(40)")         \
    X(Text, MENSAJE1, "STRING(40)")        \
    X(Text, MENSAJE2, "STRING(40)")
// clang-format on

struct PinMask {
    static constexpr const char* Label = "PinMask";
    qint64 rowId = 0;
    // CODIGOCOMPANIA has the layout STRING(10) here and in Companias, Pins, Lote and Movimiento,
    // as has CodigoCompania in Ventas. Nothing ties the six lists together at compile time, so a
    // wider code has to be changed in each of them, with a new layout version for each table.
    VEXA_FIELDS_PinMask(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static PinMask fromRecord(const Record& r);
};

// Companias (COM)
// clang-format off
#define VEXA_FIELDS_Companias(X) \
    X(Text, CODIGOCOMPANIA, "STRING(10)")                \
    X(Text, NOMBRE, "STRING(30)")                        \
    X(Numbers, VENTASMENSUALES, "DECIMAL(9,2) DIM(12)")
// clang-format on

struct Companias {
    static constexpr const char* Label = "Companias";
    qint64 rowId = 0;
    // VENTASMENSUALES starts as 12 zeros, not as an empty vector, so indexes 0 to 11 are valid in
    // a fresh row. Each element has the scale of the layout: 100.25 is stored as 10025.
    VEXA_FIELDS_Companias(VEXA_ROW_MEMBER);

    // The array becomes one list value under a single key. Its length is whatever the vector has
    // at that moment, so code that resizes the vector also changes what is stored.
    Record toRecord() const;
    // The length comes from DIM(12) and not from the Record: missing elements read as 0 and extra
    // ones are dropped.
    static Companias fromRecord(const Record& r);
};

// Pins (PIN)
// clang-format off
#define VEXA_FIELDS_Pins(X) \
    X(Text, NUMERODEPIN, "STRING(20)")                 \
    X(Number, VALOR, "DECIMAL(11,2)")                  \
    X(Number, VENDIDO, "BYTE")                         \
    X(Number, FECHAVENCIMIENTO, "DATE")                \
    X(Text, NUMERODESERIE, "STRING(20)")               \
    X(Number, NUMERODEDIASPARAEXPIRARPIN, "SHORT")     \
    X(Number, NUMERODEDIASPARAEXPIRARNUMERO, "SHORT")  \
    X(Text, CODIGOCOMPANIA, "STRING(10)")              \
    X(Text, CODIGOPAIS, "STRING(2)")                   \
    X(Text, NUMERODELOTE, "STRING(20)")                \
    X(Text, CODIGOBARRA, "STRING(15)")                 \
    X(Number, COSTO, "DECIMAL(11,2)")                  \
    X(Number, Moneda, "BYTE")
// clang-format on

struct Pins {
    static constexpr const char* Label = "Pins";
    qint64 rowId = 0;
    // VENDIDO and Moneda are plain numbers, not bool or enum, and are 0 in a fresh row. VALOR and
    // COSTO share two decimals, so their difference needs no rescaling: 1000 less 925 is 75, or
    // 0.75.
    VEXA_FIELDS_Pins(VEXA_ROW_MEMBER);

    Record toRecord() const;
    // The dates arrive as day numbers, so they can be compared and subtracted as integers. The 0
    // of a fresh row is an empty date and should be tested before any such arithmetic.
    static Pins fromRecord(const Record& r);
};

// Lote (LOT)
// clang-format off
#define VEXA_FIELDS_Lote(X) \
    X(Text, NUMERODELOTE, "STRING(20)")               \
    X(Text, NUMERODELOTEDECIA, "STRING(20)")          \
    X(Text, CODIGOCOMPANIA, "STRING(10)")             \
    X(Number, FECHADELLOTE, "DATE")                   \
    X(Number, TOTALPINES, "LONG")                     \
    X(Number, TOTALVALORENTARJETAS, "DECIMAL(11,2)")  \
    X(Number, TOTALCOSTOTAJETAS, "DECIMAL(11,2)")     \
    X(Number, COMISION, "DECIMAL(3,3)")               \
    X(Text, USUARIO, "STRING(40)")                    \
    X(Number, FECHA, "DATE")                          \
    X(Number, HORA, "TIME")                           \
    X(Text, NOMBREDEARCHIVO, "STRING(255)")           \
    X(Number, ARCHIVOSUBIDO, "BYTE")                  \
    X(Text, CODIGOPAIS, "STRING(2)")                  \
    X(Number, TCLOTE1, "LONG")                        \
    X(Number, TCLOTE2, "LONG")                        \
    X(Number, TCLOTE3, "LONG")                        \
    X(Number, TCLOTE4, "LONG")                        \
    X(Number, TCVALOR1, "LONG")                       \
    X(Number, TCVALOR2, "LONG")                       \
    X(Number, TCVALOR3, "LONG")                       \
    X(Number, TCVALOR4, "LONG")                       \
    X(Text, CODIGOBARRA1, "STRING(15)")               \
    X(Text, CODIGOBARRA2, "STRING(15)")               \
    X(Text, CODIGOBARRA3, "STRING(15)")               \
    X(Text, CODIGOBARRA4, "STRING(15)")               \
    X(Number, TRANSACTIONID, "LONG")                  \
    X(Number, TASA, "DECIMAL(11,5)")
// clang-format on

struct Lote {
    static constexpr const char* Label = "Lote";
    qint64 rowId = 0;
    // COMISION has three decimals and no whole digits, so 0.055 is 55 and the largest value its
    // layout can hold is 999. TASA has five decimals: 525.75 is 52575000 here, but 5257500 in
    // Ventas.Tasa. TCLOTE1 to TCLOTE4 and their companions are separate scalars, each with its own
    // key, so they cannot be indexed like a DIM field.
    VEXA_FIELDS_Lote(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Lote fromRecord(const Record& r);
};

// Movimiento (MOV)
// clang-format off
#define VEXA_FIELDS_Movimiento(X) \
    X(Text, NUMERODESERIE, "STRING(20)")                 \
    X(Text, NUMEROVENDEDOR, "STRING(10)")                \
    X(Text, CODIGOSECTOR, "STRING(2)")                   \
    X(Text, CODIGOCOMPANIA, "STRING(10)")                \
    X(Number, VALOR, "DECIMAL(7,2)")                     \
    X(Text, CODIGOVENDEDOR, "STRING(12)")                \
    X(Text, NOMBREVENDEDOR, "STRING(40)")                \
    X(Number, FECHA, "DATE")                             \
    X(Number, HORA, "TIME")                              \
    X(Number, CORRELATIVO, "LONG")                       \
    X(Text, SQLDATE, "STRING(8)")                        \
    X(Number, COMISION, "DECIMAL(7,2)")                  \
    X(Number, COMISIONINTERNA, "DECIMAL(7,2)")           \
    X(Number, COMISIONMAYORISTA, "DECIMAL(7,2)")         \
    X(Number, COMISIONDISTRIBUIDOR, "DECIMAL(7,2)")      \
    X(Text, CODIGOCADENA, "STRING(10)")                  \
    X(Number, REVERSADO, "BYTE")                         \
    X(Number, SALDODESPUESDEVENTA, "DECIMAL(9,2)")       \
    X(Text, CODIGOAGENTE, "STRING(10)")                  \
    X(Number, VALORDOLAR, "DECIMAL(7,2)")                \
    X(Number, TASADOLAR, "DECIMAL(11,2)")                \
    X(Text, DOCUMENTO, "CSTRING(21)")                    \
    X(Number, DISTSALDODESPUESDEVENTA, "DECIMAL(13,2)")  \
    X(Text, AGENCIA, "STRING(10)")
// clang-format on

struct Movimiento {
    static constexpr const char* Label = "Movimiento";
    qint64 rowId = 0;
    // COMISION has two decimals here and three in Lote, so the integer 55 means 0.55 in this row
    // and 0.055 in that one. TASADOLAR also has two, so 525.75 is 52575. The two balances differ
    // in width but not in scale, and can be compared directly. SQLDATE is text, separate from the
    // day number in FECHA, and no code in this struct keeps the two in step.
    VEXA_FIELDS_Movimiento(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Movimiento fromRecord(const Record& r);
};

// Copias (COP)
// clang-format off
#define VEXA_FIELDS_Copias(X) \
    X(Text, NUMEROVENDEDOR, "STRING(10)")  \
    X(Number, CORRELATIVO, "LONG")         \
    X(Text, AUTORIZADOPOR, "STRING(30)")   \
    X(Number, FECHA, "DATE")               \
    X(Number, HORA, "TIME")
// clang-format on

struct Copias {
    static constexpr const char* Label = "Copias";
    qint64 rowId = 0;
    // NUMEROVENDEDOR and CORRELATIVO have the same layouts as in Movimiento and Auditoria, so
    // their values compare without conversion.
    VEXA_FIELDS_Copias(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Copias fromRecord(const Record& r);
};

// Diarias (DIA)
// clang-format off
#define VEXA_FIELDS_Diarias(X) \
    X(Number, FECHA, "DATE")                        \
    X(Text, NUMEROVENDEDOR, "STRING(10)")           \
    X(Number, NUMERODEPINESVENDIDO, "SHORT")        \
    X(Number, MONTOENPINESVENDIDO, "DECIMAL(9,2)")  \
    X(Number, HORADEAPERTURA, "TIME")
// clang-format on

struct Diarias {
    static constexpr const char* Label = "Diarias";
    qint64 rowId = 0;
    // NUMERODEPINESVENDIDO is a plain count, while MONTOENPINESVENDIDO is in hundredths. With 3
    // PINs and 15.00 the members are 3 and 1500, and 1500 / 3 = 500 is still in hundredths, an
    // average of 5.00.
    VEXA_FIELDS_Diarias(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Diarias fromRecord(const Record& r);
};

// Auditoria (AUD)
// clang-format off
#define VEXA_FIELDS_Auditoria(X) \
    X(Number, CODIGOAUDITORIA, "LONG")     \
    X(Number, FECHA, "DATE")               \
    X(Number, HORA, "TIME")                \
    X(Text, IPORIGEN, "STRING(20)")        \
    X(Text, NUMEROVENDEDOR, "STRING(10)")  \
    X(Number, CORRELATIVO, "LONG")         \
    X(Text, TIPO, "STRING(20)")            \
    X(Number, TIPOTRAMA, "BYTE")           \
    X(Text, EVENTO, "STRING(2000)")
// clang-format on

struct Auditoria {
    static constexpr const char* Label = "Auditoria";
    qint64 rowId = 0;
    // The lengths in the layouts do not limit the QString members. An EVENTO longer than 2000
    // characters fits in the struct, and toRecord passes it on whole.
    VEXA_FIELDS_Auditoria(VEXA_ROW_MEMBER);

    Record toRecord() const;
    // Auditoria follows the common pattern, so a new field needs only its list entry and a new
    // layout version; this declaration stays as it is.
    static Auditoria fromRecord(const Record& r);
};

} // namespace vexa::storage
