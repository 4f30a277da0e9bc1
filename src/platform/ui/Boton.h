#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace vexa::ui {

// A push button with its caption and object name (the name tests and the key handlers find it by) that does
// not become a dialog's default button when it takes the focus.
QPushButton* boton(const QString& nombre, const QString& texto, QWidget* parent);

} // namespace vexa::ui
