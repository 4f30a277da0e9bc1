#pragma once

// One struct per table, named by its label, with one member per field named as the field without its
// prefix. Texts are QString; BYTE, SHORT, LONG, DATE (day number) and TIME (time number) are qint64;
// DECIMAL(d,p) is qint64 scaled by 10^p; a DIM(n) field is a QVector of n values.
// They mirror the dictionary (Dictionary.cpp) field for field; the storage tests check that both agree.

#include "platform/storage/Storage.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace vexa::storage {

// PinMask (PIM)
struct PinMask {
    static constexpr const char* Label = "PinMask";
    qint64 rowId = 0;
    QString CODIGOCOMPANIA; // STRING(10)
    qint64 FECHADESDE = 0;  // DATE, day number
    QString MASCARA;        // STRING(40)
    QString MENSAJE1;       // STRING(40)
    QString MENSAJE2;       // STRING(40)

    Record toRecord() const;
    static PinMask fromRecord(const Record& r);
};

// Companias (COM)
struct Companias {
    static constexpr const char* Label = "Companias";
    qint64 rowId = 0;
    QString CODIGOCOMPANIA;                                // STRING(10)
    QString NOMBRE;                                        // STRING(30)
    QVector<qint64> VENTASMENSUALES = QVector<qint64>(12); // DECIMAL(9,2) DIM(12), in cents

    Record toRecord() const;
    static Companias fromRecord(const Record& r);
};

// Sector (SEC)
struct Sector {
    static constexpr const char* Label = "Sector";
    qint64 rowId = 0;
    QString CodigoSector;                                  // STRING(3)
    QString NOMBRE;                                        // STRING(30)
    QVector<qint64> VENTASMENSUALES = QVector<qint64>(12); // DECIMAL(11,2) DIM(12), in cents

    Record toRecord() const;
    static Sector fromRecord(const Record& r);
};

// RUVentas (RUV)
struct RUVentas {
    static constexpr const char* Label = "RUVentas";
    qint64 rowId = 0;
    QString NUMEROSERIETARJETA; // STRING(20)
    QString CEDULA;             // STRING(20)
    QString NOMBRE;             // STRING(50)
    QString EVENTO;             // STRING(50)
    qint64 MONTO = 0;           // DECIMAL(9,2), in cents

    Record toRecord() const;
    static RUVentas fromRecord(const Record& r);
};

// Proveedor (PRO)
struct Proveedor {
    static constexpr const char* Label = "Proveedor";
    qint64 rowId = 0;
    QString CODIGOPROVEEDOR; // STRING(10)
    QString NOMBRE;          // STRING(50)

    Record toRecord() const;
    static Proveedor fromRecord(const Record& r);
};

// Ventas (VENT)
struct Ventas {
    static constexpr const char* Label = "Ventas";
    qint64 rowId = 0;
    qint64 NumeroTransaccion = 0; // LONG
    QString PinSecreto;           // STRING(20)
    QString NumeroSerieTarjeta;   // STRING(20)
    qint64 ValorTarjeta = 0;      // DECIMAL(7,2), in cents
    qint64 DiasDuracion = 0;      // SHORT
    qint64 FechaTransaccion = 0;  // DATE, day number
    qint64 HoraTransaccion = 0;   // TIME, time number
    qint64 FechaVencimiento = 0;  // DATE, day number
    QString CodigoVendedor;       // STRING(12)
    QString CodigoCompania;       // STRING(10)
    qint64 Tasa = 0;              // DECIMAL(11,4), scaled by 10^4
    qint64 ValorDolar = 0;        // DECIMAL(7,2), in cents
    QString RacZip;               // STRING(20)
    qint64 RacHoras = 0;          // SHORT

    Record toRecord() const;
    static Ventas fromRecord(const Record& r);
};

