// The main window and the update kit: the download window it opens, and the notices of the auto-update and
// download windows (a new version found, a download to start, the installer started).
#include "app/ui/MainWindow.h"

#include "core/ui/SafeDownload.h"
#include "platform/WorkFolder.h"
#include "platform/storage/Clock.h"
#include "platform/ui/BrowserModule.h"
#include "platform/update/InstallOutcome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace vexa::ui {

update::KitEnvironment MainWindow::entornoActualizacion() {
    if (entorno_.actualizacion)
        return entorno_.actualizacion();
    update::KitEnvironment e;
    e.quorest = entorno_.quorest;
    e.program = QCoreApplication::applicationFilePath();
    e.installer = QCoreApplication::applicationDirPath() + QStringLiteral("/safeupdateinstaller");
    e.workdir = workfolder::get();
    e.arguments = QCoreApplication::arguments().mid(1);
    e.pid = QCoreApplication::applicationPid();
    e.publicKey = update::builtInPublicKey();
    // The program refuses a module of another version: the update replaces the module where the program
    // takes it from (in the installed layout, lib/vexa/).
    const QString module = browsermodule::installedPath();
    e.companions = {module.isEmpty() ? browsermodule::fileName() : module};
    e.launcher = &lanzador_;
    e.today = &storage::clock::today;
    e.proxy = proxy();
    return e;
}

QWidget* MainWindow::abrirDescarga(const QString& p1, const QString& p2, const QString& p3) {
    if (terminada_)
        return nullptr;
    QPointer<MainWindow> self(this);
    SafeDownload* w = SafeDownload::abrir(
        glo_.ObjetoActualizacion, entornoActualizacion(), glo_.URLActualizacionXML, glo_.URLActualizacionEXE, p1,
        p2, p3,
        [self](int aviso) {
            if (self)
                QCoreApplication::postEvent(self, new QEvent(QEvent::Type(aviso)));
        },
        this);
    if (w && p3.trimmed() != QLatin1String("1"))
        w->alFrente();
    return w;
}

// What this start found of the installation, told once, in the log this window shows: a web-engine module of
// another version (the update window then offers to install it again), and an update that did not take (told
// to the clerk as well; that version is not offered again in this run).
void MainWindow::avisosAlAbrir() {
    update::UpdateObject& kit = glo_.ObjetoActualizacion;
    const QString programa = kit.text(update::PROGRAMVERSION);
    const QString modulo =
        entorno_.moduloDeOtraVersion ? entorno_.moduloDeOtraVersion() : browsermodule::otherVersionFound();
    if (!modulo.isEmpty()) {
        kit.setOtherVersion(browsermodule::fileName(), modulo);
        glo_.MENSAJESERVIDOR.prepend(
            QStringLiteral("El modulo del navegador (%1) es de la version %2 y el programa "
                           "de la %3: las paginas se muestran sin el motor web. Actualizar "
                           "Programa lo instala de nuevo.\r\n")
                .arg(browsermodule::fileName(), modulo, programa));
    }
    if (const auto fallida = update::takeFailedInstall(workfolder::get(), programa)) {
        kit.setFailedVersion(fallida->version);
        const QString texto = QStringLiteral("La version %1 no se pudo instalar: %2. Sigue la version %3.")
                                  .arg(fallida->version, fallida->why, fallida->from);
        glo_.MENSAJESERVIDOR.prepend(texto + QStringLiteral("\r\n"));
        kit.log(texto);
        // Once the window is up and running, as the clerk's first message.
        QTimer::singleShot(0, this, [this, texto] {
            if (!terminada_)
                mostrar(QStringLiteral("Actualizar Programa"), texto);
        });
    }
    refrescarMensajes();
}

void MainWindow::customEvent(QEvent* event) {
    const int type = int(event->type());
    if (type == update::NewVersionFound || type == update::StartDownload || type == update::InstallerStarted) {
        avisoActualizacion(type);
        return;
    }
    QMainWindow::customEvent(event);
}

void MainWindow::avisoActualizacion(int aviso) {
    if (terminada_)
        return;
    update::UpdateObject& kit = glo_.ObjetoActualizacion;
    switch (aviso) {
    case update::NewVersionFound:
        if (kit.number(update::NEWVERSIONFOUND) != 1)
            return;
        if (EstadoActualizacion_ == 0) {
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(update::StartDownload)));
            EstadoActualizacion_ = 1;
        } else if (EstadoActualizacion_ == 1) {
            if (kit.number(update::DOWNTHREAD) == 0) {
                VersionActualizacion_ = kit.text(update::NEWVERSION).left(40);
                kit.set(update::OFFERVERSION, VersionActualizacion_);
                kit.set(update::OFFERNOW, qint64(1));
                abrirDescarga(QStringLiteral("1"), QString(), QStringLiteral("1"));
                EstadoActualizacion_ = 2;
            }
        } else if (EstadoActualizacion_ == 2) {
            kit.set(update::OFFERNOW, qint64(0));
            EstadoActualizacion_ = 0;
        } else {
            EstadoActualizacion_ = 0;
        }
        return;
    case update::StartDownload:
        if (kit.number(update::DOWNTHREAD) == 0) {
            kit.setWindow(update::MAINTHREAD, this);
            kit.set(update::OFFERNOW, qint64(0));
            abrirDescarga(QStringLiteral("1"), kit.text(update::NOTIFYVERSION), QStringLiteral("1"));
        }
        return;
    case update::InstallerStarted:
        // The installer waits for this program to end; a sale window still open is let finish first.
        if (modales_ > 0) {
            salidaPendiente_ = true;
            return;
        }
        terminar();
        return;
    }
}

} // namespace vexa::ui
