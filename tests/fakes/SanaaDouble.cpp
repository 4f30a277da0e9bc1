/*
 * Plays the host's side of a bill-payment exchange over TCP. Each connection gathers bytes until a
 * full 38-byte request is in, responderCon or responder turns it into a reply, and `modo` then
 * decides how that reply leaves. responder works on `libro`, which payments and reversals change,
 * so a payment on one connection shows in a consult on the next. Everything runs on Qt signals and
 * timers, so the owning thread must keep its event loop going.
 */
#include "fakes/SanaaDouble.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vexa::fakes {

namespace {

QByteArray latin(const QString& s) {
    return s.toLatin1(); // the double's texts are in Latin-1, which Windows-1252 shares for these letters
}
QByteArray texto(const QString& s, int ancho) {
    // Cuts before padding, since leftJustified alone would let a long text push the later fields
    // out of place.
    return latin(s).left(ancho).leftJustified(ancho, ' ');
}
QByteArray ceros(qint64 n, int ancho) {
    // Keeps the width by dropping high digits: in 5 places, 42 gives 00042 and 1234567 gives
    // 34567.
    return QByteArray::number(n).rightJustified(ancho, '0').right(ancho);
}
qint64 numero(const QByteArray& b) {
    return b.trimmed().toLongLong();
}

} // namespace

SanaaDouble::SanaaDouble(QObject* parent) : QObject(parent) {}

SanaaDouble::~SanaaDouble() = default;

quint16 SanaaDouble::listen(const QHostAddress& host, quint16 port) {
    // The server and its handler are made once; a call while it is already listening ignores the
    // arguments and returns the current port.
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_->nextPendingConnection()) {
                ++conexiones;
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { atender(s); });
            }
        });
    }
    if (!server_->isListening() && !server_->listen(host, port))
        return 0;
    return server_->serverPort();
}

quint16 SanaaDouble::port() const {
    return server_ ? server_->serverPort() : 0;
}

const SanaaDouble::Factura* SanaaDouble::porAviso(qint64 aviso) const {
    for (const Factura& f : libro)
        if (f.aviso == aviso)
            return &f;
    return nullptr;
}

void SanaaDouble::atender(QTcpSocket* s) {
    // TCP may deliver the request in pieces, so what came earlier waits in a property of the
    // socket.
    QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
    if (s->property("atendida").toBool())
        return;
    if (buffer.size() < 38) {
        s->setProperty("buffer", buffer);
        return;
    }
    s->setProperty("atendida", true);
    const QByteArray solicitud = buffer.left(38);
    solicitudes << solicitud;
    emit solicitudRecibida(solicitud);
    // Made before `modo` is looked at: responder() marks a bill paid even when Muda or
    // CierraSinResponder sends nothing back.
    const QByteArray r = responderCon ? responderCon(solicitud) : responder(solicitud);
    switch (modo) {
    case Modo::Entera:
        s->write(r);
        emit respuestaEnviada();
        break;
    case Modo::Excedida:
        s->write(r + "EXTRA");
        emit respuestaEnviada();
        break;
    case Modo::Partida:
        enviarTrozos(s, r);
        break;
    case Modo::CortaYCierra:
        s->write(r.left(trozo));
        s->flush();
        s->disconnectFromHost();
        emit respuestaEnviada();
        break;
    case Modo::Muda:
        break;
    case Modo::CierraSinResponder:
        s->disconnectFromHost();
        break;
    }
}

// Sends one piece and schedules itself for the rest: 319 bytes with trozo 100 leave as 100, 100,
// 100 and 19, with three pauses. `trozo` must be positive, or the rest never shrinks.
void SanaaDouble::enviarTrozos(QTcpSocket* s, QByteArray resto) {
    s->write(resto.left(trozo));
    s->flush();
    resto = resto.mid(trozo);
    if (resto.isEmpty()) {
        emit respuestaEnviada();
        return;
    }
    // The client may hang up during the pause, which deletes the socket; the remaining pieces are
    // then dropped and respuestaEnviada is not emitted.
    QPointer<QTcpSocket> vivo(s);
    QTimer::singleShot(pausaMs, this, [this, vivo, resto] {
        if (vivo)
            enviarTrozos(vivo, resto);
    });
}

