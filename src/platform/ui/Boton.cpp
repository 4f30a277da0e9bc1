/*
 * Builds push buttons that the given parent owns; without one, the caller does.
 */
#include "platform/ui/Boton.h"

#include <QPushButton>

namespace vexa::ui {

QPushButton* boton(const QString& nombre, const QString& texto, QWidget* parent) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    // Qt turns this on under a QDialog parent.
    b->setAutoDefault(false);
    return b;
}

} // namespace vexa::ui
