/*
 * Wires a window that stays hidden after construction to the controller that decides when to look
 * for a new version. The constructor builds the controls, connects the signals, lets the
 * controller read its options through abrir and starts a one-second timer. Each timeout goes to
 * tick, and a due look comes back as iniciarDescarga, which runs the callback given by the owner.
 * Closing or destroying the window tells the controller once, with cerrada_ as the guard.
 */
#include "core/ui/SafeAutoUpdate.h"

#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa::ui {

SafeAutoUpdate::SafeAutoUpdate(update::UpdateObject& object, const QString& quorest, std::function<qint64()> today,
                               AbrirDescarga abrirDescarga, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(object, quorest, std::move(today)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("SafeAutoUpdate"));
    setWindowTitle(QStringLiteral("Safe Update Auto-Update"));
    auto* group = new QGroupBox(QStringLiteral("Status"), this);
    group->setObjectName(QStringLiteral("GROUP1"));
    auto* grid = new QGridLayout(group);
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setMaxLength(40);
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("The last update occurred on:"), group), 0, 0);
    grid->addWidget(field("LOC:LASTUPDATESTR"), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("The last update check occurred on:"), group), 1, 0);
    grid->addWidget(field("LOC:LASTCHECKSTR"), 1, 1);
    auto* check = new QPushButton(QStringLiteral("&Look for Updates"), this);
    check->setObjectName(QStringLiteral("BUTTONCHECK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(check);

    // The lambda keeps its own copy of the callback. With an empty one the request is dropped,
    // since calling an empty std::function would throw.
    connect(&controller_, &update::SafeAutoUpdateController::iniciarDescarga, this,
            [abrirDescarga](const QString& p1, const QString& p2, const QString& p3) {
                if (abrirDescarga)
                    abrirDescarga(p1, p2, p3);
            });
    connect(&controller_, &update::SafeAutoUpdateController::detenerTimer, timer_, &QTimer::stop);
    connect(check, &QPushButton::clicked, &controller_, &update::SafeAutoUpdateController::buscarAhora);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, &controller_, &update::SafeAutoUpdateController::tick);

    // Comes before the timer starts: the first tick needs the options and the look-now flag that
    // abrir sets.
    controller_.abrir(this);
    hide();
    placement::keepOnDesktop(*this);
    timer_->start();
}

// Covers a window destroyed without a close event, as when its parent is deleted: the update
// object must not keep the address of a dead window.
SafeAutoUpdate::~SafeAutoUpdate() {
    if (!cerrada_)
        controller_.cerrar();
}

void SafeAutoUpdate::closeEvent(QCloseEvent* event) {
    timer_->stop();
    cerrada_ = true;
    controller_.cerrar();
    event->accept();
}

} // namespace vexa::ui
