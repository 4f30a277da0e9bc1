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

    // Hands over a receipt's texts, written in that order. When no receipt is ahead of it the port is opened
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

  private:
    struct Job {
        DeploymentSettings deployment;
        SerialSettings settings;
        QList<QByteArray> texts;
        Failure onFailure;
    };
    bool start(Job& job, QString* error);
    void finish(const QString& error);

    std::deque<std::unique_ptr<Job>> queue_;
    std::unique_ptr<Job> current_;
    SerialChannel* channel_ = nullptr;
    int stallTimeoutMs_ = SerialChannel::WriteTimeoutMs;
};

} // namespace vexa
