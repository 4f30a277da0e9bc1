#pragma once

// vexa-sim run for a test: started on a working folder of the test's, where it writes the demo's deployment and
// key, listening on ephemeral loopback ports; stopped with SIGTERM when the test is done.

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace vexa::fakes {

class SimulatorProcess {
  public:
    SimulatorProcess() = default;
    // Stops the simulator when it still runs.
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // The simulator's program as the build makes it.
    static QString program();
    // Starts the simulator on `folder` and waits until it says "listo" (each wait for output up to
    // `readTimeoutMs`); false with what it printed, or why it did not start, in `why`.
    bool start(const QString& folder, QString* why = nullptr, int readTimeoutMs = 5000);
    // Sends SIGTERM and waits up to 5 s for it to end; true when it has ended (or never ran).
    bool stop();

    QProcess& process() { return sim_; }

  private:
    QProcess sim_;
};

} // namespace vexa::fakes
