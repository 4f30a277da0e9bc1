#include "app/App.h"

#include <QApplication>

namespace vexa::app {
int run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("vexa");
    QApplication::setApplicationVersion("1.28.8");
    return 0;
}
} // namespace vexa::app
