#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "services/jps/JpsController.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vexa {

class PrinterDriver;
namespace receipts {
class VoucherOutput;
class VoucherSink;
}
namespace clerk {
class YesNoQuestion;
}

// What the lottery window needs from around it. Every member has a working default.
struct EntornoVentanaJps {
    link::MessageSink mostrar;                // messages to the clerk (default: message boxes)
    PrinterDriver* impresora = nullptr;       // the receipt printer driver (default: CUPS)
    receipts::VoucherOutput* salida = nullptr; // the voucher printers (default: the system's, with preview)
    std::function<qint64()> hoy;              // today's day number (default: the system date)
    int openTimeoutMs = 20000;
    // The Registro Unico payment.
    clerk::YesNoQuestion* pregunta = nullptr;      // its questions (default: message boxes)
    receipts::VoucherSink* comprobantes = nullptr; // printer kinds other than 0 (default: the voucher printer)
    int intervaloTickMsRU = 250;                   // its reply's wait; 0: ticks given by hand
    std::function<QDate()> fechaHoy;               // today's date (default: the system date)
};

// wnJPS ("Registro Unico"): the lottery window of the public-services provider, opened modally from the main
// window. A thin view over jps::JpsController; every control carries its name as objectName. The provider's
// other services add their tabs to hoja() and their replies to the controller. The window cannot be closed
// while a prize claim waits for its reply.
class wnJPS : public QWidget {
    Q_OBJECT
  public:
    wnJPS(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaJps entorno = {},
          QWidget* parent = nullptr);
    ~wnJPS() override;

    // The sign-in (area "wnJPS", item "Access", unless the no-login switch is on) and the opening. False when
    // the window must not open.
    bool abrir();

    jps::JpsController& controller() { return *controller_; }
    QTabWidget* hoja() const { return hoja_; }

    // The factory the main window's action table registers under "wnJPS".
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaJps entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    QWidget* construirProGol();
    QWidget* construirNumeros(const QString& nombre, const QStringList& campos, bool alAzar);
    QWidget* construirCambioPremio();
    void mostrarVista();
    void tabCambiado(int indice);
    void imprimir(const QString& recibo, const QStringList& lineas, bool guardado);
    void mostrarMensaje(const link::LinkMessage& m);

    struct Mensajes;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoVentanaJps entorno_;
    std::unique_ptr<Mensajes> mensajes_;
    jps::JpsController* controller_ = nullptr;
    SignIn signIn_;
    bool abierta_ = false;
    int tabActual_ = 0;

    QLineEdit* cedula_ = nullptr;
    QLineEdit* nombre_ = nullptr;
    QGroupBox* grupoRU_ = nullptr;
    QLabel* promptSorteo_ = nullptr;
    QComboBox* sorteos_ = nullptr;
    QTabWidget* hoja_ = nullptr;
    std::array<QWidget*, 5> tabs_{};
    QTableWidget* marcadores_ = nullptr;
    QTableWidget* partidos_ = nullptr;
    std::array<QPushButton*, 3> resultado_{};
    QGroupBox* grupoCambio_ = nullptr;
    QComboBox* tipos_ = nullptr;
    QLineEdit* comprobante_ = nullptr;
    QPushButton* cambioPremio_ = nullptr;
    QCheckBox* seguir_ = nullptr;
    QLabel* estatus_ = nullptr;
    QLabel* barra_ = nullptr;
    QLabel* engranajes_ = nullptr;
};

} // namespace vexa