// Configuracion (CON)
struct Configuracion {
    static constexpr const char* Label = "Configuracion";
    qint64 rowId = 0;
    qint64 CODIGO = 0;                       // SHORT
    QString IP;                              // STRING(20)
    QString PUERTO;                          // STRING(5)
    QString NUMERODETALLISTA;                // STRING(7)
    QString NOMBREDETALLISTA;                // STRING(20)
    QString SANAA_IP;                        // STRING(20)
    QString SANAA_PUERTO;                    // STRING(5)
    QString CODIGOBANCO;                     // STRING(1)
    QString CODIGOCAJA;                      // STRING(10)
    qint64 CORELATIVOSANAA = 0;              // LONG
    qint64 GATEWAYSWITCH = 0;                // BYTE
    QString GATEWAYIP;                       // STRING(20)
    QString GATEWAYPUERTO;                   // STRING(5)
    QString CLIENTEID;                       // STRING(10)
    qint64 TipoImpresora = 0;                // BYTE
    QString PuertoSerial;                    // STRING(4)
    QString Paridad;                         // STRING(1)
    QString DataBits;                        // STRING(1)
    QString StopBit;                         // STRING(1)
    qint64 RS232 = 0;                        // BYTE
    QString FTPSERVER;                       // STRING(255)
    QString FTPUSUARIO;                      // STRING(20)
    QString FTPCLAVE;                        // STRING(20)
    qint64 USEFTP = 0;                       // BYTE
    qint64 USEMODOPASIVO = 0;                // BYTE
    QString NUMEROARCHIVO;                   // STRING(2)
    QString MULTIFON;                        // STRING(10)
    QString NOMBREIMPRESORA;                 // STRING(100)
    QString IP2;                             // STRING(20)
    QString PUERTO2;                         // STRING(20)
    QString IP3;                             // STRING(20)
    QString PUERTO3;                         // STRING(20)
    qint64 NOUSARLOGINENVENTAPORTARJETA = 0; // BYTE
    qint64 VISTAPRELIMINARDELPIN = 0;        // BYTE
    qint64 CORRELATIVOACTUAL = 0;            // LONG
    qint64 SALDOACTUAL = 0;                  // DECIMAL(11,2), in cents
    qint64 VERSIONCONFIGURACION = 0;         // LONG
    QString ACTUALIZACIONARCHIVOXML;         // CSTRING(256)
    QString ACTUALIZACIONARCHIVOEXE;         // CSTRING(256)
    QString URLINFORMACION;                  // CSTRING(256)
    QString URLVENTAS;                       // CSTRING(256)
    QString URLCONTRATO;                     // CSTRING(256)

    Record toRecord() const;
    static Configuracion fromRecord(const Record& r);
};

// Deposito (DEP)
struct Deposito {
    static constexpr const char* Label = "Deposito";
    qint64 rowId = 0;
    QString NUMEROVENDEDOR; // STRING(10)
    QString CODIGODEBANCO;  // STRING(10)
    QString CUENTADEBANCO;  // STRING(25)
    qint64 FECHA = 0;       // DATE, day number

    Record toRecord() const;
    static Deposito fromRecord(const Record& r);
};

// Diarias (DIA)
struct Diarias {
    static constexpr const char* Label = "Diarias";
    qint64 rowId = 0;
    qint64 FECHA = 0;                // DATE, day number
    QString NUMEROVENDEDOR;          // STRING(10)
    qint64 NUMERODEPINESVENDIDO = 0; // SHORT
    qint64 MONTOENPINESVENDIDO = 0;  // DECIMAL(9,2), in cents
    qint64 HORADEAPERTURA = 0;       // TIME, time number

    Record toRecord() const;
    static Diarias fromRecord(const Record& r);
};

// Bancos (BAN)
struct Bancos {
    static constexpr const char* Label = "Bancos";
    qint64 rowId = 0;
    QString CODIGODEBANCO; // STRING(10)
    QString NOMBRE;        // STRING(20)
    QString CUENTADEBANCO; // STRING(25)

    Record toRecord() const;
    static Bancos fromRecord(const Record& r);
};

// CadenaDetalle (CADET)
struct CadenaDetalle {
    static constexpr const char* Label = "CadenaDetalle";
    qint64 rowId = 0;
    QString CODIGOCADENA;   // STRING(10)
    QString NUMEROVENDEDOR; // STRING(10)

    Record toRecord() const;
    static CadenaDetalle fromRecord(const Record& r);
};

