// The table dictionary, the row structs and the day/time numbers, checked against the table layouts
// written out by hand below.

#include "platform/storage/Clock.h"
#include "platform/storage/Dictionary.h"
#include "platform/storage/Rows.h"

#include <QSet>
#include <QtTest>

using namespace vexa::storage;

namespace {

// Writes a type the way the expected layouts below spell it, for example STRING(20) or
// DECIMAL(11,4). The comparison is by text, so a change to this format has to be made in the
// expected strings too.
QString typeText(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Byte:
        return QStringLiteral("BYTE");
    case FieldType::Short:
        return QStringLiteral("SHORT");
    case FieldType::Long:
        return QStringLiteral("LONG");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::String:
        return QStringLiteral("STRING(%1)").arg(f.size);
    case FieldType::CString:
        return QStringLiteral("CSTRING(%1)").arg(f.size);
    case FieldType::Decimal:
        return QStringLiteral("DECIMAL(%1,%2)").arg(f.digits).arg(f.decimals);
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new field type is not handled here.
    return {};
}

// "Name TYPE [DIM(n)] [secret]"
QString describe(const FieldDef& f) {
    // Builds, for example, "VENTASMENSUALES DECIMAL(9,2) DIM(12)" or "RacZip STRING(20) secret".
    // The name comes first and ends at the first blank; tables() relies on that to look the field
    // up.
    QString s = f.name + QLatin1Char(' ') + typeText(f);
    // A dim of 0 marks a plain field; a larger one is the number of elements.
    if (f.dim > 0)
        s += QStringLiteral(" DIM(%1)").arg(f.dim);
    if (f.secret)
        s += QStringLiteral(" secret");
    return s;
}

// "NAME primary|unique|duplicates[ auto] (Field, Field) \"description\""
QString describe(const KeyDef& k) {
    // Tells the three kinds apart in the expected text. Primary and unique keys both refuse a
    // second row with the same values; a duplicates key accepts it.
    const char* kind = k.kind == KeyKind::Primary  ? "primary"
                       : k.kind == KeyKind::Unique ? "unique"
                                                   : "duplicates";
    // The texts go into one arg() call, which fills the markers in a single pass, so a percent
    // sign inside a description could not be taken for another marker. The numbering mark has its
    // own leading blank, giving "primary auto (CODIGO)" with it and "primary (CODIGO)" without.
    return QStringLiteral("%1 %2%3 (%4) \"%5\"")
        .arg(k.name, QLatin1String(kind), k.autoNumber ? QStringLiteral(" auto") : QString(),
             k.fields.join(QLatin1String(", ")), k.description);
}

// A default row of each table's struct, as its Record holds it, by label.
const QHash<QString, Record>& defaultRecords() {
    // Built once, on first use, and shared by the tests that compare structs with the dictionary.
    // The labels are written by hand next to their structs, so a new table needs a line here, and
    // the count of 33 in those tests has to grow with it.
    static const QHash<QString, Record> rows{
        {"PinMask", PinMask().toRecord()},
        {"Companias", Companias().toRecord()},
        {"Sector", Sector().toRecord()},
        {"RUVentas", RUVentas().toRecord()},
        {"Proveedor", Proveedor().toRecord()},
        {"Ventas", Ventas().toRecord()},
        {"Configuracion", Configuracion().toRecord()},
        {"Deposito", Deposito().toRecord()},
        {"Diarias", Diarias().toRecord()},
        {"Bancos", Bancos().toRecord()},
        {"CadenaDetalle", CadenaDetalle().toRecord()},
        {"Lote", Lote().toRecord()},
        {"Cadena", Cadena().toRecord()},
        {"BlockCia", BlockCia().toRecord()},
        {"Sector2", Sector2().toRecord()},
        {"NumeroFavorito", NumeroFavorito().toRecord()},
        {"TicoBingoLocal", TicoBingoLocal().toRecord()},
        {"TipoPin", TipoPin().toRecord()},
        {"JpsVentas", JpsVentas().toRecord()},
        {"Pins", Pins().toRecord()},
        {"aVentas", aVentas().toRecord()},
        {"VentaYuplon", VentaYuplon().toRecord()},
        {"Copias", Copias().toRecord()},
        {"Movimiento", Movimiento().toRecord()},
        {"AgenteVenta", AgenteVenta().toRecord()},
        {"Pais", Pais().toRecord()},
        {"SanaaAuditoria", SanaaAuditoria().toRecord()},
        {"Sucursales", Sucursales().toRecord()},
        {"Auditoria", Auditoria().toRecord()},
        {"Vendedores", Vendedores().toRecord()},
        {"Inventario", Inventario().toRecord()},
        {"Sector3", Sector3().toRecord()},
        {"Comissiones", Comissiones().toRecord()},
    };
    return rows;
}

// Each field of a record as it holds it: "text", "number" or "numbers(n)".
QMap<QString, QString> recordKinds(const Record& r) {
    // Judges a member by the type its QVariant holds, not by its value, so default rows are
    // enough. For Companias it gives text for CODIGOCOMPANIA and NOMBRE, and numbers(12) for
    // VENTASMENSUALES.
    QMap<QString, QString> out;
    for (auto it = r.values.cbegin(); it != r.values.cend(); ++it) {
        // A number counts as such only when it is held as a 64-bit integer. Other types fall
        // through to their own type name, so a member held as an int would show up as "int" in the
        // failed comparison.
        if (it->typeId() == QMetaType::QString)
            out.insert(it.key(), QStringLiteral("text"));
        else if (it->typeId() == QMetaType::LongLong)
            out.insert(it.key(), QStringLiteral("number"));
        else if (it->typeId() == QMetaType::QVariantList)
            out.insert(it.key(), QStringLiteral("numbers(%1)").arg(it->toList().size()));
        else
            out.insert(it.key(), QString::fromLatin1(it->typeName()));
    }
    return out;
}

} // namespace

// Works on the dictionary, the structs and the clock functions in memory, so unlike TestStorage it
// has no storage fixture and opens no database.
class TestStorageDictionary : public QObject {
    Q_OBJECT

