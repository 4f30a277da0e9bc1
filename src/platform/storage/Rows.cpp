#include "platform/storage/Rows.h"

namespace vexa::storage {

namespace {

void put(Record& r, const char* name, const QString& v) {
    r.set(QLatin1String(name), v);
}
void put(Record& r, const char* name, qint64 v) {
    r.set(QLatin1String(name), v);
}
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
void get(const Record& r, const char* name, QVector<qint64>& v) {
    const QVariantList list = r.value(QLatin1String(name)).toList();
    for (int i = 0; i < v.size(); ++i)
        v[i] = i < list.size() ? list.at(i).toLongLong() : 0;
}

} // namespace

#define VEXA_PUT_FIELD(f) put(r, #f, f);
#define VEXA_GET_FIELD(f) get(r, #f, row.f);
#define VEXA_ROW(T, FIELDS)                                                                                  \
    Record T::toRecord() const {                                                                             \
        Record r;                                                                                            \
        r.rowId = rowId;                                                                                     \
        FIELDS(VEXA_PUT_FIELD)                                                                               \
        return r;                                                                                            \
    }                                                                                                        \
    T T::fromRecord(const Record& r) {                                                                       \
        T row;                                                                                               \
        row.rowId = r.rowId;                                                                                 \
        FIELDS(VEXA_GET_FIELD)                                                                               \
        return row;                                                                                          \
    }

#define PINMASK_FIELDS(X) X(CODIGOCOMPANIA) X(FECHADESDE) X(MASCARA) X(MENSAJE1) X(MENSAJE2)
VEXA_ROW(PinMask, PINMASK_FIELDS)

#define COMPANIAS_FIELDS(X) X(CODIGOCOMPANIA) X(NOMBRE) X(VENTASMENSUALES)
VEXA_ROW(Companias, COMPANIAS_FIELDS)

#define SECTOR_FIELDS(X) X(CodigoSector) X(NOMBRE) X(VENTASMENSUALES)
VEXA_ROW(Sector, SECTOR_FIELDS)

#define RUVENTAS_FIELDS(X) X(NUMEROSERIETARJETA) X(CEDULA) X(NOMBRE) X(EVENTO) X(MONTO)
VEXA_ROW(RUVentas, RUVENTAS_FIELDS)

#define PROVEEDOR_FIELDS(X) X(CODIGOPROVEEDOR) X(NOMBRE)
VEXA_ROW(Proveedor, PROVEEDOR_FIELDS)

#define VENTAS_FIELDS(X)                                                                                     \
    X(NumeroTransaccion)                                                                                     \
    X(PinSecreto) X(NumeroSerieTarjeta) X(ValorTarjeta) X(DiasDuracion) X(FechaTransaccion)                  \
        X(HoraTransaccion) X(FechaVencimiento) X(CodigoVendedor) X(CodigoCompania) X(Tasa) X(ValorDolar)     \
            X(RacZip) X(RacHoras)
VEXA_ROW(Ventas, VENTAS_FIELDS)

#define CONFIGURACION_FIELDS(X)                                                                              \
    X(CODIGO)                                                                                                \
    X(IP) X(PUERTO) X(NUMERODETALLISTA) X(NOMBREDETALLISTA) X(SANAA_IP) X(SANAA_PUERTO) X(CODIGOBANCO)       \
        X(CODIGOCAJA) X(CORELATIVOSANAA) X(GATEWAYSWITCH) X(GATEWAYIP) X(GATEWAYPUERTO) X(CLIENTEID)         \
            X(TipoImpresora) X(PuertoSerial) X(Paridad) X(DataBits) X(StopBit) X(RS232) X(FTPSERVER)         \
                X(FTPUSUARIO) X(FTPCLAVE) X(USEFTP) X(USEMODOPASIVO) X(NUMEROARCHIVO) X(MULTIFON)            \
                    X(NOMBREIMPRESORA) X(IP2) X(PUERTO2) X(IP3) X(PUERTO3) X(NOUSARLOGINENVENTAPORTARJETA)   \
                        X(VISTAPRELIMINARDELPIN) X(CORRELATIVOACTUAL) X(SALDOACTUAL) X(VERSIONCONFIGURACION) \
                            X(ACTUALIZACIONARCHIVOXML) X(ACTUALIZACIONARCHIVOEXE) X(URLINFORMACION)          \
                                X(URLVENTAS) X(URLCONTRATO)
VEXA_ROW(Configuracion, CONFIGURACION_FIELDS)

#define DEPOSITO_FIELDS(X) X(NUMEROVENDEDOR) X(CODIGODEBANCO) X(CUENTADEBANCO) X(FECHA)
VEXA_ROW(Deposito, DEPOSITO_FIELDS)

#define DIARIAS_FIELDS(X)                                                                                    \
    X(FECHA) X(NUMEROVENDEDOR) X(NUMERODEPINESVENDIDO) X(MONTOENPINESVENDIDO) X(HORADEAPERTURA)
VEXA_ROW(Diarias, DIARIAS_FIELDS)

#define BANCOS_FIELDS(X) X(CODIGODEBANCO) X(NOMBRE) X(CUENTADEBANCO)
VEXA_ROW(Bancos, BANCOS_FIELDS)

#define CADENADETALLE_FIELDS(X) X(CODIGOCADENA) X(NUMEROVENDEDOR)
VEXA_ROW(CadenaDetalle, CADENADETALLE_FIELDS)

#define LOTE_FIELDS(X)                                                                                       \
    X(NUMERODELOTE)                                                                                          \
    X(NUMERODELOTEDECIA) X(CODIGOCOMPANIA) X(FECHADELLOTE) X(TOTALPINES) X(TOTALVALORENTARJETAS)             \
        X(TOTALCOSTOTAJETAS) X(COMISION) X(USUARIO) X(FECHA) X(HORA) X(NOMBREDEARCHIVO) X(ARCHIVOSUBIDO)     \
            X(CODIGOPAIS) X(TCLOTE1) X(TCLOTE2) X(TCLOTE3) X(TCLOTE4) X(TCVALOR1) X(TCVALOR2) X(TCVALOR3)    \
                X(TCVALOR4) X(CODIGOBARRA1) X(CODIGOBARRA2) X(CODIGOBARRA3) X(CODIGOBARRA4) X(TRANSACTIONID) \
                    X(TASA)
VEXA_ROW(Lote, LOTE_FIELDS)

#define CADENA_FIELDS(X)                                                                                     \
    X(CODIGOCADENA) X(NOMBRE) X(CLAVE) X(Tipo) X(SALDO) X(TIPOSALDO) X(SUPERVISOR) X(CODIGODISTRIBUIDOR)
VEXA_ROW(Cadena, CADENA_FIELDS)

#define BLOCKCIA_FIELDS(X) X(NUMEROVENDEDOR) X(CODIGOCOMPANIA)
VEXA_ROW(BlockCia, BLOCKCIA_FIELDS)

#define SECTOR2_FIELDS(X) X(CodigoSector2) X(CodigoSector) X(NOMBRE)
VEXA_ROW(Sector2, SECTOR2_FIELDS)

#define NUMEROFAVORITO_FIELDS(X) X(NUMERO) X(NOMBRE)
VEXA_ROW(NumeroFavorito, NUMEROFAVORITO_FIELDS)

#define TICOBINGOLOCAL_FIELDS(X)                                                                             \
    X(CODIGO)                                                                                                \
    X(CORRELATIVO) X(FECHA) X(HORA) X(CODIGOVENDEDOR) X(NOMBREVENDEDOR) X(NUMEROSORTEO) X(NUMEROCARTON)      \
        X(CODIGOBARRA) X(CODIGOBARRAINF) X(PATROCINADOR) X(NUMERDELASUERTE) X(CEDULACOMPRADOR)               \
            X(NOMBRECOMPRADOR) X(NUM_1X1) X(NUM_1X2) X(NUM_1X3) X(NUM_1X4) X(NUM_1X5) X(NUM_2X1) X(NUM_2X2)  \
                X(NUM_2X3) X(NUM_2X4) X(NUM_2X5) X(NUM_3X1) X(NUM_3X2) X(NUM_3X3) X(NUM_3X4) X(NUM_3X5)      \
                    X(NUM_4X1) X(NUM_4X2) X(NUM_4X3) X(NUM_4X4) X(NUM_4X5) X(NUM_5X1) X(NUM_5X2) X(NUM_5X3)  \
                        X(NUM_5X4) X(NUM_5X5) X(NUM_6X1) X(NUM_6X2) X(NUM_6X3) X(NUM_6X4) X(NUM_6X5)         \
                            X(NUM_7X1) X(NUM_7X2) X(NUM_7X3) X(NUM_7X4) X(NUM_7X5) X(NUM_8X1) X(NUM_8X2)     \
                                X(NUM_8X3) X(NUM_8X4) X(NUM_8X5) X(NUMEROSERIE) X(FECHASORTEO) X(HORASORTEO) \
                                    X(CANAL)
VEXA_ROW(TicoBingoLocal, TICOBINGOLOCAL_FIELDS)

#define TIPOPIN_FIELDS(X) X(CODIGOPIN) X(NOMBRE)
VEXA_ROW(TipoPin, TIPOPIN_FIELDS)

#define JPSVENTAS_FIELDS(X) X(IDENTITY) X(FECHA) X(NUMERORECIBO) X(NUMLINEA) X(LINEA)
VEXA_ROW(JpsVentas, JPSVENTAS_FIELDS)

#define PINS_FIELDS(X)                                                                                       \
    X(NUMERODEPIN)                                                                                           \
    X(VALOR) X(VENDIDO) X(FECHAVENCIMIENTO) X(NUMERODESERIE) X(NUMERODEDIASPARAEXPIRARPIN)                   \
        X(NUMERODEDIASPARAEXPIRARNUMERO) X(CODIGOCOMPANIA) X(CODIGOPAIS) X(NUMERODELOTE) X(CODIGOBARRA)      \
            X(COSTO) X(Moneda)
VEXA_ROW(Pins, PINS_FIELDS)

#define VENTAYUPLON_FIELDS(X)                                                                                \
    X(NUMEROTRANSACCION)                                                                                     \
    X(CODIGOYULON) X(TITULO) X(CEDULA) X(NOMBRECLIENTE) X(CELULAR) X(PRECIO) X(CODIGOVERIFICACION) X(FECHA)  \
        X(HORA) X(VENDEDORVEXA) X(DESCRIPCION) X(YOUMUSTKNOW1) X(CORREO)
VEXA_ROW(VentaYuplon, VENTAYUPLON_FIELDS)

#define COPIAS_FIELDS(X) X(NUMEROVENDEDOR) X(CORRELATIVO) X(AUTORIZADOPOR) X(FECHA) X(HORA)
VEXA_ROW(Copias, COPIAS_FIELDS)

#define MOVIMIENTO_FIELDS(X)                                                                                 \
    X(NUMERODESERIE)                                                                                         \
    X(NUMEROVENDEDOR) X(CODIGOSECTOR) X(CODIGOCOMPANIA) X(VALOR) X(CODIGOVENDEDOR) X(NOMBREVENDEDOR)         \
        X(FECHA) X(HORA) X(CORRELATIVO) X(SQLDATE) X(COMISION) X(COMISIONINTERNA) X(COMISIONMAYORISTA)       \
            X(COMISIONDISTRIBUIDOR) X(CODIGOCADENA) X(REVERSADO) X(SALDODESPUESDEVENTA) X(CODIGOAGENTE)      \
                X(VALORDOLAR) X(TASADOLAR) X(DOCUMENTO) X(DISTSALDODESPUESDEVENTA) X(AGENCIA)
VEXA_ROW(Movimiento, MOVIMIENTO_FIELDS)

#define AGENTEVENTA_FIELDS(X) X(CODIGOAGENTE) X(NOMBRE) X(ACTIVARCOMISION) X(COMISION) X(CLAVE)
VEXA_ROW(AgenteVenta, AGENTEVENTA_FIELDS)

#define PAIS_FIELDS(X)                                                                                       \
    X(CODIGOPAIS) X(NOMBRE) X(IPPRIMARIO) X(IPSECUNDARIO) X(IPTERCERO) X(PUERTO1) X(PUERTO2) X(PUERTO3)
VEXA_ROW(Pais, PAIS_FIELDS)

#define SANAAAUDITORIA_FIELDS(X)                                                                             \
    X(NUMERODEAVISO)                                                                                         \
    X(BCID) X(CONFIRMACION) X(Fecha) X(MONTO) X(Reversado) X(CODIGOCAJERO) X(NOMBRECAJERO)                   \
        X(CODIGOSUPERVISOR) X(HORAREVERSION)
VEXA_ROW(SanaaAuditoria, SANAAAUDITORIA_FIELDS)

#define SUCURSALES_FIELDS(X)                                                                                 \
    X(NUMEROVENDEDOR)                                                                                        \
    X(NUMEROSUCURSAL) X(NOMBRE) X(DIRECCION) X(TELEFONO) X(EXTENSION) X(FAX) X(CELULAR) X(CONTACTO)          \
        X(VENTASMENSUALES) X(CANTIDADMENSUALES)
VEXA_ROW(Sucursales, SUCURSALES_FIELDS)

#define AUDITORIA_FIELDS(X)                                                                                  \
    X(CODIGOAUDITORIA)                                                                                       \
    X(FECHA) X(HORA) X(IPORIGEN) X(NUMEROVENDEDOR) X(CORRELATIVO) X(TIPO) X(TIPOTRAMA) X(EVENTO)
VEXA_ROW(Auditoria, AUDITORIA_FIELDS)

#define VENDEDORES_FIELDS(X)                                                                                 \
    X(NUMEROVENDEDOR)                                                                                        \
    X(NOMBRE) X(DIRECCION) X(TELEFONO) X(EXTENSION) X(FAX) X(CELULAR) X(CONTACTO) X(MODODEVENTA)             \
        X(MONTODISPONIBLE) X(CODIGOSECTOR) X(ACTIVADO) X(CORRELATIVO) X(LIMITEDECREDITO) X(CREDITOGASTADO)   \
            X(MONTOMINIMOPARAMENSAJEPREPAGOBAJO) X(DIASDECREDITO) X(CORREOELECTRONICO) X(CORREOALVENDER)     \
                X(CORREOALHACERCOPIA) X(STAN) X(CODIGOCADENA) X(CODIGOPAIS) X(SERIEHDD) X(CODIGOACCESO)      \
                    X(COMISIONAPRIMERO) X(PORCENTAJECOMISION) X(IP_1) X(PORT_1) X(IP_2) X(PUERTO_2) X(IP_3)  \
                        X(PUERTO_3) X(VENDEDORCOMPRAIMPRESORA) X(MONTOADEDUCIRPORIMPRESORA) X(CADACUANDO)    \
                            X(DIADEPAGO) X(TOTALPRECIOIMPRESORA) X(NUMERODEPAGOSREALIZADOS) X(SALDO)         \
                                X(FECHAINICIOFINANCIAMIENTO) X(FECHADEINICIO) X(FECHAULTIMAVENTA)            \
                                    X(CODIGOAGENTE) X(VERSIONCONFIGURACION) X(VENTADIARIAPARABONIFICACION)   \
                                        X(BONIFICACION) X(BONIFICACIONPORSALDO) X(ACTIVARBONIFICACION)       \
                                            X(ACTIVARPAGOENCREDITO) X(SMS_SALDO) X(SMS_OFERTAS)              \
                                                X(SMS_AUMENTOSALDO) X(TYPOINCENTIVOVENTAS) X(URLCODIGO)      \
                                                    X(CODIGOSECTOR2) X(CODIGOSECTOR3) X(TASACAMBIODOLARES)   \
                                                        X(VENDEDORPARASALDO) X(CODIGODISTRIBUIDOR)           \
                                                            X(SALDODEDISTRIBUIDOR)
VEXA_ROW(Vendedores, VENDEDORES_FIELDS)

#define INVENTARIO_FIELDS(X)                                                                                 \
    X(CODIGOINVENTARIO)                                                                                      \
    X(DESCRIPCION) X(NUMERODESERIE) X(FECHAENTREGA) X(NUMEROVENDEDOR) X(FECHACOMPRA) X(FECHAVENCEGARANTIA)   \
        X(CODIGOPROVEEDOR)
VEXA_ROW(Inventario, INVENTARIO_FIELDS)

#define SECTOR3_FIELDS(X) X(CodigoSector) X(CodigoSector2) X(CODIGOSECTOR3) X(NOMBRE)
VEXA_ROW(Sector3, SECTOR3_FIELDS)

#define COMISSIONES_FIELDS(X) X(NUMEROVENDEDOR) X(CODIGOCOMPANIA) X(CALCULO) X(CALCULO2) X(CALCULO3)
VEXA_ROW(Comissiones, COMISSIONES_FIELDS)

} // namespace vexa::storage
