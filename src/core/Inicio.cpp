#include "core/Inicio.h"

#include "platform/update/UpdateObject.h"

#include "platform/SecretBox.h"
#include "platform/System.h"
#include "platform/WorkFolder.h"
#include "platform/net/NetLog.h"
#include "platform/storage/Storage.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInicio, "vexa.inicio")

namespace vexa {

namespace {
constexpr char kServiciosPublicosPath[] = "/integracionvexa/serviciospublicos.php";
}

Inicio::Inicio(ProcessState& glo) : glo_(glo) {}

Inicio::~Inicio() {
    if (started_)
        terminar();
}

ProcessState::NetLog Inicio::nivelLogRed(const QStringList& arguments) {
    auto has = [&](const char* s) { return arguments.contains(QLatin1String(s), Qt::CaseInsensitive); };
    if (has("/netnolog"))
        return ProcessState::NetLog::None;
    if (has("/netall"))
        return ProcessState::NetLog::All;
    if (has("/nettalklogerrors"))
        return ProcessState::NetLog::TalkErrors;
    if (has("/nettalklog"))
        return ProcessState::NetLog::Talk;
    if (has("/neterrors"))
        return ProcessState::NetLog::Errors;
    return ProcessState::NetLog::None;
}

void Inicio::leerQuorest(const IniFile& q, ProcessState& glo) {
    glo.CORTEPAPELTM = q.intValue("TM", "Corte", 1);
    glo.LFTM = q.intValue("TM", "LF", 5);
    glo.IMPRIMIRARCHIVO = q.intValue("imprimirarchivo", "imprimir", 0);
    glo.NOMBREARCIVO = q.value("imprimirarchivo", "nombre", QString()).left(255);
    glo.UsuariosCompartidos = q.intValue("Usuarios", "Compartidos", 0);
    if (glo.UsuariosCompartidos == 1)
        glo.CarpetaUsuarios = workfolder::resolve(q.value("Usuarios", "direccion", ".\\"));
    else
        glo.CarpetaUsuarios = workfolder::get(); // "HERE": the current folder
}

namespace {
// Files of the terminal that others on the machine must not read: one left wider by an older version or by
// hand is tightened, with a line in the log.
void tightenFiles(const QString& folder, const QStringList& names) {
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (systemos::tightenToOwner(path))
            qCWarning(lcInicio).noquote() << "El archivo" << name
                                          << "era legible por otros usuarios: ahora solo por el del terminal (0600)";
    }
}
} // namespace

