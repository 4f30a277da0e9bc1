#pragma once

#include "platform/DeploymentSettings.h"
#include "platform/print/SerialChannel.h"

#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace vexa {

// The receipts on their way to serial printers, one after another in the order they were handed over: each
// is opened, written and closed in its turn, so that a receipt printed while the one before is still leaving
// the port neither finds the port busy nor mixes its bytes with it. Nothing here waits: the bytes leave while
// the event loop runs, and a failure found later is told through the receipt's own callback.
class SerialSpool : public QObject {
    Q_OBJECT
  public:
    using Failure = std::function<void(const QString& error)>;

    explicit SerialSpool(QObject* parent = nullptr);
    ~SerialSpool() override;

    // The terminal's one spool, made on first use and freed with the application.
    static SerialSpool& process();

    // Hands over a receipt's texts, written in that order, each in a write of its own: a text is handed to the
    // port only once the one before it has left (a printer that is sent its receipt in parts gets them as
    // parts, never merged into one write). When no receipt is ahead of it the port is opened
    // now, and a port that cannot open is answered at once (false, with `error`); otherwise it is opened in
    // its turn. Any later failure (open, write, a printer that takes nothing) goes to `onFailure`.
    bool submit(const DeploymentSettings& deployment, const SerialSettings& settings,
                const QList<QByteArray>& texts, Failure onFailure, QString* error = nullptr);

    // No receipt waiting or leaving.
    bool idle() const { return !current_ && queue_.empty(); }

    int stallTimeoutMs() const { return stallTimeoutMs_; }
    void setStallTimeoutMs(int ms) { stallTimeoutMs_ = ms; }

  signals:
    void drained(); // every receipt handed over has left its port or failed
    // The receipt's text at `index` (in the list handed over) has left the port; the next is not written yet.
    void textWritten(int index);

  private:
    struct Job {
        DeploymentSettings deployment;
        SerialSettings settings;
        QList<QByteArray> texts;
        Failure onFailure;
        qsizetype next = 0;   // the text written next
        bool closing = false; // every text has left: the port is being closed
    };
    bool start(Job& job, QString* error);
    void writeNext(Job& job);
    void textLeft();
    void finish(const QString& error);

    std::deque<std::unique_ptr<Job>> queue_;
    std::unique_ptr<Job> current_;
    SerialChannel* channel_ = nullptr;
    int stallTimeoutMs_ = SerialChannel::WriteTimeoutMs;
};

} // namespace vexa
