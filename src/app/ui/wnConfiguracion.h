#pragma once

#include "core/ProcessState.h"
#include "core/config/ControladorConfiguracion.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QTabWidget;

namespace vexa {

// What the configuration window needs from outside; every member has a default.
struct EntornoConfiguracion {
    // Messages to the clerk (default: a message box with the exclamation icon).
    config::MostrarMensaje mostrar;
    // The "Menu Supervisor" right of the main window for the signed-in user (default: the sign-in kit's
    // answer for ProcessState::APPNUM).
    std::function<bool()> esSupervisor;
    // The printers of this machine (default: the CUPS printers, QPrinterInfo::availablePrinterNames).
    std::function<QStringList()> impresoras;
    // The printer choice "Seleccionar Impresora..." (default: a list of the printers); nullopt when
    // cancelled.
    std::function<std::optional<QString>(QWidget* padre, const QStringList& impresoras,
                                         const QString& actual)>
        elegirImpresora;
    // The folder choice of the shared users' file (default: the folder dialog); empty when cancelled.
    std::function<QString(QWidget* padre, const QString& carpetaInicial, const QString& titulo)>
        elegirCarpeta;
};

// "Configuracion Impresora": the terminal's printer, serial port, print-to-file, proxy and users' folder
// settings, and behind "Button 4" the technical tabs (server, addresses, updates, proxy, shared users).
// Controls carry their field's name as objectName ("CON:RS232", "GLO:LFTM", "ProxyPassword", "BUTTON2" ...).
// Use: wnConfiguracion w(glo, entorno, parent); if (w.abrir()) w.exec();
class wnConfiguracion : public QDialog {
    Q_OBJECT
public:
    explicit wnConfiguracion(ProcessState& glo, EntornoConfiguracion entorno = {}, QWidget* parent = nullptr);
    ~wnConfiguracion() override;

    // The opening: the supervisor's right, record 1, the [Usuarios] values, the enable rules. False when the
    // window must not be shown (the reason was shown to the clerk).
    bool abrir();
    // abrir() and then the window modally; the dialog's result (Accepted after "Guardar").
    static int Ejecutar(ProcessState& glo, EntornoConfiguracion entorno = {}, QWidget* parent = nullptr);

    config::ControladorConfiguracion& controlador() { return controlador_; }

private:
    struct Enlace {
        std::function<void()> mostrar; // value -> control
        std::function<void()> tomar;   // control -> value
    };
    void construir();
    QWidget* construirEPins();
    QWidget* construirConexion(const char* ip, const char* puerto, const char* imagen, const char* nombre);
    QWidget* construirImpresora();
    QWidget* construirUsuarios();

    // Binding helpers: each control named by its field.
    QWidget* texto(const char* nombre, QString* valor, int ancho, const QString& ayuda = {});
    QWidget* textoRegistro(const char* campo, QString storage::Configuracion::*miembro,
                           const QString& ayuda = {});
    QWidget* casilla(const char* nombre, const QString& titulo, qint64* valor, const QString& ayuda = {},
                     std::function<void(bool)> alCambiar = {});
    QWidget* opciones(const char* campo, const QString& titulo, const QStringList& textos,
                      const QStringList& valores, QString storage::Configuracion::*miembro);
    QWidget* opcionesNumero(const char* campo, const QString& titulo, const QStringList& textos,
                            qint64 storage::Configuracion::*miembro);
    QWidget* etiqueta(const char* nombre, const QString& textoEtiqueta);

    void mostrarValores();
    void tomarValores();
    void aplicarHabilitacion();
    void aplicarPestanas();
    void elegirImpresora();
    void elegirCarpeta();
    void guardar();
    void avisar(const QString& texto, const QString& titulo);

    ProcessState& glo_;
    EntornoConfiguracion entorno_;
    config::ControladorConfiguracion controlador_;
    QVector<Enlace> enlaces_;
    QTabWidget* hoja_ = nullptr;
    QWidget* tabEPins_ = nullptr;
    QWidget* tabConexion3_ = nullptr;
    QWidget* tabConexion2_ = nullptr;
    QWidget* tabUsuarios_ = nullptr;
    bool cargando_ = false;
};

} // namespace vexa
