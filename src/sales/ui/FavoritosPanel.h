#pragma once

#include "platform/storage/Rows.h"
#include "sales/link/LinkTypes.h"
#include "sales/telemas/Favoritos.h"

#include <QVector>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTabWidget;
class QTreeWidget;

namespace vexa {

// The tab "Favoritos" of the top-up window: the list of favourite numbers ("Numero", "Nombre") in the order
// of the inner tab chosen ("Numero" or "Nombre"), each with its incremental locator; "Insertar", "Cambiar"
// and "Borrar" through the form actFavoritos; "Seleccionar" hands the highlighted favourite to the top-up
// form.
class FavoritosPanel : public QWidget {
    Q_OBJECT
  public:
    explicit FavoritosPanel(QWidget* parent = nullptr);

    void setMessageSink(link::MessageSink sink) { sink_ = std::move(sink); }
    void setConfirmarBorrar(std::function<bool(QWidget*, const QString&)> f) {
        confirmarBorrar_ = std::move(f);
    }

    // Reads the table again, keeping the highlighted number when it is still there.
    void refrescar();
    telemas::OrdenFavoritos orden() const;
    const QVector<storage::NumeroFavorito>& filas() const { return filas_; }
    // The highlighted row, or nullptr.
    const storage::NumeroFavorito* resaltado() const;

  signals:
    void seleccionado(const vexa::storage::NumeroFavorito& favorito); // "Seleccionar"

  private:
    void localizar(const QString& texto);
    void actualizar(telemas::Solicitud solicitud);
    void mostrarFilas(const QString& numeroResaltado);

    link::MessageSink sink_;
    std::function<bool(QWidget*, const QString&)> confirmarBorrar_;
    QTabWidget* sheet_ = nullptr;
    QLineEdit* porNumero_ = nullptr;
    QLineEdit* porNombre_ = nullptr;
    QTreeWidget* lista_ = nullptr;
    QVector<storage::NumeroFavorito> filas_;
};

} // namespace vexa
