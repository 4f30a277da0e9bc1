#pragma once

#include "platform/net/TcpClient.h"
#include "platform/storage/Rows.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// The link to the SANAA service: one request per TCP connection. The open is awaited through the client's
// signals; the request goes out only on an open connection; the reply's bytes are gathered as received until
// its 319 bytes are in; the wait for them runs out after a number of the caller's ticks.
namespace vexa::sanaa {

// Host and port of the service from the configuration record; false with a message naming the setting.
bool destinoSanaa(const storage::Configuracion& config, QString* host, quint16* puerto, QString* error);

class EnlaceSanaa : public QObject {
    Q_OBJECT
  public:
    enum class Fallo {
        Apertura,   // the connection did not open (error() says why); nothing was sent
        Envio,      // the connection closed before the request could go out
        SinRespuesta, // the reply did not come whole before the time-out
        Incompleta, // the service closed the connection before the whole reply
        Excedida,   // more bytes came than a reply holds
    };
    Q_ENUM(Fallo)

    // Ticks of the caller's timer (a quarter of a second each) a reply is waited for: 30 seconds.
    static constexpr int TicksEspera = 120;
    static constexpr int IntervaloTickMs = 250;

    explicit EnlaceSanaa(QObject* parent = nullptr);
    ~EnlaceSanaa() override;

    // Opens a connection and sends the request once it stands; false (nothing done) while one is under way.
    // `alAbrir`, when given, runs once the connection stands, just before the request goes out (a payment
    // writes its pending record there); false from it drops the connection with nothing sent and nothing
    // reported (it has told the clerk why).
    bool enviar(const QString& host, quint16 puerto, const QByteArray& trama,
                std::function<bool()> alAbrir = {});
    bool ocupado() const { return ocupado_; }
    // One tick of the caller's timer: counts the wait for the reply (held while the connection opens).
    void tick();
    // Drops the connection; nothing is reported afterwards.
    void cancelar();

    int openTimeoutMs = 15000;
    const QByteArray& ultimaTrama() const { return trama_; }
    const QByteArray& recibido() const { return buffer_; }

  signals:
    void respuesta(const QByteArray& bytes); // the whole reply, exactly 319 bytes
    void fallo(vexa::sanaa::EnlaceSanaa::Fallo fallo, vexa::net::TcpClient::Error error, const QString& texto);

  private:
    void terminar();
    void fallar(Fallo f, net::TcpClient::Error e, const QString& texto);

    QPointer<net::TcpClient> cliente_;
    QByteArray trama_;
    QByteArray buffer_;
    bool ocupado_ = false;
    bool esperando_ = false; // the request went out: the ticks count
    int ticks_ = 0;
};

} // namespace vexa::sanaa
