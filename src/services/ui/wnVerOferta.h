#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTabWidget;

namespace vexa::ui {

class BrowserPane;

// What the offer's window needs from around it; every member has a working default.
struct EntornoVerOferta {
    // "Choose File to View": the chosen file, empty when cancelled (default: a file dialog).
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)>
        elegirArchivo;
};

// The map page of the offer's coordinates: "http://" map host "/maps?q=" and the coordinates, percent-encoded.
QUrl urlMapaOferta(const QString& servidorMapas, const QString& coordenadas);

// "Detalles de oferta Yuplon": the current offer (glo.QMOActual) with its description, what to know, its
// picture and its map, each page in a browser pane of its own. Every control carries its name as objectName.
class wnVerOferta : public QWidget {
    Q_OBJECT
  public:
    wnVerOferta(const ProcessState& glo, const DeploymentSettings& deployment, EntornoVerOferta entorno = {},
                QWidget* parent = nullptr);

    BrowserPane* mapa() const { return mapa_; }
    BrowserPane* imagen() const { return imagen_; }
    // Each pane goes to its address; done once the window has opened.
    void navegar();

    // Opens the window over `parent` (modal) and returns when it has closed: the hook "Ver Oferta" of the
    // offer list calls.
    static std::function<void(QWidget* parent)> abrirModal(const ProcessState& glo,
                                                           const DeploymentSettings& deployment,
                                                           EntornoVerOferta entorno = {});

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* pestanaPagina(BrowserPane*& pane, QLineEdit*& path, const QString& sufijo, QWidget* extra);
    void VerArchivo(BrowserPane* pane, QLineEdit* path);

    OfertaYuplon oferta_;
    EntornoVerOferta entorno_;
    QUrl urlMapa_, urlImagen_;
    QTabWidget* hoja_ = nullptr;
    BrowserPane *mapa_ = nullptr, *imagen_ = nullptr;
    QLineEdit *pathMapa_ = nullptr, *pathImagen_ = nullptr;
    bool navegado_ = false;
};

} // namespace vexa::ui
