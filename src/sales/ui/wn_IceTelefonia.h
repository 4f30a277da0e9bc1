#pragma once

#include <QWidget>

namespace vexa {

// wn_IceTelefonia "ICE Telefonia - cobro de Recibos": the place kept for ICE telephone-bill collection. It has
// no controls yet; it closes on its close box.
class wn_IceTelefonia : public QWidget {
    Q_OBJECT
  public:
    explicit wn_IceTelefonia(QWidget* parent = nullptr);
};

} // namespace vexa
