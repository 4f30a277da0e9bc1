/*
 * Keeps the key in a dynamic property of the button itself, so ponerTexto can set it again after
 * setText.
 */
#include "platform/ui/TeclaBoton.h"

#include <QAbstractButton>
#include <QVariant>

namespace vexa::ui {

namespace {
constexpr const char* Propiedad = "vexaTeclaFija";
}

void fijarTecla(QAbstractButton* boton, const QKeySequence& tecla) {
    if (!boton)
        return;
    boton->setProperty(Propiedad, QVariant::fromValue(tecla));
    boton->setShortcut(tecla);
}

void ponerTexto(QAbstractButton* boton, const QString& texto) {
    if (!boton)
        return;
    boton->setText(texto); // also replaces the shortcut
    const QVariant tecla = boton->property(Propiedad);
    // Invalid means no key was ever fixed; an empty sequence is valid and removes the caption's
    // letter.
    if (tecla.isValid())
        boton->setShortcut(tecla.value<QKeySequence>());
}

} // namespace vexa::ui
