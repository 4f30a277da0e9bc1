/*
 * Runs a Python FTP server as a child process and learns its port from the first line it prints.
 * start() first ends the previous run, then waits for the process and for that line. Each failure
 * path stores its error text before calling stop(), because stop() deletes the process and sets
 * the port back to 0.
 */
#include "fakes/FtpFixture.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace vexa::fakes {

FtpFixture::FtpFixture(const QString& rootFolder) : root_(rootFolder) {}

FtpFixture::~FtpFixture() {
    stop();
}

bool FtpFixture::available() {
    QProcess probe;
    probe.start(Interpreter, {"-c", "import pyftpdlib"});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

bool FtpFixture::start(int timeoutMs) {
    stop();
    process_ = new QProcess;
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(Interpreter, {QStringLiteral(VEXA_SOURCE_DIR "/tests/fakes/ftp_fixture.py"), root_});
    if (!process_->waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("no arrancó %1: %2").arg(Interpreter, process_->errorString());
        stop();
        return false;
    }
    // This limit starts once the process is up, so the whole call can take up to about twice
    // timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (!process_->canReadLine()) {
        if (deadline.hasExpired() || process_->state() != QProcess::Running ||
            !process_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // The wait also fails when the process ends, yet a line that arrived by then still
            // counts.
            if (process_->canReadLine())
                break;
            error_ = QStringLiteral("el servidor FTP no dio su puerto: %1")
                         .arg(QString::fromLocal8Bit(process_->readAllStandardError()));
            stop();
            return false;
        }
    }
    bool ok = false;
    port_ = quint16(process_->readLine().trimmed().toUInt(&ok));
    if (!ok || port_ == 0) {
        error_ = QStringLiteral("puerto no válido del servidor FTP");
        stop();
        return false;
    }
    return true;
}

void FtpFixture::stop() {
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->closeWriteChannel(); // the fixture ends when its stdin closes
        process_->terminate();
        // Up to three seconds to end by itself, then it is killed and waited for again before the
        // delete.
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
    delete process_;
    process_ = nullptr;
    port_ = 0;
}

} // namespace vexa::fakes