bool Inicio::iniciar(const QString& workFolder, const QStringList& arguments, QString* error) {
    started_ = true;
    workfolder::set(workFolder);
    // Every file the terminal creates from here on is its user's only; the ones already there are tightened.
    systemos::privateNewFiles();
    // One terminal per working folder, before anything in it is read or written: a second start must not
    // touch the tables, nor re-query or drop the sales the running terminal has in flight.
    QString why;
    const WorkFolderLock::Result locked = lock_.take(workfolder::get(), &why);
    if (locked != WorkFolderLock::Result::Taken) {
        const QString folder = QDir::toNativeSeparators(workfolder::get());
        why = locked == WorkFolderLock::Result::HeldElsewhere
                  ? QStringLiteral("El terminal ya esta abierto en esta carpeta de trabajo (%1). Use la ventana "
                                   "que ya esta abierta; este segundo inicio se cierra sin tocar sus datos.")
                        .arg(folder)
                  : QStringLiteral("No se puede comprobar si el terminal ya esta abierto en la carpeta de trabajo "
                                   "%1: %2")
                        .arg(folder, why);
        qCCritical(lcInicio).noquote() << why;
        if (error)
            *error = why;
        return false;
    }
    tightenFiles(workfolder::get(), {QStringLiteral("vexa.db"), QStringLiteral("vexa.db-wal"),
                                     QStringLiteral("vexa.db-shm"), QStringLiteral("vexa.key"),
                                     QStringLiteral("vexa-deployment.ini"), QStringLiteral("quorest.ini"),
                                     QStringLiteral("vexa.INI"), QStringLiteral("vexa-usuarios.db")});

    // The INI manager on vexa.INI (report preview settings).
    vexaIni_.setPath(workfolder::resolve("vexa.INI"));
    if (!vexaIni_.load())
        qCWarning(lcInicio) << "vexa.INI no se puede leer; se usan los valores por omision";
    pasos_ << "vexa.INI";

    // The installation's key and deployment settings come before the tables: stored secrets are sealed with it.
    if (!SecretBox::setUpInstallation(workfolder::resolve("vexa.key"), error))
        return false;
    deployment_ = DeploymentSettings(workfolder::resolve(DeploymentSettings::FileName));
    if (!deployment_.load(error))
        return false;
    {
        // Secrets written by hand are sealed now, not at the next write; a file others can read is narrowed.
        QStringList changes;
        QString problem;
        if (!deployment_.sealAndTighten(&changes, &problem))
            qCWarning(lcInicio).noquote() << problem;
        for (const QString& line : changes)
            qCWarning(lcInicio).noquote() << line;
    }
    pasos_ << "despliegue";

    storage::Error dbError;
    if (!storage::Database::open(workfolder::get(), &dbError)) {
        if (error)
            *error = dbError.message;
        return false;
    }
    tablesOpen_ = true;
    pasos_ << "tablas";

    glo_.netLog = nivelLogRed(arguments);
    // The network clients log at the level the switches choose, from here until shut-down.
    net::setLogLevel(net::logLevelFromArguments(arguments));
    if (net::logLevel() != net::LogLevel::None)
        qCInfo(net::lcNet) << "Registro de red activo, vexa " VEXA_VERSION;
    pasos_ << "red";

    // Brand 1.
    glo_.Marca = 1;
    glo_.TEXTWWW = deployment_.value("TextoWWW").left(49);
    glo_.TextoRecargaPor = QStringLiteral("Recarga por RED ZUN");
    pasos_ << "marca";

    // Lottery / public services API.
    const QString jpsHost = deployment_.value("JpsServidor");
    glo_.URLServiciosPublicos = jpsHost.isEmpty() ? QString() : "http://" + jpsHost + kServiciosPublicosPath;
    glo_.JpsRecaudador = deployment_.value("JpsRecaudador");
    glo_.JpsEstablecimiento = deployment_.value("JpsEstablecimiento");
    glo_.JpsUsuario = deployment_.value("JpsUsuario");
    glo_.JpsClave = deployment_.value("JpsClave");
    glo_.JpsEntidad.clear();
    pasos_ << "loteria";

    glo_.ExistenciaEnCache = 0;

    IniFile quorest(workfolder::resolve(".\\quorest.ini"));
    if (!quorest.load())
        qCWarning(lcInicio) << "quorest.ini no se puede leer; se usan los valores por omision";
    leerQuorest(quorest, glo_);
    tightenFiles(glo_.CarpetaUsuarios, {QStringLiteral("vexa-usuarios.db"), QStringLiteral("vexa-usuarios.db-journal")});
    pasos_ << "quorest.ini";
    if (login_.setPath && !login_.setPath(glo_.CarpetaUsuarios, error))
        return false;
    pasos_ << "carpeta de usuarios";

    glo_.ImpresoraPredeterminada = systemos::defaultPrinterName().left(255);
    pasos_ << "impresora predeterminada";

    // The update kit's options, in their order (the registry folder does nothing here).
    glo_.ObjetoActualizacion = update::UpdateObject{};
    glo_.ObjetoActualizacion.setStartupOptions(QStringLiteral(VEXA_VERSION));
    pasos_ << "actualizacion";

    if (login_.createTables) {
        if (!login_.createTables(error))
            return false;
        loginOpen_ = true;
    }
    glo_.NombreAplicacion = QStringLiteral("QRCliente");
    pasos_ << "usuarios";

    dragWasOn_ = systemos::dragFullWindows();
    if (dragWasOn_)
        systemos::setDragFullWindows(false);
    pasos_ << "ventanas";

    // A fresh install creates its configuration record from the deployment's first values.
    if (provision_ && !provision_(deployment_, error))
        return false;
    pasos_ << "configuracion";
    return true;
}

void Inicio::terminar() {
    if (!started_)
        return;
    started_ = false;
    if (net::logLevel() != net::LogLevel::None)
        qCInfo(net::lcNet) << "Registro de red cerrado";
    net::setLogLevel(net::LogLevel::None);
    pasos_ << "cerrar red";
    if (loginOpen_ && login_.closeTables)
        login_.closeTables();
    loginOpen_ = false;
    pasos_ << "cerrar usuarios";
    if (dragWasOn_)
        systemos::setDragFullWindows(true);
    pasos_ << "restaurar ventanas";
    // Windows that keep their place write vexa.INI themselves as they close (read, changed, written at
    // once); the copy read at start-up is not written back over them.
    pasos_ << "cerrar vexa.INI";
    if (tablesOpen_)
        storage::Database::close();
    tablesOpen_ = false;
    pasos_ << "cerrar tablas";
    lock_.release(); // another terminal may start in the folder from here on
}

} // namespace vexa
