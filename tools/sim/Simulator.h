#pragma once

#include "DetalleSim.h"
#include "EstadoSim.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "LotterySim.h"
#include "sales/link/Hosts.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace vexa::sim {

// The peers of the terminal on loopback for a demo: the authorisation server on the pool ports and the
// address discovery port, and the HTTP top-up service, answering every operation of a sale with plausible
// replies (PINs scrambled with the test key, counters that advance, a balance that goes down).
class Simulator : public QObject {
    Q_OBJECT
public:
    struct Options {
        link::LinkSettings ports; // the pools and fixed ports to listen on (the published ones by default)
        bool ephemeral = false;   // listen on ports the system picks instead
        bool fallBack = false;    // a busy port is replaced by one the system picks (the deployment says so)
        // The folder where the counter, the balance, the top-ups and the day's sales are kept across restarts
        // (ArchivoEstado); empty: they live in memory only and the numbering starts over at every start.
        QString stateFolder;
    };

    explicit Simulator(QObject* parent = nullptr);

    // Reads the kept state, then listens on every port; false with a Spanish message when the state cannot be
    // read or a port cannot be had.
    bool start(const Options& options, QString* error);
    // The ports actually listened on, hosts 127.0.0.1: what a terminal's deployment must say.
    const link::LinkSettings& settings() const { return settings_; }

    // Writes DIR/vexa-deployment.ini (sealed with DIR/vexa.key) pointing the terminal at this simulator, with
    // the test scramble key and a demo retailer, then creates DIR/.demo.
    bool writeDeployment(const QString& dir, QString* error) const;

    static constexpr quint16 PuertoServicios = 11058;

    // The reply to one request (public for the tests of the simulator itself).
    QByteArray answer(const QByteArray& request);
    QByteArray answerWeb(const QUrlQuery& query);

    static constexpr const char* DemoRetailer = "1234567";

    // The kept state, which the services beside this server (SANAA) keep theirs in as well.
    EstadoConservado& estado() { return conservado_; }

private:
    QList<quint16> listenPool(const QStringList& wanted, int count, QString* error);
    QByteArray topUpReply(const QString& operation, const QString& cia, const QString& telefono, qint64 monto,
                          const QString& documento);
    QString now(const char* what) const;
    bool writeDemoQuorest(const QString& dir, QString* error) const;
    void serveUpdateFeed();
    // Runs `responder` for one request; a change it made to the state is saved before its reply leaves. When
    // the save fails the change is undone and the request refused (a number given and then forgotten would
    // be given again after a restart).
    QByteArray keepingState(const QString& operation, const std::function<QByteArray()>& responder);

    fakes::AuthServerDouble auth_;
    fakes::HttpDouble web_;
    fakes::HttpDouble servicios_; // the web services on PuertoActivacion (SIM activation)
    quint16 puertoServicios_ = 0;
    Options options_;
    link::LinkSettings settings_;
    EstadoConservado conservado_;               // the state and its file, when a state folder is given
    EstadoSim& estado_ = conservado_.datos();   // counter, balance, top-ups by documento, approved sales
    DetalleVentas detalle_{estado_.ventas}; // the day-detail service over the approved sales
    LotterySim lottery_;                // the lottery API, on the same HTTP port
};

} // namespace vexa::sim
