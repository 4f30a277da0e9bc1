#pragma once

#include "platform/DeploymentSettings.h"

#include <QUrl>
#include <QWidget>

#include <functional>

namespace vexa {

// wnFullMovil "fullmovil": the entry to the Full Movil operator. "Recarga" opens the registered top-up window
// in Full Movil mode ("2") and closes this window once that one has closed; "Activacion" opens the operator's
// point-of-sale activation page (the deployment's PaginaActivacionFullmovil, http or https only; without one
// the button is disabled) and closes this window.
class wnFullMovil : public QWidget {
    Q_OBJECT
  public:
    // Makes the top-up window for a mode; nullptr when it must not open.
    using FabricaVentana = std::function<QWidget*(QWidget* parent, const QString& modo)>;
    using AbrirEnlace = std::function<void(const QUrl&)>;

    // abrirEnlace: how an address is opened (default: the desktop's browser).
    wnFullMovil(const DeploymentSettings& deployment, FabricaVentana recarga, AbrirEnlace abrirEnlace = {},
                QWidget* parent = nullptr);

    QUrl paginaActivacion() const { return pagina_; }

    static std::function<QWidget*(QWidget*, const QString&)> fabrica(const DeploymentSettings& deployment,
                                                                     FabricaVentana recarga,
                                                                     AbrirEnlace abrirEnlace = {});

  private:
    void recargar();
    void activar();

    FabricaVentana recarga_;
    AbrirEnlace abrirEnlace_;
    QUrl pagina_;
};

} // namespace vexa
