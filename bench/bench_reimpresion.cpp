// The reprint on a terminal with 1,000,000 stored sales: the window's opening with "0" (the configuration
// record and the sale stored last) and the reprint of a sale by its number (the fetch, the dispatch and the
// text receipt through a recording printer driver). Each is timed as the median of many runs and compared
// with its floor, measured in the same run: the bare SQLite statements that read the same rows.
//
// Usage: bench_reimpresion [rows]   (default 1000000; the goal is under 50 ms for each figure)

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/reimpresion/ReimprimirVenta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vexa;

namespace {

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

class NoMessages : public clerk::MessageSink {
  public:
    void show(const QString& text, const QString&, clerk::Icon) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};
class NoQuestion : public clerk::YesNoQuestion {
  public:
    bool ask(const QString&, const QString&, clerk::Icon) override { return false; }
};
class NoVouchers : public receipts::ComprobantesReimpresion {
  public:
    void imprimir(const QString&, const receipts::VentaReimpresa&) override {}
};

void fail(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

// Adds one sale through the table layer, then copies it `rows - 1` times in one statement with numbers of
// its own: every row holds the stored forms the table layer writes (the sealed PIN among them).
void fill(qint64 rows) {
    storage::Ventas v;
    v.NumeroTransaccion = 1;
    v.CodigoCompania = QStringLiteral("ICETA");
    v.ValorTarjeta = 150000;
    v.NumeroSerieTarjeta = QStringLiteral("50688887777-12345678");
    v.CodigoVendedor = QStringLiteral("mrojas");
    v.FechaTransaccion = 80000;
    v.HoraTransaccion = 5000001;
    storage::TypedTable<storage::Ventas> ventas;
    if (!ventas.open() || !ventas.add(v))
        fail(ventas.error().message);
    QSqlQuery q(storage::Database::connection());
    QStringList columns, select;
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"Ventas\")")))
        fail(QStringLiteral("table_info"));
    while (q.next()) {
        const QString c = q.value(1).toString();
        columns << QLatin1Char('"') + c + QLatin1Char('"');
        select << (c == QLatin1String("NumeroTransaccion") ? QStringLiteral("n.x") : QStringLiteral("t.\"") + c + '"');
    }
    const QString sql = QStringLiteral("INSERT INTO \"Ventas\" (%1) WITH RECURSIVE n(x) AS (SELECT 2 UNION ALL SELECT "
                                       "x + 1 FROM n WHERE x < %2) SELECT %3 FROM n, \"Ventas\" t WHERE t.rowid = 1")
                            .arg(columns.join(','))
                            .arg(rows)
                            .arg(select.join(','));
    storage::Error e;
    if (!storage::Database::inTransaction([&] { return q.exec(sql); }, &e))
        fail(QStringLiteral("fill: ") + e.message);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    workfolder::set(dir.path());
    QString error;
    if (!SecretBox::setUpInstallation(dir.filePath(QStringLiteral("vexa.key")), &error))
        fail(error);
    storage::Error e;
    if (!storage::AbrirTablas(dir.path(), &e))
        fail(e.message);
    storage::TypedTable<storage::Configuracion> configuracion;
    storage::Configuracion config;
    config.CODIGO = 1;
    config.NOMBREDETALLISTA = QStringLiteral("PULPERIA LA ESQUINA");
    config.NOMBREIMPRESORA = QStringLiteral("TM220");
    if (!configuracion.open() || !configuracion.add(config))
        fail(configuracion.error().message);

    QElapsedTimer filling;
    filling.start();
    fill(rows);
    QTextStream out(stdout);
    out << "Ventas rows: " << rows << " (filled in " << filling.elapsed() << " ms)\n";

    ProcessState glo;
    glo.TEXTWWW = QStringLiteral("www.vexa.example");
    DeploymentSettings deployment(dir.filePath(QStringLiteral("vexa-deployment.ini")));
    Scrambler scrambler(QByteArrayLiteral("clave de la prueba de rendimiento"));
    RecordingPrinterDriver driver;
    NoMessages messages;
    NoQuestion question;
    NoVouchers vouchers;
    receipts::GanchosReimpresion hooks;
    receipts::ReceiptPrinter printer(driver, deployment, messages);
    receipts::ContextoReimpresion ctx{config, glo, deployment, scrambler, QStringLiteral("Maria Rojas"),
                                      printer, messages, question, vouchers, hooks};

    // Opening with "0": the configuration record and the sale stored last.
    QString proposed;
    const double opening = medianMs(51, [&] {
        storage::TypedTable<storage::Configuracion> c;
        const auto record = c.get(QStringLiteral("CON:XCONCODIGO"), {1});
        storage::TypedTable<storage::Ventas> v;
        const auto last = v.last();
        proposed = last ? QString::number(last->NumeroTransaccion) : QString();
    });
    QSqlQuery raw(storage::Database::connection());
    const double openingFloor = medianMs(51, [&] {
        raw.exec(QStringLiteral("SELECT * FROM \"Configuracion\" WHERE \"CODIGO\" = 1"));
        raw.next();
        raw.exec(QStringLiteral("SELECT rowid, * FROM \"Ventas\" ORDER BY rowid DESC LIMIT 1"));
        raw.next();
    });

    // Reprinting by number: a sale in the middle of the table, through the dispatcher to the driver.
    const QString numero = QString::number(rows / 2);
    const double reprint = medianMs(51, [&] {
        driver.jobs.clear();
        receipts::ReimprimirVenta(numero, ctx);
    });
    const double reprintFloor = medianMs(51, [&] {
        raw.prepare(QStringLiteral("SELECT rowid, * FROM \"Ventas\" WHERE \"NumeroTransaccion\" = ?"));
        raw.addBindValue(rows / 2);
        raw.exec();
        raw.next();
    });
    if (proposed != QString::number(rows) || driver.jobs.size() != 1)
        fail(QStringLiteral("the benchmark did not reprint what it should (proposed %1)").arg(proposed));

    auto line = [&](const char* what, double ms, double floor) {
        out << what << ": " << QString::number(ms, 'f', 3) << " ms (goal < 50 ms), floor "
            << QString::number(floor, 'f', 3) << " ms, ratio " << QString::number(ms / floor, 'f', 1) << "\n";
    };
    line("open with \"0\"", opening, openingFloor);
    line("reprint by number", reprint, reprintFloor);
    storage::CerrarTablas();
    return opening < 50 && reprint < 50 ? 0 : 2;
}
