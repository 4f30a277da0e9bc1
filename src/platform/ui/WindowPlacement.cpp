#include "platform/ui/WindowPlacement.h"

#include "platform/IniFile.h"
#include "platform/WorkFolder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>

namespace vexa::placement {

namespace {
qint64 area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// A place kept under a section: where the window's frame was and the size of its inside.
struct Kept {
    QPoint pos;
    QSize size;
};
std::optional<Kept> keptPlace(const IniFile& ini, const QString& section) {
    const QStringList keys = {QStringLiteral("XPos"), QStringLiteral("YPos"), QStringLiteral("Width"),
                              QStringLiteral("Height")};
    for (const QString& k : keys)
        if (!ini.contains(section, k))
            return std::nullopt;
    const Kept kept{QPoint(int(ini.intValue(section, keys[0])), int(ini.intValue(section, keys[1]))),
                    QSize(int(ini.intValue(section, keys[2])), int(ini.intValue(section, keys[3])))};
    if (kept.size.width() <= 0 || kept.size.height() <= 0)
        return std::nullopt;
    return kept;
}

void maximiseWhenKept(QWidget& window, const IniFile& ini, const QString& section) {
    if (ini.intValue(section, QStringLiteral("Maximize")) == 1)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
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

bool wholeOnAScreen(const QRect& rect, const QList<QRect>& screens) {
    for (const QRect& s : screens)
        if (s.contains(rect))
            return true;
    return false;
}

QRect centredOn(const QSize& size, const QRect& over, const QRect& screen) {
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    return onVisibleDesktop(r, {screen});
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

void keepOnDesktop(QWidget& window) {
    QList<QRect> screens = visibleScreens();
    if (QScreen* own = window.screen()) {
        screens.removeAll(own->availableGeometry());
        screens.prepend(own->availableGeometry()); // a window on no screen goes to its own
    }
    const QRect frame = window.frameGeometry();
    const QRect placed = onVisibleDesktop(frame, screens);
    if (placed.size() != frame.size())
        window.resize(window.size() - (frame.size() - placed.size()));
    if (placed.topLeft() != frame.topLeft())
        window.move(placed.topLeft()); // move() places the frame
}

// XPos and YPos are where the window's frame is, Width and Height the size of its inside, as move(), pos()
// and resize() have them.
bool restore(QWidget& window, const IniFile& ini, const QString& section) {
    const std::optional<Kept> kept = keptPlace(ini, section);
    if (!kept)
        return false;
    const QSize frameExtra = window.frameGeometry().size() - window.geometry().size();
    const QRect placed = onVisibleDesktop(QRect(kept->pos, kept->size + frameExtra), visibleScreens());
    window.resize(placed.size() - frameExtra);
    window.move(placed.topLeft());
    maximiseWhenKept(window, ini, section);
    return true;
}

void save(const QWidget& window, IniFile& ini, const QString& section) {
    const bool normal = !(window.isMaximized() || window.isMinimized() || window.isFullScreen());
    const QRect inside = normal || !window.normalGeometry().isValid() ? window.geometry() : window.normalGeometry();
    const QPoint margin = window.geometry().topLeft() - window.frameGeometry().topLeft();
    ini.setIntValue(section, QStringLiteral("XPos"), inside.x() - margin.x());
    ini.setIntValue(section, QStringLiteral("YPos"), inside.y() - margin.y());
    ini.setIntValue(section, QStringLiteral("Width"), inside.width());
    ini.setIntValue(section, QStringLiteral("Height"), inside.height());
    ini.setIntValue(section, QStringLiteral("Maximize"), window.isMaximized() ? 1 : 0);
}

} // namespace vexa::placement

namespace vexa::placement {

QString vexaIniPath() {
    return workfolder::resolve(QStringLiteral("vexa.INI"));
}

namespace {
// The window's frame around its inside, as the window system has it (none before the window exists).
QMargins frameOf(const QWidget& w) {
    if (!w.isVisible())
        return w.windowHandle() ? w.windowHandle()->frameMargins() : QMargins();
    const QRect f = w.frameGeometry(), g = w.geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The frame a window will have: its own once it has one, else that of the window it opens over, else the
// estimate it is given.
QMargins expectedFrame(const QWidget& window, const QWidget* over, const QMargins& estimated) {
    if (const QMargins own = frameOf(window); !own.isNull())
        return own;
    if (over)
        if (const QMargins opener = frameOf(*over); !opener.isNull())
            return opener;
    return estimated;
}

// Puts the window's frame at `frame`, its inside within the frame's margins.
void setFrame(QWidget& window, const QRect& frame, const QMargins& margins) {
    window.setGeometry(frame.marginsRemoved(margins));
}

// A window manager frames a window only once it shows, so its frame was an estimate until then: when the window
// is first exposed, the frame it really has is put where it was meant to be (`wanted`, given the frame's real
// size), whole on the screen. On a platform that knows the frame beforehand this changes nothing.
class AlMostrarse : public QObject {
  public:
    AlMostrarse(QWidget& window, std::function<QRect(const QSize&)> wanted)
        : QObject(&window), window_(&window), wanted_(std::move(wanted)) {
        window.installEventFilter(this);
        mirarVentana();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
            mirarVentana();
        else if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed())
            colocar();
        return QObject::eventFilter(watched, event);
    }

  private:
    void mirarVentana() {
        if (QWindow* h = window_->windowHandle(); h && h != handle_) {
            if (handle_)
                handle_->removeEventFilter(this);
            handle_ = h;
            handle_->installEventFilter(this);
        }
    }

    void colocar() {
        QWidget& w = *window_;
        if (!(w.isMaximized() || w.isMinimized() || w.isFullScreen())) {
            const QRect frame = w.frameGeometry();
            const QSize extra = frame.size() - w.geometry().size();
            const QRect placed = wanted_(w.size() + extra);
            if (placed.size() != frame.size())
                w.resize(placed.size() - extra);
            if (placed.topLeft() != frame.topLeft())
                w.move(placed.topLeft()); // move() places the frame
        }
        w.removeEventFilter(this);
        if (handle_)
            handle_->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::function<QRect(const QSize&)> wanted_;
};
} // namespace

bool placeOnOpening(QWidget& window, const QWidget* over, const QString& section, const QMargins& estimated) {
    const QWidget* anchor = over ? over->window() : nullptr;
    QScreen* screen = anchor ? anchor->screen() : window.screen();
    if (!screen)
        return false;
    const QRect desk = screen->availableGeometry();
    const QMargins frame = expectedFrame(window, anchor, estimated);
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (!section.isEmpty()) {
        IniFile ini(vexaIniPath());
        const std::optional<Kept> kept = ini.load() ? keptPlace(ini, section) : std::nullopt;
        if (kept && wholeOnAScreen(QRect(kept->pos, kept->size + frameExtra), visibleScreens())) {
            setFrame(window, QRect(kept->pos, kept->size + frameExtra), frame);
            maximiseWhenKept(window, ini, section);
            const QPoint pos = kept->pos;
            new AlMostrarse(window, [pos](const QSize& f) { return onVisibleDesktop(QRect(pos, f), visibleScreens()); });
            return true;
        }
    }
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize(); // the size it would show at
    setFrame(window, centredOn(window.size() + frameExtra, anchor ? anchor->frameGeometry() : desk, desk), frame);
    const QPointer<const QWidget> opener(anchor);
    new AlMostrarse(window, [opener, desk](const QSize& f) {
        return centredOn(f, opener ? opener->frameGeometry() : desk, desk);
    });
    return false;
}

bool save(const QWidget& window, const QString& section) {
    IniFile ini(vexaIniPath());
    if (!ini.load()) {
        qWarning("No se pudo leer %s: no se guarda la posicion de la ventana %s", qPrintable(ini.path()),
                 qPrintable(section));
        return false; // never write over a file that cannot be read
    }
    save(window, ini, section);
    if (!ini.save()) {
        qWarning("No se pudo guardar la posicion de la ventana %s: %s", qPrintable(section),
                 qPrintable(ini.errorString()));
        return false;
    }
    return true;
}

} // namespace vexa::placement
