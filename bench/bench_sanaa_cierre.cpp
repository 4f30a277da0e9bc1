// The closing of one date among 1,000,000 SANAA audit rows: the date's rows listed and totalled, as the closing
// window does each time it refreshes. Goal: under 50 ms. The floor is the database's own count and sum of the
// same rows through the same index.
//   build/bench/bench_sanaa_cierre [rows]
#include "platform/SecretBox.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "services/sanaa/AuditoriaSanaa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace vexa;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const qint64 total = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    QString error;
    // The key is set up before the tables are opened and the rows are written.
    if (!SecretBox::setUpInstallation(dir.filePath("vexa.key"), &error)) {
        out << "installation key: " << error << "\n";
        return 1;
    }
    storage::Error e;
    if (!storage::AbrirTablas(dir.path(), &e)) {
        out << "tables: " << e.message << "\n";
        return 1;
    }
    // About 330 payments a day over ten years.
    const qint64 primerDia = storage::clock::dayNumber(QDate(2015, 1, 1));
    const qint64 dias = 3000;
    QElapsedTimer carga;
    carga.start();
    storage::TypedTable<storage::SanaaAuditoria> t;
    if (!t.open()) {
        out << "table: " << t.error().message << "\n";
        return 1;
    }
    // All rows go in under one transaction. A failed add returns false, which ends the load and
    // reaches the check below through ok.
    const bool ok = storage::Database::inTransaction([&] {
        for (qint64 i = 0; i < total; ++i) {
            storage::SanaaAuditoria f;
            // The multiplier shares no factor with 90,000,000, so numbers stay distinct for up to
            // that many rows and lie between 10000000 and 99999999. They are not stored in
            // ascending order, which leaves the listing by Aviso real sorting to do.
            f.NUMERODEAVISO = 10000000 + (i * 7919) % 90000000;
            f.BCID = QStringLiteral("BC%1").arg(i, 18, 10, QLatin1Char('0'));
            f.CONFIRMACION = QString::number(7000000000 + i);
            // Consecutive rows fall on consecutive days, so one date's rows lie 3,000 apart in the
            // table instead of side by side.
            f.Fecha = primerDia + i % dias;
            f.MONTO = 100 + i % 250000;
            f.Reversado = i % 37 == 0 ? 1 : 0;
            f.CODIGOCAJERO = QStringLiteral("cajero%1").arg(i % 5);
            f.NOMBRECAJERO = QStringLiteral("Cajero %1").arg(i % 5);
            if (!t.add(f))
                return false;
        }
        return true;
    });
    if (!ok) {
        out << "load failed: " << t.error().message << "\n";
        return 1;
    }
    out << "loaded " << total << " rows in " << carga.elapsed() << " ms\n";

    // With the default total this date has 333 rows: 1234, 4234 and so on to 997234. Nine of them,
    // the first being row 25234, are multiples of 37 and so reversed, which leaves 324 payments. A
    // total of 1234 or less leaves the date empty.
    const qint64 fecha = primerDia + 1234;
    // Returns the fastest of seven runs in milliseconds, not a median, so a first run on a cold
    // cache does not count.
    auto mejor = [](auto&& f) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int k = 0; k < 7; ++k) {
            QElapsedTimer timer;
            timer.start();
            f();
            best = std::min(best, timer.nsecsElapsed());
        }
        return best / 1e6;
    };
    // Declared outside the timed work so that the last run's results remain for the comparison
    // with the database.
    sanaa::TotalesCierre totales;
    int filas = 0;
    const double figura = mejor([&] {
        const auto rows = sanaa::pagosDelDia(fecha, sanaa::OrdenCierre::Aviso);
        filas = rows.size();
        totales = sanaa::CalcularTotalesCierre(rows);
    });
    qint64 cuenta = 0, suma = 0;
    const double piso = mejor([&] {
        QSqlQuery q(storage::Database::connection());
        // Leaves reversed rows out, as the totals must for the final check to hold. With no
        // matching rows the sum is NULL, which toLongLong turns into 0.
        q.prepare("SELECT count(*), sum(MONTO) FROM SanaaAuditoria WHERE Fecha = ? AND Reversado = 0");
        q.addBindValue(fecha);
        q.exec();
        q.next();
        cuenta = q.value(0).toLongLong();
        suma = q.value(1).toLongLong();
    });
    out << "date listed: " << filas << " rows, " << totales.recuento << " payments, total " << totales.total
        << " cents (database: " << cuenta << ", " << suma << ")\n";
    out << "list and totals: " << figura << " ms; floor (database count and sum): " << piso << " ms; ratio "
        << (piso > 0 ? figura / piso : 0) << "\n";
    out << (figura < 50 ? "OK: under 50 ms\n" : "SLOW: 50 ms or more\n");
    storage::CerrarTablas();
    // Succeeds only if the time is under the goal and both the payment count and the total equal
    // the database's own.
    return figura < 50 && totales.recuento == cuenta && totales.total == suma ? 0 : 1;
}
