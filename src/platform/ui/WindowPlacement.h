#pragma once

#include <QList>
#include <QRect>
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

namespace vexa {

class IniFile;

// Where a window was and how big it was, kept in an INI file (one section per window, keys XPos, YPos, Width,
// Height and Maximize) and put back on the visible desktop the next time it opens.
namespace placement {

// The rectangle moved, and shrunk when it is larger, so that it lies wholly on one of the screens' usable
// areas: the one it overlaps most, or the first when it overlaps none (a screen that is gone, a smaller
// desktop). Empty screens leave it as it is.
QRect onVisibleDesktop(const QRect& wanted, const QList<QRect>& screens);
// The usable areas of the screens of this desktop (without task bars), the primary one first.
QList<QRect> visibleScreens();

// Gives the window the size and position saved under `section`, on the visible desktop; nothing when none
// was saved. A window the clerk left maximised is maximised again. True when a placement was found.
bool restore(QWidget& window, const IniFile& ini, const QString& section);
// Saves the window's normal position and size (what it has when not maximised) and whether it is maximised.
void save(const QWidget& window, IniFile& ini, const QString& section);

} // namespace placement
} // namespace vexa