  private slots:
    void tables_data();
    void tables();
    void thirtyThreeTablesInOrder();
    void recordLengthsMatchFieldSizes();
    void onlyTheSecretColumnsAreSealed();
    void relations_data();
    void relations();
    void relationFieldsExist();
    void rowStructsMatchDictionary();
    void rowMembersHaveTheKindsOfTheirFields();
    void rowRoundTrip();
    void dayNumbers_data();
    void dayNumbers();
    void timeNumbers_data();
    void timeNumbers();
};

// The tag of each row is the table's label, which tables() uses for its lookup. Fields and keys
// are samples, given in full text; the two counts and the record length cover the rest of the
// layout.
void TestStorageDictionary::tables_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("file");
    // The record length in bytes. It is checked against the dictionary here and against the sum of
    // the field sizes in recordLengthsMatchFieldSizes.
    QTest::addColumn<int>("bytes");
    // The layout version. -1 stands for a table without an upgrade check, for which opening
    // records no version.
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("keyCount");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("keys");

    // The key is unique but not primary, so one company can have several rows as long as
    // FECHADESDE differs. Descriptions are compared letter for letter, spelling included, because
    // error messages quote them.
    QTest::newRow("PinMask") << "PIM"
                             << "PinMask.tps" << 134 << -1 << 5 << 1
                             << QStringList{"CODIGOCOMPANIA STRING(10)", "FECHADESDE DATE",
                                            "MENSAJE2 STRING(40)"}
                             << QStringList{"PIM:XPIMCOMPANIAFECHA unique (CODIGOCOMPANIA, FECHADESDE) "
                                            "\"Codigo de compnia y fecha\""};
    // A full layout, so the length can be followed: 10 + 30 for the texts and 12 times 5 for the
    // packed decimals (9/2 + 1 = 5) make 100.
    QTest::newRow("Companias") << "COM"
                               << "compa.tps" << 100 << -1 << 3 << 2
                               << QStringList{"CODIGOCOMPANIA STRING(10)", "NOMBRE STRING(30)",
                                              "VENTASMENSUALES DECIMAL(9,2) DIM(12)"}
                               << QStringList{"COM:XCOMCODIGO primary (CODIGOCOMPANIA) \"COM:xComCodigo\"",
                                              "COM:XCOMNOMBRE duplicates (NOMBRE) \"COM:xComNombre\""};
    // Eleven digits take 11/2 + 1 = 6 bytes, so the twelve amounts need 72; with 3 for
    // CodigoSector that leaves 30 of the 105 bytes for NOMBRE.
    QTest::newRow("Sector") << "SEC"
                            << "sector.tps" << 105 << 2 << 3 << 2
                            << QStringList{"CodigoSector STRING(3)", "VENTASMENSUALES DECIMAL(11,2) DIM(12)"}
                            << QStringList{"SEC:XSECCODIGO primary (CodigoSector) \"Codigo de sector\"",
                                           "SEC:XSECNOMBRE duplicates (NOMBRE) \"Nombre de sector\""};
    QTest::newRow("RUVentas") << "RUV"
                              << "RUVentas.Tps" << 145 << 2 << 5 << 1
                              << QStringList{"NUMEROSERIETARJETA STRING(20)", "EVENTO STRING(50)",
                                             "MONTO DECIMAL(9,2)"}
                              << QStringList{
                                     "RUV:XRUVENTAKEY primary (NUMEROSERIETARJETA) \"RUV:xRUVentaKey\""};
    // Both keys allow duplicates, so nothing in this table refuses a second row with the same
    // CODIGOPROVEEDOR.
    QTest::newRow("Proveedor") << "PRO"
                               << "Prov.tps" << 60 << -1 << 2 << 2
                               << QStringList{"CODIGOPROVEEDOR STRING(10)", "NOMBRE STRING(50)"}
                               << QStringList{
                                      "PRO:XPROCODIGO duplicates (CODIGOPROVEEDOR) \"Codigo de proveedor\"",
                                      "PRO:XPROVNOMBRE duplicates (NOMBRE) \"Nombre de porveedor\""};
    // The storage tests lean on this layout most: the widths 20, 12 and 10, the two secret fields
    // and the five keys all have counterparts there. FechaVencimiento is the one field of the 14
    // not listed; it is counted in fieldCount and in the 116 bytes.
    QTest::newRow("Ventas")
        << "VENT"
        << "Ventas.tps" << 116 << 13 << 14 << 5
        << QStringList{"NumeroTransaccion LONG",
                       "PinSecreto STRING(20) secret",
                       "NumeroSerieTarjeta STRING(20)",
                       "ValorTarjeta DECIMAL(7,2)",
                       "DiasDuracion SHORT",
                       "FechaTransaccion DATE",
                       "HoraTransaccion TIME",
                       "CodigoVendedor STRING(12)",
                       "CodigoCompania STRING(10)",
                       "Tasa DECIMAL(11,4)",
                       "ValorDolar DECIMAL(7,2)",
                       "RacZip STRING(20) secret",
                       "RacHoras SHORT"}
        << QStringList{
               "VENT:XVENTNUMEROTRANSACCION primary (NumeroTransaccion) \"Numero de Transaccion\"",
               "VENT:XVENTCODIGOVENDEDOR duplicates (CodigoVendedor) \"Codigo Vendedor\"",
               "VENT:XVENTFECHATRANSACCION duplicates (FechaTransaccion, HoraTransaccion) \"Fecha de "
               "Transaccion\"",
               "VENT:XVENTNUMEROSERIETARJETA duplicates (NumeroSerieTarjeta) \"Numero de Serie de Tarjeta\"",
               "VENT:XVENFECHACIA duplicates (FechaTransaccion, CodigoCompania) \"Fecha y compania\""};
    // Thirteen of the 42 fields are spelled out, among them the table's one secret field,
    // FTPCLAVE. A CSTRING(256) counts its full 256 bytes in the record length although it keeps
    // one character less.
    QTest::newRow("Configuracion") << "CON"
                                   << "Config.tps" << 1924 << 20 << 42 << 1
                                   << QStringList{"CODIGO SHORT",
                                                  "NUMERODETALLISTA STRING(7)",
                                                  "CORELATIVOSANAA LONG",
                                                  "TipoImpresora BYTE",
                                                  "PuertoSerial STRING(4)",
                                                  "FTPSERVER STRING(255)",
                                                  "FTPCLAVE STRING(20) secret",
                                                  "NOMBREIMPRESORA STRING(100)",
                                                  "PUERTO3 STRING(20)",
                                                  "CORRELATIVOACTUAL LONG",
                                                  "SALDOACTUAL DECIMAL(11,2)",
                                                  "ACTUALIZACIONARCHIVOXML CSTRING(256)",
                                                  "URLCONTRATO CSTRING(256)"}
                                   << QStringList{"CON:XCONCODIGO primary (CODIGO) \"CON:xConCodigo\""};
    // One of the three keys is spelled out. It is the one the Bancos-Deposito relation searches
    // by, so its name and its field matter there too.
    QTest::newRow("Deposito") << "DEP"
                              << "Depositos.Tps" << 49 << 1 << 4 << 3
                              << QStringList{"CUENTADEBANCO STRING(25)", "FECHA DATE"}
                              << QStringList{
                                     "DEP:XDEPBANCO duplicates (CODIGODEBANCO) \"Codigo de banco Banco\""};
    // The three fields listed take 2 + 5 + 4 bytes. The other two are those of the key shown,
    // FECHA and NUMEROVENDEDOR, and they share the remaining 14 of the 25.
    QTest::newRow("Diarias") << "DIA"
                             << "Diarias.Tps" << 25 << 2 << 5 << 3
                             << QStringList{"NUMERODEPINESVENDIDO SHORT", "MONTOENPINESVENDIDO DECIMAL(9,2)",
                                            "HORADEAPERTURA TIME"}
                             << QStringList{"DIA:XDIAFECHAVENDEDORCIA duplicates (FECHA, NUMEROVENDEDOR) "
                                            "\"Fecha vendedor cia\""};
    // The file name has no extension in the dictionary and is compared as it stands.
    QTest::newRow("Bancos") << "BAN"
                            << "Bancos" << 55 << -1 << 3 << 2 << QStringList{"NOMBRE STRING(20)"}
                            << QStringList{"BAN:XBANCODIGO primary (CODIGODEBANCO) \"codigo de banco\""};
    // The pair of fields is the primary key, so a chain can have many sellers and a seller many
    // chains, but the same pair can be stored once.
    QTest::newRow("CadenaDetalle") << "CADET"
                                   << "Cadet.tps" << 20 << 1 << 2 << 3
                                   << QStringList{"NUMEROVENDEDOR STRING(10)"}
                                   << QStringList{
                                          "CADET:XCDTCODIGOPRIMARIO primary (CODIGOCADENA, NUMEROVENDEDOR) "
                                          "\"Codigo primario cadena de talle\""};
    // COMISION has three digits, all of them decimals, and takes 3/2 + 1 = 2 bytes. TASA has five
    // decimals here, while Tasa in Ventas has four.
    QTest::newRow("Lote") << "LOT"
                          << "Lotes.tps" << 480 << -1 << 28 << 4
                          << QStringList{"COMISION DECIMAL(3,3)", "NOMBREDEARCHIVO STRING(255)",
                                         "CODIGOBARRA4 STRING(15)", "TASA DECIMAL(11,5)"}
                          << QStringList{"LOT:XLOTNUMERODELOTE primary (NUMERODELOTE) \"Numero de lote\"",
                                         "LOT:XLOTCIA duplicates (CODIGOCOMPANIA) \"Codigo de compania\""};
    // SALDO is one of the widest decimals in these samples: 13 digits in 13/2 + 1 = 7 bytes.
    QTest::newRow("Cadena") << "CAD"
                            << "Cadena.tps" << 80 << -1 << 8 << 2
                            << QStringList{"Tipo BYTE", "SALDO DECIMAL(13,2)"}
                            << QStringList{"CAD:XCADCODIGO primary (CODIGOCADENA) \"Codigo de cadena\""};
    // A company may appear in many rows and so may a seller, but a pair of the two just once. Keys
    // are looked up by name, so the order in which they are listed here does not matter.
    QTest::newRow("BlockCia") << "BLO"
                              << "blockcia.tps" << 20 << 2 << 2 << 2
                              << QStringList{"NUMEROVENDEDOR STRING(10)", "CODIGOCOMPANIA STRING(10)"}
                              << QStringList{"BLO:XBLOCIA duplicates (CODIGOCOMPANIA) \"BLO:xBloCia\"",
                                             "BLO:XBLOVENDEDORCIA primary (NUMEROVENDEDOR, CODIGOCOMPANIA) "
                                             "\"Numero de vendedor y cia\""};
    // The description shown here is the text that otherUniqueKeysRefuseOnPut expects in the
    // duplicate error. The length is 3 + 3 + 30 = 36.
    QTest::newRow("Sector2") << "SEC2"
                             << "Sector2.tps" << 36 << 4 << 3 << 3
                             << QStringList{"CodigoSector2 STRING(3)", "NOMBRE STRING(30)"}
                             << QStringList{"SEC2:XSEC2CODIGO primary (CodigoSector, CodigoSector2) "
                                            "\"SEC2:xSec2Codigo\""};
    // A full layout: 20 + 50 = 70 bytes. A number can be stored once, while the same name may be
    // given to several numbers.
    QTest::newRow("NumeroFavorito") << "NUNF"
                                    << "NumFav" << 70 << 0 << 2 << 2
                                    << QStringList{"NUMERO STRING(20)", "NOMBRE STRING(50)"}
                                    << QStringList{
                                           "NUNF:XNUMFAVNUMERO primary (NUMERO) \"NUNF:xNumFavNumero\"",
                                           "NUNF:XNUMFAVNOMBRE duplicates (NOMBRE) \"NUNF:xNumFavNombre\""};
    // Seven of the 58 fields stand for the layout. CODIGO is numbered by the table, so a value set
    // by the caller is replaced on add().
    QTest::newRow("TicoBingoLocal")
        << "TICOL"
        << "TicoBingo" << 416 << 3 << 58 << 2
        << QStringList{"CODIGO LONG",       "NUMERDELASUERTE STRING(2)", "NUM_1X1 STRING(2)",
                       "NUM_8X5 STRING(2)", "FECHASORTEO DATE",          "HORASORTEO TIME",
                       "CANAL STRING(50)"}
        << QStringList{"TICOL:XTICLOCALCODIGO primary auto (CODIGO) \"TICOL:xTicLocalCodigo\"",
                       "TICOL:XTICLOCALSERIE duplicates (NUMEROSERIE) \"TICOL:xTicLocalSerie\""};
    // A SHORT takes 2 bytes and the name 40, which gives the 42.
    QTest::newRow("TipoPin") << "TIP"
                             << "TipoPin" << 42 << 10 << 2 << 1
                             << QStringList{"CODIGOPIN SHORT", "NOMBRE STRING(40)"}
                             << QStringList{"TIP:XTIPOPINCODIGO primary (CODIGOPIN) \"TIP:xTipoPinCodigo\""};
    // LINEA counts 1000 bytes in the record and keeps 999 characters. IDENTITY is the automatic
    // number that the typed struct gets back after an add.
    QTest::newRow("JpsVentas") << "JPS"
                               << "JPSVENTAS.TPS" << 1014 << 2 << 5 << 3
                               << QStringList{"IDENTITY LONG", "NUMLINEA SHORT", "LINEA CSTRING(1000)"}
                               << QStringList{
                                      "JPS:XJPSIDENTIDAD primary auto (IDENTITY) \"JPS:xJpsIdentidad\"",
                                      "JPS:XJPSRECIBO duplicates (NUMERORECIBO) \"JPS:xJpsRecibo\"",
                                      "JPS:XJPSRECNUMLIN duplicates (NUMERORECIBO, LINEA) "
                                      "\"JPS:xJpsRecNumLin\""};
    // The order of the four fields in XPINVALORVENDIDO is part of the layout: a lookup can give
    // just the leading values, such as the country, or the country and the company, but cannot
    // skip one. Pins is also the table the storage tests use for the case without a version.
    QTest::newRow("Pins") << "PIN"
                          << "Pines.tps" << 109 << -1 << 13 << 7
                          << QStringList{"NUMERODEPIN STRING(20)", "VALOR DECIMAL(11,2)",
                                         "CODIGOPAIS STRING(2)", "Moneda BYTE"}
                          << QStringList{
                                 "PIN:XPINNUMERODESERIE primary (NUMERODESERIE) \"Numero de serie\"",
                                 "PIN:XPINVALORVENDIDO duplicates (CODIGOPAIS, CODIGOCOMPANIA, VALOR, "
                                 "VENDIDO) \"Valor y vendido\"",
                                 "PIN:XPINPAIS duplicates (CODIGOPAIS) \"Pais\""};
    // The second view of Ventas: same file, length, version and counts, with AVE in place of VENT
    // in the key names. A change to the layout of Ventas has to be made here as well, secret marks
    // included.
    QTest::newRow("aVentas") << "AVE"
                             << "Ventas.tps" << 116 << 13 << 14 << 5
                             << QStringList{"NumeroTransaccion LONG", "PinSecreto STRING(20) secret",
                                            "Tasa DECIMAL(11,4)", "RacZip STRING(20) secret"}
                             << QStringList{"AVE:XVENTNUMEROTRANSACCION primary (NumeroTransaccion) "
                                            "\"Numero de Transaccion\"",
                                            "AVE:XVENFECHACIA duplicates (FechaTransaccion, CodigoCompania) "
                                            "\"Fecha y compania\""};
    // The key name has a second colon in it. The lookup in tables() cuts at the first blank and
    // not at a colon, so the whole name is used.
    QTest::newRow("VentaYuplon") << "VYU"
                                 << "VentaYup.tps" << 2492 << 0 << 14 << 1
                                 << QStringList{"PRECIO DECIMAL(9,2)", "DESCRIPCION STRING(1000)",
                                                "CORREO STRING(255)"}
                                 << QStringList{"VYU:XVYU:TRANSACCION primary (NUMEROTRANSACCION) "
                                                "\"VYU:xVYU:Transaccion\""};
    // The pair of seller and CORRELATIVO may repeat, so several copies can belong to one movement.
    // The Movimiento-Copias relation links on these two fields in this order.
    QTest::newRow("Copias") << "COP"
                            << "Copias.tps" << 52 << 1 << 5 << 3
                            << QStringList{"CORRELATIVO LONG", "AUTORIZADOPOR STRING(30)"}
                            << QStringList{
                                   "COP:XCOPVENDEDORCORRELATIVO duplicates (NUMEROVENDEDOR, CORRELATIVO) "
                                   "\"Vendedor y correlativo\""};
    // Five of 24 fields and three of 13 keys are spelled out. DOCUMENTO is a CSTRING(21), so it
    // counts 21 bytes and keeps 20 characters. XMOVCODIGOSECTOR is the key by which the relation
    // from Sector finds its children.
    QTest::newRow("Movimiento") << "MOV"
                                << "Movi.tps" << 208 << 19 << 24 << 13
                                << QStringList{"CODIGOSECTOR STRING(2)", "SQLDATE STRING(8)",
                                               "DOCUMENTO CSTRING(21)",
                                               "DISTSALDODESPUESDEVENTA DECIMAL(13,2)", "AGENCIA STRING(10)"}
                                << QStringList{
                                       "MOV:XMOVCODIGOSECTOR duplicates (CODIGOSECTOR) \"Codig de sector\"",
                                       "MOV:XMOVCIAFECHAHORA duplicates (CODIGOCOMPANIA, FECHA, HORA) "
                                       "\"Empresa fecha y hora\"",
                                       "MOV:XMOVDOCUMENTO duplicates (DOCUMENTO) \"MOV:xMovDocumento\""};
    // COMISION is a text here, unlike the decimal of the same name in Lote, so the struct members
    // differ in kind too.
    QTest::newRow("AgenteVenta") << "AGE"
                                 << "Agente.tps" << 316 << -1 << 5 << 2
                                 << QStringList{"COMISION STRING(255)", "CLAVE STRING(10)"}
                                 << QStringList{
                                        "AGE:XAGECODIGOAGENTE primary (CODIGOAGENTE) \"Codigo de agente\""};
    QTest::newRow("Pais") << "PAI"
                          << "Pais.tps" << 142 << -1 << 8 << 1
                          << QStringList{"CODIGOPAIS STRING(2)", "PUERTO3 STRING(20)"}
                          << QStringList{"PAI:XPAICODIGOPAIS primary (CODIGOPAIS) \"Codigo de pais\""};
    // XSANNUMEROAVISO has to stay a duplicates key: otherUniqueKeysRefuseOnPut adds two rows with
    // the same NUMERODEAVISO and expects both to be found.
    QTest::newRow("SanaaAuditoria") << "SAN"
                                    << "Sanaa.tps" << 124 << 1 << 10 << 5
                                    << QStringList{"NUMERODEAVISO LONG", "MONTO DECIMAL(11,2)",
                                                   "Reversado BYTE", "HORAREVERSION TIME"}
                                    << QStringList{"SAN:XSANNUMEROAVISO duplicates (NUMERODEAVISO) "
                                                   "\"Numero de Aviso\"",
                                                   "SAN:XSANCODIGOCAJERO duplicates (CODIGOCAJERO) "
                                                   "\"Codigo de Cajero\""};
    // A DIM field counts once in the 11 fields but twelve times in the length: 12 times 6 bytes
    // for the amounts and 12 times 4 for the LONG values, 120 of the 345 together.
    QTest::newRow("Sucursales") << "SUC"
                                << "Sucursal.tps" << 345 << 1 << 11 << 2
                                << QStringList{"DIRECCION STRING(100)",
                                               "VENTASMENSUALES DECIMAL(11,2) DIM(12)",
                                               "CANTIDADMENSUALES LONG DIM(12)"}
                                << QStringList{
                                       "SUC:XSUCCODIGOSUCURSAL primary (NUMEROVENDEDOR, NUMEROSUCURSAL) "
                                       "\"Codigo de sucursal\""};
    // EVENTO alone takes 2000 of the 2067 bytes. CODIGOAUDITORIA is the third automatic number,
    // after those of TicoBingoLocal and JpsVentas.
    QTest::newRow("Auditoria") << "AUD"
                               << "Auditoria.tps" << 2067 << 3 << 9 << 6
                               << QStringList{"CODIGOAUDITORIA LONG", "TIPOTRAMA BYTE", "EVENTO STRING(2000)"}
                               << QStringList{
                                      "AUD:XAUDCODIGO primary auto (CODIGOAUDITORIA) \"Codigo de auditoria\"",
                                      "AUD:XAUDTIPO duplicates (TIPO) \"Tio de auditoria\"",
                                      "AUD:XAUDIPORIGEN duplicates (IPORIGEN) \"IP de Origen\""};
    // DECIMAL(5,4) and DECIMAL(5,5) both take 5/2 + 1 = 3 bytes, so the record length cannot tell
    // them apart; the text of the layout does.
    QTest::newRow("Vendedores") << "VEN"
                                << "Vendedores" << 618 << 43 << 61 << 7
                                << QStringList{"NUMEROVENDEDOR STRING(10)",
                                               "CORREOELECTRONICO CSTRING(100)",
                                               "PORCENTAJECOMISION DECIMAL(5,4)",
                                               "BONIFICACION DECIMAL(5,5)",
                                               "URLCODIGO LONG",
                                               "SALDODEDISTRIBUIDOR BYTE"}
                                << QStringList{"VEN:XVENNUMERO primary (NUMEROVENDEDOR) \"Numero vendedor\"",
                                               "VEN:XVENCODIGOACCESO duplicates (CODIGOACCESO) "
                                               "\"Codigo de registracion\""};
    // Both keys shown allow duplicates: a seller and a supplier can each have many items.
    QTest::newRow("Inventario") << "INV"
                                << "inve.tps" << 117 << 1 << 8 << 6
                                << QStringList{"NUMERODESERIE STRING(25)", "FECHAVENCEGARANTIA DATE"}
                                << QStringList{
                                       "INV:XPROVENDEDOR duplicates (NUMEROVENDEDOR) \"Codigo de vendedor\"",
                                       "INV:XINVCODIGOPROVEEDOR duplicates (CODIGOPROVEEDOR) "
                                       "\"Codigo de proveedor\""};
    // XSECTOR3LINK holds the first two fields of the primary key and allows duplicates, so the
    // rows under one CodigoSector and CodigoSector2 can be found through a key of their own.
    QTest::newRow("Sector3")
        << "SEC3"
        << "Sector3.tps" << 39 << 5 << 4 << 3 << QStringList{"CODIGOSECTOR3 STRING(3)"}
        << QStringList{"SEC3:XSECTOR3CODIGO primary (CodigoSector, CodigoSector2, CODIGOSECTOR3) "
                       "\"SEC3:xSector3Codigo\"",
                       "SEC3:XSECTOR3LINK duplicates (CodigoSector, CodigoSector2) "
                       "\"SEC3:xSector3Link\""};
    // One row for a pair of seller and company, as the primary key requires. The last of the five
    // fields is the one spelled out.
    QTest::newRow("Comissiones") << "COMI"
                                 << "Comision.tps" << 320 << 1 << 5 << 3
                                 << QStringList{"CALCULO3 STRING(100)"}
                                 << QStringList{"COMI:XCOMICODIGO primary (NUMEROVENDEDOR, CODIGOCOMPANIA) "
                                                "\"Codigo de comision\""};
}