// Lote (LOT)
struct Lote {
    static constexpr const char* Label = "Lote";
    qint64 rowId = 0;
    QString NUMERODELOTE;            // STRING(20)
    QString NUMERODELOTEDECIA;       // STRING(20)
    QString CODIGOCOMPANIA;          // STRING(10)
    qint64 FECHADELLOTE = 0;         // DATE, day number
    qint64 TOTALPINES = 0;           // LONG
    qint64 TOTALVALORENTARJETAS = 0; // DECIMAL(11,2), in cents
    qint64 TOTALCOSTOTAJETAS = 0;    // DECIMAL(11,2), in cents
    qint64 COMISION = 0;             // DECIMAL(3,3), scaled by 10^3
    QString USUARIO;                 // STRING(40)
    qint64 FECHA = 0;                // DATE, day number
    qint64 HORA = 0;                 // TIME, time number
    QString NOMBREDEARCHIVO;         // STRING(255)
    qint64 ARCHIVOSUBIDO = 0;        // BYTE
    QString CODIGOPAIS;              // STRING(2)
    qint64 TCLOTE1 = 0;              // LONG
    qint64 TCLOTE2 = 0;              // LONG
    qint64 TCLOTE3 = 0;              // LONG
    qint64 TCLOTE4 = 0;              // LONG
    qint64 TCVALOR1 = 0;             // LONG
    qint64 TCVALOR2 = 0;             // LONG
    qint64 TCVALOR3 = 0;             // LONG
    qint64 TCVALOR4 = 0;             // LONG
    QString CODIGOBARRA1;            // STRING(15)
    QString CODIGOBARRA2;            // STRING(15)
    QString CODIGOBARRA3;            // STRING(15)
    QString CODIGOBARRA4;            // STRING(15)
    qint64 TRANSACTIONID = 0;        // LONG
    qint64 TASA = 0;                 // DECIMAL(11,5), scaled by 10^5

    Record toRecord() const;
    static Lote fromRecord(const Record& r);
};

// Cadena (CAD)
struct Cadena {
    static constexpr const char* Label = "Cadena";
    qint64 rowId = 0;
    QString CODIGOCADENA;       // STRING(10)
    QString NOMBRE;             // STRING(40)
    QString CLAVE;              // STRING(10)
    qint64 Tipo = 0;            // BYTE
    qint64 SALDO = 0;           // DECIMAL(13,2), in cents
    qint64 TIPOSALDO = 0;       // BYTE
    qint64 SUPERVISOR = 0;      // BYTE
    QString CODIGODISTRIBUIDOR; // STRING(10)

    Record toRecord() const;
    static Cadena fromRecord(const Record& r);
};

// BlockCia (BLO)
struct BlockCia {
    static constexpr const char* Label = "BlockCia";
    qint64 rowId = 0;
    QString NUMEROVENDEDOR; // STRING(10)
    QString CODIGOCOMPANIA; // STRING(10)

    Record toRecord() const;
    static BlockCia fromRecord(const Record& r);
};

// Sector2 (SEC2)
struct Sector2 {
    static constexpr const char* Label = "Sector2";
    qint64 rowId = 0;
    QString CodigoSector2; // STRING(3)
    QString CodigoSector;  // STRING(3)
    QString NOMBRE;        // STRING(30)

    Record toRecord() const;
    static Sector2 fromRecord(const Record& r);
};

// NumeroFavorito (NUNF)
struct NumeroFavorito {
    static constexpr const char* Label = "NumeroFavorito";
    qint64 rowId = 0;
    QString NUMERO; // STRING(20)
    QString NOMBRE; // STRING(50)

    Record toRecord() const;
    static NumeroFavorito fromRecord(const Record& r);
};

