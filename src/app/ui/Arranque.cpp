/*
 * Chains the start through signals: iniciar either queues abrirPrincipal or lets the revision
 * window's terminada trigger it, and a failed abrir or the main window's own terminado both end in
 * terminar.
 */
#include "app/ui/Arranque.h"

#include "core/OperacionPendiente.h"
#include "sales/link/Hosts.h"

#include <QTimer>

namespace vexa::app {

Arranque::Arranque(ProcessState& glo, const DeploymentSettings& deployment, Entorno entorno, QObject* parent)
    : QObject(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {}

Arranque::~Arranque() {
    if (principal_)
        principal_->disconnect(this); // its closing is no end of the program any more
    principal_.reset();
    // Null once an earlier deleteLater has run, so nothing is deleted twice.
    delete revision_;
}

void Arranque::iniciar() {
    // Everything a re-query needs (the hosts, the pools and their fail-over) before the first one.
    link::CargarServidores(glo_, deployment_);

    storage::Error error;
    // An empty list read with an error does not count as nothing pending.
    if (pendientes::todas(&error).isEmpty() && !error) {
        // run calls iniciar before exec, and an exit requested before the loop runs would be lost.
        QTimer::singleShot(0, this, &Arranque::abrirPrincipal);
        return;
    }
    revision_ = new ui::wnRevisionPendientes(glo_, deployment_, entorno_.revision);
    connect(revision_, &ui::wnRevisionPendientes::terminada, this, &Arranque::abrirPrincipal,
            Qt::QueuedConnection);
    revision_->show();
    revision_->iniciar();
}

void Arranque::abrirPrincipal() {
    if (principal_)
        return;
    principal_ = std::make_unique<ui::MainWindow>(glo_, deployment_, entorno_.principal);
    if (entorno_.registrarVentanas)
        entorno_.registrarVentanas(*principal_);
    connect(principal_.get(), &ui::MainWindow::terminado, this, &Arranque::terminar);
    const bool abierta = principal_->abrir();
    if (revision_)
        revision_->deleteLater(); // hidden since it finished
    if (!abierta) {
        terminar();
        return;
    }
    emit principalAbierta();
}

void Arranque::terminar() {
    // Reached from two places, yet terminado is emitted once.
    if (terminado_)
        return;
    terminado_ = true;
    emit terminado();
}

} // namespace vexa::app
