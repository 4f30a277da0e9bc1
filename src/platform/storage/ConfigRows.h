/*
 * Describes table rows as macro lists and builds one struct from each. A list calls X(kind, name,
 * declaration) once per field; the struct passes VEXA_ROW_MEMBER as X to get its members, and
 * other code can expand the same list with an X of its own. Around these members each struct has
 * the same frame: a Label, a rowId, toRecord() to turn the row into a generic Record and
 * fromRecord() to build a row from one. The structs hold no pointers to each other; they are tied
 * only by code fields that recur, such as NUMEROVENDEDOR.
 */
#pragma once

// The rows of the configuration and users family: the terminal's configuration record, the sellers
// (Vendedores) with their branches, chains, agents, commissions and blocked companies, and the back-office
// tables of banks, deposits, suppliers, inventory and countries. Only Configuracion is read and written by
// the windows; the others are declared with their keys and relations. Each table's fields are listed once
// (RowFields.h says how the list is used).

#include "platform/storage/RowFields.h"

namespace vexa::storage {

// Configuracion (CON)
// clang-format off
#define VEXA_FIELDS_Configuracion(X) \
    X(Number, CODIGO, "SHORT")                        \
    X(Text, IP, "STRING(20)")                         \
    X(Text, PUERTO, "STRING(5)")                      \
    X(Text, NUMERODETALLISTA, "STRING(7)")            \
    X(Text, NOMBREDETALLISTA, "STRING(20)")           \
    X(Text, SANAA_IP, "STRING(20)")                   \
    X(Text, SANAA_PUERTO, "STRING(5)")                \
    X(Text, CODIGOBANCO, "STRING(1)")                 \
    X(Text, CODIGOCAJA, "STRING(10)")                 \
    X(Number, CORELATIVOSANAA, "LONG")                \
    X(Number, GATEWAYSWITCH, "BYTE")                  \
    X(Text, GATEWAYIP, "STRING(20)")                  \
    X(Text, GATEWAYPUERTO, "STRING(5)")               \
    X(Text, CLIENTEID, "STRING(10)")                  \
    X(Number, TipoImpresora, "BYTE")                  \
    X(Text, PuertoSerial, "STRING(4)")                \
    X(Text, Paridad, "STRING(1)")                     \
    X(Text, DataBits, "STRING(1)")                    \
    X(Text, StopBit, "STRING(1)")                     \
    X(Number, RS232, "BYTE")                          \
    X(Text, FTPSERVER, "STRING(255)")                 \
    X(Text, FTPUSUARIO, "STRING(20)")                 \
    X(Text, FTPCLAVE, "STRING(20) secret")            \
    X(Number, USEFTP, "BYTE")                         \
    X(Number, USEMODOPASIVO, "BYTE")                  \
    X(Text, NUMEROARCHIVO, "STRING(2)")               \
    X(Text, MULTIFON, "STRING(10)")                   \
    X(Text, NOMBREIMPRESORA, "STRING(100)")           \
    X(Text, IP2, "STRING(20)")                        \
    X(Text, PUERTO2, "STRING(20)")                    \
    X(Text, IP3, "STRING(20)")                        \
    X(Text, PUERTO3, "STRING(20)")                    \
    X(Number, NOUSARLOGINENVENTAPORTARJETA, "BYTE")   \
    X(Number, VISTAPRELIMINARDELPIN, "BYTE")          \
    X(Number, CORRELATIVOACTUAL, "LONG")              \
    X(Number, SALDOACTUAL, "DECIMAL(11,2)")           \
    X(Number, VERSIONCONFIGURACION, "LONG")           \
    X(Text, ACTUALIZACIONARCHIVOXML, "CSTRING(256)")  \
    X(Text, ACTUALIZACIONARCHIVOEXE, "CSTRING(256)")  \
    X(Text, URLINFORMACION, "CSTRING(256)")           \
    X(Text, URLVENTAS, "CSTRING(256)")                \
    X(Text, URLCONTRATO, "CSTRING(256)")
// clang-format on

struct Configuracion {
    // Written by hand beside the struct name and the macro suffix; the compiler does not compare
    // the three, so a rename has to reach each of them.
    static constexpr const char* Label = "Configuracion";
    // Stands outside the field list, so code that expands the list does not meet it and must carry
    // it separately. It is 0 until something assigns it.
    qint64 rowId = 0;
    // Members follow the order of the list. A // comment inside the list would swallow the fields
    // after it, because the backslashes join the lines before comments are removed. A declaration
    // may hold more than a type, as in "STRING(20) secret" for FTPCLAVE, so code that reads it
    // must expect words after the parenthesis. PUERTO is STRING(5) but PUERTO2 and PUERTO3 are
    // STRING(20): a text that fits the latter may be too long for the former.
    VEXA_FIELDS_Configuracion(VEXA_ROW_MEMBER);

