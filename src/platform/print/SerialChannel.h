#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace vexa {

class DeploymentSettings;

// The serial settings of the receipt printer as the configuration record holds them: port "com1".."com7",
// parity "N" (none) or "Y" (even), data bits "8" or "7", stop bit "0" or "1" (both mean one stop bit).
// The speed is the deployment's VelocidadSerial (default 9600) unless a caller names one.
struct SerialSettings {
    QString port;
    QString parity;
    QString dataBits;
    QString stopBit;
    int speed = 0; // 0: the deployment's speed

    // "com1:N,8,1" (or "com1:9600,N,8,1" with a speed), for messages and logs.
    QString text() const;
};

// The line settings the port is run with.
struct SerialLine {
    int speed = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    bool operator==(const SerialLine&) const = default;
};

// The serial port of a receipt printer. Writing never waits: the bytes are queued behind any not yet sent and
// leave, in order, as the port takes them, while the event loop runs; written() tells when every queued byte
// has left, failed() when the port reported an error or took nothing for stallTimeoutMs(). The port names
// map to device paths through the deployment settings keys com1..com7 (default /dev/ttyS0../dev/ttyS6); a
// full path is taken as it is.
class SerialChannel : public QObject {
    Q_OBJECT
  public:
    explicit SerialChannel(const DeploymentSettings& deployment, QObject* parent = nullptr);
    ~SerialChannel() override;
    SerialChannel(const SerialChannel&) = delete;
    SerialChannel& operator=(const SerialChannel&) = delete;

    bool open(const SerialSettings& settings); // false with errorString()
    // Queues the bytes; false (with errorString()) only when the port is not open or has failed.
    bool write(const QByteArray& data);
    // Bytes queued that have not left yet.
    qint64 bytesToWrite() const;
    // Closes the port once every queued byte has left (at once when none is queued); written() follows.
    void closeWhenWritten();
    void close(); // at once; bytes not yet sent are dropped
    bool isOpen() const;
    QString errorString() const { return error_; }

    QString devicePath(const QString& port) const;
    int defaultSpeed() const;
    // The line settings for the configured values; nullopt (with a Spanish message) for a value the
    // configuration does not allow.
    std::optional<SerialLine> lineFor(const SerialSettings& settings, QString* error = nullptr) const;

    static constexpr int WriteTimeoutMs = 10000;
    int stallTimeoutMs() const { return stallTimeoutMs_; }
    void setStallTimeoutMs(int ms) { stallTimeoutMs_ = ms; }

  signals:
    void written();                   // every queued byte has left the port
    void failed(const QString& error); // the port is closed; errorString() holds the same text

  private:
    void progress();
    void fail(const QString& why);

    const DeploymentSettings& deployment_;
    std::unique_ptr<QSerialPort> port_;
    QTimer* stall_ = nullptr;
    QString name_;
    QString error_;
    int stallTimeoutMs_ = WriteTimeoutMs;
    bool closing_ = false;
};

} // namespace vexa
