/*
 * Keeps the layout of the local tables, their keys and the links between them as literal text, and
 * turns that text into lookup structures the first time they are asked for. dictionary() runs
 * build(), which sends the field text through parseField() and copies the keys; relations() does
 * the same for the links through buildRelations(). Both results are function statics handed out as
 * const, so threads can share them and findTable() can return plain pointers into the list. The
 * FieldDef and TableDef methods answer from those definitions by scanning them, with nullptr for a
 * name that is not there.
 */
#include "platform/storage/Dictionary.h"

#include "platform/storage/Rows.h"

#include <QHash>
#include <QRegularExpression>

namespace vexa::storage {

namespace {

// One key as plain literals, copied into a KeyDef by build(). It is filled by position, so a
// member inserted in the middle shifts the values of the rows in kTables; a new one belongs at the
// end, with a default.
struct KeyText {
    const char* name;
    // Split at the bare comma without trimming: a space after a comma would become part of the
    // next name, which then matches no field. The order is the key order, so "FECHA,HORA" sorts by
    // date first and by hour within a date.
    const char* fields; // comma-separated, without prefix
    KeyKind kind;
    // Set in kTables for the primary keys of TicoBingoLocal, JpsVentas and Auditoria, which have
    // one field each.
    bool autoNumber;
    const char* description;
};

// One table as literals, again filled by position. build() carries the members over to the
// TableDef members of the same names, parsing the fields and splitting the key fields on the way.
struct TableText {
    const char* label;
    const char* prefix;
    const char* file;
    int bytes;
    int version;
    const char* aliasOf;
    // Parsed at run time, so a misspelt type gets past the compiler and stops the program in
    // parseField() at the first use of the dictionary.
    const char* fields; // "Name TYPE[(args)] [DIM(n)] [secret];..."
    // The arrays behind these lists live as long as kTables, because they are written inside its
    // own initializer. A list is just a view of its array: filling one from a temporary elsewhere
    // would leave it pointing at dead storage.
    std::initializer_list<KeyText> keys;
};

// The tables in declaration order. Each table's fields are the field list of its row (ConfigRows.h,
// SalesRows.h, ServiceRows.h): name, type with its size, an optional DIM(n), and "secret" for a column sealed
// at rest; aVentas has the fields of Ventas.
// clang-format off
const TableText kTables[] = {
    {"PinMask", "PIM", "PinMask.tps", 134, -1, "",
     VEXA_FIELDS_PinMask(VEXA_FIELD_TEXT),
     {
         {"PIM:XPIMCOMPANIAFECHA", "CODIGOCOMPANIA,FECHADESDE", KeyKind::Unique, false, "Codigo de compnia y fecha"},
     }},
    {"Companias", "COM", "compa.tps", 100, -1, "",
     VEXA_FIELDS_Companias(VEXA_FIELD_TEXT),
     {
         {"COM:XCOMCODIGO", "CODIGOCOMPANIA", KeyKind::Primary, false, "COM:xComCodigo"},
         {"COM:XCOMNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "COM:xComNombre"},
     }},
    {"Sector", "SEC", "sector.tps", 105, 2, "",
     VEXA_FIELDS_Sector(VEXA_FIELD_TEXT),
     {
         {"SEC:XSECCODIGO", "CodigoSector", KeyKind::Primary, false, "Codigo de sector"},
         {"SEC:XSECNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "Nombre de sector"},
     }},
    {"RUVentas", "RUV", "RUVentas.Tps", 145, 2, "",
     VEXA_FIELDS_RUVentas(VEXA_FIELD_TEXT),
     {
         {"RUV:XRUVENTAKEY", "NUMEROSERIETARJETA", KeyKind::Primary, false, "RUV:xRUVentaKey"},
     }},
    {"Proveedor", "PRO", "Prov.tps", 60, -1, "",
     VEXA_FIELDS_Proveedor(VEXA_FIELD_TEXT),
     {
         {"PRO:XPROCODIGO", "CODIGOPROVEEDOR", KeyKind::Duplicates, false, "Codigo de proveedor"},
         {"PRO:XPROVNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "Nombre de porveedor"},
     }},
    {"Ventas", "VENT", "Ventas.tps", 116, 13, "",
     VEXA_FIELDS_Ventas(VEXA_FIELD_TEXT),
     {
         {"VENT:XVENTNUMEROTRANSACCION", "NumeroTransaccion", KeyKind::Primary, false, "Numero de Transaccion"},
         {"VENT:XVENTCODIGOVENDEDOR", "CodigoVendedor", KeyKind::Duplicates, false, "Codigo Vendedor"},
         {"VENT:XVENTFECHATRANSACCION", "FechaTransaccion,HoraTransaccion", KeyKind::Duplicates, false, "Fecha de Transaccion"},
         {"VENT:XVENTNUMEROSERIETARJETA", "NumeroSerieTarjeta", KeyKind::Duplicates, false, "Numero de Serie de Tarjeta"},
         {"VENT:XVENFECHACIA", "FechaTransaccion,CodigoCompania", KeyKind::Duplicates, false, "Fecha y compania"},
     }},
    {"Configuracion", "CON", "Config.tps", 1924, 20, "",
     VEXA_FIELDS_Configuracion(VEXA_FIELD_TEXT),
     {
         {"CON:XCONCODIGO", "CODIGO", KeyKind::Primary, false, "CON:xConCodigo"},
     }},
    {"Deposito", "DEP", "Depositos.Tps", 49, 1, "",
     VEXA_FIELDS_Deposito(VEXA_FIELD_TEXT),
     {
         {"DEP:XDEPVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "DEP:xDepVendedor"},
         {"DEP:XDEPBANCO", "CODIGODEBANCO", KeyKind::Duplicates, false, "Codigo de banco Banco"},
         {"DEP:XDEPFECHA", "FECHA", KeyKind::Duplicates, false, "Fecha"},
     }},
    {"Diarias", "DIA", "Diarias.Tps", 25, 2, "",
     VEXA_FIELDS_Diarias(VEXA_FIELD_TEXT),
     {
         {"DIA:XDIAFECHAVENDEDORCIA", "FECHA,NUMEROVENDEDOR", KeyKind::Duplicates, false, "Fecha vendedor cia"},
         {"DIA:XDIAFECHACIA", "FECHA", KeyKind::Duplicates, false, "Fecha y cia"},
         {"DIA:XDIAVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "Vendedor"},
     }},
    {"Bancos", "BAN", "Bancos", 55, -1, "",
     VEXA_FIELDS_Bancos(VEXA_FIELD_TEXT),
     {
         {"BAN:XBANCODIGO", "CODIGODEBANCO", KeyKind::Primary, false, "codigo de banco"},
         {"BAN:XBANNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "Nombre de banco"},
     }},
    {"CadenaDetalle", "CADET", "Cadet.tps", 20, 1, "",
     VEXA_FIELDS_CadenaDetalle(VEXA_FIELD_TEXT),
     {
         {"CADET:XCDTCODIGOPRIMARIO", "CODIGOCADENA,NUMEROVENDEDOR", KeyKind::Primary, false, "Codigo primario cadena de talle"},
         {"CADET:XCDTCODIGOCADENA", "CODIGOCADENA", KeyKind::Duplicates, false, "CodigoCadena"},
         {"CADET:XCDTCODIGOVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "Codigo de vendedor"},
     }},
    {"Lote", "LOT", "Lotes.tps", 480, -1, "",
     VEXA_FIELDS_Lote(VEXA_FIELD_TEXT),
     {
         {"LOT:XLOTNUMERODELOTE", "NUMERODELOTE", KeyKind::Primary, false, "Numero de lote"},
         {"LOT:XLOTNUMEROLOTECIA", "NUMERODELOTEDECIA", KeyKind::Duplicates, false, "Numero de lote del proveedor"},
         {"LOT:XLOTFECHADECOMPREA", "FECHADELLOTE", KeyKind::Duplicates, false, "Fecha de compra del lote"},
         {"LOT:XLOTCIA", "CODIGOCOMPANIA", KeyKind::Duplicates, false, "Codigo de compania"},
     }},
    {"Cadena", "CAD", "Cadena.tps", 80, -1, "",
     VEXA_FIELDS_Cadena(VEXA_FIELD_TEXT),
     {
         {"CAD:XCADCODIGO", "CODIGOCADENA", KeyKind::Primary, false, "Codigo de cadena"},
         {"CAD:XCADNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "Nombre de cadena"},
     }},
    {"BlockCia", "BLO", "blockcia.tps", 20, 2, "",
     VEXA_FIELDS_BlockCia(VEXA_FIELD_TEXT),
     {
         {"BLO:XBLOCIA", "CODIGOCOMPANIA", KeyKind::Duplicates, false, "BLO:xBloCia"},
         {"BLO:XBLOVENDEDORCIA", "NUMEROVENDEDOR,CODIGOCOMPANIA", KeyKind::Primary, false, "Numero de vendedor y cia"},
     }},
    {"Sector2", "SEC2", "Sector2.tps", 36, 4, "",
     VEXA_FIELDS_Sector2(VEXA_FIELD_TEXT),
     {
         {"SEC2:XSEC2CODIGO", "CodigoSector,CodigoSector2", KeyKind::Primary, false, "SEC2:xSec2Codigo"},
         {"SEC2:XSECT2CODIGOPROVINCIA", "CodigoSector", KeyKind::Duplicates, false, "SEC2:xSect2CodigoProvincia"},
         {"SEC2:XSECT2NOMBRE", "NOMBRE", KeyKind::Duplicates, false, "SEC2:xSect2Nombre"},
     }},
    {"NumeroFavorito", "NUNF", "NumFav", 70, 0, "",
     VEXA_FIELDS_NumeroFavorito(VEXA_FIELD_TEXT),
     {
         {"NUNF:XNUMFAVNUMERO", "NUMERO", KeyKind::Primary, false, "NUNF:xNumFavNumero"},
         {"NUNF:XNUMFAVNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "NUNF:xNumFavNombre"},
     }},
    {"TicoBingoLocal", "TICOL", "TicoBingo", 416, 3, "",
     VEXA_FIELDS_TicoBingoLocal(VEXA_FIELD_TEXT),
     {
         {"TICOL:XTICLOCALCODIGO", "CODIGO", KeyKind::Primary, true, "TICOL:xTicLocalCodigo"},
         {"TICOL:XTICLOCALSERIE", "NUMEROSERIE", KeyKind::Duplicates, false, "TICOL:xTicLocalSerie"},
     }},
    {"TipoPin", "TIP", "TipoPin", 42, 10, "",
     VEXA_FIELDS_TipoPin(VEXA_FIELD_TEXT),
     {
         {"TIP:XTIPOPINCODIGO", "CODIGOPIN", KeyKind::Primary, false, "TIP:xTipoPinCodigo"},
     }},
    {"JpsVentas", "JPS", "JPSVENTAS.TPS", 1014, 2, "",
     VEXA_FIELDS_JpsVentas(VEXA_FIELD_TEXT),
     {
         {"JPS:XJPSIDENTIDAD", "IDENTITY", KeyKind::Primary, true, "JPS:xJpsIdentidad"},
         {"JPS:XJPSRECIBO", "NUMERORECIBO", KeyKind::Duplicates, false, "JPS:xJpsRecibo"},
         {"JPS:XJPSRECNUMLIN", "NUMERORECIBO,LINEA", KeyKind::Duplicates, false, "JPS:xJpsRecNumLin"},
     }},
    {"Pins", "PIN", "Pines.tps", 109, -1, "",
     VEXA_FIELDS_Pins(VEXA_FIELD_TEXT),
     {
         {"PIN:XPINNUMERODESERIE", "NUMERODESERIE", KeyKind::Primary, false, "Numero de serie"},
         {"PIN:XPINNUMERO", "NUMERODEPIN", KeyKind::Duplicates, false, "Numero de pin"},
         {"PIN:XPINVALORVENDIDO", "CODIGOPAIS,CODIGOCOMPANIA,VALOR,VENDIDO", KeyKind::Duplicates, false, "Valor y vendido"},
         {"PIN:XPINFECHAVENCIMIENTO", "FECHAVENCIMIENTO", KeyKind::Duplicates, false, "Fecha vencimiento"},
         {"PIN:XPINCODIGOCOMPANIA", "CODIGOCOMPANIA", KeyKind::Duplicates, false, "PIN:xPinCodigoCompania"},
         {"PIN:XPINLOTE", "NUMERODELOTE", KeyKind::Duplicates, false, "Lote"},
         {"PIN:XPINPAIS", "CODIGOPAIS", KeyKind::Duplicates, false, "Pais"},
     }},
    {"aVentas", "AVE", "Ventas.tps", 116, 13, "Ventas",
     VEXA_FIELDS_Ventas(VEXA_FIELD_TEXT),
     {
         {"AVE:XVENTNUMEROTRANSACCION", "NumeroTransaccion", KeyKind::Primary, false, "Numero de Transaccion"},
         {"AVE:XVENTCODIGOVENDEDOR", "CodigoVendedor", KeyKind::Duplicates, false, "Codigo Vendedor"},
         {"AVE:XVENTFECHATRANSACCION", "FechaTransaccion,HoraTransaccion", KeyKind::Duplicates, false, "Fecha de Transaccion"},
         {"AVE:XVENTNUMEROSERIETARJETA", "NumeroSerieTarjeta", KeyKind::Duplicates, false, "Numero de Serie de Tarjeta"},
         {"AVE:XVENFECHACIA", "FechaTransaccion,CodigoCompania", KeyKind::Duplicates, false, "Fecha y compania"},
     }},
    {"VentaYuplon", "VYU", "VentaYup.tps", 2492, 0, "",
     VEXA_FIELDS_VentaYuplon(VEXA_FIELD_TEXT),
     {
         {"VYU:XVYU:TRANSACCION", "NUMEROTRANSACCION", KeyKind::Primary, false, "VYU:xVYU:Transaccion"},
     }},
    {"Copias", "COP", "Copias.tps", 52, 1, "",
     VEXA_FIELDS_Copias(VEXA_FIELD_TEXT),
     {
         {"COP:XCOPVENDEDORCORRELATIVO", "NUMEROVENDEDOR,CORRELATIVO", KeyKind::Duplicates, false, "Vendedor y correlativo"},
         {"COP:XCOPVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "Vendedor"},
         {"COP:XCOPFECHA", "FECHA", KeyKind::Duplicates, false, "Fecha de la copia"},
     }},
    {"Movimiento", "MOV", "Movi.tps", 208, 19, "",
     VEXA_FIELDS_Movimiento(VEXA_FIELD_TEXT),
     {
         {"MOV:XMOVNUMERODESERIE", "NUMERODESERIE", KeyKind::Duplicates, false, "Numero de serie del pin"},
         {"MOV:XMOVNUMEROVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "Numero de vendedor o detallista"},
         {"MOV:XMOVCODIGOSECTOR", "CODIGOSECTOR", KeyKind::Duplicates, false, "Codig de sector"},
         {"MOV:XMOVCODIGOCOMPANIA", "CODIGOCOMPANIA", KeyKind::Duplicates, false, "Codigo de empresa de pines"},
         {"MOV:XMOVCODIGOVENDEDOR", "CODIGOVENDEDOR", KeyKind::Duplicates, false, "Codigo de vendedor que hizo la venta"},
         {"MOV:XMOVFECHAHORA", "FECHA,HORA", KeyKind::Duplicates, false, "Fecha y hora de la venta"},
         {"MOV:XMOVCIAFECHAHORA", "CODIGOCOMPANIA,FECHA,HORA", KeyKind::Duplicates, false, "Empresa fecha y hora"},
         {"MOV:XMOVCORRELATIVO", "NUMEROVENDEDOR,CORRELATIVO", KeyKind::Duplicates, false, "Correlativo de detallista"},
         {"MOV:XMOVIFECHAVENDEDORCIA", "FECHA,NUMEROVENDEDOR,CODIGOCOMPANIA", KeyKind::Duplicates, false, "Fecha vendedor y cia"},
         {"MOV:XMOVISQLDATE", "SQLDATE", KeyKind::Duplicates, false, "MOV:xMoviSqlDate"},
         {"MOV:XMOVCADENA", "CODIGOCADENA", KeyKind::Duplicates, false, "Codigo de cadena"},
         {"MOV:XMOVCODIGOAGENTE", "CODIGOAGENTE", KeyKind::Duplicates, false, "Codigo de agente"},
         {"MOV:XMOVDOCUMENTO", "DOCUMENTO", KeyKind::Duplicates, false, "MOV:xMovDocumento"},
     }},
    {"AgenteVenta", "AGE", "Agente.tps", 316, -1, "",
     VEXA_FIELDS_AgenteVenta(VEXA_FIELD_TEXT),
     {
         {"AGE:XAGECODIGOAGENTE", "CODIGOAGENTE", KeyKind::Primary, false, "Codigo de agente"},
         {"AGE:XAGENOMBRE", "NOMBRE", KeyKind::Duplicates, false, "Nombre"},
     }},
    {"Pais", "PAI", "Pais.tps", 142, -1, "",
     VEXA_FIELDS_Pais(VEXA_FIELD_TEXT),
     {
         {"PAI:XPAICODIGOPAIS", "CODIGOPAIS", KeyKind::Primary, false, "Codigo de pais"},
     }},
    {"SanaaAuditoria", "SAN", "Sanaa.tps", 124, 1, "",
     VEXA_FIELDS_SanaaAuditoria(VEXA_FIELD_TEXT),
     {
         {"SAN:XSANNUMEROAVISO", "NUMERODEAVISO", KeyKind::Duplicates, false, "Numero de Aviso"},
         {"SAN:XSANBCID", "BCID", KeyKind::Duplicates, false, "Codigo de transaccion"},
         {"SAN:XSANCONFIRMACION", "CONFIRMACION", KeyKind::Duplicates, false, "Confirmacion"},
         {"SAN:XSANFECHA", "Fecha", KeyKind::Duplicates, false, "Fecha"},
         {"SAN:XSANCODIGOCAJERO", "CODIGOCAJERO", KeyKind::Duplicates, false, "Codigo de Cajero"},
     }},
    {"Sucursales", "SUC", "Sucursal.tps", 345, 1, "",
     VEXA_FIELDS_Sucursales(VEXA_FIELD_TEXT),
     {
         {"SUC:XSUCCODIGOSUCURSAL", "NUMEROVENDEDOR,NUMEROSUCURSAL", KeyKind::Primary, false, "Codigo de sucursal"},
         {"SUC:XSUCNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "Nombre de sucursal"},
     }},
    {"Auditoria", "AUD", "Auditoria.tps", 2067, 3, "",
     VEXA_FIELDS_Auditoria(VEXA_FIELD_TEXT),
     {
         {"AUD:XAUDCODIGO", "CODIGOAUDITORIA", KeyKind::Primary, true, "Codigo de auditoria"},
         {"AUD:XAUDVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "Codigo de vendedor"},
         {"AUD:XAUDTIPO", "TIPO", KeyKind::Duplicates, false, "Tio de auditoria"},
         {"AUD:XAUDVENDEDORCORRELATIVO", "NUMEROVENDEDOR,CORRELATIVO", KeyKind::Duplicates, false, "Codigo de vendedor y correlativo"},
         {"AUD:XAUDFECHAHORA", "FECHA,HORA", KeyKind::Duplicates, false, "Fecha y hora de evento de auditoria"},
         {"AUD:XAUDIPORIGEN", "IPORIGEN", KeyKind::Duplicates, false, "IP de Origen"},
     }},
    {"Vendedores", "VEN", "Vendedores", 618, 43, "",
     VEXA_FIELDS_Vendedores(VEXA_FIELD_TEXT),
     {
         {"VEN:XVENNUMERO", "NUMEROVENDEDOR", KeyKind::Primary, false, "Numero vendedor"},
         {"VEN:XVENNOMBRE", "NOMBRE", KeyKind::Duplicates, false, "Nombre vendedor"},
         {"VEN:XVENSECTOR", "CODIGOSECTOR", KeyKind::Duplicates, false, "Codigo de sector"},
         {"VEN:XVENCADENA", "CODIGOCADENA", KeyKind::Duplicates, false, "Codigo de cadena"},
         {"VEN:XVENPAIS", "CODIGOPAIS", KeyKind::Duplicates, false, "Codigo de pais"},
         {"VEN:XVENAGENTE", "CODIGOAGENTE", KeyKind::Duplicates, false, "Agente de ventas"},
         {"VEN:XVENCODIGOACCESO", "CODIGOACCESO", KeyKind::Duplicates, false, "Codigo de registracion"},
     }},
    {"Inventario", "INV", "inve.tps", 117, 1, "",
     VEXA_FIELDS_Inventario(VEXA_FIELD_TEXT),
     {
         {"INV:XINVCODIGOINVENTARIO", "CODIGOINVENTARIO", KeyKind::Primary, false, "Codigo de inventario"},
         {"INV:XPROVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "Codigo de vendedor"},
         {"INV:XINVNUMEROSERIE", "NUMERODESERIE", KeyKind::Duplicates, false, "Numero de serie"},
         {"INV:XINVFECHAVENCEGARANTIA", "FECHAVENCEGARANTIA", KeyKind::Duplicates, false, "Fecha de vencimiento de garantia"},
         {"INV:XINVFECHACOMPRA", "FECHACOMPRA", KeyKind::Duplicates, false, "Fecha de compra"},
         {"INV:XINVCODIGOPROVEEDOR", "CODIGOPROVEEDOR", KeyKind::Duplicates, false, "Codigo de proveedor"},
     }},
    {"Sector3", "SEC3", "Sector3.tps", 39, 5, "",
     VEXA_FIELDS_Sector3(VEXA_FIELD_TEXT),
     {
         {"SEC3:XSECTOR3CODIGO", "CodigoSector,CodigoSector2,CODIGOSECTOR3", KeyKind::Primary, false, "SEC3:xSector3Codigo"},
         {"SEC3:XSECTOR3LINK", "CodigoSector,CodigoSector2", KeyKind::Duplicates, false, "SEC3:xSector3Link"},
         {"SEC3:XSECTOR3NOMBRE", "NOMBRE", KeyKind::Duplicates, false, "SEC3:xSector3Nombre"},
     }},
    {"Comissiones", "COMI", "Comision.tps", 320, 1, "",
     VEXA_FIELDS_Comissiones(VEXA_FIELD_TEXT),
     {
         {"COMI:XCOMICODIGO", "NUMEROVENDEDOR,CODIGOCOMPANIA", KeyKind::Primary, false, "Codigo de comision"},
         {"COMI:XCOMIVENDEDOR", "NUMEROVENDEDOR", KeyKind::Duplicates, false, "Codigo de vendedor"},
         {"COMI:XCOMICOMPANIA", "CODIGOCOMPANIA", KeyKind::Duplicates, false, "Codigo de compania"},
     }},
};
// clang-format on

FieldDef parseField(const QString& text, const char* table) {
    // Groups: 1 name, 2 type, 3 size or digits, 4 decimals, 5 DIM count, 6 the secret mark.
    // "Importe DECIMAL(9,2) DIM(3) secret" gives digits 9, decimals 2, dim 3 and secret true. The
    // whole text has to match, in this order and with the types in capitals, and a space inside
    // the parentheses, as in "(9, 2)", is refused. The object is static so that the pattern is
    // compiled once and not for each field.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\S+)\s+(BYTE|SHORT|LONG|DATE|TIME|STRING|CSTRING|DECIMAL)(?:\((\d+)(?:,(\d+))?\))?(?:\s+DIM\((\d+)\))?(\s+secret)?$)"));
    // Trimmed first, because the pattern is anchored at both ends and blanks around a ';' would
    // otherwise make it fail.
    const auto m = re.match(text.trimmed());
    // The text is part of the program, so a mismatch is a programming error: qFatal ends the
    // process and names the field and table. The code below can therefore count on a match.
    if (!m.hasMatch())
        qFatal("Dictionary: bad field \"%s\" in %s", qPrintable(text), table);
    // Starts from the defaults of FieldDef, so digits and decimals stay 0 for the types that do
    // not set them.
    FieldDef f;
    f.name = m.captured(1);
    const QString type = m.captured(2);
    // A group that took no part in the match converts to 0. The types of fixed length ignore this
    // value and set their own size; STRING, CSTRING and DECIMAL take it as written.
    const int a = m.captured(3).toInt();
    if (type == QLatin1String("BYTE")) {
        f.type = FieldType::Byte;
        f.size = 1;
    } else if (type == QLatin1String("SHORT")) {
        f.type = FieldType::Short;
        f.size = 2;
    } else if (type == QLatin1String("LONG")) {
        f.type = FieldType::Long;
        f.size = 4;
    } else if (type == QLatin1String("DATE")) {
        f.type = FieldType::Date;
        f.size = 4;
    } else if (type == QLatin1String("TIME")) {
        f.type = FieldType::Time;
        f.size = 4;
    } else if (type == QLatin1String("STRING")) {
        // Here the size counts the characters of one element; a DIM is kept apart in dim and not
        // multiplied in.
        f.type = FieldType::String;
        f.size = a;
    } else if (type == QLatin1String("CSTRING")) {
        // The size is kept as declared, including the terminating zero; width() takes that one
        // off.
        f.type = FieldType::CString;
        f.size = a;
    } else {
        // DECIMAL is what remains of the eight types the pattern lets through. A type added to the
        // pattern needs its own branch above, or it would be read as a DECIMAL.
        f.type = FieldType::Decimal;
        // For a DECIMAL the size repeats the number of digits and is not a byte count; bytes()
        // works the packed length out from digits.
        f.size = a;
        f.digits = a;
        // A DECIMAL(7) without a second number gets 0 decimals, that is, whole numbers.
        f.decimals = m.captured(4).toInt();
    }
    // Without DIM this is 0, which marks a single value, while DIM(1) gives 1. bytes() counts one
    // element in both cases.
    f.dim = m.captured(5).toInt();
    // The group takes in the blanks before the word, so its presence is tested and not its text.
    f.secret = m.hasCaptured(6) && !m.captured(6).isEmpty();
    return f;
}

// Builds the definitions in the order of kTables and keeps the order of fields and keys inside a
// table. That order matters: lookups return the first match, and duplicate checks run through the
// keys in it. A bad field text does not return from here, so the list is either complete or the
// process has ended.
QVector<TableDef> build() {
    QVector<TableDef> out;
    for (const TableText& t : kTables) {
        TableDef d;
        d.label = QString::fromLatin1(t.label);
        d.prefix = QString::fromLatin1(t.prefix);
        d.file = QString::fromLatin1(t.file);
        d.bytes = t.bytes;
        d.version = t.version;
        d.aliasOf = QString::fromLatin1(t.aliasOf);
        // SkipEmptyParts drops the piece behind a closing ';': "A BYTE;B LONG;" yields two fields,
        // where the empty third part would otherwise end in the qFatal of parseField().
        for (const QString& part : QString::fromLatin1(t.fields).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            d.fields.push_back(parseField(part, t.label));
        // Key fields keep the spelling of kTables, which varies between tables (CodigoSector in
        // Sector, CODIGOSECTOR in Movimiento). Compare them without regard to case, as
        // TableDef::field() does.
        for (const KeyText& k : t.keys) {
            KeyDef kd;
            kd.name = QString::fromLatin1(k.name);
            kd.description = QString::fromLatin1(k.description);
            // "FechaTransaccion,HoraTransaccion" becomes a list of two names, and a key with one
            // field becomes a list of one.
            kd.fields = QString::fromLatin1(k.fields).split(QLatin1Char(','));
            kd.kind = k.kind;
            kd.autoNumber = k.autoNumber;
            d.keys.push_back(kd);
        }
        out.push_back(d);
    }
    // Callers get pointers to elements of this list only after it is finished, so the growth
    // during push_back cannot leave one of them dangling.
    return out;
}

// Splits the linking fields of a relation. Both sides go through it and are then paired by
// position, so the two texts of an entry need the same number of names.
QStringList split(const char* s) {
    return QString::fromLatin1(s).split(QLatin1Char(','));
}

// Lists the links between parent and child tables with what happens to the children when the
// parent's linking fields change or its row is deleted. The tables are given by label and looked
// up when a rule is applied, so this list can be built without the dictionary.
QVector<RelationDef> buildRelations() {
    // Short names to keep the entries readable. The last two columns are update and delete: "C, R"
    // carries a changed parent code to the children, but refuses to delete a parent that still has
    // some.
    const RelationRule C = RelationRule::Cascade, R = RelationRule::Restrict, N = RelationRule::None;
    struct Rel {
        // Compared with TableDef::storedIn() with regard to case, so it has to be spelled as in
        // kTables and has to name the table that holds the rows; an alias such as aVentas would
        // match nothing.
        const char* parent;
        const char* child;
        // In the entries below, the childFields are the leading fields of this key.
        // SUC:XSUCCODIGOSUCURSAL, for one, goes on with NUMEROSUCURSAL after the linking
        // NUMEROVENDEDOR.
        const char* childKey;
        // Paired by position with childFields. The names may differ in case: Sector links
        // CodigoSector to CODIGOSECTOR in Movimiento.
        const char* parentFields;
        const char* childFields;
        RelationRule update, del;
    };
    // clang-format off
    const Rel rels[] = {
        {"Companias", "BlockCia", "BLO:XBLOCIA", "CODIGOCOMPANIA", "CODIGOCOMPANIA", C, R},
        {"Companias", "Lote", "LOT:XLOTCIA", "CODIGOCOMPANIA", "CODIGOCOMPANIA", C, R},
        {"Companias", "Comissiones", "COMI:XCOMICOMPANIA", "CODIGOCOMPANIA", "CODIGOCOMPANIA", C, R},
        {"Companias", "PinMask", "PIM:XPIMCOMPANIAFECHA", "CODIGOCOMPANIA", "CODIGOCOMPANIA", C, R},
        {"Companias", "Movimiento", "MOV:XMOVCODIGOCOMPANIA", "CODIGOCOMPANIA", "CODIGOCOMPANIA", C, R},
        {"Companias", "Pins", "PIN:XPINCODIGOCOMPANIA", "CODIGOCOMPANIA", "CODIGOCOMPANIA", C, R},
        {"Sector", "Movimiento", "MOV:XMOVCODIGOSECTOR", "CodigoSector", "CODIGOSECTOR", C, R},
        {"Sector", "Vendedores", "VEN:XVENSECTOR", "CodigoSector", "CODIGOSECTOR", C, R},
        {"Proveedor", "Inventario", "INV:XINVCODIGOPROVEEDOR", "CODIGOPROVEEDOR", "CODIGOPROVEEDOR", C, R},
        {"Bancos", "Deposito", "DEP:XDEPBANCO", "CODIGODEBANCO", "CODIGODEBANCO", C, R},
        {"Cadena", "CadenaDetalle", "CADET:XCDTCODIGOCADENA", "CODIGOCADENA", "CODIGOCADENA", C, R},
        {"Cadena", "Vendedores", "VEN:XVENCADENA", "CODIGOCADENA", "CODIGOCADENA", C, R},
        {"Movimiento", "Copias", "COP:XCOPVENDEDORCORRELATIVO", "NUMEROVENDEDOR,CORRELATIVO",
         "NUMEROVENDEDOR,CORRELATIVO", C, R},
        {"AgenteVenta", "Vendedores", "VEN:XVENAGENTE", "CODIGOAGENTE", "CODIGOAGENTE", C, R},
        {"Pais", "Pins", "PIN:XPINPAIS", "CODIGOPAIS", "CODIGOPAIS", C, R},
        {"Auditoria", "Movimiento", "MOV:XMOVCORRELATIVO", "NUMEROVENDEDOR,CORRELATIVO",
         "NUMEROVENDEDOR,CORRELATIVO", R, R},
        {"Vendedores", "Copias", "COP:XCOPVENDEDOR", "NUMEROVENDEDOR", "NUMEROVENDEDOR", C, R},
        {"Vendedores", "Auditoria", "AUD:XAUDVENDEDOR", "NUMEROVENDEDOR", "NUMEROVENDEDOR", C, R},
        {"Vendedores", "Movimiento", "MOV:XMOVNUMEROVENDEDOR", "NUMEROVENDEDOR", "NUMEROVENDEDOR", C, R},
        {"Vendedores", "Sucursales", "SUC:XSUCCODIGOSUCURSAL", "NUMEROVENDEDOR", "NUMEROVENDEDOR", C, R},
        {"Sector3", "Sector2", "SEC2:XSEC2CODIGO", "CodigoSector,CodigoSector2", "CodigoSector,CodigoSector2",
         N, N},
    };
    // clang-format on
    QVector<RelationDef> out;
    // The order of the entries is the order in which the rules run, and it affects the outcome.
    // When a NUMEROVENDEDOR changes, Auditoria comes before Movimiento, so the Restrict between
    // those two still finds the movements under the old number and refuses the change. With
    // Movimiento first, they would already carry the new number and the Restrict would find none.
    for (const Rel& r : rels) {
        RelationDef d;
        d.parent = QString::fromLatin1(r.parent);
        d.child = QString::fromLatin1(r.child);
        d.childKey = QString::fromLatin1(r.childKey);
        d.parentFields = split(r.parentFields);
        d.childFields = split(r.childFields);
        // Overwrites the default rules of RelationDef, so an entry with None really has no rule
        // instead of falling back to Cascade and Restrict.
        d.onUpdate = r.update;
        d.onDelete = r.del;
        out.push_back(d);
    }
    return out;
}

} // namespace

// Counts one element and leaves dim out: a STRING(20) and a CSTRING(21) both keep 20 characters.
int FieldDef::width() const {
    if (type == FieldType::String)
        return size;
    // The test for a positive size keeps a CSTRING of size 0 at 0 instead of -1.
    if (type == FieldType::CString)
        return size > 0 ? size - 1 : 0;
    return 0;
}

// The length covers the whole field with its elements, unlike width(), and depends on the
// declaration alone, not on a stored value.
int FieldDef::bytes() const {
    // Packed decimals put two digits in a byte and need half a byte for the sign. DECIMAL(7,2)
    // takes 7/2+1 = 4 bytes and DECIMAL(8,2) takes 8/2+1 = 5; the decimals do not add to it.
    const int one = type == FieldType::Decimal ? digits / 2 + 1 : size;
    // A dim of 0 stands for a single value and must not multiply the length to 0. A DECIMAL(7,2)
    // with DIM(3) takes 4 * 3 = 12 bytes.
    return one * (dim > 0 ? dim : 1);
}

// The pointer leads into this definition's own list, so it is good for as long as the definition
// is. For a table from findTable() that is until the program ends.
const FieldDef* TableDef::field(const QString& name) const {
    for (const FieldDef& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The prefix has to be this table's own. Ventas finds "VENT:XVENFECHACIA" and "XVENFECHACIA", but
// not "AVE:XVENFECHACIA", which belongs to the alias aVentas.
const KeyDef* TableDef::key(const QString& name) const {
    // "VENT:XVENTNUMEROTRANSACCION", or without the prefix "XVENTNUMEROTRANSACCION"
    // ("VYU:XVYU:TRANSACCION" keeps its second colon).
    for (const KeyDef& k : keys)
        if (k.name.compare(name, Qt::CaseInsensitive) == 0 ||
            k.name.section(QLatin1Char(':'), 1).compare(name, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Looks for the kind Primary and does not accept Unique in its place. PinMask, with its one Unique
// key, gives nullptr, and so does Movimiento, whose keys all allow duplicates; callers have to be
// ready for that.
const KeyDef* TableDef::primaryKey() const {
    for (const KeyDef& k : keys)
        if (k.kind == KeyKind::Primary)
            return &k;
    return nullptr;
}

// Returns the first key marked so; a table has room for one automatic number, and a second marked
// key would be passed over.
const KeyDef* TableDef::autoNumberKey() const {
    for (const KeyDef& k : keys)
        if (k.autoNumber)
            return &k;
    return nullptr;
}

const QVector<TableDef>& dictionary() {
    // Built at the first call. The language runs this initialization once even when several
    // threads arrive together, and afterwards the list is read without a lock.
    static const QVector<TableDef> tables = build();
    return tables;
}

const TableDef* findTable(const QString& label) {
    // Every read and write looks its table up, most of them several times: the answers for the labels this
    // thread asked for are kept (the dictionary never changes), so the list is compared once per spelling.
    thread_local QHash<QString, const TableDef*> known;
    // The hash compares labels with regard to case, so "Ventas" and "ventas" take one entry each
    // and lead to the same table. The stored answer may be nullptr, which is why the iterator is
    // tested and not the value.
    if (const auto found = known.constFind(label); found != known.constEnd())
        return found.value();
    const TableDef* table = nullptr;
    // The dictionary outlives the threads' hashes as far as lookups go, since its elements stay in
    // place once built; the addresses kept in known need no refresh.
    for (const TableDef& t : dictionary())
        if (t.label.compare(label, Qt::CaseInsensitive) == 0) {
            table = &t;
            break;
        }
    // Unknown labels are kept as well, with nullptr, so asking again for one does not scan the
    // list. Once the hash is full, new spellings still get the right answer, but by a scan at each
    // call.
    if (known.size() < 1024) // a bound, should a caller ever ask for labels without end
        known.insert(label, table);
    return table;
}

const QVector<RelationDef>& relations() {
    // Built once at the first call, like the tables, and independent of whether dictionary() has
    // run before.
    static const QVector<RelationDef> rels = buildRelations();
    return rels;
}

} // namespace vexa::storage
