#pragma once

#include <QString>

class QWidget;

namespace vexa::ui {

// A window's position and size kept in vexa.INI of the working folder, in a section named after the window
// (keys XPos, YPos, Width, Height). Restoring puts the window back where it was when that place is still on
// a screen, and otherwise inside the visible desktop.
void restorePlacement(QWidget* window, const QString& section);
void savePlacement(const QWidget* window, const QString& section);
// Moves the window so that it lies wholly within the visible desktop of its screen.
void keepOnDesktop(QWidget* window);

} // namespace vexa::ui