// Runs once for each row above. The dictionary side is turned into text by typeText() and
// describe(), so a mismatch prints as two readable lines instead of a set of numbers.
void TestStorageDictionary::tables() {
    QFETCH(QString, prefix);
    QFETCH(QString, file);
    QFETCH(int, bytes);
    QFETCH(int, version);
    QFETCH(int, fieldCount);
    QFETCH(int, keyCount);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, keys);

    const TableDef* t = findTable(QString::fromLatin1(QTest::currentDataTag()));
    // findTable() gives a null pointer for an unknown label, so this has to come before the first
    // use of t.
    QVERIFY(t);
    // The lookup ignores case, so finding the table is not enough to prove that the label is
    // spelled as expected.
    QCOMPARE(t->label, QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(t->prefix, prefix);
    QCOMPARE(t->file, file);
    QCOMPARE(t->bytes, bytes);
    QCOMPARE(t->version, version);
    QCOMPARE(t->fields.size(), fieldCount);
    QCOMPARE(t->keys.size(), keyCount);
    for (const QString& expected : fields) {
        // Takes the text up to the first blank as the name: "Tasa DECIMAL(11,4)" looks up "Tasa".
        // The whole text is compared afterwards, so the name is checked in its exact spelling too.
        const FieldDef* f = t->field(expected.section(QLatin1Char(' '), 0, 0));
        QVERIFY2(f, qPrintable(expected));
        QCOMPARE(describe(*f), expected);
    }
    for (const QString& expected : keys) {
        // Key names are cut out the same way, so "VENT:XVENFECHACIA duplicates (...)" looks up the
        // part up to the blank, prefix included.
        const KeyDef* k = t->key(expected.section(QLatin1Char(' '), 0, 0));
        QVERIFY2(k, qPrintable(expected));
        QCOMPARE(describe(*k), expected);
    }
}

