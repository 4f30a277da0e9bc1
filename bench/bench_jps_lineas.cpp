// The lines of one lottery receipt read from a table of 1,000,000 JpsVentas rows (goal: under 5 ms). The floor
// is the same rows read by one plain SQL query on the same connection.
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "services/jps/ReciboJps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <algorithm>
#include <vector>

using namespace vexa;

namespace {
constexpr int Filas = 1000000;
constexpr int LineasPorRecibo = 5;
constexpr int Vueltas = 200;

// With an even number of samples this takes the upper of the two middle ones: index 100 of 200.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    storage::Error error;
    if (!dir.isValid() || !storage::Database::open(dir.path(), &error)) {
        out << "no se pudo abrir la base de prueba: " << error.message << "\n";
        return 1;
    }
    storage::TypedTable<storage::JpsVentas> tabla;
    if (!tabla.open()) {
        out << "no se pudo crear JpsVentas: " << tabla.error().message << "\n";
        return 1;
    }
    {
        QSqlDatabase db = storage::Database::connection();
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO JpsVentas (IDENTITY, FECHA, NUMERORECIBO, NUMLINEA, LINEA) VALUES (?, ?, ?, ?, ?)");
        // Each block of ten rows holds two receipts of five lines, even rows in one and odd rows
        // in the other. Rows 0 to 9 fill 100000 and 100001, and row 10 starts 100002.
        for (int i = 0; i < Filas; ++i) {
            // Receipts interleaved two by two, as claims of two terminals' days might be.
            const int recibo = 100000 + (i / (2 * LineasPorRecibo)) * 2 + (i % 2);
            q.addBindValue(i + 1);
            q.addBindValue(80000 + i / 5000);
            q.addBindValue(recibo);
            // Halving first gives both receipts of a block the same line number in turn: rows 0
            // and 1 get 0, rows 8 and 9 get 4.
            q.addBindValue((i / 2) % LineasPorRecibo);
            q.addBindValue(QStringLiteral("Sorteo %1; Serie %2; Linea del recibo de prueba").arg(recibo).arg(i));
            if (!q.exec()) {
                out << "no se pudo llenar la tabla\n";
                return 1;
            }
        }
        db.commit();
    }
    // The receipts run from 100000 to 299999, so this is 200000.
    const qint64 buscado = 100000 + Filas / LineasPorRecibo / 2; // a receipt in the middle

    std::vector<double> tiempos, piso;
    QElapsedTimer t;
    int lineas = 0;
    for (int i = 0; i < Vueltas; ++i) {
        t.start();
        // Cycles through seven even-numbered receipts, 200000 to 200012, so the turns do not all
        // repeat one lookup. The floor below must use the same expression to read the same rows.
        lineas = int(jps::lineasReciboJps(buscado + (i % 7) * 2).size());
        tiempos.push_back(t.nsecsElapsed() / 1e6);

        t.start();
        QSqlQuery q(storage::Database::connection());
        q.prepare("SELECT LINEA FROM JpsVentas WHERE NUMERORECIBO = ? ORDER BY NUMERORECIBO, rowid");
        q.addBindValue(buscado + (i % 7) * 2);
        q.exec();
        QStringList crudo;
        // Copies each line into a string list, so the floor also pays for fetching and building
        // the text.
        while (q.next())
            crudo << q.value(0).toString();
        piso.push_back(t.nsecsElapsed() / 1e6);
    }
    const double m = mediana(tiempos), p = mediana(piso);
    out << "lineas de un recibo entre " << Filas << " filas de JpsVentas: " << lineas << " lineas\n";
    out << "  mediana " << QString::number(m, 'f', 3) << " ms (meta: menos de 5 ms), piso "
        << QString::number(p, 'f', 3) << " ms, razon " << QString::number(p > 0 ? m / p : 0, 'f', 1) << "\n";
    out << (m < 5.0 ? "  OK\n" : "  LENTO\n");
    // The printed verdict looks at time alone; the exit code also requires five lines. lineas
    // holds the count of the last turn, receipt 200006.
    return m < 5.0 && lineas == LineasPorRecibo ? 0 : 2;
}
