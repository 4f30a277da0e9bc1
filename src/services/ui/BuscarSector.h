#pragma once

#include "services/activacion/Ubicacion.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <optional>

class QTableWidget;

namespace vexa::ui {

// The select browses of the location codes: "Buscar Provincia", "Buscar Canton" and "Buscar Distrito".
// "&Select", Enter on the list or a double click picks the row under the cursor; "Close" cancels. "&Insert",
// "&Change" and "&Delete" are shown, with no action. The browse opens on its list; Tab goes on to the buttons.
class BuscarSector : public QDialog {
    Q_OBJECT
  public:
    enum class Nivel { Provincia, Canton, Distrito };

    // The browse of that level over `filas`, positioned at `codigo` (the first row at or after it).
    BuscarSector(Nivel nivel, const QVector<activacion::Lugar>& filas, const QString& codigo,
                 QWidget* parent = nullptr);

    std::optional<activacion::Lugar> elegido() const { return elegido_; }
    QTableWidget* lista() const { return lista_; }

    // Opens the browse modally; the picked row, or nullopt when closed.
    static std::optional<activacion::Lugar> elegir(QWidget* parent, Nivel nivel,
                                                   const QVector<activacion::Lugar>& filas, const QString& codigo);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void seleccionar();

    QVector<activacion::Lugar> filas_;
    QTableWidget* lista_ = nullptr;
    std::optional<activacion::Lugar> elegido_;
};

} // namespace vexa::ui
