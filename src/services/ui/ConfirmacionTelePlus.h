#pragma once

#include "services/teleplus/TelePlusController.h"

#include <QDialog>

namespace vexa {

// The two confirmation windows of the TelePlus window: "Confimacion de recaudacion Teleplus Digital" for a
// collection and "Confimacion de solicitud de ACTIVACION" for an activation. Only "F4 = Acceptar" answers
// 1; "Cancela&r" or closing it any other way answer 0.
class ConfirmacionTelePlus : public QDialog {
    Q_OBJECT
  public:
    explicit ConfirmacionTelePlus(const teleplus::Confirmacion& datos, QWidget* parent = nullptr);

    int respuesta() const { return respuesta_; }

    // Runs the window modally; true when the clerk accepted.
    static bool confirmar(QWidget* parent, const teleplus::Confirmacion& datos);

  private:
    int respuesta_ = 0;
};

} // namespace vexa
