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

namespace vexa::placement {

namespace {
qint64 area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}
} // namespace

QRect onVisibleDesktop(const QRect& wanted, const QList<QRect>& screens) {
    if (screens.isEmpty() || wanted.isEmpty())
        return wanted;
    QRect screen = screens.first();
    qint64 best = 0;
    for (const QRect& s : screens) {
        const qint64 overlap = area(s.intersected(wanted));
        if (overlap > best) {
            best = overlap;
            screen = s;
        }
    }
    QRect r(wanted.topLeft(), QSize(qMin(wanted.width(), screen.width()), qMin(wanted.height(), screen.height())));
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

QList<QRect> visibleScreens() {
    QList<QRect> out;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        out << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            out << s->availableGeometry();
    return out;
}

bool restore(QWidget& window, const IniFile& ini, const QString& section) {
    const QStringList keys = {QStringLiteral("XPos"), QStringLiteral("YPos"), QStringLiteral("Width"),
                              QStringLiteral("Height")};
    for (const QString& k : keys)
        if (!ini.contains(section, k))
            return false;
    const QRect saved(int(ini.intValue(section, keys[0])), int(ini.intValue(section, keys[1])),
                      int(ini.intValue(section, keys[2])), int(ini.intValue(section, keys[3])));
    if (saved.width() <= 0 || saved.height() <= 0)
        return false;
    window.setGeometry(onVisibleDesktop(saved, visibleScreens()));
    if (ini.intValue(section, QStringLiteral("Maximize")) == 1)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

void save(const QWidget& window, IniFile& ini, const QString& section) {
    const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    ini.setIntValue(section, QStringLiteral("XPos"), r.x());
    ini.setIntValue(section, QStringLiteral("YPos"), r.y());
    ini.setIntValue(section, QStringLiteral("Width"), r.width());
    ini.setIntValue(section, QStringLiteral("Height"), r.height());
    ini.setIntValue(section, QStringLiteral("Maximize"), window.isMaximized() ? 1 : 0);
}

} // namespace vexa::placement
