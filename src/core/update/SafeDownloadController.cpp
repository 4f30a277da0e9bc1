/*
 * Runs an update as a sequence of states: look, offer, download, install, close. UpdateKit does
 * the work and reports through signals; each handler fills the texts of vista_ and calls poner,
 * which sets the button flags and tells the window to redraw. An automatic look ends silently when
 * there is no news, while one asked for by the clerk, or one given a version to offer, shows its
 * outcome. Every path that the controller ends itself goes through terminar, which asks the window
 * to close; cerrar serves the opposite case, a window already closing.
 */
#include "core/update/SafeDownloadController.h"

namespace vexa::update {

SafeDownloadController::SafeDownloadController(UpdateObject& object, KitEnvironment environment, QString feedUrl,
                                               QString programUrl, const QString&, const QString& p2,
                                               const QString& p3, std::function<void(int)> postToMain,
                                               QObject* parent)
    : QObject(parent), object_(object), kit_(new UpdateKit(object, std::move(environment), this)),
      feedUrl_(std::move(feedUrl)), programUrl_(std::move(programUrl)), automatico_(p3.trimmed() == QLatin1String("1")),
      postToMain_(std::move(postToMain)) {
    // An explicit p2 wins over the version left in the options. Later code tests only whether
    // aOfrecer_ is empty; the version shown and downloaded is the one in the feed.
    if (!p2.trimmed().isEmpty())
        aOfrecer_ = p2.trimmed();
    else if (object_.number(OFFERNOW) == 1)
        aOfrecer_ = object_.text(OFFERVERSION).trimmed();
    connect(kit_, &UpdateKit::lookDone, this, &SafeDownloadController::onLook);
    connect(kit_, &UpdateKit::progress, this, [this](qint64 received, qint64 total) {
        vista_.received = received;
        // When the transfer gives no size, the total from the feed keeps the progress bar
        // meaningful.
        vista_.total = total > 0 ? total : kit_->feed().totalSize();
        emit cambio();
    });
    connect(kit_, &UpdateKit::downloaded, this, [this] {
        // Any value other than 1 goes straight to the installer with no further question.
        if (object_.number(ASKBEFOREINSTALL) == 1) {
            vista_.info3 = QStringLiteral("La version %1 se descargo y verifico.").arg(kit_->feed().version);
            vista_.status = QStringLiteral("Presione Install para instalarla: el programa se cerrara y volvera a "
                                           "abrirse.");
            poner(Estado::Instalar);
        } else {
            instalar();
        }
    });
    connect(kit_, &UpdateKit::downloadFailed, this, [this](const QString& message) { mostrarResultado(message); });
}

// The buttons follow from the state alone, so no two states can leave a mixed set; Instalando and
// Cerrada show none. Since cambio is emitted here, callers must fill the texts of vista_ before
// the call.
void SafeDownloadController::poner(Estado estado) {
    estado_ = estado;
    vista_.yes = estado == Estado::Oferta;
    vista_.no = estado == Estado::Oferta;
    vista_.noUpgradePrompt = estado == Estado::Oferta;
    vista_.ok = estado == Estado::Resultado;
    vista_.cancel = estado == Estado::Descargando || estado == Estado::Buscando;
    vista_.progress = estado == Estado::Descargando;
    vista_.install = estado == Estado::Instalar;
    vista_.cancel2 = estado == Estado::Instalar;
    emit cambio();
}

void SafeDownloadController::iniciar() {
    vista_.info = QStringLiteral("Actualizacion de %1, version instalada %2.")
                      .arg(object_.text(PROGRAMNAME), object_.text(PROGRAMVERSION));
    vista_.status = QStringLiteral("Checking for new version....");
    poner(Estado::Buscando);
    kit_->look(feedUrl_);
}

void SafeDownloadController::onLook(UpdateKit::Look result, const QString& message) {
    // Done before the switch, so it happens for every outcome, a failed look included.
    kit_->recordLook();
    const QString version = kit_->feed().version;
    switch (result) {
    case UpdateKit::Look::NewVersion:
    case UpdateKit::Look::Reinstall:
        reinstalar_ = result == UpdateKit::Look::Reinstall;
        mensaje_ = message;
        if (version.trimmed() == object_.failedVersion().trimmed()) {
            // It failed to install before this start: not again in this run.
            if (automatico_ && aOfrecer_.isEmpty())
                terminar();
            else
                mostrarResultado(QStringLiteral("La version %1 no se pudo instalar al abrir el programa: se "
                                                "ofrecera de nuevo en el proximo inicio.")
                                     .arg(version));
            return;
        }
        // An explicit request is offered even if the clerk once chose to skip this version,
        // because the skip test comes after this return.
        if (!aOfrecer_.isEmpty() || !automatico_) {
            ofrecer();
            return;
        }
        if (kit_->skipVersion().trimmed() == version) {
            terminar(); // the clerk asked not to be offered this version again
            return;
        }
        // An automatic look does not offer here: it leaves the version in the options, notifies
        // the main window and closes, without downloading anything.
        object_.set(NEWVERSIONFOUND, qint64(1));
        object_.set(NEWVERSION, version);
        object_.set(NOTIFYVERSION, version);
        if (postToMain_)
            postToMain_(NewVersionFound);
        terminar();
        return;
    case UpdateKit::Look::Refused:
        mostrarResultado(message); // a newer version that fails a check is always shown
        return;
    case UpdateKit::Look::UpToDate:
    case UpdateKit::Look::Failed:
        if (automatico_ && aOfrecer_.isEmpty()) {
            terminar();
            return;
        }
        mostrarResultado(message);
        return;
    }
}

void SafeDownloadController::mostrarResultado(const QString& text) {
    vista_.info2 = text;
    vista_.status = text;
    poner(Estado::Resultado);
}

void SafeDownloadController::ofrecer() {
    const QString version = kit_->feed().version;
    vista_.info2 = reinstalar_ ? mensaje_ : QStringLiteral("Hay una version nueva: %1.").arg(version);
    // Any value other than 1 skips the question and starts the download at once.
    if (object_.number(ASKUSER) == 1) {
        vista_.status =
            reinstalar_ ? QStringLiteral("Desea descargar e instalar de nuevo la version %1?").arg(version)
                        : QStringLiteral("Desea descargar e instalar la version %1?").arg(version);
        poner(Estado::Oferta);
        return;
    }
    descargar();
}

// The check box value is ignored on Yes: accepting the version stores no skip.
void SafeDownloadController::si(bool) {
    if (estado_ == Estado::Oferta)
        descargar();
}

void SafeDownloadController::no(bool noVolverAPreguntar) {
    // Ignores a click that arrives once the offer has gone, so that it cannot store a skip or
    // close a later step.
    if (estado_ != Estado::Oferta)
        return;
    if (noVolverAPreguntar)
        kit_->setSkipVersion(kit_->feed().version);
    terminar();
}

void SafeDownloadController::descargar() {
    vista_.status = QStringLiteral("Descargando la version %1...").arg(kit_->feed().version);
    vista_.received = 0;
    vista_.total = kit_->feed().totalSize();
    poner(Estado::Descargando);
    kit_->download(programUrl_, kit_->feed());
}

void SafeDownloadController::ok() {
    if (estado_ == Estado::Resultado)
        terminar();
}

void SafeDownloadController::cancelar() {
    if (estado_ != Estado::Descargando && estado_ != Estado::Buscando)
        return;
    kit_->cancel();
    terminar();
}

// Called by the Install button, or directly after the download when no confirmation is asked. A
// failure becomes a result that the clerk closes with OK.
void SafeDownloadController::instalar() {
    QString error;
    if (!kit_->install(&error)) {
        mostrarResultado(error);
        return;
    }
    vista_.status = QStringLiteral("Instalando: el programa se cerrara y volvera a abrirse.");
    // The state must be Instalando before terminar runs, since that is how terminar knows not to
    // cancel the kit.
    poner(Estado::Instalando);
    if (postToMain_)
        postToMain_(InstallerStarted);
    terminar();
}

// Declining at this point discards the finished download, unlike cancelar, which stops work still
// in progress.
void SafeDownloadController::cancelarInstalacion() {
    if (estado_ != Estado::Instalar)
        return;
    kit_->discardDownload();
    terminar();
}

// Emits no signal because the window is already closing. A second call does nothing, and a
// download waiting for confirmation is discarded as in cancelarInstalacion.
void SafeDownloadController::cerrar() {
    if (estado_ == Estado::Cerrada)
        return;
    if (estado_ != Estado::Instalando) {
        kit_->cancel();
        if (estado_ == Estado::Instalar)
            kit_->discardDownload();
    }
    estado_ = Estado::Cerrada;
}

void SafeDownloadController::terminar() {
    const bool instalando = estado_ == Estado::Instalando;
    if (!instalando)
        kit_->cancel();
    // Set before the signal, so a cerrar call made while the window closes finds the work ended
    // and returns.
    estado_ = Estado::Cerrada;
    emit cerrarVentana();
}

} // namespace vexa::update
