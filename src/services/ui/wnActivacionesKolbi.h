#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "services/activacion/ActivacionController.h"
#include "services/ui/BuscarSector.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeWidget;

namespace vexa::ui {

// What the window needs from around it; every member has a working default.
struct EntornoActivaciones {
    clerk::MessageSink* mensajes = nullptr;   // default: message boxes
    clerk::YesNoQuestion* pregunta = nullptr; // default: a Yes/No message box
    // The location browses (default: BuscarSector, modal).
    std::function<std::optional<activacion::Lugar>(QWidget* parent, BuscarSector::Nivel nivel,
                                                   const QVector<activacion::Lugar>& filas, const QString& codigo)>
        buscar;
    // The calendar "Seleccione Fecha" (default: the month calendar).
    std::function<std::optional<QDate>(QWidget* parent, const QDate& start)> calendario;
    int openTimeoutMs = 20000;
    int inactivityTimeoutMs = 300000;
};

// "Activaciones Kolbi": the clerk registers the activation of a Kolbi SIM assigned to the shop and lists the
// activations made. A thin view over activacion::ActivacionController; every control carries its name as
// objectName. It cannot be closed while a registration waits for its answer.
class wnActivacionesKolbi : public QWidget {
    Q_OBJECT
  public:
    wnActivacionesKolbi(ProcessState& glo, const DeploymentSettings& deployment, EntornoActivaciones entorno = {},
                        QWidget* parent = nullptr);
    ~wnActivacionesKolbi() override;

    activacion::ActivacionController& controller() { return *controller_; }
    // The form as the clerk filled it.
    activacion::Formulario formulario() const;

    // The factory the main window's action table registers under "wnActivacionesKolbi".
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoActivaciones entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    void mostrarVista();
    void limpiar();
    void elegirSim(int index);
    // Entry accepted and "..." of the three codes.
    void aceptarCodigo(BuscarSector::Nivel nivel);
    void buscarCodigo(BuscarSector::Nivel nivel);
    QLineEdit* entrada(BuscarSector::Nivel nivel) const;
    QLabel* descripcion(BuscarSector::Nivel nivel) const;
    std::optional<QString> nombre(BuscarSector::Nivel nivel, const QString& codigo) const;
    QVector<activacion::Lugar> filas(BuscarSector::Nivel nivel) const;
    void mostrar(const QString& texto, const QString& titulo, clerk::Icon icono);

    ProcessState& glo_;
    EntornoActivaciones entorno_;
    std::unique_ptr<clerk::MessageSink> mensajesPropios_;
    std::unique_ptr<clerk::YesNoQuestion> preguntaPropia_;
    activacion::ActivacionController* controller_ = nullptr;

    QComboBox* tipoIdentidad_ = nullptr;
    QLineEdit *identificacion_ = nullptr, *nombre_ = nullptr, *direccion_ = nullptr;
    QLineEdit *provincia_ = nullptr, *canton_ = nullptr, *distrito_ = nullptr;
    QLabel *descProvincia_ = nullptr, *descCanton_ = nullptr, *descDistrito_ = nullptr;
    QComboBox* sims_ = nullptr;
    QStandardItemModel* simsModel_ = nullptr;
    QLineEdit *imsi_ = nullptr, *imei_ = nullptr;
    QComboBox* tipoLinea_ = nullptr;
    QPushButton *activar_ = nullptr, *traerSims_ = nullptr, *cerrar_ = nullptr, *traerDatos_ = nullptr;
    QLabel* ocupado_ = nullptr;
    QComboBox* filtroEstado_ = nullptr;
    QDateEdit* filtroFecha_ = nullptr;
    QTreeWidget* lista_ = nullptr;
    QLabel *luz_ = nullptr, *estado_ = nullptr;
    bool llenandoSims_ = false;
};

} // namespace vexa::ui