void TestStorageDictionary::thirtyThreeTablesInOrder() {
    QStringList labels;
    for (const TableDef& t : dictionary())
        labels << t.label;
    // The position in the dictionary counts, not just the names: a new table must be put at the
    // same place here, and the lists gathered below in dictionary order depend on it.
    const QStringList expected{"PinMask",        "Companias",      "Sector",     "RUVentas",   "Proveedor",
                               "Ventas",         "Configuracion",  "Deposito",   "Diarias",    "Bancos",
                               "CadenaDetalle",  "Lote",           "Cadena",     "BlockCia",   "Sector2",
                               "NumeroFavorito", "TicoBingoLocal", "TipoPin",    "JpsVentas",  "Pins",
                               "aVentas",        "VentaYuplon",    "Copias",     "Movimiento", "AgenteVenta",
                               "Pais",           "SanaaAuditoria", "Sucursales", "Auditoria",  "Vendedores",
                               "Inventario",     "Sector3",        "Comissiones"};
    QCOMPARE(labels, expected);
    QCOMPARE(findTable("aVentas")->aliasOf, QString("Ventas"));
    // storedIn() gives the table that holds the rows. For aVentas that is Ventas, which is why no
    // SQL table named aVentas is created.
    QCOMPARE(findTable("aVentas")->storedIn(), QString("Ventas"));
    // Labels are found in any case, and the result still has the dictionary's own spelling.
    QCOMPARE(findTable("VENTAS")->label, QString("Ventas"));
    // An unknown label gives null and not the nearest match; Table("Ventas2").open() fails on the
    // same label in the storage tests.
    QVERIFY(!findTable("Ventas2"));

    // Exactly three keys number their rows.
    QStringList autoKeys;
    // Goes through the tables in dictionary order, so the three names below have to be listed in
    // that order.
    for (const TableDef& t : dictionary())
        for (const KeyDef& k : t.keys)
            if (k.autoNumber)
                autoKeys << k.name;
    QCOMPARE(autoKeys, (QStringList{"TICOL:XTICLOCALCODIGO", "JPS:XJPSIDENTIDAD", "AUD:XAUDCODIGO"}));
}

