// A process of its own for the working-folder lock tests.
//   bloqueo_hijo bloquear <folder>   takes the folder's lock, says "tomado", "ocupado" or "fallo: ...", and
//   holds
//                                    it until its standard input closes (or it is killed)
//   bloqueo_hijo esperar             says "listo" and waits the same way, holding nothing of its own
#include "platform/WorkFolderLock.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace vexa;

namespace {
void say(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void waitForStdinToClose() {
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "esperar") == 0) {
        say("listo");
        waitForStdinToClose();
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "bloquear") != 0)
        return 2;
    WorkFolderLock lock;
    QString why;
    switch (lock.take(QString::fromLocal8Bit(argv[2]), &why)) {
    case WorkFolderLock::Result::Taken:
        say("tomado");
        break;
    case WorkFolderLock::Result::HeldElsewhere:
        say("ocupado");
        break;
    case WorkFolderLock::Result::Failed:
        say(qPrintable(QStringLiteral("fallo: ") + why));
        break;
    }
    waitForStdinToClose();
    return 0;
}