    // const: making a Record leaves the row's own members as they were.
    Record toRecord() const;
    // Static, so it builds a new row and merges nothing into an old one. Assigning the result over
    // an existing row replaces all its members, rowId included.
    static Configuracion fromRecord(const Record& r);
};

// Vendedores (VEN)
// clang-format off
#define VEXA_FIELDS_Vendedores(X) \
    X(Text, NUMEROVENDEDOR, "STRING(10)")                         \
    X(Text, NOMBRE, "STRING(30)")                                 \
    X(Text, DIRECCION, "STRING(100)")                             \
    X(Text, TELEFONO, "STRING(10)")                               \
    X(Text, EXTENSION, "STRING(5)")                               \
    X(Text, FAX, "STRING(10)")                                    \
    X(Text, CELULAR, "STRING(10)")                                \
    X(Text, CONTACTO, "STRING(40)")                               \
    X(Number, MODODEVENTA, "BYTE")                                \
    X(Number, MONTODISPONIBLE, "DECIMAL(11,2)")                   \
    X(Text, CODIGOSECTOR, "STRING(3)")                            \
    X(Number, ACTIVADO, "BYTE")                                   \
    X(Number, CORRELATIVO, "LONG")                                \
    X(Number, LIMITEDECREDITO, "DECIMAL(11,2)")                   \
    X(Number, CREDITOGASTADO, "DECIMAL(11,2)")                    \
    X(Number, MONTOMINIMOPARAMENSAJEPREPAGOBAJO, "DECIMAL(7,2)")  \
    X(Number, DIASDECREDITO, "SHORT")                             \
    X(Text, CORREOELECTRONICO, "CSTRING(100)")                    \
    X(Number, CORREOALVENDER, "BYTE")                             \
    X(Number, CORREOALHACERCOPIA, "BYTE")                         \
    X(Text, STAN, "STRING(20)")                                   \
    X(Text, CODIGOCADENA, "STRING(10)")                           \
    X(Text, CODIGOPAIS, "STRING(2)")                              \
    X(Text, SERIEHDD, "STRING(20)")                               \
    X(Text, CODIGOACCESO, "STRING(20)")                           \
    X(Number, COMISIONAPRIMERO, "BYTE")                           \
    X(Number, PORCENTAJECOMISION, "DECIMAL(5,4)")                 \
    X(Text, IP_1, "STRING(20)")                                   \
    X(Text, PORT_1, "STRING(10)")                                 \
    X(Text, IP_2, "STRING(20)")                                   \
    X(Text, PUERTO_2, "STRING(10)")                               \
    X(Text, IP_3, "STRING(20)")                                   \
    X(Text, PUERTO_3, "STRING(10)")                               \
    X(Number, VENDEDORCOMPRAIMPRESORA, "BYTE")                    \
    X(Number, MONTOADEDUCIRPORIMPRESORA, "DECIMAL(11,2)")         \
    X(Number, CADACUANDO, "BYTE")                                 \
    X(Number, DIADEPAGO, "SHORT")                                 \
    X(Number, TOTALPRECIOIMPRESORA, "DECIMAL(11,2)")              \
    X(Number, NUMERODEPAGOSREALIZADOS, "SHORT")                   \
    X(Number, SALDO, "DECIMAL(11,2)")                             \
    X(Number, FECHAINICIOFINANCIAMIENTO, "DATE")                  \
    X(Number, FECHADEINICIO, "DATE")                              \
    X(Number, FECHAULTIMAVENTA, "DATE")                           \
    X(Text, CODIGOAGENTE, "STRING(10)")                           \
    X(Number, VERSIONCONFIGURACION, "SHORT")                      \
    X(Number, VENTADIARIAPARABONIFICACION, "DECIMAL(9,2)")        \
    X(Number, BONIFICACION, "DECIMAL(5,5)")                       \
    X(Number, BONIFICACIONPORSALDO, "DECIMAL(5,5)")               \
    X(Number, ACTIVARBONIFICACION, "BYTE")                        \
    X(Number, ACTIVARPAGOENCREDITO, "BYTE")                       \
    X(Number, SMS_SALDO, "BYTE")                                  \
    X(Number, SMS_OFERTAS, "BYTE")                                \
    X(Number, SMS_AUMENTOSALDO, "BYTE")                           \
    X(Number, TYPOINCENTIVOVENTAS, "BYTE")                        \
    X(Number, URLCODIGO, "LONG")                                  \
    X(Text, CODIGOSECTOR2, "STRING(3)")                           \
    X(Text, CODIGOSECTOR3, "STRING(3)")                           \
    X(Number, TASACAMBIODOLARES, "DECIMAL(11,5)")                 \
    X(Text, VENDEDORPARASALDO, "STRING(10)")                      \
    X(Text, CODIGODISTRIBUIDOR, "STRING(10)")                     \
    X(Number, SALDODEDISTRIBUIDOR, "BYTE")
// clang-format on

struct Vendedores {
    static constexpr const char* Label = "Vendedores";
    qint64 rowId = 0;
    // The DATE fields are of kind Number: they hold day numbers as in Clock.h, where 0 is no date
    // and 4 is 1 January 1801. The declared decimals differ in range: DECIMAL(5,4) for
    // PORCENTAJECOMISION reaches 9.9999, while DECIMAL(5,5) for BONIFICACION has its five digits
    // after the point and ends at 0.99999. Spelling is part of the interface: PORT_1 stands beside
    // PUERTO_2 and PUERTO_3. VERSIONCONFIGURACION is SHORT here and LONG in Configuracion, so the
    // two do not share a range.
    VEXA_FIELDS_Vendedores(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Vendedores fromRecord(const Record& r);
};

// Sucursales (SUC)
// clang-format off
#define VEXA_FIELDS_Sucursales(X) \
    X(Text, NUMEROVENDEDOR, "STRING(10)")                 \
    X(Text, NUMEROSUCURSAL, "STRING(10)")                 \
    X(Text, NOMBRE, "STRING(30)")                         \
    X(Text, DIRECCION, "STRING(100)")                     \
    X(Text, TELEFONO, "STRING(10)")                       \
    X(Text, EXTENSION, "STRING(5)")                       \
    X(Text, FAX, "STRING(10)")                            \
    X(Text, CELULAR, "STRING(10)")                        \
    X(Text, CONTACTO, "STRING(40)")                       \
    X(Numbers, VENTASMENSUALES, "DECIMAL(11,2) DIM(12)")  \
    X(Numbers, CANTIDADMENSUALES, "LONG DIM(12)")
// clang-format on

struct Sucursales {
    static constexpr const char* Label = "Sucursales";
    qint64 rowId = 0;
    // VENTASMENSUALES and CANTIDADMENSUALES are the only fields in this header of kind Numbers,
    // declared with DIM(12) for twelve values each. An X used on this list must therefore handle
    // Numbers, while the other lists need just Text and Number.
    VEXA_FIELDS_Sucursales(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Sucursales fromRecord(const Record& r);
};

// Cadena (CAD)
// clang-format off
#define VEXA_FIELDS_Cadena(X) \
    X(Text, CODIGOCADENA, "STRING(10)")        \
    X(Text, NOMBRE, "STRING(40)")              \
    X(Text, CLAVE, "STRING(10)")               \
    X(Number, Tipo, "BYTE")                    \
    X(Number, SALDO, "DECIMAL(13,2)")          \
    X(Number, TIPOSALDO, "BYTE")               \
    X(Number, SUPERVISOR, "BYTE")              \
    X(Text, CODIGODISTRIBUIDOR, "STRING(10)")
// clang-format on

struct Cadena {
    static constexpr const char* Label = "Cadena";
    qint64 rowId = 0;
    // SALDO is DECIMAL(13,2), up to 99999999999.99, two digits wider than the DECIMAL(11,2) SALDO
    // of Vendedores, which ends at 999999999.99. An amount that fits here may not fit there.
    VEXA_FIELDS_Cadena(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Cadena fromRecord(const Record& r);
};

// CadenaDetalle (CADET)
// clang-format off
#define VEXA_FIELDS_CadenaDetalle(X) \
    X(Text, CODIGOCADENA, "STRING(10)")    \
    X(Text, NUMEROVENDEDOR, "STRING(10)")
// clang-format on

struct CadenaDetalle {
    static constexpr const char* Label = "CadenaDetalle";
    qint64 rowId = 0;
    // Holds nothing but a pair of codes, linking a chain to a seller. CODIGOCADENA is STRING(10)
    // here, in Cadena and in Vendedores; a change of width has to be made in all three lists for
    // the codes to go on matching.
    VEXA_FIELDS_CadenaDetalle(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static CadenaDetalle fromRecord(const Record& r);
};

// AgenteVenta (AGE)
// clang-format off
#define VEXA_FIELDS_AgenteVenta(X) \
    X(Text, CODIGOAGENTE, "STRING(10)")  \
    X(Text, NOMBRE, "STRING(40)")        \
    X(Number, ACTIVARCOMISION, "BYTE")   \
    X(Text, COMISION, "STRING(255)")     \
    X(Text, CLAVE, "STRING(10)")
// clang-format on

struct AgenteVenta {
    static constexpr const char* Label = "AgenteVenta";
    qint64 rowId = 0;
    // COMISION is Text of up to 255 characters, not a Number, so it cannot be used in arithmetic
    // as it stands; ACTIVARCOMISION is the numeric one. CODIGOAGENTE has the same width as in
    // Vendedores.
    VEXA_FIELDS_AgenteVenta(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static AgenteVenta fromRecord(const Record& r);
};

// Pais (PAI)
// clang-format off
#define VEXA_FIELDS_Pais(X) \
    X(Text, CODIGOPAIS, "STRING(2)")     \
    X(Text, NOMBRE, "STRING(20)")        \
    X(Text, IPPRIMARIO, "STRING(20)")    \
    X(Text, IPSECUNDARIO, "STRING(20)")  \
    X(Text, IPTERCERO, "STRING(20)")     \
    X(Text, PUERTO1, "STRING(20)")       \
    X(Text, PUERTO2, "STRING(20)")       \
    X(Text, PUERTO3, "STRING(20)")
// clang-format on

struct Pais {
    static constexpr const char* Label = "Pais";
    qint64 rowId = 0;
    // The ports are Text like the addresses and need converting before use as numbers. The
    // addresses are named by rank and the ports by digit, so no common suffix pairs them.
    VEXA_FIELDS_Pais(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Pais fromRecord(const Record& r);
};

// Comissiones (COMI)
// clang-format off
#define VEXA_FIELDS_Comissiones(X) \
    X(Text, NUMEROVENDEDOR, "STRING(10)")  \
    X(Text, CODIGOCOMPANIA, "STRING(10)")  \
    X(Text, CALCULO, "STRING(100)")        \
    X(Text, CALCULO2, "STRING(100)")       \
    X(Text, CALCULO3, "STRING(100)")
// clang-format on

struct Comissiones {
    static constexpr const char* Label = "Comissiones";
    qint64 rowId = 0;
    // The three CALCULO fields are separate Text members, not one DIM(3) field, so code that goes
    // through them must name each.
    VEXA_FIELDS_Comissiones(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Comissiones fromRecord(const Record& r);
};

// BlockCia (BLO)
// clang-format off
#define VEXA_FIELDS_BlockCia(X) \
    X(Text, NUMEROVENDEDOR, "STRING(10)")  \
    X(Text, CODIGOCOMPANIA, "STRING(10)")
// clang-format on

struct BlockCia {
    static constexpr const char* Label = "BlockCia";
    qint64 rowId = 0;
    // Has the same two code fields as Comissiones and no flag or value beside them: all a row can
    // tell is that the pair exists.
    VEXA_FIELDS_BlockCia(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static BlockCia fromRecord(const Record& r);
};

// Bancos (BAN)
// clang-format off
#define VEXA_FIELDS_Bancos(X) \
    X(Text, CODIGODEBANCO, "STRING(10)")  \
    X(Text, NOMBRE, "STRING(20)")         \
    X(Text, CUENTADEBANCO, "STRING(25)")
// clang-format on

struct Bancos {
    static constexpr const char* Label = "Bancos";
    qint64 rowId = 0;
    // CODIGODEBANCO and CUENTADEBANCO recur in Deposito with the same widths. The CODIGOBANCO of
    // Configuracion is another field, only one character wide.
    VEXA_FIELDS_Bancos(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Bancos fromRecord(const Record& r);
};

// Deposito (DEP)
// clang-format off
#define VEXA_FIELDS_Deposito(X) \
    X(Text, NUMEROVENDEDOR, "STRING(10)")  \
    X(Text, CODIGODEBANCO, "STRING(10)")   \
    X(Text, CUENTADEBANCO, "STRING(25)")   \
    X(Number, FECHA, "DATE")
// clang-format on

struct Deposito {
    static constexpr const char* Label = "Deposito";
    qint64 rowId = 0;
    // FECHA is a day number: 5 is 2 January 1801, and clock::dateOf() turns it into a QDate, which
    // is null for 0.
    VEXA_FIELDS_Deposito(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Deposito fromRecord(const Record& r);
};

// Proveedor (PRO)
// clang-format off
#define VEXA_FIELDS_Proveedor(X) \
    X(Text, CODIGOPROVEEDOR, "STRING(10)")  \
    X(Text, NOMBRE, "STRING(50)")
// clang-format on

struct Proveedor {
    static constexpr const char* Label = "Proveedor";
    qint64 rowId = 0;
    // CODIGOPROVEEDOR recurs in Inventario as STRING(10); the widths have to stay equal for a code
    // to fit both.
    VEXA_FIELDS_Proveedor(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Proveedor fromRecord(const Record& r);
};

// Inventario (INV)
// clang-format off
#define VEXA_FIELDS_Inventario(X) \
    X(Text, CODIGOINVENTARIO, "STRING(20)")  \
    X(Text, DESCRIPCION, "STRING(40)")       \
    X(Text, NUMERODESERIE, "STRING(25)")     \
    X(Number, FECHAENTREGA, "DATE")          \
    X(Text, NUMEROVENDEDOR, "STRING(10)")    \
    X(Number, FECHACOMPRA, "DATE")           \
    X(Number, FECHAVENCEGARANTIA, "DATE")    \
    X(Text, CODIGOPROVEEDOR, "STRING(10)")
// clang-format on

struct Inventario {
    static constexpr const char* Label = "Inventario";
    qint64 rowId = 0;
    // The three dates are day numbers, so they compare and subtract as integers: FECHACOMPRA 100
    // and FECHAVENCEGARANTIA 465 are 365 days apart. Test for 0 first, since it means no date and
    // would count as earlier than every real one.
    VEXA_FIELDS_Inventario(VEXA_ROW_MEMBER);

    Record toRecord() const;
    static Inventario fromRecord(const Record& r);
};

} // namespace vexa::storage
