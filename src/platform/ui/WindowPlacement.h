#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

namespace vexa {

class IniFile;

// Where a window was and how big it was, kept in an INI file (one section per window, keys XPos, YPos, Width,
// Height and Maximize) and put back on the visible desktop the next time it opens. The terminal keeps its
// windows' places in vexa.INI of the working folder.
namespace placement {

// The rectangle moved, and shrunk when it is larger, so that it lies wholly on one of the screens' usable
// areas: the one it overlaps most, or the first when it overlaps none (a screen that is gone, a smaller
// desktop). Empty screens leave it as it is.
QRect onVisibleDesktop(const QRect& wanted, const QList<QRect>& screens);
// The usable areas of the screens of this desktop (without task bars), the primary one first.
QList<QRect> visibleScreens();
// Moves the window (and shrinks it when it is larger) so that it lies wholly, frame included, within the
// visible desktop.
void keepOnDesktop(QWidget& window);

// Gives the window the size and position saved under `section`, on the visible desktop; nothing when none
// was saved. A window the clerk left maximised is maximised again. True when a placement was found.
bool restore(QWidget& window, const IniFile& ini, const QString& section);
// Saves the window's normal position and size (what it has when not maximised) and whether it is maximised.
void save(const QWidget& window, IniFile& ini, const QString& section);

// True when the rectangle lies wholly on one of the screens.
bool wholeOnAScreen(const QRect& rect, const QList<QRect>& screens);
// A frame of `size` centred on `over`, then moved (and shrunk when it is larger) so that it lies wholly on
// `screen`.
QRect centredOn(const QSize& size, const QRect& over, const QRect& screen);

// vexa.INI of the working folder.
QString vexaIniPath();
// Where a window shows when it opens (call it before it shows): the place kept under `section` of vexa.INI
// when a section is named, a place is kept there and it lies wholly on one of the screens; otherwise centred on
// `over` (the window it is opened from; with none, on its screen), wholly on the screen `over` is on (its own
// with none), and shrunk when it is larger. The frame counts: until the window has one of its own, it is taken
// as large as `over`'s, or as `estimated` (a window opened over none). A window manager frames a window only as it
// shows: then the frame it really has is put where it was meant to be, whole on the screen. True when the kept
// place was used.
bool placeOnOpening(QWidget& window, const QWidget* over, const QString& section = {},
                    const QMargins& estimated = {});
// save() into vexa.INI and write the file; a file that cannot be read is never written over. False (with a
// line in the log) when nothing was written.
bool save(const QWidget& window, const QString& section);

} // namespace placement
} // namespace vexa
