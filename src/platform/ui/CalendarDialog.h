#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace vexa::ui {

// The calendar of a date entry's "..." button: a modal month calendar titled `title`, starting at `start`.
// The chosen day, or nullopt when the clerk closed it.
std::optional<QDate> elegirFecha(QWidget* parent, const QString& title, const QDate& start);

} // namespace vexa::ui
