#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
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

// One receipt on the serial port: open, write the whole text, close. The port names map to device paths
// through the deployment settings keys com1..com7 (default /dev/ttyS0../dev/ttyS6); a full path is taken as
// it is.
class SerialChannel {
  public:
    explicit SerialChannel(const DeploymentSettings& deployment);
    ~SerialChannel();
    SerialChannel(const SerialChannel&) = delete;
    SerialChannel& operator=(const SerialChannel&) = delete;

    bool open(const SerialSettings& settings); // false with errorString()
    bool write(const QByteArray& data);        // the whole text, waiting until it has left; false on failure
    void close();
    bool isOpen() const;
    QString errorString() const { return error_; }

    QString devicePath(const QString& port) const;
    int defaultSpeed() const;
    // The line settings for the configured values; nullopt (with a Spanish message) for a value the
    // configuration does not allow.
    std::optional<SerialLine> lineFor(const SerialSettings& settings, QString* error = nullptr) const;

    static constexpr int WriteTimeoutMs = 10000;

  private:
    const DeploymentSettings& deployment_;
    std::unique_ptr<QSerialPort> port_;
    QString name_;
    QString error_;
};

} // namespace vexa
