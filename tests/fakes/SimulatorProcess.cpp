/*
 * Runs the simulator as a child process: start launches it and reads its output until it reports
 * ready, and stop, also called on destruction, asks it to end.
 */
#include "fakes/SimulatorProcess.h"

#include <QFile>

#include <csignal>

namespace vexa::fakes {

SimulatorProcess::~SimulatorProcess() {
    stop();
}

QString SimulatorProcess::program() {
    return QStringLiteral(VEXA_BINARY_DIR "/tools/sim/vexa-sim");
}

bool SimulatorProcess::start(const QString& folder, QString* why, int readTimeoutMs) {
    if (!QFile::exists(program())) {
        if (why)
            *why = QStringLiteral("%1 is not built").arg(program());
        return false;
    }
    sim_.setProgram(program());
    sim_.setArguments({QStringLiteral("--workdir"), folder, QStringLiteral("--write-deployment"),
                       QStringLiteral("--ephemeral")});
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start();
    if (!sim_.waitForStarted(5000)) {
        if (why)
            *why = QStringLiteral("the simulator did not start: %1").arg(sim_.errorString());
        return false;
    }
    QByteArray out;
    // Searches all the output so far, as the word may arrive split over two reads; the time-out
    // starts anew with each read, and the simulator's exit also ends the loop.
    while (!out.contains("listo") && sim_.waitForReadyRead(readTimeoutMs))
        out += sim_.readAll();
    // The process may still be running after this failure; stop or the destructor ends it.
    if (!out.contains("listo")) {
        if (why)
            *why = QString::fromLocal8Bit(out);
        return false;
    }
    return true;
}

bool SimulatorProcess::stop() {
    if (sim_.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(sim_.processId()), SIGTERM);
    return sim_.waitForFinished(5000);
}

} // namespace vexa::fakes
