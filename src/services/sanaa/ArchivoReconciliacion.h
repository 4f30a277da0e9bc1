#pragma once

#include "platform/DeploymentSettings.h"
#include "platform/net/FtpClient.h"
#include "platform/storage/Rows.h"
#include "services/sanaa/CamposFijos.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

// The reconciliation file of a day's SANAA payments: one 59-byte record and CR LF per unreversed payment of
// the date, named by bank code, date and file number; and its upload to the bank's FTP server.
namespace vexa::sanaa {

namespace ere {
inline constexpr CampoFijo CODIGOBANCO{1, 1}, AVISO{2, 10}, BCID{12, 20}, CONFIRMACION{32, 10}, FECHA{42, 8},
    MONTO{50, 10};
inline constexpr int Largo = 59;
} // namespace ere

// The file's name (for bank "1", 20 May 2015 and file number "01": "12015052001.txt"); false with a message
// naming the setting when the bank code is blank, or the bank code or file number hold anything but letters
// and digits.
bool nombreArchivoReconciliacion(const storage::Configuracion& config, const QDate& fecha, QString* nombre,
                                 QString* error);

// The records of the rows (already those of the date) that are not reversed; false with a message when a
// notice or an amount does not fit its field.
bool contenidoReconciliacion(const QVector<storage::SanaaAuditoria>& filas, const storage::Configuracion& config,
                             const QDate& fecha, QByteArray* contenido, QString* error);

// CrearArchivoReconciliacion: the date's rows read from the audit table, the file written in one step in
// `carpeta` (an existing file of that name replaced). On success `ruta` is the file's path.
bool CrearArchivoReconciliacion(const storage::Configuracion& config, const QDate& fecha,
                                const QString& carpeta, QString* ruta, QString* error);

// Whether the date's closing was made: its reconciliation file is in `carpeta` (the closing writes it before
// it offers the upload, which leaves no trace of its own). False when no name can be made.
bool cierreHecho(const storage::Configuracion& config, const QDate& fecha, const QString& carpeta);

// The upload of the file: the server (host or host:port, 21 by default), the user (blank: "anonymous" with
// the deployment's CorreoFTPAnonimo as password), passive or active mode, change to "/", put under its name.
bool trabajoFtp(const storage::Configuracion& config, const DeploymentSettings& deployment,
                const QString& rutaArchivo, net::FtpJob* job, QString* error);

} // namespace vexa::sanaa