// TicoBingoLocal (TICOL)
struct TicoBingoLocal {
    static constexpr const char* Label = "TicoBingoLocal";
    qint64 rowId = 0;
    qint64 CODIGO = 0;       // LONG
    qint64 CORRELATIVO = 0;  // LONG
    qint64 FECHA = 0;        // DATE, day number
    qint64 HORA = 0;         // TIME, time number
    QString CODIGOVENDEDOR;  // STRING(20)
    QString NOMBREVENDEDOR;  // STRING(50)
    QString NUMEROSORTEO;    // STRING(20)
    QString NUMEROCARTON;    // STRING(20)
    QString CODIGOBARRA;     // STRING(20)
    QString CODIGOBARRAINF;  // STRING(20)
    QString PATROCINADOR;    // STRING(20)
    QString NUMERDELASUERTE; // STRING(2)
    QString CEDULACOMPRADOR; // STRING(20)
    QString NOMBRECOMPRADOR; // STRING(50)
    QString NUM_1X1;         // STRING(2)
    QString NUM_1X2;         // STRING(2)
    QString NUM_1X3;         // STRING(2)
    QString NUM_1X4;         // STRING(2)
    QString NUM_1X5;         // STRING(2)
    QString NUM_2X1;         // STRING(2)
    QString NUM_2X2;         // STRING(2)
    QString NUM_2X3;         // STRING(2)
    QString NUM_2X4;         // STRING(2)
    QString NUM_2X5;         // STRING(2)
    QString NUM_3X1;         // STRING(2)
    QString NUM_3X2;         // STRING(2)
    QString NUM_3X3;         // STRING(2)
    QString NUM_3X4;         // STRING(2)
    QString NUM_3X5;         // STRING(2)
    QString NUM_4X1;         // STRING(2)
    QString NUM_4X2;         // STRING(2)
    QString NUM_4X3;         // STRING(2)
    QString NUM_4X4;         // STRING(2)
    QString NUM_4X5;         // STRING(2)
    QString NUM_5X1;         // STRING(2)
    QString NUM_5X2;         // STRING(2)
    QString NUM_5X3;         // STRING(2)
    QString NUM_5X4;         // STRING(2)
    QString NUM_5X5;         // STRING(2)
    QString NUM_6X1;         // STRING(2)
    QString NUM_6X2;         // STRING(2)
    QString NUM_6X3;         // STRING(2)
    QString NUM_6X4;         // STRING(2)
    QString NUM_6X5;         // STRING(2)
    QString NUM_7X1;         // STRING(2)
    QString NUM_7X2;         // STRING(2)
    QString NUM_7X3;         // STRING(2)
    QString NUM_7X4;         // STRING(2)
    QString NUM_7X5;         // STRING(2)
    QString NUM_8X1;         // STRING(2)
    QString NUM_8X2;         // STRING(2)
    QString NUM_8X3;         // STRING(2)
    QString NUM_8X4;         // STRING(2)
    QString NUM_8X5;         // STRING(2)
    QString NUMEROSERIE;     // STRING(20)
    qint64 FECHASORTEO = 0;  // DATE, day number
    qint64 HORASORTEO = 0;   // TIME, time number
    QString CANAL;           // STRING(50)

    Record toRecord() const;
    static TicoBingoLocal fromRecord(const Record& r);
};

// TipoPin (TIP)
struct TipoPin {
    static constexpr const char* Label = "TipoPin";
    qint64 rowId = 0;
    qint64 CODIGOPIN = 0; // SHORT
    QString NOMBRE;       // STRING(40)

    Record toRecord() const;
    static TipoPin fromRecord(const Record& r);
};

// JpsVentas (JPS)
struct JpsVentas {
    static constexpr const char* Label = "JpsVentas";
    qint64 rowId = 0;
    qint64 IDENTITY = 0;     // LONG
    qint64 FECHA = 0;        // DATE, day number
    qint64 NUMERORECIBO = 0; // LONG
    qint64 NUMLINEA = 0;     // SHORT
    QString LINEA;           // CSTRING(1000)

    Record toRecord() const;
    static JpsVentas fromRecord(const Record& r);
};

// Pins (PIN)
struct Pins {
    static constexpr const char* Label = "Pins";
    qint64 rowId = 0;
    QString NUMERODEPIN;                      // STRING(20)
    qint64 VALOR = 0;                         // DECIMAL(11,2), in cents
    qint64 VENDIDO = 0;                       // BYTE
    qint64 FECHAVENCIMIENTO = 0;              // DATE, day number
    QString NUMERODESERIE;                    // STRING(20)
    qint64 NUMERODEDIASPARAEXPIRARPIN = 0;    // SHORT
    qint64 NUMERODEDIASPARAEXPIRARNUMERO = 0; // SHORT
    QString CODIGOCOMPANIA;                   // STRING(10)
    QString CODIGOPAIS;                       // STRING(2)
    QString NUMERODELOTE;                     // STRING(20)
    QString CODIGOBARRA;                      // STRING(15)
    qint64 COSTO = 0;                         // DECIMAL(11,2), in cents
    qint64 Moneda = 0;                        // BYTE

    Record toRecord() const;
    static Pins fromRecord(const Record& r);
};

// The second view of Ventas: the same rows under its own label.
struct aVentas : Ventas {
    static constexpr const char* Label = "aVentas";
    static aVentas fromRecord(const Record& r) {
        aVentas row;
        static_cast<Ventas&>(row) = Ventas::fromRecord(r);
        return row;
    }
};

