#pragma once

#include "platform/storage/Rows.h"
#include "sales/link/LinkTypes.h"
#include "sales/telemas/Favoritos.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vexa {

// The form actFavoritos ("Numero Favorito Para Recargar"): one tab "Favorito" with the number and the name.
// OK saves (an insert adds, a change writes back; a number already stored is refused with the table's message
// and the form stays open); "Cancelar" closes it without writing. Each entry recalls its last value with the
// history key (Ctrl+H).
class actFavoritos : public QDialog {
    Q_OBJECT
  public:
    actFavoritos(telemas::Solicitud solicitud, const storage::NumeroFavorito& fila,
                 QWidget* parent = nullptr);

    // Where the table's refusals go (default: a message box).
    void setMessageSink(link::MessageSink sink) { sink_ = std::move(sink); }
    // The row as saved (after an insert, with its position in the table).
    const storage::NumeroFavorito& fila() const { return fila_; }

    // Runs the request on a row: insert, change and view show the form modally; delete asks `confirmarBorrar`
    // and deletes. True when the row was saved (or deleted).
    static bool ejecutar(telemas::Solicitud solicitud, const storage::NumeroFavorito& fila, QWidget* parent,
                         const link::MessageSink& sink,
                         const std::function<bool(QWidget*, const QString&)>& confirmarBorrar);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ok();

    telemas::Solicitud solicitud_;
    storage::NumeroFavorito fila_;
    link::MessageSink sink_;
    QLineEdit* numero_ = nullptr;
    QLineEdit* nombre_ = nullptr;
};

} // namespace vexa
