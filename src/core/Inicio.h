// core: the second layer, above platform: start-up and shut-down, configuration, sign-in, the process-wide
// state, the records of operations in flight and the update logic. Uses platform only; no Widgets here or in
// its subfolders but ui/, whose windows need nothing above core.
#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/IniFile.h"
#include "platform/WorkFolderLock.h"

#include <QStringList>
#include <functional>

namespace vexa {

// The program's start-up and shut-down around the main window (InicioPrograma).
// iniciar() runs every step up to the point where the main window opens; terminar() undoes them in reverse.
// The steps that need windows (application icon, log-off handlers) belong to the application; the login kit's
// steps are handed in as hooks so the start-up order stays in one place.
class Inicio {
public:
    struct LoginHooks {
        std::function<bool(const QString& usersFolder, QString* error)> setPath; // users' folder
        std::function<bool(QString* error)> createTables;                       // language file, own tables, name
        std::function<void()> closeTables;
    };
    // The fresh-install provisioning of the configuration record; false stops the start.
    using ProvisionConfig = std::function<bool(const DeploymentSettings&, QString* error)>;

    explicit Inicio(ProcessState& glo);
    ~Inicio();

    void setLoginHooks(LoginHooks hooks) { login_ = std::move(hooks); }
    void setProvisionConfig(ProvisionConfig p) { provision_ = std::move(p); }

    // workFolder: the terminal's working folder (".\"); arguments: the command line.
    // False with a Spanish message when the program cannot start (the message names the file at fault), or
    // when a terminal is already running in the folder: then nothing of the folder has been read or written.
    bool iniciar(const QString& workFolder, const QStringList& arguments, QString* error);
    void terminar();

    // The steps run so far, in order ("vexa.INI", "tablas", ...): for the log and the tests.
    const QStringList& pasos() const { return pasos_; }

    IniFile& vexaIni() { return vexaIni_; }
    DeploymentSettings& deployment() { return deployment_; }

    // Reads the quorest.ini switches of start-up into glo (receipt cut and feeds, print-to-file, users' folder).
    static void leerQuorest(const IniFile& quorest, ProcessState& glo);
    static ProcessState::NetLog nivelLogRed(const QStringList& arguments);

private:
    ProcessState& glo_;
    LoginHooks login_;
    ProvisionConfig provision_;
    WorkFolderLock lock_; // held from the start until terminar()
    IniFile vexaIni_;
    DeploymentSettings deployment_;
    QStringList pasos_;
    bool tablesOpen_ = false;
    bool loginOpen_ = false;
    bool dragWasOn_ = false;
    bool started_ = false;
};

} // namespace vexa