// VentaYuplon (VYU)
struct VentaYuplon {
    static constexpr const char* Label = "VentaYuplon";
    qint64 rowId = 0;
    qint64 NUMEROTRANSACCION = 0; // LONG
    QString CODIGOYULON;          // STRING(20)
    QString TITULO;               // STRING(60)
    QString CEDULA;               // STRING(20)
    QString NOMBRECLIENTE;        // STRING(50)
    QString CELULAR;              // STRING(20)
    qint64 PRECIO = 0;            // DECIMAL(9,2), in cents
    QString CODIGOVERIFICACION;   // STRING(30)
    qint64 FECHA = 0;             // DATE, day number
    qint64 HORA = 0;              // TIME, time number
    QString VENDEDORVEXA;         // STRING(20)
    QString DESCRIPCION;          // STRING(1000)
    QString YOUMUSTKNOW1;         // STRING(1000)
    QString CORREO;               // STRING(255)

    Record toRecord() const;
    static VentaYuplon fromRecord(const Record& r);
};

// Copias (COP)
struct Copias {
    static constexpr const char* Label = "Copias";
    qint64 rowId = 0;
    QString NUMEROVENDEDOR; // STRING(10)
    qint64 CORRELATIVO = 0; // LONG
    QString AUTORIZADOPOR;  // STRING(30)
    qint64 FECHA = 0;       // DATE, day number
    qint64 HORA = 0;        // TIME, time number

    Record toRecord() const;
    static Copias fromRecord(const Record& r);
};

// Movimiento (MOV)
struct Movimiento {
    static constexpr const char* Label = "Movimiento";
    qint64 rowId = 0;
    QString NUMERODESERIE;              // STRING(20)
    QString NUMEROVENDEDOR;             // STRING(10)
    QString CODIGOSECTOR;               // STRING(2)
    QString CODIGOCOMPANIA;             // STRING(10)
    qint64 VALOR = 0;                   // DECIMAL(7,2), in cents
    QString CODIGOVENDEDOR;             // STRING(12)
    QString NOMBREVENDEDOR;             // STRING(40)
    qint64 FECHA = 0;                   // DATE, day number
    qint64 HORA = 0;                    // TIME, time number
    qint64 CORRELATIVO = 0;             // LONG
    QString SQLDATE;                    // STRING(8)
    qint64 COMISION = 0;                // DECIMAL(7,2), in cents
    qint64 COMISIONINTERNA = 0;         // DECIMAL(7,2), in cents
    qint64 COMISIONMAYORISTA = 0;       // DECIMAL(7,2), in cents
    qint64 COMISIONDISTRIBUIDOR = 0;    // DECIMAL(7,2), in cents
    QString CODIGOCADENA;               // STRING(10)
    qint64 REVERSADO = 0;               // BYTE
    qint64 SALDODESPUESDEVENTA = 0;     // DECIMAL(9,2), in cents
    QString CODIGOAGENTE;               // STRING(10)
    qint64 VALORDOLAR = 0;              // DECIMAL(7,2), in cents
    qint64 TASADOLAR = 0;               // DECIMAL(11,2), in cents
    QString DOCUMENTO;                  // CSTRING(21)
    qint64 DISTSALDODESPUESDEVENTA = 0; // DECIMAL(13,2), in cents
    QString AGENCIA;                    // STRING(10)

    Record toRecord() const;
    static Movimiento fromRecord(const Record& r);
};

// AgenteVenta (AGE)
struct AgenteVenta {
    static constexpr const char* Label = "AgenteVenta";
    qint64 rowId = 0;
    QString CODIGOAGENTE;       // STRING(10)
    QString NOMBRE;             // STRING(40)
    qint64 ACTIVARCOMISION = 0; // BYTE
    QString COMISION;           // STRING(255)
    QString CLAVE;              // STRING(10)

    Record toRecord() const;
    static AgenteVenta fromRecord(const Record& r);
};

// Pais (PAI)
struct Pais {
    static constexpr const char* Label = "Pais";
    qint64 rowId = 0;
    QString CODIGOPAIS;   // STRING(2)
    QString NOMBRE;       // STRING(20)
    QString IPPRIMARIO;   // STRING(20)
    QString IPSECUNDARIO; // STRING(20)
    QString IPTERCERO;    // STRING(20)
    QString PUERTO1;      // STRING(20)
    QString PUERTO2;      // STRING(20)
    QString PUERTO3;      // STRING(20)