// The former record length is the sum of the field sizes (packed decimals take d/2+1 bytes): a wrong
// type or width anywhere in a layout shows here.
void TestStorageDictionary::recordLengthsMatchFieldSizes() {
    // Adds up the sizes the fields report and compares them with the length noted for the table.
    // For TipoPin that is 2 + 40 = 42; a STRING(40) mistyped as 30 would give 32.
    for (const TableDef& t : dictionary()) {
        int sum = 0;
        for (const FieldDef& f : t.fields)
            sum += f.bytes();
        // The message gives the label and both totals, because a bare failure inside this loop
        // would not say which table is meant.
        QVERIFY2(sum == t.bytes,
                 qPrintable(QStringLiteral("%1: %2 != %3").arg(t.label).arg(sum).arg(t.bytes)));
        // every key names fields of its own table
        for (const KeyDef& k : t.keys)
            for (const QString& f : k.fields)
                QVERIFY2(t.field(f), qPrintable(k.name + QLatin1Char(' ') + f));
    }
}

// Lists the secret columns completely, so a mark that is added or lost fails here even for a field
// that tables_data() does not spell out, such as CODIGOVERIFICACION. Ventas and aVentas both have
// their marks because they read the same stored columns.
void TestStorageDictionary::onlyTheSecretColumnsAreSealed() {
    QStringList secret;
    for (const TableDef& t : dictionary())
        for (const FieldDef& f : t.fields)
            if (f.secret)
                secret << t.prefix + QLatin1Char(':') + f.name;
    QCOMPARE(secret,
             (QStringList{"VENT:PinSecreto", "VENT:RacZip", "CON:FTPCLAVE", "AVE:PinSecreto", "AVE:RacZip",
                          "VYU:CODIGOVERIFICACION"}));
    // width() is the number of characters a text keeps: the full size for a STRING and one less
    // for a CSTRING, 999 out of 1000. The storage tests see the same limits when they write longer
    // texts.
    QCOMPARE(findTable("Ventas")->field("PinSecreto")->width(), 20);
    QCOMPARE(findTable("JpsVentas")->field("LINEA")->width(), 999);
    // 0 for a number, which has no text width to be cut to.
    QCOMPARE(findTable("Ventas")->field("Tasa")->width(), 0);
}