// Both branches fill 269 bytes, and the message and confirmation bring the reply to 319; a null
// bill leaves blanks but keeps `banco` at position 246.
QByteArray SanaaDouble::respuestaDe(const Factura* f, const QString& mensaje, const QString& confirmacion,
                                    const QString& banco) const {
    QByteArray r;
    if (f) {
        r += ceros(f->aviso, 10) + ceros(f->lecturaActual, 5) + ceros(f->lecturaAnterior, 5) + ceros(f->consumo, 5);
        r += texto(f->periodo, 7) + ceros(f->categoria, 2) + ceros(f->subCategoria, 2);
        r += ceros(f->agua, 13) + ceros(f->alcantarillado, 13) + QByteArray(5, ' ') + ceros(f->mora, 13) +
             ceros(f->total, 13);
        const QByteArray marca = f->pagado ? f->marcaPagado.left(1).leftJustified(1, ' ') : QByteArray("0");
        r += texto(f->cuenta, 12) + texto(f->nombre, 40) + ceros(f->descuento, 6) + marca +
             ceros(f->saldo, 13);
        r += texto(f->direccion1, 40) + texto(f->direccion2, 40);
        r += texto(banco, 1) + texto(f->bcid, 20) + QByteArray(3, ' ');
    } else {
        r = QByteArray(245, ' ') + texto(banco, 1) + QByteArray(23, ' ');
    }
    r += texto(mensaje, 40) + texto(confirmacion, 10);
    return r;
}

QByteArray SanaaDouble::rechazo(const QByteArray& q, const QString& mensaje) const {
    // A type 00 request carries its number in 10 digits, the others in 15; with several matches
    // the last bill wins.
    const QByteArray tipo = q.left(2);
    const qint64 n = tipo == "00" ? numero(q.mid(2, 10)) : numero(q.mid(2, 15));
    const Factura* f = nullptr;
    for (const Factura& x : libro)
        if (tipo == "01" ? x.cuenta.toLongLong() == n : x.aviso == n)
            f = &x;
    return respuestaDe(f, mensaje, {}, QString::fromLatin1(q.mid(37, 1)));
}

QByteArray SanaaDouble::responder(const QByteArray& q) {
    const QByteArray tipo = q.left(2);
    const QString banco = QString::fromLatin1(q.mid(37, 1));
    // Consults and reversals carry the sequence in 4 bytes at offset 33; in a payment the bcid
    // covers those bytes, so it is counted, not compared.
    if (tipo == "00" || tipo == "01" || tipo == "21") {
        const qint64 enviada = numero(q.mid(33, 4));
        if (secuencia == 0)
            secuencia = enviada;
        else if (enviada != secuencia)
            fueraDeSecuencia << q;
    } else if (tipo == "11" && secuencia != 0) {
        secuencia = secuencia % 999 + 1; // every payment answered counts
    }
    if (tipo == "00" || tipo == "01") {
        const qint64 n = tipo == "00" ? numero(q.mid(2, 10)) : numero(q.mid(2, 15));
        const Factura* f = nullptr;
        for (const Factura& x : libro)
            if (tipo == "00" ? x.aviso == n : x.cuenta.toLongLong() == n)
                f = &x;
        QByteArray r = f ? respuestaDe(f,
                                       f->pagado ? QStringLiteral("AVISO YA PAGADO")
                                                 : QStringLiteral("CONSULTA EXITOSA"),
                                       f->pagado ? f->confirmacion : QString(), banco)
                         : respuestaDe(nullptr, QStringLiteral("AVISO O CUENTA NO EXISTE"), {}, banco);
        // Positions count from 1, so 152 means offset 151; each patch replaces as many bytes as it
        // brings, which keeps the length while it fits inside the reply.
        for (const auto& [posicion, bytes] : parchesConsulta)
            r.replace(posicion - 1, bytes.size(), bytes);
        return r;
    }
    const qint64 aviso = numero(q.mid(2, 15));
    Factura* f = nullptr;
    for (Factura& x : libro)
        if (x.aviso == aviso)
            f = &x;
    if (tipo == "11") {
        if (!f)
            return respuestaDe(nullptr, QStringLiteral("AVISO NO EXISTE"), {}, banco);
        // The code must match over its full 20 padded bytes; a paid bill gives its own message
        // ahead of mensajeRechazo.
        if (rechazarPagos || f->pagado || texto(f->bcid, 20) != q.mid(17, 20))
            return respuestaDe(f, f->pagado ? QStringLiteral("AVISO YA PAGADO") : mensajeRechazo, {}, banco);
        f->pagado = true;
        f->confirmacion = QString::number(siguienteConfirmacion++);
        return respuestaDe(f, QStringLiteral("PAGO EXITOSO"), f->confirmacion, banco);
    }
    if (tipo == "21") {
        if (!f || !f->pagado)
            return respuestaDe(f, QStringLiteral("AVISO NO TIENE PAGO"), {}, banco);
        f->pagado = false;
        f->confirmacion.clear();
        return respuestaDe(f, mensajeReverso, {}, banco);
    }
    return respuestaDe(nullptr, QStringLiteral("TIPO DE MENSAJE INVALIDO"), {}, banco);
}

} // namespace vexa::fakes