    Record toRecord() const;
    static Pais fromRecord(const Record& r);
};

// SanaaAuditoria (SAN)
struct SanaaAuditoria {
    static constexpr const char* Label = "SanaaAuditoria";
    qint64 rowId = 0;
    qint64 NUMERODEAVISO = 0; // LONG
    QString BCID;             // STRING(20)
    QString CONFIRMACION;     // STRING(10)
    qint64 Fecha = 0;         // DATE, day number
    qint64 MONTO = 0;         // DECIMAL(11,2), in cents
    qint64 Reversado = 0;     // BYTE
    QString CODIGOCAJERO;     // STRING(15)
    QString NOMBRECAJERO;     // STRING(40)
    QString CODIGOSUPERVISOR; // STRING(20)
    qint64 HORAREVERSION = 0; // TIME, time number

    Record toRecord() const;
    static SanaaAuditoria fromRecord(const Record& r);
};

// Sucursales (SUC)
struct Sucursales {
    static constexpr const char* Label = "Sucursales";
    qint64 rowId = 0;
    QString NUMEROVENDEDOR;                                  // STRING(10)
    QString NUMEROSUCURSAL;                                  // STRING(10)
    QString NOMBRE;                                          // STRING(30)
    QString DIRECCION;                                       // STRING(100)
    QString TELEFONO;                                        // STRING(10)
    QString EXTENSION;                                       // STRING(5)
    QString FAX;                                             // STRING(10)
    QString CELULAR;                                         // STRING(10)
    QString CONTACTO;                                        // STRING(40)
    QVector<qint64> VENTASMENSUALES = QVector<qint64>(12);   // DECIMAL(11,2) DIM(12), in cents
    QVector<qint64> CANTIDADMENSUALES = QVector<qint64>(12); // LONG DIM(12)

    Record toRecord() const;
    static Sucursales fromRecord(const Record& r);
};

// Auditoria (AUD)
struct Auditoria {
    static constexpr const char* Label = "Auditoria";
    qint64 rowId = 0;
    qint64 CODIGOAUDITORIA = 0; // LONG
    qint64 FECHA = 0;           // DATE, day number
    qint64 HORA = 0;            // TIME, time number
    QString IPORIGEN;           // STRING(20)
    QString NUMEROVENDEDOR;     // STRING(10)
    qint64 CORRELATIVO = 0;     // LONG
    QString TIPO;               // STRING(20)
    qint64 TIPOTRAMA = 0;       // BYTE
    QString EVENTO;             // STRING(2000)

    Record toRecord() const;
    static Auditoria fromRecord(const Record& r);
};

