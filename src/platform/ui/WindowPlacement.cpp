#include "platform/ui/WindowPlacement.h"

#include "platform/IniFile.h"
#include "platform/WorkFolder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vexa::ui {

namespace {
QString vexaIni() { return workfolder::resolve(QStringLiteral("vexa.INI")); }
} // namespace

void keepOnDesktop(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->availableGeometry();
    QRect r = window->frameGeometry();
    if (r.width() > desk.width() || r.height() > desk.height())
        window->resize(std::min(window->width(), desk.width()), std::min(window->height(), desk.height()));
    r = window->frameGeometry();
    const int x = std::clamp(r.x(), desk.left(), std::max(desk.left(), desk.right() - r.width() + 1));
    const int y = std::clamp(r.y(), desk.top(), std::max(desk.top(), desk.bottom() - r.height() + 1));
    if (x != r.x() || y != r.y())
        window->move(x, y);
}

void restorePlacement(QWidget* window, const QString& section) {
    IniFile ini(vexaIni());
    if (ini.load() && ini.contains(section, QStringLiteral("Width"))) {
        const int w = int(ini.intValue(section, QStringLiteral("Width"), window->width()));
        const int h = int(ini.intValue(section, QStringLiteral("Height"), window->height()));
        if (w > 0 && h > 0)
            window->resize(w, h);
        window->move(int(ini.intValue(section, QStringLiteral("XPos"), window->x())),
                     int(ini.intValue(section, QStringLiteral("YPos"), window->y())));
    }
    keepOnDesktop(window);
}

void savePlacement(const QWidget* window, const QString& section) {
    IniFile ini(vexaIni());
    if (!ini.load())
        return; // never overwrite a file that cannot be read
    ini.setIntValue(section, QStringLiteral("XPos"), window->x());
    ini.setIntValue(section, QStringLiteral("YPos"), window->y());
    ini.setIntValue(section, QStringLiteral("Width"), window->width());
    ini.setIntValue(section, QStringLiteral("Height"), window->height());
    ini.save();
}

} // namespace vexa::ui
