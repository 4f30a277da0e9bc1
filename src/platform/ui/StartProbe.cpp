/*
 * Measures start-up from inside the process. installStartProbe stores the class name and registers
 * startProbe, which Qt runs while the application object is being constructed. That puts a filter
 * on the application, and the first matching expose leads to report, which ends the process.
 */
#include "platform/ui/StartProbe.h"

#include "platform/ProcessMemory.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace vexa::ui {

namespace {

QByteArray& probedClass() {
    static QByteArray name;
    return name;
}


int sharedLibraries() {
    QFile f(QStringLiteral("/proc/self/maps"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A library is mapped in several segments, one line each; the set keeps one entry per path, so
    // four lines of one library count once.
    QSet<QByteArray> files;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0)
            files.insert(line.mid(slash));
    }
    return int(files.size());
}

void report() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    std::printf("%lld %lld %d\n", ns, static_cast<long long>(systemos::residentKiB()), sharedLibraries());
    // _exit does not flush stdio buffers, so without this a piped line would be lost.
    std::fflush(stdout);
    ::_exit(0);
}

// Watches the windows being exposed; once the watched one has drawn itself (the expose is handled), reports.
class Probe : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            const QWidgetList widgets = QApplication::topLevelWidgets();
            for (QWidget* w : widgets) {
                if (w->windowHandle() == window && w->inherits(probedClass().constData())) {
                    // The filter runs before the window handles the expose, so the report waits
                    // for the event loop; with the window as context, destroying it cancels the
                    // call.
                    QTimer::singleShot(0, window, [window] {
                        if (window->isExposed())
                            report();
                    });
                    break;
                }
            }
        }
        return false;
    }
};

void startProbe() {
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

void installStartProbe() {
    probedClass() = qgetenv("VEXA_START_PROBE");
    if (!probedClass().isEmpty())
        qAddPreRoutine(startProbe);
}

} // namespace vexa::ui
