// A terminal's start-up in a process of its own, for the tests of a second start in the same working folder.
//   inicio_hijo <folder>   runs the start-up on the folder, says "iniciado" or "error: ...", and stays
//   started
//                          until its standard input closes (then it shuts down) or it is killed
#include "core/Inicio.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace vexa;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ProcessState glo;
    Inicio inicio(glo);
    QString error;
    const bool started = inicio.iniciar(QString::fromLocal8Bit(argv[1]), {}, &error);
    std::printf("%s\n", started ? "iniciado" : qPrintable(QStringLiteral("error: ") + error));
    std::fflush(stdout);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    inicio.terminar();
    return started ? 0 : 1;
}
