// The sales logs and graphs over 1,000,000 Ventas rows, and a 1.9 MB web log page into the list.
// Goals: a local-log day under 50 ms; serial order, locator jump and graphs under 100 ms; the page under 500 ms.
// Each figure is printed with its floor (the bare SQL count or the bare download) and their ratio.
#include "core/ProcessState.h"
#include "app/ui/Bitacoras.h"
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Storage.h"
#include "receipts/bitacora/RegistroLocal.h"
#include "receipts/bitacora/VentasGraficas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace vexa;

namespace {
// Day number as stored in FechaTransaccion: 28 December 1800 is 0, so 1 January 1801 is 4. The
// rows and the floor query must both use it or the count finds nothing.
qint64 day(const QDate& d) { return QDate(1800, 12, 28).daysTo(d); }

// Times a single run, not a median, so one figure can carry the cost of a cold cache.
double ms(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// A floor of zero prints a ratio of 0.0 instead of dividing by it. The verdict is only printed: a
// SLOW figure does not change the exit code.
void report(const char* what, double figure, double floor, double goal) {
    std::printf("%-34s %9.2f ms  floor %8.2f ms  ratio %6.2f  goal %5.0f ms  %s\n", what, figure, floor,
                floor > 0 ? figure / floor : 0.0, goal, figure < goal ? "ok" : "SLOW");
}
} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // that line for the run to need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fakes::TestTerminal dir;
    QString why;
    if (!dir.openTables(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    storage::TypedTable<storage::Ventas> table;
    table.open();
    const QDate first(2026, 1, 1);
    const int rows = 1000000, days = 100;
    {
        // One transaction around all the inserts; otherwise SQLite would commit each of the
        // million rows separately.
        storage::Database::begin();
        QSqlQuery q(storage::Database::connection());
        // Prepared once and run for each row. Values are bound by position, so the addBindValue
        // calls must follow this column order.
        q.prepare("INSERT INTO Ventas (NumeroTransaccion, NumeroSerieTarjeta, ValorTarjeta, FechaTransaccion, "
                  "HoraTransaccion, CodigoVendedor, CodigoCompania) VALUES (?, ?, ?, ?, ?, ?, ?)");
        static const char* const cias[] = {"MOV", "ICETA", "FMOVIL", "VIA", "col", "TUYO"};
        static const char* const sellers[] = {"ana", "pedro", "luis", "maria"};
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(i + 1);
            // The LL suffix keeps the product in 64 bits: the last row gives 7,918,992,081, too
            // large for a 32-bit int. Padding to ten digits makes text order match numeric order,
            // as in 0000007919 for row 1.
            q.addBindValue(QString::number((i * 7919LL) % 10000000000LL).rightJustified(10, '0'));
            q.addBindValue(100000 + (i % 7) * 50000);
            // 10,000 consecutive rows share each date: rows 0 to 9,999 fall on 1 January, the next
            // 10,000 on 2 January.
            q.addBindValue(day(first.addDays(i / (rows / days)))); // a day's sales are added together
            // Climbs within each day from 1 to 7,999,201, then starts again with the next date.
            q.addBindValue(1 + (i % (rows / days)) * 800);
            q.addBindValue(sellers[i % 4]);
            q.addBindValue(cias[i % 6]);
            q.exec();
        }
        storage::Database::commit();
    }
    // 12 February 2026, which holds rows 420,000 to 429,999.
    const QDate dia = first.addDays(42);
    // The count for this one day is the floor for all four local figures below, including the
    // graphs.
    const double floorCount = ms([&] {
        QSqlQuery q(storage::Database::connection());
        q.prepare("SELECT COUNT(*) FROM Ventas WHERE FechaTransaccion = ?");
        q.addBindValue(day(dia));
        q.exec();
        q.next();
    });
    bitacora::RegistroLocal model;
    // Includes reading the first 40 rows, so work the model puts off until a row is asked for is
    // timed too. The next two figures use this same model, so the order of the reports matters.
    report("local log, one day", ms([&] {
               model.setFechaFiltro(dia);
               for (int r = 0; r < 40; ++r)
                   model.venta(r);
           }),
           floorCount, 50);
    report("serial order", ms([&] {
               model.setOrden(bitacora::RegistroLocal::Orden::PorSerie);
               for (int r = 0; r < 40; ++r)
                   model.venta(r);
           }),
           floorCount, 100);
    // Reads the 40 rows from the position found, so the figure covers the jump and the rows shown
    // after it.
    report("locator jump", ms([&] {
               const int at = model.localizar("5");
               for (int r = at; r < at + 40; ++r)
                   model.venta(r);
           }),
           floorCount, 100);
    report("graphs", ms([&] {
               bitacora::ventasPorTarjeta(dia);
               bitacora::ventasPorVendedor(dia);
           }),
           floorCount, 100);

    // A 1.9 MB page.
    QByteArray page = "<?xml version=\"1.0\"?><respuesta>";
    // The size is checked before each append, so the page passes 1,900,000 bytes by less than one
    // record and still fits the 2,000,000-byte buffer set for the bare download.
    for (int i = 0; page.size() < 1900000; ++i)
        page += "<linea><fecha>05/03/2015 08:15:02</fecha><pinvouchernumber>" + QByteArray::number(80000000 + i) +
                "</pinvouchernumber><typepin>ICETA</typepin><serialnumber>88881234-" + QByteArray::number(i) +
                "</serialnumber><salesperson>ana</salesperson><facevalue>1000</facevalue><reversed>0</reversed>"
                "</linea>";
    page += "</respuesta>";
    fakes::HttpDouble http;
    http.listen();
    http.route("/detallemd.php", fakes::HttpResponse::ok(page));
    ProcessState glo;
    glo.ServidorActual = "127.0.0.1";
    glo.PuertoDetalle = http.port();
    QTabWidget window;
    auto* tab3 = new QWidget;
    auto* tab6 = new QWidget;
    // addTab hands the page to the tab widget, which deletes it with the window; neither pointer
    // is to be deleted here.
    window.addTab(tab3, "Bitacora");
    window.addTab(tab6, "Bitacora");
    ui::EntornoBitacoras e;
    e.detallista = [] { return QStringLiteral("1234567"); };
    e.mostrar = [](const link::LinkMessage&) {};
    ui::Bitacoras logs(glo, std::move(e), tab3, tab6);
    window.show();
    const double floorDownload = ms([&] {
        link::WebOptions o;
        o.pageBufferBytes = 2000000;
        o.closingTag = "</respuesta>";
        QEventLoop loop;
        // A reply and a failure both quit the loop, so the floor's wait ends either way.
        link::WebLink bare(o, [&](const xml::ReplyDocument&) { loop.quit(); });
        QObject::connect(&bare, &link::WebLink::failed, &loop, &QEventLoop::quit);
        bare.fetch(QUrl(http.url("/detallemd.php?id=1")));
        loop.exec();
    });
    const double figure = ms([&] {
        QEventLoop loop;
        // Connected before the refresh starts, so the signal that ends the wait cannot come before
        // its connection. The time runs to the first filasCambiadas.
        QObject::connect(&logs.web(), &bitacora::BitacoraWeb::filasCambiadas, &loop, &QEventLoop::quit);
        logs.refrescarWeb(QDate(2015, 3, 5), false);
        loop.exec();
    });
    report("1.9 MB page into LIST2", figure, floorDownload, 500);
    // Looks the table up by its Qt object name; the row count shows whether the page really
    // reached the list.
    std::printf("rows in LIST2: %d\n", window.findChild<QTableWidget*>("LIST2")->rowCount());
    return 0;
}
