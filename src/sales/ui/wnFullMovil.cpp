/*
 * Shows two large buttons and leaves the work to two functions handed in: one makes the top-up
 * window, the other opens an address. The constructor decides once whether each button can work
 * and enables it accordingly, and the two slots test the same conditions again. Both ways end by
 * closing this window, the top-up one only after the window it opened is destroyed or when none
 * was made.
 */
#include "sales/ui/wnFullMovil.h"

#include "platform/ui/Boton.h"
#include "platform/ui/WindowPlacement.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace vexa {

namespace {
QPushButton* boton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = ui::boton(name, caption, parent);
    b->setIcon(QIcon(QStringLiteral(":/main/fullmovil.png")));
    b->setIconSize(QSize(96, 96));
    b->setMinimumSize(160, 120);
    return b;
}
} // namespace

wnFullMovil::wnFullMovil(const DeploymentSettings& deployment, FabricaVentana recarga, AbrirEnlace abrirEnlace,
                         QWidget* parent)
    : QWidget(parent), recarga_(std::move(recarga)), abrirEnlace_(std::move(abrirEnlace)) {
    setObjectName(QStringLiteral("wnFullMovil"));
    setWindowTitle(QStringLiteral("fullmovil"));
    setWindowIcon(QIcon(QStringLiteral(":/main/fullmovil.png")));
    // After this abrirEnlace_ is never empty, so activar() can call it untested; calling an empty
    // std::function throws.
    if (!abrirEnlace_)
        abrirEnlace_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    const QUrl url(deployment.value(QStringLiteral("PaginaActivacionFullmovil")).trimmed());
    const QString scheme = url.scheme().toLower();
    // pagina_ stays empty unless all the conditions hold, and empty is what disables the button. A
    // bare host name without a scheme is parsed as a path, so its host is empty and it is refused.
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        pagina_ = url;

    auto* activacion = boton(QStringLiteral("BUTTON2"), QStringLiteral("Activacion"), this);
    activacion->setCursor(Qt::PointingHandCursor);
    activacion->setEnabled(!pagina_.isEmpty());
    if (!pagina_.isEmpty())
        activacion->setToolTip(QStringLiteral("Pagina de activaciones de fullmovil"));
    connect(activacion, &QPushButton::clicked, this, &wnFullMovil::activar);
    auto* recargaBoton = boton(QStringLiteral("BUTTON1"), QStringLiteral("Recarga"), this);
    recargaBoton->setEnabled(bool(recarga_));
    connect(recargaBoton, &QPushButton::clicked, this, &wnFullMovil::recargar);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(activacion);
    layout->addWidget(recargaBoton);
}

std::function<QWidget*(QWidget*, const QString&)>
wnFullMovil::fabrica(const DeploymentSettings& deployment, FabricaVentana recarga, AbrirEnlace abrirEnlace) {
    return [deployment, recarga, abrirEnlace](QWidget* parent, const QString&) -> QWidget* {
        return new wnFullMovil(deployment, recarga, abrirEnlace, parent);
    };
}

void wnFullMovil::recargar() {
    if (!recarga_)
        return;
    // The factory may turn the event loop, and this window may be destroyed meanwhile. Then w,
    // made with this window as parent, must not be touched either.
    QPointer<wnFullMovil> self(this);
    QWidget* w = recarga_(this, QStringLiteral("2"));
    if (!self)
        return;
    if (!w) {
        close(); // the top-up window did not open: the call has returned
        return;
    }
    // The top-up window runs modal over this one; when it is gone this window closes too.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A widget with a parent is drawn inside it unless it has the Window flag. Flag and modality
    // are set before show(), since modality does not change on a visible window.
    w->setWindowFlag(Qt::Window, true);
    w->setWindowModality(Qt::ApplicationModal);
    connect(w, &QObject::destroyed, this, &QWidget::close, Qt::QueuedConnection);
    placement::placeOnOpening(*w, this);
    w->show();
}

void wnFullMovil::activar() {
    if (pagina_.isEmpty())
        return;
    abrirEnlace_(pagina_);
    close();
}

} // namespace vexa
