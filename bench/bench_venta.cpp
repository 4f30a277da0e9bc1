// The cost of a Kolbi top-up, end to end, against its floor.
//
// Sales: 1,000 top-ups through the real controller, server link, sale recording and receipt engine (text
// receipt printed to a file), against the authorisation double in this process answering at once.
// Floor, in the same run and folder: the same request and reply bytes over loopback plus the two commits a
// sale needs (the counter before the send, the Ventas row after the reply), each with synchronous FULL. Each
// sale is followed by one round of the floor, so a machine that other work slows down slows both alike.
// Prints the median time per sale, the floor's median, their ratio (goal: at most 1.5), the processor time
// of each and the resident memory after the sales.
//
//   build/bench/bench_venta [sales]
#include "receipts/KolbiRig.h"

#include "platform/ProcessMemory.h"
#include "platform/SecretBox.h"
#include "sales/link/Requests.h"
#include "core/OperacionPendiente.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}


// The processor time this process has used, in milliseconds (what a sale costs besides waiting for the
// disk and the peer).
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Turns the event loop until `done` holds (or 10 seconds pass).
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool exec(QSqlQuery& q, const QString& sql) {
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    workfolder::set(dir.path());
    QString error;
    if (!SecretBox::setUpInstallation(dir.filePath(QStringLiteral("vexa.key")), &error)) {
        std::fprintf(stderr, "key: %s\n", qPrintable(error));
        return 1;
    }
    storage::Error e;
    if (!storage::AbrirTablas(dir.path(), &e) || !testing::rigConfiguracion(815, &error)) {
        std::fprintf(stderr, "tables: %s %s\n", qPrintable(e.message), qPrintable(error));
        return 1;
    }

    // The double sells every documento once, with a transaction number of its own.
    AuthServerDouble server;
    const quint16 port = server.listen();
    QByteArray lastReply;
    const QRegularExpression documento(QStringLiteral("<documento>([^<]*)</documento>"));
    QObject::connect(&server, &AuthServerDouble::requestReceived, [&](const fakes::ReceivedRequest& r) {
        const QString doc = documento.match(QString::fromLatin1(r.raw))
                                .captured(1);
        lastReply = testing::rigRespuestaKolbi(QStringLiteral("88887777"), 1000, doc.section('-', -1));
        server.queueReply(r.operation, ScriptedReply::whole(lastReply));
    });

    // The floor's table: the same bytes over loopback and two commits with synchronous FULL, in the same folder.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    db.setDatabaseName(dir.filePath(QStringLiteral("floor.db")));
    if (!db.open())
        return 1;
    {
        QSqlQuery q(db);
        if (!exec(q, QStringLiteral("PRAGMA journal_mode=WAL")) || !exec(q, QStringLiteral("PRAGMA synchronous=FULL")) ||
            !exec(q, QStringLiteral("CREATE TABLE c (n INTEGER)")) || !exec(q, QStringLiteral("INSERT INTO c VALUES (0)")) ||
            !exec(q, QStringLiteral("CREATE TABLE v (t INTEGER PRIMARY KEY, pin TEXT, tel TEXT, valor INTEGER)")))
            return 1;
    }
    // One round of the floor: the request the last sale sent, answered as the server answered it.
    auto floorRound = [&](int i, const QByteArray& request) -> bool {
        QSqlQuery q(db);
        if (!exec(q, QStringLiteral("UPDATE c SET n = n + 1")))
            return false;
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QByteArray got;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { got += socket.readAll(); });
        if (!waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
            return false;
        socket.write(request);
        if (!waitFor([&] { return !got.isEmpty() && got.size() >= lastReply.size(); }))
            return false;
        socket.abort();
        q.prepare(QStringLiteral("INSERT INTO v VALUES (?, ?, ?, ?)"));
        q.addBindValue(i + 1);
        q.addBindValue(QStringLiteral("PIN"));
        q.addBindValue(QStringLiteral("50688887777"));
        q.addBindValue(100000);
        return q.exec();
    };

    // Each sale is followed by its floor's round, so both see the same machine (a busy disk or processor
    // slows both alike).
    ProcessState glo;
    DeploymentSettings deployment(dir.filePath(QStringLiteral("vexa-deployment.ini")));
    testing::rigDeployment(deployment);
    std::vector<double> perSale;
    std::vector<double> floor;
    std::vector<double> saleCpu;
    std::vector<double> floorCpu;
    {
        QByteArray request;
        testing::KolbiRig rig(glo, deployment, port);
        QObject::connect(&server, &AuthServerDouble::requestReceived,
                         [&](const fakes::ReceivedRequest& r) { request = r.raw; });
        for (int i = 0; i < sales; ++i) {
            QElapsedTimer t;
            t.start();
            double cpu = cpuMs();
            rig.vender(QStringLiteral("88887777"), 1000, true);
            if (!waitFor([&] { return rig.terminadas() == i + 1; })) {
                std::fprintf(stderr, "sale %d did not end: %s\n", i + 1, qPrintable(rig.mensajes.join('|')));
                return 1;
            }
            perSale.push_back(t.nsecsElapsed() / 1e6);
            saleCpu.push_back(cpuMs() - cpu);

            const QByteArray sent = request;
            t.restart();
            cpu = cpuMs();
            if (!floorRound(i, sent)) {
                std::fprintf(stderr, "floor round %d failed\n", i + 1);
                return 1;
            }
            floor.push_back(t.nsecsElapsed() / 1e6);
            floorCpu.push_back(cpuMs() - cpu);
        }
        if (!rig.mensajesRecibo().shown.isEmpty())
            std::fprintf(stderr, "receipt messages: %s\n", qPrintable(rig.mensajesRecibo().texts().join('|')));
    }
    const qint64 rss = systemos::residentKiB();
    const int rows = int(storage::TypedTable<storage::Ventas>().all().size());
    const int pending = int(vexa::pendientes::todas().size());

    const double sale = median(perSale);
    const double base = median(floor);
    std::printf("ventas: %d (filas %d, pendientes %d)\n", sales, rows, pending);
    std::printf("mediana por venta: %.3f ms\n", sale);
    std::printf("piso (bytes por loopback + 2 commits FULL): %.3f ms\n", base);
    std::printf("razon: %.2f (meta: <= 1.5)\n", base > 0 ? sale / base : 0.0);
    std::printf("tiempo de procesador (mediana): %.3f ms por venta, %.3f ms el piso\n", median(saleCpu),
                median(floorCpu));
    std::printf("memoria residente tras las ventas: %lld KiB\n", rss);
    storage::CerrarTablas();
    return rows == sales && pending == 0 ? 0 : 1;
}
