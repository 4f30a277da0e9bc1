/*
 * Produces the reconciliation file of one date and prepares its upload. The creating function
 * first makes the file name from the configuration, then reads the date's rows, puts them in the
 * order they were added, turns them into fixed-width records and writes the file. The same name
 * rule later answers whether the date was closed, so a changed bank code or file number makes it
 * look for another file. Nothing is kept in memory between calls: results go out through pointers,
 * filled only on success, and failures leave a Spanish text in `error`.
 */
#include "services/sanaa/ArchivoReconciliacion.h"

#include "platform/storage/Clock.h"
#include "services/sanaa/AuditoriaSanaa.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace vexa::sanaa {

namespace {
// An empty text passes, so the caller tests the bank code for blank on its own, while a blank file
// number is accepted: bank "1" on 20 May 2015 then gives "120150520.txt". The limit of 127 shuts
// out accented letters, which isLetterOrNumber alone would let through.
bool letrasODigitos(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}
} // namespace

bool nombreArchivoReconciliacion(const storage::Configuracion& config, const QDate& fecha, QString* nombre,
                                 QString* error) {
    const QString banco = config.CODIGOBANCO.trimmed();
    const QString numero = config.NUMEROARCHIVO.trimmed();
    if (banco.isEmpty()) {
        *error = QStringLiteral("Falta el codigo de banco (CODIGOBANCO) en la configuracion.");
        return false;
    }
    if (!letrasODigitos(banco)) {
        *error = QStringLiteral("El codigo de banco (CODIGOBANCO) solo puede tener letras o digitos.");
        return false;
    }
    if (!letrasODigitos(numero)) {
        *error = QStringLiteral("El numero de archivo (NUMEROARCHIVO) solo puede tener letras o digitos.");
        return false;
    }
    *nombre = banco + fecha.toString(QStringLiteral("yyyyMMdd")) + numero + QStringLiteral(".txt");
    return true;
}

// One row that does not fit stops the whole file, and `contenido` then stays as it was. A date
// with no unreversed rows succeeds with empty content.
bool contenidoReconciliacion(const QVector<storage::SanaaAuditoria>& filas, const storage::Configuracion& config,
                             const QDate& fecha, QByteArray* contenido, QString* error) {
    QByteArray out;
    const QByteArray banco = textoFijo(config.CODIGOBANCO.trimmed(), ere::CODIGOBANCO.ancho);
    const QByteArray dia = textoFijo(fecha.toString(QStringLiteral("yyyyMMdd")), ere::FECHA.ancho);
    for (const storage::SanaaAuditoria& f : filas) {
        if (f.Reversado != 0)
            continue;
        QByteArray aviso, monto;
        // Numbers are refused when too wide, whereas texts are cut by textoFijo: a shortened
        // notice or amount would be a different number. Notice 123 becomes "0000000123"; eleven
        // digits fail.
        if (!cerosFijos(f.NUMERODEAVISO, ere::AVISO.ancho, &aviso)) {
            *error = QStringLiteral("El aviso %1 no cabe en el archivo de reconciliacion.").arg(f.NUMERODEAVISO);
            return false;
        }
        if (!cerosFijos(f.MONTO, ere::MONTO.ancho, &monto)) {
            *error = QStringLiteral("El monto del aviso %1 no cabe en el archivo de reconciliacion.")
                         .arg(f.NUMERODEAVISO);
            return false;
        }
        // The fields adjoin and fill the record exactly: 1 + 10 + 20 + 10 + 8 + 10 = 59 bytes. CR
        // LF comes on top of that length.
        QByteArray r(ere::Largo, ' ');
        poner(r, ere::CODIGOBANCO, banco);
        poner(r, ere::AVISO, aviso);
        poner(r, ere::BCID, textoFijo(f.BCID, ere::BCID.ancho));
        poner(r, ere::CONFIRMACION, textoFijo(f.CONFIRMACION, ere::CONFIRMACION.ancho));
        poner(r, ere::FECHA, dia);
        poner(r, ere::MONTO, monto);
        out += r + "\r\n";
    }
    *contenido = out;
    return true;
}

