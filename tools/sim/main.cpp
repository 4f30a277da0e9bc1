// vexa-sim: the terminal's peers on loopback for a demo. Listens until Ctrl+C (SIGINT) or SIGTERM.
//   vexa-sim [--workdir DIR] [--write-deployment] [--ephemeral] [--kolbi P,P..] [--pines P,P..]
//            [--fullmovil P] [--tuyo P] [--replyip P] [--web P]
// Its counter, balance, top-ups, day of sales, SANAA payments and SIM activations are kept in DIR/simulador, so
// a restart goes on where it stopped. One simulator per working folder: a second one ends with code 3 before it listens on a port or
// writes a file. With --write-deployment it ends with code 4, writing nothing, when a terminal is open in DIR
// (it holds DIR/vexa.lock): the running terminal keeps the deployment it started with.
#include "SimSanaa.h"
#include "Simulator.h"

#include "platform/System.h"
#include "platform/WorkFolderLock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

QStringList ports(const QString& text) {
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The program's exit codes besides 0.
enum Exit { Failed = 1, SimulatorOpen = 3, TerminalOpen = 4 };

// Takes `lock` on `folder`: 0 when taken; else says why on `err` (`held` when another process holds it) and
// gives the exit code (`heldCode`, or Failed).
int take(vexa::WorkFolderLock& lock, const QString& folder, int heldCode, const QString& held,
         QTextStream& err) {
    QString why;
    switch (lock.take(folder, &why)) {
    case vexa::WorkFolderLock::Result::Taken:
        return 0;
    case vexa::WorkFolderLock::Result::HeldElsewhere:
        err << "vexa-sim: " << held << "\n";
        return heldCode;
    case vexa::WorkFolderLock::Result::Failed:
        break;
    }
    err << "vexa-sim: " << why << "\n";
    return Failed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexa-sim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Servidor de autorizacion y servicios web de prueba en 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption workdir("workdir", "Carpeta de trabajo de la terminal.", "DIR", ".");
    const QCommandLineOption write("write-deployment",
                                   "Escribe DIR/vexa-deployment.ini apuntando al simulador.");
    const QCommandLineOption ephemeral("ephemeral", "Usa puertos que escoja el sistema.");
    const QCommandLineOption kolbi("kolbi", "Puertos KOLBI.", "P,P..");
    const QCommandLineOption pines("pines", "Puertos PINES.", "P,P..");
    const QCommandLineOption fullmovil("fullmovil", "Puertos FULLMOVIL.", "P,P..");
    const QCommandLineOption tuyo("tuyo", "Puertos TUYO.", "P,P..");
    const QCommandLineOption replyip("replyip", "Puerto de la consulta de direccion.", "P");
    const QCommandLineOption web("web", "Puerto del servicio HTTP de recargas.", "P");
    parser.addOptions({workdir, write, ephemeral, kolbi, pines, fullmovil, tuyo, replyip, web});
    parser.process(app);

    // Every file and folder the simulator makes in the working folder is its user's only.
    vexa::systemos::privateNewFiles();
    const QString dir = QDir(parser.value(workdir)).absolutePath();
    const QString stateDir = QDir(dir).filePath(QStringLiteral("simulador"));
    if (!QDir().mkpath(stateDir)) {
        err << "vexa-sim: no se puede crear la carpeta " << stateDir << "\n";
        return Failed;
    }
    // The simulator's own lock (simulador/vexa.lock), held while it runs and let go by the system however it
    // ends: a second simulator on the folder would take over neither its ports nor its state.
    vexa::WorkFolderLock own;
    const QString simulatorOpen =
        QStringLiteral("ya hay un simulador abierto en la carpeta de trabajo %1; se deja como esta.")
            .arg(dir);
    if (const int refused = take(own, stateDir, SimulatorOpen, simulatorOpen, err))
        return refused;
    // The terminal's lock, held while the deployment is written so that no terminal starts on a half-written
    // one; a terminal holding it already keeps its deployment as it is.
    vexa::WorkFolderLock terminal;
    const QString terminalOpen =
        QStringLiteral(
            "el terminal esta abierto en la carpeta de trabajo %1; su configuracion se deja como esta.")
            .arg(dir);
    if (parser.isSet(write))
        if (const int refused = take(terminal, dir, TerminalOpen, terminalOpen, err))
            return refused;

    vexa::sim::Simulator::Options options;
    options.stateFolder = stateDir;
    options.ephemeral = parser.isSet(ephemeral);
    options.fallBack = parser.isSet(write);
    if (parser.isSet(kolbi))
        options.ports.PuertosKOLBI = ports(parser.value(kolbi));
    if (parser.isSet(pines))
        options.ports.PuertosPINES = ports(parser.value(pines));
    if (parser.isSet(fullmovil))
        options.ports.PuertosFULLMOVIL = ports(parser.value(fullmovil));
    if (parser.isSet(tuyo))
        options.ports.PuertosTUYO = ports(parser.value(tuyo));
    if (parser.isSet(replyip))
        options.ports.PuertoReplyIP = vexa::link::portNumber(parser.value(replyip));
    if (parser.isSet(web))
        options.ports.PuertoWeb = vexa::link::portNumber(parser.value(web));

    // SIGINT and SIGTERM end the event loop through a pipe, so the loop quits cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "vexa-sim: no se pudo preparar el manejo de senales\n";
        return Failed;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    vexa::sim::Simulator simulator;
    QString error;
    if (!simulator.start(options, &error)) {
        err << "vexa-sim: " << error << "\n";
        return Failed;
    }
    const vexa::link::LinkSettings& s = simulator.settings();
    out << "vexa-sim: servidor de autorizacion en 127.0.0.1: KOLBI " << s.PuertosKOLBI.join(',') << "; PINES "
        << s.PuertosPINES.join(',') << "; FULLMOVIL " << s.PuertosFULLMOVIL.join(',') << "; TUYO "
        << s.PuertosTUYO.join(',') << "; direccion " << s.PuertoReplyIP << "; recargas HTTP " << s.PuertoWeb
        << "\n";
    // The SANAA service and the bank's FTP server.
    vexa::sim::SimSanaa sanaa;
    if (!sanaa.start(dir, options.ephemeral ? 0 : 6010, simulator.estado(), &error)) {
        err << "vexa-sim: " << error << "\n";
        return Failed;
    }
    out << "vexa-sim: SANAA en 127.0.0.1:" << sanaa.sanaaPort() << "; FTP "
        << (sanaa.ftpPort() ? QString::number(sanaa.ftpPort()) : QStringLiteral("no disponible (falta pyftpdlib)"))
        << "\n";
    if (parser.isSet(write)) {
        if (!sanaa.writeDeployment(dir, &error) || !simulator.writeDeployment(dir, &error)) {
            err << "vexa-sim: " << error << "\n";
            return Failed;
        }
        terminal.release();
        out << "vexa-sim: configuracion de demostracion escrita en " << dir << "\n";
    }
    out << "vexa-sim: listo (Ctrl+C para terminar)\n";
    out.flush();

    const int rc = app.exec();
    out << "vexa-sim: terminado\n";
    return rc;
}
