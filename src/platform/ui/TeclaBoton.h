#pragma once

#include <QKeySequence>
#include <QString>

class QAbstractButton;

// The function key of a button whose caption changes while the window is open. A button's caption is set
// with setText, which also sets its shortcut to the caption's "&" letter (none when it has none): a key given
// with setShortcut is lost at the first change of caption. A button given its key here keeps it through every
// caption set with ponerTexto.
namespace vexa::ui {

// Gives the button its key (an empty sequence: none) and keeps it.
void fijarTecla(QAbstractButton* boton, const QKeySequence& tecla);

// Sets the caption; the key given with fijarTecla stays (a button without one takes the caption's "&" letter,
// as setText gives it).
void ponerTexto(QAbstractButton* boton, const QString& texto);

} // namespace vexa::ui
