#pragma once

// The print folder holds the ways out to a printer: the receipt printer's driver (this file), the ESC/POS
// commands, the serial port and its spool, the receipt file, and a pseudo-terminal that stands in for a
// serial printer. It belongs to the platform layer and uses only the rest of the platform.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace vexa {

// Text lines to a named receipt printer, piece by piece: initialise with the printer's name, write the pieces
// in order (each with a flag byte), finalise to end the job. The flag 1 ends a text piece with a line feed of
// the printer's own (a piece that is a printer command, starting with ESC, is sent as it is); flag 0 sends
// the piece exactly. Used on one thread at a time.
class PrinterDriver {
  public:
    virtual ~PrinterDriver() = default;
    // True when the printer can be written to; false leaves nothing to finalise.
    virtual bool initialise(const QString& printerName) = 0;
    virtual void writeText(const QByteArray& piece, int flag) = 0;
    // Ends the job; false when the job could not be handed to the printer.
    virtual bool finalise() = 0;
    // Spanish text of the last failure.
    virtual QString errorString() const = 0;

    // The bytes a piece stands for on paper under the flag rule above.
    static QByteArray printedBytes(const QByteArray& piece, int flag);
};

// The real driver: a raw job (no filtering) on a CUPS queue. The pieces are gathered and handed to CUPS as
// one document when the job is finalised, so a failure never leaves half a receipt in the queue.
class CupsPrinterDriver : public PrinterDriver {
  public:
    bool initialise(const QString& printerName) override;
    void writeText(const QByteArray& piece, int flag) override;
    bool finalise() override;
    QString errorString() const override { return error_; }

  private:
    QString printer_;
    QByteArray job_;
    bool open_ = false;
    QString error_;
};

// A driver that records every call, for tests and the simulator. It can be told to refuse initialise or
// finalise.
class RecordingPrinterDriver : public PrinterDriver {
  public:
    struct Piece {
        QByteArray text;
        int flag = 0;
        bool operator==(const Piece&) const = default;
    };
    struct Job {
        QString printerName;
        QVector<Piece> pieces;
        bool finalised = false;
    };

    bool initialise(const QString& printerName) override;
    void writeText(const QByteArray& piece, int flag) override;
    bool finalise() override;
    QString errorString() const override { return error_; }

    // Behaviour
    bool initialiseResult = true;
    bool finaliseResult = true;

    // What happened
    QStringList initialiseCalls; // printer names, in order
    int writesWithoutJob = 0;    // writeText calls outside an initialised job
    int finaliseCalls = 0;
    QVector<Job> jobs; // one per successful initialise
    const Job* lastJob() const { return jobs.isEmpty() ? nullptr : &jobs.last(); }
    QByteArray printed() const; // the bytes on paper of the last job (flag rule applied)

  private:
    bool open_ = false;
    QString error_;
};

} // namespace vexa
