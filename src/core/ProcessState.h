#pragma once

#include "core/GrupoSanaa.h"
#include "core/OfertaYuplon.h"
#include "platform/update/UpdateObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

namespace vexa {

// The process-wide state of the terminal: the program's globals, the service hosts and the port pools.
// One object, owned by the start-up code and handed to whoever needs it; touched only on the GUI thread.
// Each member keeps the program's name for it; numbers are 64-bit, money in cents.
struct ProcessState {
    // Brand and receipt texts
    qint64 Marca = 1;
    QString TEXTWWW;          // website line printed on receipts (deployment setting)
    QString TextoRecargaPor;  // "Recarga por RED ZUN"
    QString MSG1;             // receipt footer lines written by the PIN reply dispatchers
    QString MSG2;
    QString MENSAJESERVIDOR;  // the server's message log, newest first

    // Lottery / public services API
    QString URLServiciosPublicos;
    QString JpsRecaudador;
    QString JpsEstablecimiento;
    QString JpsUsuario;
    QString JpsClave;         // secret: never logged or shown
    QString JpsEntidad;

    qint64 ExistenciaEnCache = 0;
    qint64 ExistenciaMov = 0;

    // Receipt switches from quorest.ini
    qint64 CORTEPAPELTM = 1;
    qint64 LFTM = 5;
    qint64 IMPRIMIRARCHIVO = 0;
    QString NOMBREARCIVO;
    QString ImpresoraPredeterminada;  // default printer remembered at start-up

    // Users' folder of the login kit, from quorest.ini [Usuarios]
    qint64 UsuariosCompartidos = 0;
    QString CarpetaUsuarios;          // "HERE" or the [Usuarios] direccion folder, resolved

    QString NombreAplicacion = QStringLiteral("QRCliente");

    // Copied from the configuration record by the main window
    qint64 NoUsarLoginEnVenta = 0;
    qint64 VistaPreliminarPin = 0;
    qint64 USAUSAURLVENTA = 0;
    qint64 MOSTRARSALDO = 0;
    qint64 SaldoSilencioso = 0;
    QString NUMEROBNCR;
    QString IP_PUBLICA;
    QString ArchivoFTP;
    qint64 TipoAutenticacionProxy = 0;
    QString ProxyUsername;            // quorest.ini [proxy] Usuario, edited in the configuration window
    QString ProxyPassword;            // quorest.ini [proxy] Clave (stored sealed); secret: never logged or shown
    qint64 CanUseProxy = 0;           // quorest.ini [proxy] UsaProxy
    QString ImpresoraActual;          // the process's current printer, chosen in the configuration window

    // Update options (handed to the update windows)
    QString URLActualizacionXML;
    QString URLActualizacionEXE;
    update::UpdateObject ObjetoActualizacion; // the update kit's numbered options

    // Service hosts
    QString ServidorActual;
    QString ServidorIP2;
    QString ServidorIP3;
    QString ServidorReserva1, ServidorReserva2, ServidorReserva3, ServidorReserva4;
    QString ServidorPines, ServidorPinesAlterno, ServidorPinesRespaldo;
    QString ServidorKolbi, ServidorKolbiAlterno;
    QString ServidorFullmovil, ServidorFullmovilAlterno;
    QString ServidorTuyo;
    QString ServidorPredeterminado, ServidorSistema, ServidorWeb; // built-in hosts (deployment)

    // Port pools, filled once at start; each entry is a port number as text
    QStringList QKP, QPSP, QFP, QTP;
    qint64 PuertoReplyIP = 11014; // port of the address discovery on ServidorPredeterminado (deployment)
    qint64 PuertoWeb = 7774;      // port of the HTTP top-up service on ServidorWeb (deployment)
    // The day-detail service: the daily report's host, and the port of both sales reports (deployment)
    QString ServidorDetalle;
    qint64 PuertoDetalle = 80;

    // The value of the PIN being sold, written by the value buttons of the sale windows
    qint64 MontoVenta = 0;

    // Network log level chosen by the command line switches
    enum class NetLog { None, Talk, TalkErrors, Errors, All } netLog = NetLog::None;

    // Login handles of open sign-ins, newest first; APPNUM is the front
    QVector<qint64> colaAPPNUM;
    qint64 APPNUM = 0;

    // SANAA bill payments: the last paid bill (printed by its receipt) and the closing date (a day number)
    GrupoSanaa MOD;
    qint64 MODFecha = 0;
    // QMO: the Yuplon offers last fetched, sorted by code, and the current offer (the row last selected)
    QVector<OfertaYuplon> QMO;
    OfertaYuplon QMOActual;
};

} // namespace vexa