bool CrearArchivoReconciliacion(const storage::Configuracion& config, const QDate& fecha,
                                const QString& carpeta, QString* ruta, QString* error) {
    QString nombre;
    // Checked before the table is read, so a bad setting fails without touching storage or disk.
    if (!nombreArchivoReconciliacion(config, fecha, &nombre, error))
        return false;
    QString lectura;
    const QVector<storage::SanaaAuditoria> filas =
        pagosDelDia(storage::clock::dayNumber(fecha), OrdenCierre::Aviso, &lectura);
    // pagosDelDia returns a list even when reading fails, so only this text tells a failed read
    // from a day without payments. Without the test an empty file could be written and the date
    // would count as closed.
    if (!lectura.isEmpty()) {
        *error = QStringLiteral("No se pudieron leer los pagos del SANAA: %1").arg(lectura);
        return false;
    }
    // The file keeps the order in which the date's rows were added.
    QVector<storage::SanaaAuditoria> enOrden = filas;
    std::stable_sort(enOrden.begin(), enOrden.end(), [](const auto& a, const auto& b) { return a.rowId < b.rowId; });
    QByteArray contenido;
    if (!contenidoReconciliacion(enOrden, config, fecha, &contenido, error))
        return false;
    const QString path = QDir(carpeta).filePath(nombre);
    // QSaveFile writes to a temporary file and commit() puts it in place, so a failed or short
    // write leaves an earlier file of that name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contenido) != contenido.size() || !file.commit()) {
        *error = QStringLiteral("No se pudo escribir el archivo de reconciliacion %1: %2")
                     .arg(path, file.errorString());
        return false;
    }
    // Done after the commit, and its result is not checked: the call still succeeds if the
    // permissions cannot be changed.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    *ruta = path;
    return true;
}

// Looks only at the file's existence, not its content; the message about a bad setting is dropped.
bool cierreHecho(const storage::Configuracion& config, const QDate& fecha, const QString& carpeta) {
    QString nombre, error;
    return nombreArchivoReconciliacion(config, fecha, &nombre, &error) && QFileInfo::exists(QDir(carpeta).filePath(nombre));
}

bool trabajoFtp(const storage::Configuracion& config, const DeploymentSettings& deployment,
                const QString& rutaArchivo, net::FtpJob* job, QString* error) {
    QString servidor = config.FTPSERVER.trimmed();
    quint16 puerto = 21;
    const int dos = servidor.lastIndexOf(QLatin1Char(':'));
    // A port is split off only when there is exactly one colon, not in first place, and no
    // bracket: "host:2121" gives host and 2121. An IPv6 address, with its several colons, stays
    // whole and keeps port 21.
    if (dos > 0 && !servidor.contains(QLatin1Char(']')) && servidor.count(QLatin1Char(':')) == 1) {
        const qint64 p = numeroDeTexto(servidor.mid(dos + 1));
        // numeroDeTexto gives 0 for an empty or non-numeric text, so "host:" and "host:abc" are
        // refused here too.
        if (p < 1 || p > 65535) {
            *error = QStringLiteral("El puerto del servidor FTP (FTPSERVER) no es un numero de 1 a 65535.");
            return false;
        }
        puerto = quint16(p);
        servidor = servidor.left(dos);
    }
    if (servidor.isEmpty()) {
        *error = QStringLiteral("Falta el servidor FTP (FTPSERVER) en la configuracion.");
        return false;
    }
    net::FtpJob j;
    j.host = servidor;
    j.port = puerto;
    // The user alone decides the kind of login: when it is blank, FTPCLAVE is ignored even if
    // filled in.
    if (config.FTPUSUARIO.trimmed().isEmpty()) {
        j.user = QStringLiteral("anonymous");
        j.password = deployment.value(QStringLiteral("CorreoFTPAnonimo"));
    } else {
        j.user = config.FTPUSUARIO.trimmed();
        j.password = config.FTPCLAVE.trimmed();
    }
    j.passive = config.USEMODOPASIVO != 0;
    j.remoteFolder = QStringLiteral("/");
    j.localFile = rutaArchivo;
    // The remote name comes from the local path, so both ends use the name made by
    // nombreArchivoReconciliacion.
    j.remoteName = QFileInfo(rutaArchivo).fileName();
    *job = j;
    return true;
}

} // namespace vexa::sanaa
