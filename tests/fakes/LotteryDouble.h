#pragma once

#include "fakes/HttpDouble.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vexa::fakes {

// The lottery API on loopback: the HTTP double with one route, the service's script, answering each request
// with the response scripted for its "accion" (404 when none). Requests to the script are recorded in order.
class LotteryDouble : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* Path = "/integracionvexa/serviciospublicos.php";

    explicit LotteryDouble(QObject* parent = nullptr);
    quint16 listen(); // 127.0.0.1, an ephemeral port; 0 on failure
    QString base() const; // the service's address, as GLO:URLServiciosPublicos holds it
    QString host() const; // "127.0.0.1:<port>", as the deployment's JpsServidor holds it

    void answer(const QString& accion, const HttpResponse& response);
    QList<HttpRequestRecord> requests() const;
    QStringList acciones() const; // the "accion" of each request, in order
    HttpDouble& http() { return http_; }

    // Replies as the service writes them.
    struct Draw {
        QString sorteo, fecha, fechacaduca;
        bool sinFecha = false;
    };
    static QByteArray sorteos(const QList<Draw>& draws);
    static QByteArray sorteosRechazados(const QString& code, const QString& text);
    static QByteArray partidos(const QString& tipoResultado, const QList<QStringList>& matches); // local, visita
    static QByteArray cambioPremio(const QString& recibo, const QStringList& lineas);
    static QByteArray cambioRechazado(const QString& code, const QString& text);

  private:
    HttpDouble http_;
    QHash<QString, HttpResponse> answers_;
};

} // namespace vexa::fakes
