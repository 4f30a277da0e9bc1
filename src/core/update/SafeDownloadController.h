#pragma once

#include "platform/update/UpdateKit.h"
#include "platform/update/UpdateObject.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vexa::update {

// The download window's logic: it looks for a new version, offers it, downloads it, and hands it to the
// installer. The window shows what view() says and calls the buttons; tests drive it without a screen.
class SafeDownloadController : public QObject {
    Q_OBJECT
  public:
    enum class Estado {
        Buscando,    // looking at the version file
        Resultado,   // a result is shown; "OK" closes
        Oferta,      // "&Yes" / "&No"
        Descargando, // progress, "&Cancel"
        Instalar,    // "&Install" / "&Cancel"
        Instalando,  // the installer runs; the program ends
        Cerrada,
    };
    Q_ENUM(Estado)

    // What the window shows.
    struct Vista {
        QString info, info2, info3, info4; // the four info lines
        QString status;
        bool yes = false, no = false, ok = false, cancel = false, install = false, cancel2 = false;
        bool noUpgradePrompt = false; // "Don't ask to upgrade to this version again." shown
        bool progress = false;
        qint64 received = 0, total = 0;
    };

    // p1, p2, p3: the window's three parameters. feedUrl, programUrl: the version and program file addresses.
    // postToMain: posts a notification (3584, 3587) to the main window.
    SafeDownloadController(UpdateObject& object, KitEnvironment environment, QString feedUrl, QString programUrl,
                           const QString& p1, const QString& p2, const QString& p3,
                           std::function<void(int)> postToMain, QObject* parent = nullptr);

    void iniciar();
    void si(bool noVolverAPreguntar = false);
    void no(bool noVolverAPreguntar);
    void ok();
    void cancelar();
    void instalar();
    void cancelarInstalacion();
    // The window is closing (its own close button or the main window's close): stops what runs.
    void cerrar();

    Estado estado() const { return estado_; }
    const Vista& vista() const { return vista_; }
    UpdateKit& kit() { return *kit_; }
    // True when the window must show every outcome (opened from the menu).
    bool visible() const { return !automatico_; }
    // The clerk asked from the menu while this (automatic) look runs: every outcome is shown from now on.
    void mostrarTodo() { automatico_ = false; }

  signals:
    void cambio();
    void cerrarVentana();

  private:
    void onLook(UpdateKit::Look result, const QString& message);
    void mostrarResultado(const QString& text);
    void ofrecer();
    void descargar();
    void terminar();
    void poner(Estado estado);

    UpdateObject& object_;
    UpdateKit* kit_ = nullptr;
    QString feedUrl_, programUrl_;
    bool automatico_ = false; // p3 = "1": silent unless there is something to say
    QString aOfrecer_;        // the version to offer at once (p2, or option 55 with option 57 = 1)
    bool reinstalar_ = false; // the offer is the installed version again, for a file found of another version
    QString mensaje_;         // what the look said of it
    std::function<void(int)> postToMain_;
    Estado estado_ = Estado::Buscando;
    Vista vista_;
};

} // namespace vexa::update
