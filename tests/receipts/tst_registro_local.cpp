// The local sales log and the sales graphs over a small Ventas fixture: the day's order, the cells as the
// clerk reads them, the serial order with its locator, reading in windows, and the graphs' columns.
#include "fakes/TestTerminal.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/bitacora/RegistroLocal.h"
#include "receipts/bitacora/VentasGraficas.h"

#include <QSqlQuery>
#include <QTest>

using namespace vexa;
using bitacora::PuntoGrafico;
using bitacora::RegistroLocal;

namespace {
// Day and time numbers written out from their definition: days since 28 December 1800, hundredths of a
// second since midnight plus one.
qint64 day(const QDate& d) { return QDate(1800, 12, 28).daysTo(d); }
// Hundredths of a second, counted from 1 at midnight: hhmm(8, 15) is 8 * 360000 + 15 * 6000 + 1 =
// 2970001. The last value that still lies in a day is 24 * 360000 = 8640000.
qint64 hhmm(int h, int m) { return qint64(h) * 360000 + qint64(m) * 6000 + 1; }

// Day and month differ, so a date cell written month first would not match the expected
// 05/03/2015.
const QDate Dia(2015, 3, 5);

// Stores one sale, with cents as the amount. A QVERIFY that fails here leaves just this helper:
// the failure is recorded, but the calling test goes on with the row missing and may then report a
// wrong row count as well.
void venta(qint64 trx, const QDate& d, qint64 hora, const QString& cia, const QString& serie, qint64 cents,
           const QString& vendedor = QStringLiteral("ana")) {
    storage::Ventas v;
    v.NumeroTransaccion = trx;
    v.FechaTransaccion = day(d);
    v.HoraTransaccion = hora;
    v.CodigoCompania = cia;
    v.NumeroSerieTarjeta = serie;
    v.ValorTarjeta = cents;
    v.CodigoVendedor = vendedor;
    // A PIN that is not empty, so the day test's check that the list leaves PinSecreto empty has
    // something to detect.
    v.PinSecreto = QStringLiteral("secreto");
    storage::TypedTable<storage::Ventas> t;
    QVERIFY(t.open());
    QVERIFY(t.add(v));
}

// Collects the display text of a row over columnCount() columns. A column added to or dropped from
// the model therefore fails the comparisons by length, even when the other cells are right.
QStringList fila(const RegistroLocal& m, int row) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.data(m.index(row, c)).toString();
    return out;
}
} // namespace

// The slots share one terminal and its database, so a slot must not rely on rows left by another
// one: init() empties Ventas before each of them.
class TestRegistroLocal : public QObject {
    Q_OBJECT
    fakes::TestTerminal dir_;

