/*
 * Queues bytes to a serial port without blocking and reports the outcome by signals. open turns
 * the configured name and values into a device path and line settings, and connects the port's
 * signals only once it is fully set up. From then on write queues data and starts the stall timer,
 * progress restarts or stops that timer as bytes leave, and errors and stalls end in fail. Sending
 * depends on a running event loop. Every way of shutting an open port, apart from the destructor,
 * goes through close.
 */
#include "platform/print/SerialChannel.h"

#include "platform/DeploymentSettings.h"

#include <QSerialPort>

namespace vexa {

QString SerialSettings::text() const {
    QString s = port.trimmed() + QLatin1Char(':');
    if (speed > 0)
        s += QString::number(speed) + QLatin1Char(',');
    return s + parity.trimmed() + QLatin1Char(',') + dataBits + QLatin1Char(',') + stopBit.trimmed();
}

SerialChannel::SerialChannel(const DeploymentSettings& deployment, QObject* parent)
    : QObject(parent), deployment_(deployment), stall_(new QTimer(this)) {
    stall_->setSingleShot(true);
    connect(stall_, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("No se pudo escribir en el puerto serial %1: la impresora no recibe datos").arg(name_));
    });
}

SerialChannel::~SerialChannel() {
    // Destroying an open port closes it, which can emit signals; they must not reach a
    // half-destroyed channel.
    if (port_)
        port_->disconnect(this);
    port_.reset();
}

QString SerialChannel::devicePath(const QString& port) const {
    const QString name = port.trimmed();
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // A deployment value wins over the built-in mapping and also serves names outside com1 to
    // com7.
    const QString configured = deployment_.value(name.toLower()).trimmed();
    if (!configured.isEmpty())
        return configured;
    if (name.size() == 4 && name.startsWith(QLatin1String("com"), Qt::CaseInsensitive)) {
        // "COM3" gives 3 and so /dev/ttyS2. Text that is not a number gives 0, which the range
        // check refuses.
        const int n = name.mid(3).toInt();
        if (n >= 1 && n <= 7)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return {};
}

int SerialChannel::defaultSpeed() const {
    bool ok = false;
    const int speed = deployment_.value(QStringLiteral("VelocidadSerial")).trimmed().toInt(&ok);
    // A missing, non-numeric, zero or negative setting falls back to 9600.
    return ok && speed > 0 ? speed : 9600;
}

bool SerialChannel::isOpen() const {
    return port_ && port_->isOpen();
}

std::optional<SerialLine> SerialChannel::lineFor(const SerialSettings& settings, QString* error) const {
    // Only fills in the message; unlike the member of the same name, which it hides here, it
    // neither closes the port nor emits a signal.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString parity = settings.parity.trimmed().toUpper();
    if (parity != QLatin1String("N") && parity != QLatin1String("Y"))
        return fail(QStringLiteral("La paridad \"%1\" del puerto serial no es valida.")
                        .arg(settings.parity.trimmed()));
    const QString bits = settings.dataBits.trimmed();
    if (bits != QLatin1String("8") && bits != QLatin1String("7"))
        return fail(QStringLiteral("Los bits de datos \"%1\" del puerto serial no son validos.").arg(bits));
    const QString stop = settings.stopBit.trimmed();
    if (stop != QLatin1String("0") && stop != QLatin1String("1"))
        return fail(QStringLiteral("El bit de parada \"%1\" del puerto serial no es valido.").arg(stop));
    SerialLine line;
    line.speed = settings.speed > 0 ? settings.speed : defaultSpeed();
    line.parity = parity == QLatin1String("Y") ? QSerialPort::EvenParity : QSerialPort::NoParity;
    line.dataBits = bits == QLatin1String("7") ? QSerialPort::Data7 : QSerialPort::Data8;
    line.stopBits = QSerialPort::OneStop; // "0" and "1" both mean one stop bit
    return line;
}

bool SerialChannel::open(const SerialSettings& settings) {
    // Drops whatever an earlier port had not yet sent. Failures below are reported by the return
    // value and error_ alone, not by failed().
    close();
    error_.clear();
    name_ = settings.port.trimmed();
    const QString path = devicePath(settings.port);
    if (path.isEmpty()) {
        error_ = QStringLiteral("El puerto serial \"%1\" no es valido.").arg(name_);
        return false;
    }
    const std::optional<SerialLine> line = lineFor(settings, &error_);
    if (!line)
        return false;
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(path);
    if (!port_->open(QIODevice::WriteOnly)) {
        // The port's message has to be read before close(), which lets go of the port.
        error_ = QStringLiteral("No se pudo abrir el puerto serial %1 (%2): %3")
                     .arg(name_, path, port_->errorString());
        close();
        return false;
    }
    // Set after opening, so each call reports whether the device itself took the value; the first
    // refusal ends the chain.
    const bool ok = port_->setBaudRate(line->speed) && port_->setParity(line->parity) &&
                    port_->setDataBits(line->dataBits) && port_->setStopBits(line->stopBits) &&
                    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        error_ =
            QStringLiteral("No se pudo configurar el puerto serial %1: %2").arg(name_, port_->errorString());
        close();
        return false;
    }
    // From here on the port's troubles are those of writing.
    connect(port_.get(), &QSerialPort::bytesWritten, this, &SerialChannel::progress);
    connect(port_.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || !port_)
            return;
        fail(QStringLiteral("No se pudo escribir en el puerto serial %1: %2").arg(name_, port_->errorString()));
    });
    return true;
}

