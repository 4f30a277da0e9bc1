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
qint64 hhmm(int h, int m) { return qint64(h) * 360000 + qint64(m) * 6000 + 1; }

const QDate Dia(2015, 3, 5);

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
    v.PinSecreto = QStringLiteral("secreto");
    storage::TypedTable<storage::Ventas> t;
    QVERIFY(t.open());
    QVERIFY(t.add(v));
}

QStringList fila(const RegistroLocal& m, int row) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.data(m.index(row, c)).toString();
    return out;
}
} // namespace

class TestRegistroLocal : public QObject {
    Q_OBJECT
    fakes::TestTerminal dir_;

  private slots:
    void initTestCase() { QVERIFY(dir_.openTables()); }
    void init() {
        storage::TypedTable<storage::Ventas> t;
        QVERIFY(t.open());
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("DELETE FROM Ventas"));
    }

    void theDayInTimeOrderHigherTransactionFirst() {
        venta(10, Dia, hhmm(8, 15), "ICETA", "88881234-45123456", 150000);
        venta(11, Dia, hhmm(9, 0), "mov", "1111", 50);
        venta(12, Dia, hhmm(9, 0), "MOV", "3333", 123456789);
        venta(13, Dia, hhmm(7, 5), "FMOVIL", "2222", -250);
        venta(5, Dia.addDays(-1), hhmm(10, 0), "MOV", "0000", 100000);
        RegistroLocal m;
        m.setFechaFiltro(Dia);
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString("Fecha"));
        QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), QString("Numero Serie"));
        QCOMPARE(fila(m, 0), QStringList({"05/03/2015", "07:05", "13", "FMOVIL", "2222", "-3"}));
        QCOMPARE(fila(m, 1), QStringList({"05/03/2015", "08:15", "10", "ICETA", "88881234-45123456", "1,500"}));
        QCOMPARE(fila(m, 2), QStringList({"05/03/2015", "09:00", "12", "MOV", "3333", "1,234,568"}));
        QCOMPARE(fila(m, 3), QStringList({"05/03/2015", "09:00", "11", "mov", "1111", "1"}));
        QVERIFY(m.venta(1)->PinSecreto.isEmpty()); // the sealed PIN is never read for the list
        QCOMPARE(m.localizar("2"), -1);            // no locator in the day order
        m.setFechaFiltro(Dia.addDays(1));
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(!m.venta(0));
    }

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
        QCOMPARE(serials, QStringList({"0000", "1111", "2222", "88881234-45123456"}));
        QCOMPARE(m.localizar(""), 0);
        QCOMPARE(m.localizar("2"), 2);
        QCOMPARE(m.localizar("1111"), 1);
        QCOMPARE(m.localizar("9"), 3); // past every serial: the last row
    }

    void readsInWindowsAcrossTheirEdges() {
        const int n = RegistroLocal::Ventana * 2 + 17;
        storage::Database::begin();
        for (int i = 0; i < n; ++i)
            venta(1000 + i, Dia, hhmm(6, 0) + i * 100, "MOV", QString("S%1").arg(i, 5, 10, QChar('0')), 100);
        storage::Database::commit();
        RegistroLocal m;
        m.setFechaFiltro(Dia);
        QCOMPARE(m.rowCount(), n);
        for (int r : {0, RegistroLocal::Ventana - 1, RegistroLocal::Ventana, n - 1, 3})
            QCOMPARE(m.venta(r)->NumeroTransaccion, qint64(1000 + r));
        m.setOrden(RegistroLocal::Orden::PorSerie);
        const int at = m.localizar("S00300");
        QCOMPARE(at, 300);
        QCOMPARE(m.venta(at)->NumeroSerieTarjeta, QString("S00300"));
    }

    void graphPerCompany() {
        const QDate hoy = QDate::currentDate();
        venta(1, hoy, hhmm(8, 0), "MOV", "1", 150000);
        venta(2, hoy, hhmm(8, 5), "col", "2", 50000);
        venta(3, hoy, hhmm(8, 10), "MOV", "3", 50000);
        venta(4, hoy, hhmm(8, 15), "mov", "4", 1000);
        venta(5, hoy.addDays(-1), hhmm(8, 0), "MOV", "5", 99900);
        QCOMPARE(bitacora::ventasPorTarjeta(hoy),
                 QVector<PuntoGrafico>({{"MOV", 200000}, {"col", 50000}, {"mov", 1000}}));
        QVERIFY(bitacora::ventasPorTarjeta(hoy.addDays(1)).isEmpty());
    }

    void graphSumsManySalesExactly() {
        const QDate hoy = QDate::currentDate();
        storage::Database::begin();
        for (int i = 0; i < 150; ++i)
            venta(100 + i, hoy, hhmm(9, 0) + i, "MOV", QString::number(i), 100000);
        storage::Database::commit();
        QCOMPARE(bitacora::ventasPorTarjeta(hoy), QVector<PuntoGrafico>({{"MOV", 15000000}}));
    }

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

QTEST_GUILESS_MAIN(TestRegistroLocal)
#include "tst_registro_local.moc"
