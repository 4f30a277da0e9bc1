#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace vexa::fakes {

// The SANAA bill-payment service on loopback: reads one 38-byte request per connection, answers it with a
// 319-byte reply from a small bill book, and can split, shorten, withhold or refuse its replies. Records every
// raw request and counts connections.
class SanaaDouble : public QObject {
    Q_OBJECT
  public:
    struct Factura {
        qint64 aviso = 0;
        QString cuenta; // commercial account, digits
        QString nombre;
        QString periodo = QStringLiteral("2015-05");
        qint64 lecturaActual = 0, lecturaAnterior = 0, consumo = 0;
        qint64 categoria = 1, subCategoria = 0;
        qint64 agua = 0, alcantarillado = 0; // cents
        qint64 mora = 0;                     // whole units, as the service sends it
        qint64 total = 0;                    // cents
        qint64 descuento = 0, saldo = 0;     // cents
        QString direccion1, direccion2;
        bool pagado = false;
        QByteArray marcaPagado = "1"; // the paid flag (position 152) of a bill already paid
        QString bcid; // the transaction code handed out with the bill
        QString confirmacion; // the confirmation of its payment, sent back by a consult of the paid bill
    };

    enum class Modo {
        Entera,          // the reply in one write
        Partida,         // the reply in pieces of `trozo` bytes with pauses between them
        CortaYCierra,    // the first `trozo` bytes of the reply, then the connection closes
        Muda,            // reads the request and never answers
        CierraSinResponder, // closes the connection as soon as the request is in
        Excedida,        // the reply followed by extra bytes
    };

    explicit SanaaDouble(QObject* parent = nullptr);
    ~SanaaDouble() override;

    quint16 listen(const QHostAddress& host = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;

    void agregar(const Factura& f) { libro.push_back(f); }
    const Factura* porAviso(qint64 aviso) const;

    QVector<Factura> libro;
    Modo modo = Modo::Entera;
    int trozo = 100;
    int pausaMs = 20;
    bool rechazarPagos = false; // payments get a blank confirmation and a message
    QString mensajeRechazo = QStringLiteral("PAGO RECHAZADO"); // that message
    // Bytes written over every consult reply, each at its 1-based position (a reply that breaks the layout).
    QList<QPair<int, QByteArray>> parchesConsulta;
    qint64 siguienteConfirmacion = 7000000001;
    QString mensajeReverso = QStringLiteral("REVERSO EXITOSO"); // the message of a reversal made

    // The message sequence the host expects in its next consult or reversal: taken from the first one it
    // reads (0: none read yet), then one on for every payment it answers (999 back to 1). A consult or
    // reversal with another sequence is still answered, and kept in fueraDeSecuencia.
    qint64 secuencia = 0;
    QList<QByteArray> fueraDeSecuencia;

    QList<QByteArray> solicitudes; // raw 38-byte requests, in order
    int conexiones = 0;

    // The reply the double gives to a request (public for the simulator and its tests).
    QByteArray responder(const QByteArray& solicitud);
    // When set, makes each reply in place of responder() (the simulator keeps its state around that call).
    std::function<QByteArray(const QByteArray& solicitud)> responderCon;
    // A refusal of the request: its bill (when there is one) with `mensaje` and a blank confirmation;
    // the book is left as it is.
    QByteArray rechazo(const QByteArray& solicitud, const QString& mensaje) const;

  signals:
    void solicitudRecibida(const QByteArray& solicitud);
    void respuestaEnviada();

  private:
    void atender(QTcpSocket* s);
    void enviarTrozos(QTcpSocket* s, QByteArray resto);
    QByteArray respuestaDe(const Factura* f, const QString& mensaje, const QString& confirmacion,
                           const QString& banco) const;

    QTcpServer* server_ = nullptr;
};

} // namespace vexa::fakes