// Eight of the 21 relations, picked to show the different shapes: one or two linking fields, names
// that differ between the tables, and the three rules. relationFieldsExist goes through the whole
// list.
void TestStorageDictionary::relations_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("childKey");
    QTest::addColumn<QString>("link");  // "PARENTFIELD=CHILDFIELD,..."
    QTest::addColumn<QString>("rules"); // update/delete

    // cascade/restrict means that a changed company code is carried over to its pins, while a
    // company that still has pins cannot be deleted.
    QTest::newRow("Companias-Pins") << "Companias"
                                    << "Pins"
                                    << "PIN:XPINCODIGOCOMPANIA"
                                    << "CODIGOCOMPANIA=CODIGOCOMPANIA"
                                    << "cascade/restrict";
    // The child's key has a second field, FECHADESDE, that the link does not use. This works
    // because the linked field is the first one of the key.
    QTest::newRow("Companias-PinMask") << "Companias"
                                       << "PinMask"
                                       << "PIM:XPIMCOMPANIAFECHA"
                                       << "CODIGOCOMPANIA=CODIGOCOMPANIA"
                                       << "cascade/restrict";
    // The two sides spell the field differently, so a link has to name both and cannot assume one
    // common name.
    QTest::newRow("Sector-Movimiento") << "Sector"
                                       << "Movimiento"
                                       << "MOV:XMOVCODIGOSECTOR"
                                       << "CodigoSector=CODIGOSECTOR"
                                       << "cascade/restrict";
    QTest::newRow("Bancos-Deposito") << "Bancos"
                                     << "Deposito"
                                     << "DEP:XDEPBANCO"
                                     << "CODIGODEBANCO=CODIGODEBANCO"
                                     << "cascade/restrict";
    // Two fields link the tables, listed in the order in which the child's key holds them.
    QTest::newRow("Movimiento-Copias") << "Movimiento"
                                       << "Copias"
                                       << "COP:XCOPVENDEDORCORRELATIVO"
                                       << "NUMEROVENDEDOR=NUMEROVENDEDOR,CORRELATIVO=CORRELATIVO"
                                       << "cascade/restrict";
    // The parent's linking fields cannot be changed while it has children, where the other rows
    // with a rule carry the change over.
    QTest::newRow("Auditoria-Movimiento") << "Auditoria"
                                          << "Movimiento"
                                          << "MOV:XMOVCORRELATIVO"
                                          << "NUMEROVENDEDOR=NUMEROVENDEDOR,CORRELATIVO=CORRELATIVO"
                                          << "restrict/restrict";
    QTest::newRow("Vendedores-Sucursales") << "Vendedores"
                                           << "Sucursales"
                                           << "SUC:XSUCCODIGOSUCURSAL"
                                           << "NUMEROVENDEDOR=NUMEROVENDEDOR"
                                           << "cascade/restrict";
    // No rule on either side: the link says how the rows belong together and puts no limit on
    // updates or deletes.
    QTest::newRow("Sector3-Sector2") << "Sector3"
                                     << "Sector2"
                                     << "SEC2:XSEC2CODIGO"
                                     << "CodigoSector=CodigoSector,CodigoSector2=CodigoSector2"
                                     << "none/none";
}

