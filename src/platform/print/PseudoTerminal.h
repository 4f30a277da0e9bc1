#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {

// A pseudo-terminal pair standing in for a serial receipt printer (tests and the simulator): the program
// opens slavePath() as its serial port, and what it writes is read back here from the master side, byte for
// byte. The pair keeps its own handle on the slave so the master never sees a hang-up between receipts.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    QString errorString() const { return error_; }

    // Reads until `count` bytes have arrived or `timeoutMs` has passed without new bytes; returns what came.
    QByteArray read(int count, int timeoutMs = 3000);
    // What has arrived so far, without waiting.
    QByteArray readAvailable();

    // The printer goes away: the master side is closed, and what the program writes from then on fails.
    void hangUp();

    // The line settings the program has put on the port, as "9600 8N1" (speed, data bits, parity N/E/O, stop
    // bits).
    QString lineSettings() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString error_;
};

} // namespace vexa
