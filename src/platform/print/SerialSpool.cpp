/*
 * Sends receipts to serial printers one at a time, driven by the signals of the channel in use.
 * submit() starts a job at once when the spool is idle and queues it otherwise; start() opens a
 * channel and writeNext() hands it one text. Each written signal then leads through textLeft() to
 * the next text and at last to finish(), which also takes failures and starts the next queued job.
 */
#include "platform/print/SerialSpool.h"

#include <QCoreApplication>
#include <QPointer>

namespace vexa {

SerialSpool::SerialSpool(QObject* parent) : QObject(parent) {}

SerialSpool::~SerialSpool() = default;

SerialSpool& SerialSpool::process() {
    static QPointer<SerialSpool> spool;
    // The application deletes the spool as its child; QPointer then turns null instead of
    // dangling.
    if (!spool)
        spool = new SerialSpool(QCoreApplication::instance());
    return *spool;
}

bool SerialSpool::submit(const DeploymentSettings& deployment, const SerialSettings& settings,
                         const QList<QByteArray>& texts, Failure onFailure, QString* error) {
    auto job = std::make_unique<Job>(Job{deployment, settings, texts, std::move(onFailure)});
    if (!idle()) {
        queue_.push_back(std::move(job));
        return true;
    }
    QString why;
    if (!start(*job, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // In time for the channel's signals: they are queued, so none is handled before this returns
    // to the event loop.
    current_ = std::move(job);
    return true;
}

bool SerialSpool::start(Job& job, QString* error) {
    auto* channel = new SerialChannel(job.deployment, this);
    channel->setStallTimeoutMs(stallTimeoutMs_);
    if (!channel->open(job.settings)) {
        *error = channel->errorString();
        delete channel;
        return false;
    }
    channel_ = channel;
    // Queued: the end of a text is handled after the code that handed the receipt over has returned.
    connect(channel, &SerialChannel::written, this, [this] { textLeft(); }, Qt::QueuedConnection);
    connect(channel, &SerialChannel::failed, this, [this](const QString& why) { finish(why); },
            Qt::QueuedConnection);
    job.next = 0;
    writeNext(job);
    return true;
}

void SerialSpool::writeNext(Job& job) {
    while (job.next < job.texts.size() && job.texts.at(job.next).isEmpty())
        ++job.next;
    if (job.next >= job.texts.size()) {
        job.closing = true;
        channel_->closeWhenWritten();
        return;
    }
    if (channel_->write(job.texts.at(job.next))) // on failure, failed() is on its way
        ++job.next;
}

void SerialSpool::textLeft() {
    if (!current_ || !channel_)
        return;
    if (current_->closing) {
        finish(QString());
        return;
    }
    // next already points past the text that left: after text 0 it is 1, so 0 is emitted.
    emit textWritten(int(current_->next) - 1);
    if (current_ && channel_)
        writeNext(*current_);
}

void SerialSpool::finish(const QString& error) {
    if (!current_)
        return;
    std::unique_ptr<Job> done = std::move(current_);
    if (channel_) {
        channel_->disconnect(this);
        channel_->deleteLater();
        channel_ = nullptr;
    }
    if (!error.isEmpty() && done->onFailure)
        done->onFailure(error); // may show a message box, during which another receipt may come
    // onFailure may have submitted a receipt that started at once; current_ is then set, and that
    // job's own finish() carries on with the queue.
    while (!current_ && !queue_.empty()) {
        std::unique_ptr<Job> next = std::move(queue_.front());
        queue_.pop_front();
        QString why;
        if (start(*next, &why)) {
            current_ = std::move(next);
            return;
        }
        if (next->onFailure)
            next->onFailure(why);
    }
    if (idle())
        emit drained();
}

} // namespace vexa