void TestStorageDictionary::relations() {
    QFETCH(QString, parent);
    QFETCH(QString, child);
    QFETCH(QString, childKey);
    QFETCH(QString, link);
    QFETCH(QString, rules);
    // The first two rules are named; whatever else comes in reads as "none".
    auto ruleText = [](RelationRule r) {
        return r == RelationRule::Cascade    ? QStringLiteral("cascade")
               : r == RelationRule::Restrict ? QStringLiteral("restrict")
                                             : QStringLiteral("none");
    };
    int found = 0;
    // The full name is needed because this class has a slot called relations(), which hides the
    // function of that name in the namespace.
    for (const RelationDef& r : vexa::storage::relations()) {
        if (r.parent != parent || r.child != child)
            continue;
        ++found;
        QCOMPARE(r.childKey, childKey);
        QStringList pairs;
        // Pairs the two lists by position, giving for example
        // "NUMEROVENDEDOR=NUMEROVENDEDOR,CORRELATIVO=CORRELATIVO". relationFieldsExist checks that
        // both lists have the same length.
        for (int i = 0; i < r.parentFields.size(); ++i)
            pairs << r.parentFields.at(i) + QLatin1Char('=') + r.childFields.at(i);
        QCOMPARE(pairs.join(QLatin1Char(',')), link);
        QCOMPARE(ruleText(r.onUpdate) + QLatin1Char('/') + ruleText(r.onDelete), rules);
    }
    // Without this a relation missing from the list would pass, because the comparisons inside the
    // loop would not run. A second relation between the same two tables would make it 2 and fail
    // as well.
    QCOMPARE(found, 1);
}

void TestStorageDictionary::relationFieldsExist() {
    // 6 + 2 + 1 + 1 + 2 + 1 + 1 + 1 + 1 + 4 + 1 children in the relations of the tables.
    QCOMPARE(vexa::storage::relations().size(), 21);
    for (const RelationDef& r : vexa::storage::relations()) {
        const TableDef* p = findTable(r.parent);
        const TableDef* c = findTable(r.child);
        // Both tables must exist before the child is asked for its key in the next step.
        QVERIFY(p && c);
        const KeyDef* k = c->key(r.childKey);
        QVERIFY2(k, qPrintable(r.childKey));
        // The loop below reads both lists with one index, so their lengths have to agree first.
        QCOMPARE(r.parentFields.size(), r.childFields.size());
        for (int i = 0; i < r.childFields.size(); ++i) {
            QVERIFY(p->field(r.parentFields.at(i)));
            QVERIFY(c->field(r.childFields.at(i)));
            // Children are looked up by the leading values of the key, so a link on a later field
            // could not use it. For Companias-PinMask the key is (CODIGOCOMPANIA, FECHADESDE) and
            // the link is its first field.
            QCOMPARE(k->fields.at(i), r.childFields.at(i)); // the child's key starts with the link
        }
    }
}

// Every row struct carries exactly the fields of its table, under the same names.
void TestStorageDictionary::rowStructsMatchDictionary() {
    const QHash<QString, Record>& rows = defaultRecords();
    // Each of the 33 tables is looked up by label below; the same count here means that no struct
    // is left over without a table.
    QCOMPARE(rows.size(), 33);
    for (const TableDef& t : dictionary()) {
        QStringList names;
        for (const FieldDef& f : t.fields)
            names << f.name;
        // Both lists are sorted, so the order in which a struct or a layout lists its fields does
        // not matter, but a missing, extra or differently spelled name does.
        names.sort();
        // A missing label would give an empty Record from value() and a long list of differences;
        // this names the table instead.
        QVERIFY2(rows.contains(t.label), qPrintable(t.label));
        QStringList members = rows.value(t.label).values.keys();
        members.sort();
        QCOMPARE(members, names);
    }
    QCOMPARE(QString(aVentas::Label), QString("aVentas"));
    QCOMPARE(QString(Configuracion::Label), QString("Configuracion"));
}

