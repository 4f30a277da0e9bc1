/*
 * Carries one request and its reply over a TCP connection of its own. enviar opens the connection,
 * lets the caller's callback run, sends the bytes and gathers data until the reply has its fixed
 * length; then respuesta is emitted, or fallo if something went wrong. The owner must call tick
 * regularly, since the wait for the reply is counted in ticks. Every ending passes through
 * terminar, which drops the client and frees the object for the next request.
 */
#include "services/sanaa/EnlaceSanaa.h"

#include "services/sanaa/CamposFijos.h"
#include "services/sanaa/TramaSanaa.h"

namespace vexa::sanaa {

bool destinoSanaa(const storage::Configuracion& config, QString* host, quint16* puerto, QString* error) {
    const QString h = config.SANAA_IP.trimmed();
    if (h.isEmpty()) {
        *error = QStringLiteral("Falta la direccion del servidor del SANAA (SANAA_IP) en la configuracion.");
        return false;
    }
    const qint64 p = numeroDeTexto(config.SANAA_PUERTO);
    // Text that is not a number reads as 0, so this range test catches it too.
    if (p < 1 || p > 65535) {
        *error = QStringLiteral("El puerto del SANAA (SANAA_PUERTO) de la configuracion no es un numero "
                                "de 1 a 65535: \"%1\".")
                     .arg(config.SANAA_PUERTO.trimmed());
        return false;
    }
    *host = h;
    *puerto = quint16(p);
    return true;
}

EnlaceSanaa::EnlaceSanaa(QObject* parent) : QObject(parent) {}

EnlaceSanaa::~EnlaceSanaa() {
    delete cliente_;
}

bool EnlaceSanaa::enviar(const QString& host, quint16 puerto, const QByteArray& trama,
                         std::function<bool()> alAbrir) {
    if (ocupado_)
        return false;
    terminar();
    ocupado_ = true;
    esperando_ = false;
    ticks_ = 0;
    trama_ = trama;
    buffer_.clear();
    auto* c = new net::TcpClient(this);
    cliente_ = c;
    connect(c, &net::TcpClient::opened, this, [this, c, alAbrir = std::move(alAbrir)] {
        // Each handler remembers its own client, so a late signal from a dropped one cannot
        // disturb a newer request.
        if (c != cliente_)
            return;
        if (alAbrir) {
            // The callback may cancel the request or delete this object, so both are checked
            // before any member is used again.
            QPointer<EnlaceSanaa> vivo(this);
            const bool seguir = alAbrir();
            if (!vivo || c != cliente_)
                return;
            // A refusal by the callback ends the request without a signal; the caller already
            // knows of it.
            if (!seguir) {
                terminar();
                return;
            }
        }
        if (!c->send(trama_)) {
            fallar(Fallo::Envio, net::TcpClient::Error::NotOpen,
                   QStringLiteral("Sorry the connection has already closed."));
            return;
        }
        // Ticks count only from here, so time spent connecting does not shorten the wait; opening
        // has its own limit, openTimeoutMs.
        esperando_ = true;
    });
    connect(c, &net::TcpClient::openFailed, this, [this, c](net::TcpClient::Error e, const QString& t) {
        if (c == cliente_ && e != net::TcpClient::Error::Cancelled)
            fallar(Fallo::Apertura, e, t);
    });
    connect(c, &net::TcpClient::data, this, [this, c](const QByteArray& bytes) {
        if (c != cliente_ || !ocupado_)
            return;
        buffer_ += bytes;
        if (buffer_.size() > LargoRespuesta) {
            fallar(Fallo::Excedida, net::TcpClient::Error::None,
                   QStringLiteral("El SANAA envio una respuesta mas larga de lo esperado (%1 bytes).")
                       .arg(buffer_.size()));
            return;
        }
        // Length alone marks the end of the reply, which may arrive in several pieces.
        if (buffer_.size() == LargoRespuesta) {
            // Copied and closed before the signal, so a slot may call enviar at once, which clears
            // the buffer.
            const QByteArray r = buffer_;
            terminar();
            emit respuesta(r);
        }
    });
    connect(c, &net::TcpClient::closed, this, [this, c] {
        if (c != cliente_ || !ocupado_)
            return;
        fallar(Fallo::Incompleta, net::TcpClient::Error::Network,
               QStringLiteral("El SANAA cerro la conexion antes de enviar la respuesta completa (%1 de %2 "
                              "bytes).")
                   .arg(buffer_.size())
                   .arg(LargoRespuesta));
    });
    c->open(host, puerto, openTimeoutMs);
    return true;
}

void EnlaceSanaa::tick() {
    if (!ocupado_ || !esperando_)
        return;
    // Arriving data does not reset the count: the complete reply must be in before TicksEspera is
    // reached.
    if (++ticks_ >= TicksEspera)
        fallar(Fallo::SinRespuesta, net::TcpClient::Error::Timeout,
               QStringLiteral("El SANAA no respondio a tiempo."));
}

void EnlaceSanaa::cancelar() {
    terminar();
}

void EnlaceSanaa::terminar() {
    ocupado_ = false;
    esperando_ = false;
    ticks_ = 0;
    if (cliente_) {
        net::TcpClient* c = cliente_;
        // Cleared and disconnected before abort, so that nothing abort emits comes back here as a
        // failure. deleteLater is needed because this can run inside one of the client's own
        // signals.
        cliente_ = nullptr;
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
}

void EnlaceSanaa::fallar(Fallo f, net::TcpClient::Error e, const QString& texto) {
    // Ended before the signal, so a slot of fallo finds the object free for a new request.
    terminar();
    emit fallo(f, e, texto);
}

} // namespace vexa::sanaa