// Vendedores (VEN)
struct Vendedores {
    static constexpr const char* Label = "Vendedores";
    qint64 rowId = 0;
    QString NUMEROVENDEDOR;                       // STRING(10)
    QString NOMBRE;                               // STRING(30)
    QString DIRECCION;                            // STRING(100)
    QString TELEFONO;                             // STRING(10)
    QString EXTENSION;                            // STRING(5)
    QString FAX;                                  // STRING(10)
    QString CELULAR;                              // STRING(10)
    QString CONTACTO;                             // STRING(40)
    qint64 MODODEVENTA = 0;                       // BYTE
    qint64 MONTODISPONIBLE = 0;                   // DECIMAL(11,2), in cents
    QString CODIGOSECTOR;                         // STRING(3)
    qint64 ACTIVADO = 0;                          // BYTE
    qint64 CORRELATIVO = 0;                       // LONG
    qint64 LIMITEDECREDITO = 0;                   // DECIMAL(11,2), in cents
    qint64 CREDITOGASTADO = 0;                    // DECIMAL(11,2), in cents
    qint64 MONTOMINIMOPARAMENSAJEPREPAGOBAJO = 0; // DECIMAL(7,2), in cents
    qint64 DIASDECREDITO = 0;                     // SHORT
    QString CORREOELECTRONICO;                    // CSTRING(100)
    qint64 CORREOALVENDER = 0;                    // BYTE
    qint64 CORREOALHACERCOPIA = 0;                // BYTE
    QString STAN;                                 // STRING(20)
    QString CODIGOCADENA;                         // STRING(10)
    QString CODIGOPAIS;                           // STRING(2)
    QString SERIEHDD;                             // STRING(20)
    QString CODIGOACCESO;                         // STRING(20)
    qint64 COMISIONAPRIMERO = 0;                  // BYTE
    qint64 PORCENTAJECOMISION = 0;                // DECIMAL(5,4), scaled by 10^4
    QString IP_1;                                 // STRING(20)
    QString PORT_1;                               // STRING(10)
    QString IP_2;                                 // STRING(20)
    QString PUERTO_2;                             // STRING(10)
    QString IP_3;                                 // STRING(20)
    QString PUERTO_3;                             // STRING(10)
    qint64 VENDEDORCOMPRAIMPRESORA = 0;           // BYTE
    qint64 MONTOADEDUCIRPORIMPRESORA = 0;         // DECIMAL(11,2), in cents
    qint64 CADACUANDO = 0;                        // BYTE
    qint64 DIADEPAGO = 0;                         // SHORT
    qint64 TOTALPRECIOIMPRESORA = 0;              // DECIMAL(11,2), in cents
    qint64 NUMERODEPAGOSREALIZADOS = 0;           // SHORT
    qint64 SALDO = 0;                             // DECIMAL(11,2), in cents
    qint64 FECHAINICIOFINANCIAMIENTO = 0;         // DATE, day number
    qint64 FECHADEINICIO = 0;                     // DATE, day number
    qint64 FECHAULTIMAVENTA = 0;                  // DATE, day number
    QString CODIGOAGENTE;                         // STRING(10)
    qint64 VERSIONCONFIGURACION = 0;              // SHORT
    qint64 VENTADIARIAPARABONIFICACION = 0;       // DECIMAL(9,2), in cents
    qint64 BONIFICACION = 0;                      // DECIMAL(5,5), scaled by 10^5
    qint64 BONIFICACIONPORSALDO = 0;              // DECIMAL(5,5), scaled by 10^5
    qint64 ACTIVARBONIFICACION = 0;               // BYTE
    qint64 ACTIVARPAGOENCREDITO = 0;              // BYTE
    qint64 SMS_SALDO = 0;                         // BYTE
    qint64 SMS_OFERTAS = 0;                       // BYTE
    qint64 SMS_AUMENTOSALDO = 0;                  // BYTE
    qint64 TYPOINCENTIVOVENTAS = 0;               // BYTE
    qint64 URLCODIGO = 0;                         // LONG
    QString CODIGOSECTOR2;                        // STRING(3)
    QString CODIGOSECTOR3;                        // STRING(3)
    qint64 TASACAMBIODOLARES = 0;                 // DECIMAL(11,5), scaled by 10^5
    QString VENDEDORPARASALDO;                    // STRING(10)
    QString CODIGODISTRIBUIDOR;                   // STRING(10)
    qint64 SALDODEDISTRIBUIDOR = 0;               // BYTE

    Record toRecord() const;
    static Vendedores fromRecord(const Record& r);
};

// Inventario (INV)
struct Inventario {
    static constexpr const char* Label = "Inventario";
    qint64 rowId = 0;
    QString CODIGOINVENTARIO;      // STRING(20)
    QString DESCRIPCION;           // STRING(40)
    QString NUMERODESERIE;         // STRING(25)
    qint64 FECHAENTREGA = 0;       // DATE, day number
    QString NUMEROVENDEDOR;        // STRING(10)
    qint64 FECHACOMPRA = 0;        // DATE, day number
    qint64 FECHAVENCEGARANTIA = 0; // DATE, day number
    QString CODIGOPROVEEDOR;       // STRING(10)

    Record toRecord() const;
    static Inventario fromRecord(const Record& r);
};

// Sector3 (SEC3)
struct Sector3 {
    static constexpr const char* Label = "Sector3";
    qint64 rowId = 0;
    QString CodigoSector;  // STRING(3)
    QString CodigoSector2; // STRING(3)
    QString CODIGOSECTOR3; // STRING(3)
    QString NOMBRE;        // STRING(30)

    Record toRecord() const;
    static Sector3 fromRecord(const Record& r);
};

// Comissiones (COMI)
struct Comissiones {
    static constexpr const char* Label = "Comissiones";
    qint64 rowId = 0;
    QString NUMEROVENDEDOR; // STRING(10)
    QString CODIGOCOMPANIA; // STRING(10)
    QString CALCULO;        // STRING(100)
    QString CALCULO2;       // STRING(100)
    QString CALCULO3;       // STRING(100)

    Record toRecord() const;
    static Comissiones fromRecord(const Record& r);
};

} // namespace vexa::storage