// A row's members are of the kind their field's layout asks for: a text for STRING and CSTRING, a number for
// the numbers, DATE, TIME and DECIMAL, n numbers for a DIM(n) field.
void TestStorageDictionary::rowMembersHaveTheKindsOfTheirFields() {
    const QHash<QString, Record>& rows = defaultRecords();
    QCOMPARE(rows.size(), 33);
    for (const TableDef& t : dictionary()) {
        // Works out the expected kind from the layout. DIM is asked first, so a repeated amount
        // counts as a list of numbers and not as one number: for Sucursales, DIRECCION gives text,
        // NUMEROSUCURSAL follows its own type, and CANTIDADMENSUALES gives numbers(12).
        QMap<QString, QString> expected;
        for (const FieldDef& f : t.fields)
            expected.insert(f.name, f.dim > 0    ? QStringLiteral("numbers(%1)").arg(f.dim)
                                    : f.isText() ? QStringLiteral("text")
                                                 : QStringLiteral("number"));
        QVERIFY2(rows.contains(t.label), qPrintable(t.label));
        // Compares names and kinds in one step, so the failure covers a member that is missing as
        // well as one of the wrong type.
        QCOMPARE(recordKinds(rows.value(t.label)), expected);
    }
}

// Tests the conversion between struct and Record by itself, in memory. The test of the same name
// in TestStorage sends its values through the database.
void TestStorageDictionary::rowRoundTrip() {
    Sucursales s;
    s.rowId = 7;
    s.NUMEROVENDEDOR = "V1";
    s.VENTASMENSUALES[0] = 12345;
    // The first and the last element are set, with CANTIDADMENSUALES[3] from the middle, so a
    // shift by one place or a list that is too short shows. The negative amount checks that the
    // sign is kept.
    s.VENTASMENSUALES[11] = -5;
    s.CANTIDADMENSUALES[3] = 9;
    const Record r = s.toRecord();
    QCOMPARE(r.rowId, qint64(7));
    QCOMPARE(r.value("VENTASMENSUALES").toList().size(), 12);
    const Sucursales back = Sucursales::fromRecord(r);
    QCOMPARE(back.rowId, qint64(7));
    QCOMPARE(back.NUMEROVENDEDOR, QString("V1"));
    QCOMPARE(back.VENTASMENSUALES, s.VENTASMENSUALES);
    QCOMPARE(back.CANTIDADMENSUALES, s.CANTIDADMENSUALES);

    Ventas v;
    v.rowId = 3;
    v.NumeroTransaccion = 55;
    // A Ventas record can be read as an aVentas because both tables have the same field names.
    // rowId goes along, so the second view can write back to the same row.
    const aVentas a = aVentas::fromRecord(v.toRecord());
    QCOMPARE(a.rowId, qint64(3));
    QCOMPARE(a.NumeroTransaccion, qint64(55));
}

// Day 1 is 29 Dec 1800, which makes 1 Jan 1801 day 4. 1801 has 365 days, so its last day is 4 +
// 364 = 368. From there, 1 Jan 2000 is 199 years of 365 days plus 48 leap days: 72635 + 48 + 4 =
// 72687.
void TestStorageDictionary::dayNumbers_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("day");
    QTest::newRow("1 Jan 1801") << QDate(1801, 1, 1) << qint64(4);
    QTest::newRow("29 Dec 1800") << QDate(1800, 12, 29) << qint64(1);
    QTest::newRow("31 Dec 1801") << QDate(1801, 12, 31) << qint64(368);
    QTest::newRow("1 Jan 2000") << QDate(2000, 1, 1) << qint64(72687);
    QTest::newRow("29 Feb 2024") << QDate(2024, 2, 29) << qint64(81512);
    // Ninety-nine years with 24 leap days come to 36159; plus 4 is 1 Jan 1900, day 36163. January
    // and a February of 28 days add 59 and give 36222. Counting 1900 as a leap year would give
    // 36223.
    QTest::newRow("1 Mar 1900 (1900 not leap)") << QDate(1900, 3, 1) << qint64(36222);
}

// Checks both directions with the same pair, so the two functions cannot drift apart unnoticed.
void TestStorageDictionary::dayNumbers() {
    QFETCH(QDate, date);
    QFETCH(qint64, day);
    QCOMPARE(clock::dayNumber(date), day);
    QCOMPARE(clock::dateOf(day), date);
}

// The number is the count of hundredths of a second since midnight plus one, which keeps 0 free
// for "no time". For 14:35:07.25 that is 5040000 + 210000 + 700 + 25 + 1 = 5250726.
void TestStorageDictionary::timeNumbers_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<qint64>("number");
    QTest::newRow("midnight") << QTime(0, 0) << qint64(1);
    QTest::newRow("one hundredth") << QTime(0, 0, 0, 10) << qint64(2);
    QTest::newRow("noon") << QTime(12, 0) << qint64(4320001);
    QTest::newRow("14:35:07.25") << QTime(14, 35, 7, 250) << qint64(5250726);
    // The last hundredth of the day, 24 times 360000, is the highest number that stands for a
    // time.
    QTest::newRow("last") << QTime(23, 59, 59, 990) << qint64(8640000);
}

void TestStorageDictionary::timeNumbers() {
    QFETCH(QTime, time);
    QFETCH(qint64, number);
    QCOMPARE(clock::timeNumber(time), number);
    // The way back is exact because the sample times are whole hundredths; finer milliseconds have
    // no place in the number.
    QCOMPARE(clock::timeOf(number), time);
    // no date / no time
    QCOMPARE(clock::dayNumber(QDate()), qint64(0));
    // 0 stands for an empty date in both directions, so a row without a date can be stored as a
    // plain number.
    QVERIFY(clock::dateOf(0).isNull());
    QCOMPARE(clock::timeNumber(QTime()), qint64(0));
    QVERIFY(clock::timeOf(0).isNull());
    // One past the last hundredth of the day gives a null time; it does not wrap round to
    // midnight.
    QVERIFY(clock::timeOf(8640001).isNull());
    // Ties today() to the local calendar date, as QDate::currentDate() gives it.
    QCOMPARE(clock::dateOf(clock::today()), QDate::currentDate());
}

// Runs without an application object, which is enough here because the tests need neither an event
// loop nor a database driver.
QTEST_APPLESS_MAIN(TestStorageDictionary)
#include "tst_storage_dictionary.moc"
