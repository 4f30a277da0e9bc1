#pragma once

#include "sales/telemas/TeleMasController.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexa {

// The confirmation window "Confimacion de venta de PIN" of the top-up and mobile PIN window: the card type,
// the currency (or the top-up's telephone) and the value; for a PIN the cash given and the change. Its answer
// starts at 0 when it opens: only "F4 = Acceptar" answers 1; "Cancela&r" or closing it any other way answer
// 0.
class wnTeleMasConfirmacion : public QDialog {
    Q_OBJECT
  public:
    explicit wnTeleMasConfirmacion(const telemas::Confirmacion& datos, QWidget* parent = nullptr);

    int respuesta() const { return respuesta_; } // LOC:RespuestaConfirmacion
    qint64 vuelto() const { return vuelto_; }    // ROU:VUELTO, cents

    // Runs the window modally; true when the clerk accepted.
    static bool confirmar(QWidget* parent, const telemas::Confirmacion& datos);

    // A money value in cents as the window shows it ("2,500.00").
    static QString monto(qint64 centimos);

  private:
    void calcularVuelto(); // BTNCALCULAR

    telemas::Confirmacion datos_;
    int respuesta_ = 0;
    qint64 vuelto_ = 0;
    QLineEdit* efectivo_ = nullptr;
    QLabel* vueltoLabel_ = nullptr;
};

} // namespace vexa