bool SerialChannel::write(const QByteArray& data) {
    if (!isOpen()) {
        error_ = QStringLiteral("El puerto serial %1 no esta abierto.").arg(name_);
        return false;
    }
    // Starting the timer for nothing would end in a false stall, as no bytesWritten would come to
    // stop it. No written() follows either.
    if (data.isEmpty())
        return true;
    if (port_->write(data) != data.size()) {
        // The caller gets both the failed() signal, during this call, and the false result.
        fail(QStringLiteral("No se pudo escribir en el puerto serial %1: %2").arg(name_, port_->errorString()));
        return false;
    }
    stall_->start(stallTimeoutMs_);
    return true;
}

qint64 SerialChannel::bytesToWrite() const {
    return port_ ? port_->bytesToWrite() : 0;
}

void SerialChannel::closeWhenWritten() {
    closing_ = true;
    // With bytes still queued, progress() does the closing later. Otherwise written() is emitted
    // before this call returns.
    if (isOpen() && port_->bytesToWrite() == 0) {
        close();
        emit written();
    }
}

void SerialChannel::progress() {
    if (!port_ || port_->bytesToWrite() > 0) {
        // The limit runs from the last movement, not over the whole receipt: at the default 10000
        // ms, a print lasting 30 seconds passes as long as some bytes leave within every 10.
        stall_->start(stallTimeoutMs_); // it moves: the printer takes data
        return;
    }
    stall_->stop();
    // Closed before the signal, so a slot may open the channel again without having its new port
    // closed here.
    if (closing_)
        close();
    emit written();
}

void SerialChannel::fail(const QString& why) {
    // Stored and closed before emitting, so a slot finds the text in errorString() and can reopen
    // at once.
    error_ = why;
    close();
    emit failed(why);
}

// Does nothing harmful when no port is open, and leaves error_ alone so that fail() and open() can
// call it after setting the message.
void SerialChannel::close() {
    stall_->stop();
    closing_ = false;
    if (port_) {
        // Disconnected first, so that closing cannot call back into progress() or fail().
        port_->disconnect(this);
        if (port_->isOpen())
            port_->close();
        port_.release()->deleteLater(); // it may be the sender of the signal being handled
    }
}

} // namespace vexa