  private slots:
    void initTestCase() { QVERIFY(dir_.openTables()); }
    // Qt Test calls this before every test function and before every data row of a data-driven
    // one. The row counts below are exact and transaction numbers are reused, so a leftover sale
    // would break them.
    void init() {
        storage::TypedTable<storage::Ventas> t;
        QVERIFY(t.open());
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("DELETE FROM Ventas"));
    }

    // The sales are stored out of time order. The expected rows run by time, and the two sales of
    // 09:00 by falling transaction number: 13 (07:05), 10 (08:15), 12 and then 11.
    void theDayInTimeOrderHigherTransactionFirst() {
        venta(10, Dia, hhmm(8, 15), "ICETA", "88881234-45123456", 150000);
        // 50 cents is exactly half a colon and must show as 1, and -250 cents is -2.5 and must
        // show as -3: halves round away from zero on both sides. 123456789 cents is 1,234,567.89
        // and shows as 1,234,568.
        venta(11, Dia, hhmm(9, 0), "mov", "1111", 50);
        venta(12, Dia, hhmm(9, 0), "MOV", "3333", 123456789);
        venta(13, Dia, hhmm(7, 5), "FMOVIL", "2222", -250);
        // A sale of the day before, which the day filter must leave out: five rows are stored and
        // four are listed.
        venta(5, Dia.addDays(-1), hhmm(10, 0), "MOV", "0000", 100000);
        RegistroLocal m;
        m.setFechaFiltro(Dia);
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString("Fecha"));
        QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), QString("Numero Serie"));
        QCOMPARE(fila(m, 0), QStringList({"05/03/2015", "07:05", "13", "FMOVIL", "2222", "-3"}));
        QCOMPARE(fila(m, 1), QStringList({"05/03/2015", "08:15", "10", "ICETA", "88881234-45123456", "1,500"}));
        QCOMPARE(fila(m, 2), QStringList({"05/03/2015", "09:00", "12", "MOV", "3333", "1,234,568"}));
        // The company code shows as stored, in lower case here, although row 2 holds the same
        // letters in capitals.
        QCOMPARE(fila(m, 3), QStringList({"05/03/2015", "09:00", "11", "mov", "1111", "1"}));
        QVERIFY(m.venta(1)->PinSecreto.isEmpty()); // the sealed PIN is never read for the list
        QCOMPARE(m.localizar("2"), -1);            // no locator in the day order
        // Changing the filter on a model that has already read rows must drop them. On a day
        // without sales the count is 0, and venta(0) gives a null result that callers have to test
        // before using it.
        m.setFechaFiltro(Dia.addDays(1));
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(!m.venta(0));
    }

    // The day filter stays set but does not apply in the serial order: sale 5, of the day before,
    // is listed first because its serial is "0000".
    void everySaleBySerialWithTheLocator() {
        venta(10, Dia, hhmm(8, 15), "ICETA", "88881234-45123456", 150000);
        venta(11, Dia, hhmm(9, 0), "MOV", "1111", 100);
        venta(13, Dia, hhmm(7, 5), "FMOVIL", "2222", 100);
        venta(5, Dia.addDays(-1), hhmm(10, 0), "MOV", "0000", 100);
        RegistroLocal m;
        m.setFechaFiltro(Dia);
        m.setOrden(RegistroLocal::Orden::PorSerie);
        QCOMPARE(m.rowCount(), 4);
        QStringList serials;
        for (int r = 0; r < m.rowCount(); ++r)
            serials << m.data(m.index(r, RegistroLocal::NumeroSerie)).toString();
        // Serials compare as text, not as numbers: the long card serial comes last because its
        // first character is the greatest.
        QCOMPARE(serials, QStringList({"0000", "1111", "2222", "88881234-45123456"}));
        // localizar gives the first row whose serial is not below the text typed. Empty text lands
        // on row 0, "2" on row 2 ("2222"), and a full serial on its own row.
        QCOMPARE(m.localizar(""), 0);
        QCOMPARE(m.localizar("2"), 2);
        QCOMPARE(m.localizar("1111"), 1);
        QCOMPARE(m.localizar("9"), 3); // past every serial: the last row
    }

    void readsInWindowsAcrossTheirEdges() {
        // Two full windows and a third of 17 rows, so the reads below cross two window edges and
        // end in a window that is not full.
        const int n = RegistroLocal::Ventana * 2 + 17;
        // One transaction around the loop, so the several inserts are committed together instead
        // of one by one.
        storage::Database::begin();
        // The sales are one second apart (100 hundredths), so in the day order row r holds
        // transaction 1000 + r. The serials are padded with zeros to five digits, which makes
        // their text order the same as their number order.
        for (int i = 0; i < n; ++i)
            venta(1000 + i, Dia, hhmm(6, 0) + i * 100, "MOV", QString("S%1").arg(i, 5, 10, QChar('0')), 100);
        storage::Database::commit();
        RegistroLocal m;
        m.setFechaFiltro(Dia);
        QCOMPARE(m.rowCount(), n);
        // The last row of the first window, the first of the second, the very last row, and then a
        // jump back to row 3: a window read earlier must come back right after the model has moved
        // on.
        for (int r : {0, RegistroLocal::Ventana - 1, RegistroLocal::Ventana, n - 1, 3})
            QCOMPARE(m.venta(r)->NumeroTransaccion, qint64(1000 + r));
        m.setOrden(RegistroLocal::Orden::PorSerie);
        // Serial S00300 exists only if n is above 300, that is with a Ventana of at least 142 (2 *
        // 142 + 17 = 301). With a smaller window the locator would stop at the last row and this
        // check would need another serial.
        const int at = m.localizar("S00300");
        QCOMPARE(at, 300);
        QCOMPARE(m.venta(at)->NumeroSerieTarjeta, QString("S00300"));
    }

    void graphPerCompany() {
        // The date is read once and used for both the rows and the query, so the two agree even if
        // midnight passes during the test.
        const QDate hoy = QDate::currentDate();
        venta(1, hoy, hhmm(8, 0), "MOV", "1", 150000);
        venta(2, hoy, hhmm(8, 5), "col", "2", 50000);
        venta(3, hoy, hhmm(8, 10), "MOV", "3", 50000);
        venta(4, hoy, hhmm(8, 15), "mov", "4", 1000);
        venta(5, hoy.addDays(-1), hhmm(8, 0), "MOV", "5", 99900);
        // Company codes are grouped by their exact letters: MOV adds 150000 and 50000 to 200000,
        // while mov keeps its own column of 1000. The sums stay in cents, and yesterday's 99900 is
        // not in them.
        QCOMPARE(bitacora::ventasPorTarjeta(hoy),
                 QVector<PuntoGrafico>({{"MOV", 200000}, {"col", 50000}, {"mov", 1000}}));
        QVERIFY(bitacora::ventasPorTarjeta(hoy.addDays(1)).isEmpty());
    }

    void graphSumsManySalesExactly() {
        const QDate hoy = QDate::currentDate();
        storage::Database::begin();
        // 150 sales of 100000 cents must give one column of 15000000. The times are a hundredth of
        // a second apart, so no two sales share one.
        for (int i = 0; i < 150; ++i)
            venta(100 + i, hoy, hhmm(9, 0) + i, "MOV", QString::number(i), 100000);
        storage::Database::commit();
        QCOMPARE(bitacora::ventasPorTarjeta(hoy), QVector<PuntoGrafico>({{"MOV", 15000000}}));
    }

    // The log of a day with the largest values a row can carry: each amount rounds to whole colones without
    // overflow, the last day and time show, and a day or time number no date or time has (a row an older
    // version wrote) shows blank instead of a far-off or wrapped date.
    void theLargestValuesStillDraw_data() {
        // The day and time are raw stored numbers, not a QDate and QTime, so that rows can hold
        // values those types cannot express.
        QTest::addColumn<qint64>("fecha");
        QTest::addColumn<qint64>("hora");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QStringList>("celdas"); // Fecha, Hora, Valor
        const qint64 ultimo = day(QDate(9999, 12, 31));
        const qint64 maximo = std::numeric_limits<qint64>::max(), minimo = std::numeric_limits<qint64>::min();
        // 9223372036854775807 cents is 92,233,720,368,547,758.07 colones. Rounding by first adding
        // 50 cents would overflow here. Time 8640000 is the last hundredth of the day, so it still
        // reads 23:59.
        QTest::newRow("largest amount") << ultimo << qint64(8640000) << maximo
                                        << QStringList{"31/12/9999", "23:59", "92,233,720,368,547,758"};
        // The lowest 64-bit number has no positive counterpart, so rounding cannot start by
        // changing its sign. Time 1 is midnight itself.
        QTest::newRow("lowest amount") << ultimo << qint64(1) << minimo
                                       << QStringList{"31/12/9999", "00:00", "-92,233,720,368,547,758"};
        // 99,999.99 colones rounds up to 100,000, one digit more than its whole part, and the
        // thousands separator must follow the rounded number.
        QTest::newRow("largest of the column rounds up") << ultimo << qint64(1) << qint64(9999999)
                                                         << QStringList{"31/12/9999", "00:00", "100,000"};
        // -99,999.50 goes to -100,000, away from zero; the next row, 99,999.49, stays at 99,999.
        // Together they fix the rounding limit at exactly half a colon.
        QTest::newRow("half a colon below zero rounds away") << ultimo << qint64(1) << qint64(-9999950)
                                                             << QStringList{"31/12/9999", "00:00", "-100,000"};
        QTest::newRow("just under half stays") << ultimo << qint64(1) << qint64(9999949)
                                               << QStringList{"31/12/9999", "00:00", "99,999"};
        // The date and time cells go blank on their own: the amount of the same row still shows
        // its 1.
        QTest::newRow("day near 2^63") << maximo << maximo << qint64(100) << QStringList{"", "", "1"};
        QTest::newRow("lowest day and time") << minimo << minimo << qint64(100) << QStringList{"", "", "1"};
        // Both numbers are just one past their last valid value, so a range check that is off by
        // one would show here.
        QTest::newRow("day after the last") << ultimo + 1 << qint64(8640001) << qint64(100)
                                            << QStringList{"", "", "1"};
    }
    void theLargestValuesStillDraw() {
        QFETCH(qint64, fecha);
        QFETCH(qint64, hora);
        QFETCH(qint64, cents);
        QFETCH(QStringList, celdas);
        storage::Ventas v;
        v.NumeroTransaccion = 77;
        v.FechaTransaccion = fecha;
        v.HoraTransaccion = hora;
        v.CodigoCompania = QStringLiteral("MOV");
        v.NumeroSerieTarjeta = QStringLiteral("S77");
        v.ValorTarjeta = cents;
        {
            // The inner block ends the life of this table object before the model below reads the
            // row.
            storage::TypedTable<storage::Ventas> t;
            QVERIFY(t.open());
            QVERIFY(t.add(v));
        }
        RegistroLocal m;
        // The rows dated on the last day go through the day filter, so the filter itself is also
        // tried with 31/12/9999.
        if (fecha == day(QDate(9999, 12, 31)))
            m.setFechaFiltro(QDate(9999, 12, 31));
        else
            m.setOrden(RegistroLocal::Orden::PorSerie); // a day no filter can name: the serial order lists it
        QCOMPARE(m.rowCount(), 1);
        // celdas holds the three cells that vary; the amount, its third entry, belongs in the last
        // of the six columns.
        QCOMPARE(fila(m, 0), (QStringList{celdas[0], celdas[1], "77", "MOV", "S77", celdas[2]}));
    }

    // The graph of a day with the largest amounts still draws their exact sums; a sum no 64-bit number holds is
    // an error in the clerk's words, never an empty day.
    void graphOfTheLargestAmounts() {
        const QDate hoy = QDate::currentDate();
        const qint64 maximo = std::numeric_limits<qint64>::max();
        // The two MOV amounts add up to exactly the largest 64-bit number. A sum kept in floating
        // point could not hold it to the cent.
        venta(1, hoy, hhmm(8, 0), "MOV", "1", maximo - 9999999);
        venta(2, hoy, hhmm(8, 5), "MOV", "2", 9999999);
        venta(3, hoy, hhmm(8, 10), "col", "3", std::numeric_limits<qint64>::min());
        // Starts with text in it, so the check after the call shows that a graph drawn without
        // error clears the message.
        QString error = "antes";
        QCOMPARE(bitacora::ventasPorTarjeta(hoy, &error),
                 QVector<PuntoGrafico>({{"MOV", maximo}, {"col", std::numeric_limits<qint64>::min()}}));
        QCOMPARE(error, QString());
        // One more cent takes the MOV sum past 64 bits. The whole result is then empty, although
        // the col column alone would still fit, and error tells this apart from a day without
        // sales.
        venta(4, hoy, hhmm(8, 15), "MOV", "4", 1);
        QVERIFY(bitacora::ventasPorTarjeta(hoy, &error).isEmpty());
        QVERIFY2(error.startsWith("No se pudieron sumar las ventas del dia"), qPrintable(error));
        // The other graph of that day counts its sales as before.
        QCOMPARE(bitacora::ventasPorVendedor(hoy, &error), QVector<PuntoGrafico>({{"ana", 4}}));
        QCOMPARE(error, QString());
    }

    // Columns follow the time of a seller's first sale that day, not the transaction number: luis
    // has the higher number 6 but sold at 07:00, so he precedes pedro and ana. Later sales raise
    // the seller's count without adding a column, and zoe sold only the day before.
    void graphPerSellerOneColumnEachInOrderOfFirstSale() {
        const QDate hoy = QDate::currentDate();
        venta(1, hoy, hhmm(8, 0), "MOV", "1", 100, "pedro");
        venta(2, hoy, hhmm(8, 5), "MOV", "2", 100, "ana");
        venta(3, hoy, hhmm(8, 10), "MOV", "3", 100, "pedro");
        venta(4, hoy, hhmm(8, 15), "MOV", "4", 100, "ana");
        venta(5, hoy, hhmm(8, 20), "MOV", "5", 100, "pedro");
        venta(6, hoy, hhmm(7, 0), "MOV", "6", 100, "luis");
        venta(7, hoy.addDays(-1), hhmm(6, 0), "MOV", "7", 100, "zoe");
        QCOMPARE(bitacora::ventasPorVendedor(hoy),
                 QVector<PuntoGrafico>({{"luis", 1}, {"pedro", 3}, {"ana", 2}}));
        QVERIFY(bitacora::ventasPorVendedor(hoy.addDays(1)).isEmpty());
    }
};

// Runs under a QCoreApplication, without a window system, so the model under test must not need
// widgets. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestRegistroLocal)
#include "tst_registro_local.moc"
