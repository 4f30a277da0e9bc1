// A terminal of the demo talking to vexa-sim (tests/fakes/SimulatorProcess) of its folder, as the deployment
// there points it: the tests of the simulator's restarts and of its figures share it.
#pragma once

#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "platform/xml/ReplyDocument.h"
#include "receipts/bitacora/BitacoraWeb.h"
#include "receipts/reporte/VentasDiarias.h"
#include "sales/link/Hosts.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"

#include <QDir>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace vexa::testing {

class Demo {
  public:
    explicit Demo(const QString& folder) : folder_(folder) {}

    // Loads the deployment the simulator wrote; false when it cannot.
    bool load() {
        if (!SecretBox::setUpInstallation(QDir(folder_).filePath("vexa.key")))
            return false;
        DeploymentSettings d(QDir(folder_).filePath("vexa-deployment.ini"));
        if (!d.load())
            return false;
        state_ = ProcessState{};
        settings_ = link::LinkSettings::fromDeployment(d);
        link::CargarServidoresPorDefecto(state_, settings_);
        id_ = link::Identity{};
        id_.detallista = d.sectionValue("Configuracion", "NUMERODETALLISTA");
        id_.vendedor = "maria";
        id_.nombre = "Maria Rojas";
        id_.chksm = link::terminalChecksum(folder_, d);
        sanaaPort_ = quint16(d.sectionValue("Configuracion", "SANAA_PUERTO").toUInt());
        activacionPort_ = quint16(d.value("PuertoActivacion").toUInt());
        link_ = std::make_unique<link::ServerLink>(state_, link::LinkOptions{},
                                                   [this](const xml::ReplyDocument&) { ++replies_; });
        return true;
    }

    const link::Identity& identity() const { return id_; }
    const link::LinkSettings& settings() const { return settings_; }
    quint16 activacionPort() const { return activacionPort_; }

    // Sends `request` and waits for its reply; false when none came.
    bool exchange(const link::Route& route, const QByteArray& request) {
        const int before = replies_;
        return link_->send(route, request) && QTest::qWaitFor([&] { return replies_ > before; }, 5000);
    }
    const xml::ReplyDocument& reply() const { return link_->document(); }

    bool topUp(qint64 correlativo, qint64 monto = 1000) {
        link::TopUp t;
        t.kind = link::TopUpKind::Kolbi;
        t.monto = monto;
        t.telefono = "88881234";
        t.fecha = QDate::currentDate();
        t.correlativo = correlativo;
        return exchange(link::Route::ConectarServidorOperador(link::TopUpKind::Kolbi), link::recarga(id_, t));
    }
    bool requery(qint64 correlativo) {
        return exchange(link::Route::ConectarServidorOperador(link::TopUpKind::Kolbi),
                        link::reconsulta(id_, correlativo));
    }
    bool balance() { return exchange(link::Route::ConectarPinesMain(), link::saldo(id_)); }
    bool pin(qint64 centimos = 250000, const QString& cia = "MOV") {
        return exchange(link::Route::ConectarServidorPinesRecarga(), link::vender(id_, centimos, cia));
    }

    // Today's web log as the main window downloads it: transaction number -> "company serial value seller".
    QMap<qint64, QString> webLog() {
        bitacora::BitacoraWeb web(state_);
        web.setDetallista([this] { return id_.detallista; });
        web.setLogin([] { return QStringLiteral("maria"); });
        QSignalSpy filas(&web, &bitacora::BitacoraWeb::filasCambiadas);
        web.Actualizar(false);
        QMap<qint64, QString> out;
        if (!filas.wait(5000))
            return out;
        for (const auto& r : web.filas())
            out.insert(r.pinvouchernumber, QStringLiteral("%1 %2 %3 %4")
                                               .arg(r.typepin, r.serialnumber)
                                               .arg(r.facevalue)
                                               .arg(r.salesperson));
        return out;
    }

    // Today's sales as the daily report reads them from the day-detail service; std::nullopt when no page
    // came or it did not load.
    std::optional<QVector<reporte::RegistroImp>> dailyReport() {
        const QDate today = QDate::currentDate();
        const QByteArray page = get(reporte::direccion(QStringLiteral("127.0.0.1"), settings_.PuertoDetalle,
                                                       id_.detallista, reporte::Periodo{today, 0, today, 23})
                                        .toEncoded());
        xml::ReplyDocument doc;
        if (page.isEmpty() || !doc.load(page))
            return std::nullopt;
        return reporte::leer(doc, false, {});
    }

    // The body of a GET on loopback; empty when none came.
    QByteArray get(const QByteArray& url) {
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        std::unique_ptr<QNetworkReply> r(manager.get(QNetworkRequest(QUrl::fromEncoded(url))));
        if (!QTest::qWaitFor([&] { return r->isFinished(); }, 5000))
            return {};
        return r->readAll();
    }

    // One SANAA request and its 319-byte reply (what came of it when the connection ended first); empty when
    // nothing ended in time.
    QByteArray sanaa(const QByteArray& request) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), sanaaPort_);
        if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
            return {};
        socket.write(request);
        QByteArray got;
        const bool ended = QTest::qWaitFor(
            [&] {
                got += socket.readAll();
                return got.size() >= 319 || socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000);
        return ended ? got : QByteArray();
    }

  private:
    QString folder_;
    ProcessState state_;
    link::LinkSettings settings_;
    link::Identity id_;
    quint16 sanaaPort_ = 0;
    quint16 activacionPort_ = 0;
    std::unique_ptr<link::ServerLink> link_;
    int replies_ = 0;
};

} // namespace vexa::testing
