// The record of an operation in flight: written and read back whole, numbered, taken back with the transaction
// that wrote it, and carried over from the top-up's table of older versions.
#include "core/OperacionPendiente.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Clock.h"

#include <QSqlQuery>
#include <QTest>

using namespace vexa;
using namespace vexa::pendientes;

// Runs the pending-operation functions against a real database opened afresh for each test. A
// record built by pago() goes through guardar, which numbers it. It is then read back with todas
// and leaves the table through borrar, darPorRevisada or a rolled-back transaction. Other tests
// check the text detalles builds for the clerk, and the move of rows from the old VentaPendiente
// table into the current one.
class TestOperacionPendiente : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> terminal_;

    // Builds a new record on each call, with no Id set, so two calls give two records that can
    // both be saved. Aviso is text, which keeps its leading zeros.
    static OperacionPendiente pago() {
        OperacionPendiente op;
        op.Clase = clase::PagoSanaa;
        op.Cia = QStringLiteral("SANAA");
        op.Ventana = QStringLiteral("wnPagoSANAA");
        op.Aviso = QStringLiteral("0000123456");
        op.Monto = 1234567; // 12,345.67
        op.Vendedor = QStringLiteral("cajero1");
        op.NombreVendedor = QStringLiteral("Ana Mora");
        op.Hora = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        op.Datos.insert(QStringLiteral("Mensaje"), 42);
        return op;
    }

  private slots:
    void init() {
        // A new terminal for each test gives empty tables, so numbering starts again at 1. The
        // fixed numbers in the tests below rely on this.
        terminal_ = std::make_unique<fakes::TestTerminal>();
        QString why;
        QVERIFY2(terminal_->openTables(&why), qPrintable(why));
    }
    void cleanup() { terminal_.reset(); }

    void writtenAndReadBackWhole() {
        OperacionPendiente a = pago();
        OperacionPendiente b = pago();
        b.Clase = clase::Yuplon;
        // One second later, so a comes before b both by number and by Hora.
        b.Hora = a.Hora.addSecs(1);
        QVERIFY(guardar(a));
        QVERIFY(guardar(b));
        // guardar takes the record by reference and writes the number it was given back into Id,
        // which callers then use for borrar.
        QCOMPARE(a.Id, 1);
        QCOMPARE(b.Id, 2);
        const auto all = todas();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].Id, 1);
        QCOMPARE(all[0].Clase, clase::PagoSanaa);
        QCOMPARE(all[0].Aviso, QStringLiteral("0000123456"));
        QCOMPARE(all[0].Monto, 1234567);
        QCOMPARE(all[0].Hora, a.Hora);
        QCOMPARE(all[0].Datos.value(QStringLiteral("Mensaje")).toInt(), 42);
        QCOMPARE(all[1].Clase, clase::Yuplon);
        QVERIFY(borrar(1));
        QCOMPARE(todas().size(), 1);
        // Deleting does not renumber: the record that stays keeps the number 2.
        QCOMPARE(todas().at(0).Id, 2);
    }

    // A supervisor's ending: the record goes and the audit table keeps who, when, its counter and its text,
    // read back in the order they were ended.
    void endedBySupervisorIsKeptInTheAuditTable() {
        OperacionPendiente a = pago();
        // Set so that the audit row's own CORRELATIVO column can be told from a default value.
        a.Correlativo = 77;
        OperacionPendiente b = pago();
        b.Clase = clase::PinIce;
        b.Cia = QStringLiteral("MOV");
        QVERIFY(guardar(a));
        QVERIFY(guardar(b));
        const QDateTime cuando(QDate(2026, 3, 5), QTime(8, 9, 10));
        // b was saved second but is ended first, so filas[0] must be b: the audit order follows
        // the ending, not the record's number. The blank after "jefe" is also deliberate input,
        // since both the column and the text are expected without it.
        QVERIFY(darPorRevisada(b, QStringLiteral("jefe "), QStringLiteral("Luis Jefe"), cuando));
        // Sixty seconds after 08:09:10 gives the 08:10:10 expected in the second audit text.
        QVERIFY(darPorRevisada(a, QStringLiteral("otro"), QStringLiteral("Eva Rojas"), cuando.addSecs(60)));
        QVERIFY(todas().isEmpty());
        const auto filas = revisadas();
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[0].TIPO, TipoRevisada);
        QCOMPARE(filas[0].NUMEROVENDEDOR, QStringLiteral("jefe"));
        // The date and time columns hold numbers, so the expected values come from the same clock
        // helpers and not from literals.
        QCOMPARE(filas[0].FECHA, storage::clock::dayNumber(QDate(2026, 3, 5)));
        QCOMPARE(filas[0].HORA, storage::clock::timeNumber(QTime(8, 9, 10)));
        // The number 2 in the text is b's Id. The record's Hora is 05:06:07 UTC but the text shows
        // local time, so the end of the expected string is computed with toLocalTime; a fixed hour
        // would match in one time zone and fail in another.
        QCOMPARE(filas[0].EVENTO, QStringLiteral("Operacion pendiente 2 dada por revisada por jefe (Luis Jefe) el "
                                                 "05/03/2026 08:09:10: PIN ICE (MOV); Aviso: 0000123456; "
                                                 "Monto: 12,345.67; Vendedor: cajero1; Hora: ") +
                                      b.Hora.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        QCOMPARE(filas[1].NUMEROVENDEDOR, QStringLiteral("otro"));
        QCOMPARE(filas[1].CORRELATIVO, 77);
        QVERIFY(filas[1].EVENTO.startsWith(QStringLiteral("Operacion pendiente 1 dada por revisada por otro (Eva Rojas) el "
                                                          "05/03/2026 08:10:10: Pago SANAA; Aviso: 0000123456")));
    }

    void rolledBackWithItsTransaction() {
        OperacionPendiente a = pago();
        // guardar runs first and writes its row, then "&& false" makes the callback return false.
        // That makes inTransaction undo the write and return false itself.
        QVERIFY(!storage::Database::inTransaction([&] { return guardar(a) && false; }));
        QVERIFY(todas().isEmpty());
    }

    void detailsNameTheOperation() {
        OperacionPendiente a = pago();
        const QString d = detalles(a);
        // The details are one string whose lines are joined with "|", the operation's name first.
        QVERIFY2(d.startsWith(QStringLiteral("Pago SANAA|Aviso: 0000123456|Monto: 12,345.67|")),
                 qPrintable(d));
        QVERIFY(d.contains(QStringLiteral("Vendedor: cajero1")));
        a.Moneda = QStringLiteral("USD");
        a.Monto = 500;
        // Monto counts hundredths, so 500 reads 5.00. Setting Moneda to USD adds the "US$ "
        // prefix; the untouched record above shows its amount with no currency sign.
        QCOMPARE(montoTexto(a), QStringLiteral("US$ 5.00"));
    }

    // The clerk reads the product or service, never the window's inner name; a prize claim shows its game and
    // receipt and no amount (the prize is not known when the record is written).
    void detailsNameWhatTheClerkSold_data() {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QString>("cia");
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("producto");
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<qint64>("monto");
        QTest::addColumn<QString>("esperado"); // the lines before "Vendedor"
        // The three top-ups share one Clase and one window; Cia alone decides the brand shown, so
        // ICETA reads "Recarga Kolbi". 100000 hundredths read 1,000.00. Producto and Recibo are
        // empty here, and an empty field gives no line at all.
        QTest::newRow("Kolbi top-up") << clase::Recarga << "ICETA" << "wnTeleMas" << "" << "" << qint64(100000)
                                      << "Recarga Kolbi|Monto: 1,000.00";
        QTest::newRow("Full Movil top-up") << clase::Recarga << "FMOVIL" << "wnTeleMas" << "" << "" << qint64(50000)
                                           << "Recarga Full Movil|Monto: 500.00";
        QTest::newRow("Tuyo top-up") << clase::Recarga << "TUYO" << "wnTeleMas" << "" << "" << qint64(150000)
                                     << "Recarga Tuyo|Monto: 1,500.00";
        QTest::newRow("SANAA payment") << clase::PagoSanaa << "SANAA" << "wnPagoSANAA" << "" << "" << qint64(150000)
                                       << "Pago SANAA|Monto: 1,500.00";
        QTest::newRow("SANAA reversal") << clase::ReversoSanaa << "SANAA" << "wnReversionSANAA" << "" << ""
                                        << qint64(150000) << "Reversion SANAA|Monto: 1,500.00";
        // For a PIN the company code goes in brackets after the name, and Producto gets a line of
        // its own before the amount.
        QTest::newRow("PIN of a company") << clase::VentaPines << "MUD" << "wnVenderPines" << "Paquete 2500" << ""
                                          << qint64(250000) << "Venta de PIN (MUD)|Producto: Paquete 2500|Monto: 2,500.00";
        // For a prize claim the same two fields change label: Producto is shown as "Juego" and
        // Recibo as "Comprobante". The zero Monto gives no line.
        QTest::newRow("prize claim") << clase::PremioJps << "JPS" << "wnJPS" << "Loteria Nacional" << "77001"
                                     << qint64(0) << "Cambio de premio JPS|Juego: Loteria Nacional|Comprobante: 77001";
        // Uses the same window as the prize claim above but gets another title and the ordinary
        // labels, so the choice rests on Clase and not on Ventana.
        QTest::newRow("Registro Unico") << clase::RegistroUnico << "RU" << "wnJPS" << "Recoleccion" << "T-1"
                                        << qint64(500000)
                                        << "Pago Registro Unico (RU)|Producto: Recoleccion|Recibo: T-1|Monto: 5,000.00";
        QTest::newRow("Yuplon") << clase::Yuplon << "YUPLON" << "wnVerOferta" << "Cena para dos" << "YU1002"
                                << qint64(1500000)
                                << "Cupon Yuplon|Producto: Cena para dos|Recibo: YU1002|Monto: 15,000.00";
    }
    void detailsNameWhatTheClerkSold() {
        QFETCH(QString, clase);
        QFETCH(QString, cia);
        QFETCH(QString, ventana);
        QFETCH(QString, producto);
        QFETCH(QString, recibo);
        QFETCH(qint64, monto);
        QFETCH(QString, esperado);
        OperacionPendiente op;
        op.Clase = clase;
        op.Cia = cia;
        op.Ventana = ventana;
        op.Producto = producto;
        op.Recibo = recibo;
        op.Monto = monto;
        op.Vendedor = QStringLiteral("cajero1");
        op.Hora = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        const QString d = detalles(op);
        // Cuts the text just before the seller's line. If that line were missing, indexOf would
        // give -1 and left(-1) the whole string, so the comparison would still fail.
        QCOMPARE(d.left(d.indexOf(QStringLiteral("|Vendedor: cajero1|"))), esperado);
        QVERIFY2(!d.contains(ventana), qPrintable(d));
        QVERIFY2(!d.contains(QStringLiteral("Ventana")), qPrintable(d));
    }

    void olderTopUpRecordsAreCarriedOver() {
        // Uses the connection of the storage layer, so the old table lands in the same database
        // that todas() reads.
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE VentaPendiente (Documento TEXT PRIMARY KEY NOT NULL, Operacion TEXT NOT NULL, "
            "Cia TEXT NOT NULL, Telefono TEXT NOT NULL, Monto INTEGER NOT NULL, Correlativo INTEGER NOT NULL, "
            "Vendedor TEXT NOT NULL, NombreVendedor TEXT NOT NULL, NombreFavorito TEXT NOT NULL, "
            "ImprimirEnIngles INTEGER NOT NULL, RecargarDeNuevo INTEGER NOT NULL, Hora TEXT NOT NULL)")));
        // The INSERT names no columns, so the values must stay in the order of the CREATE TABLE
        // above: document, operation, company, phone, amount, counter, seller, seller's name,
        // favourite's name, the two flags and the hour.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VentaPendiente VALUES ('1234567-816', 'ta_ice_rec', 'ICETA', "
                                      "'88887777', 1000, 816, 'cajero1', 'Ana Mora', 'Mama', 1, 0, "
                                      "'2026-03-04T05:06:07.000Z')")));
        // This is the first call on the records after the old table appears, so the move has to
        // happen inside todas().
        const auto all = todas();
        QCOMPARE(all.size(), 1);
        const OperacionPendiente& r = all[0];
        QCOMPARE(r.Clase, clase::Recarga);
        QCOMPARE(r.Operacion, QStringLiteral("ta_ice_rec"));
        QCOMPARE(r.Cia, QStringLiteral("ICETA"));
        QCOMPARE(r.Telefono, QStringLiteral("88887777"));
        // The old table kept whole units and the record keeps hundredths, so 1000 becomes 100000.
        QCOMPARE(r.Monto, 100000);
        QCOMPARE(r.Documento, QStringLiteral("1234567-816"));
        QCOMPARE(r.Correlativo, 816);
        // Fields that belong to top-ups alone have no member of their own here; they travel in
        // Datos under their old column names.
        QCOMPARE(r.Datos.value(QStringLiteral("NombreFavorito")).toString(), QStringLiteral("Mama"));
        QCOMPARE(r.Datos.value(QStringLiteral("ImprimirEnIngles")).toInt(), 1);
        // sqlite_master lists the tables of the database. A count of 0 shows the old table was
        // dropped after the move, so the next call finds nothing to move again.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'VentaPendiente'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(todas().size(), 1); // carried over once
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. Qt Test runs the private slots
// in the order declared, with init and cleanup around each one.
QTEST_GUILESS_MAIN(TestOperacionPendiente)
#include "tst_operacion_pendiente.moc"
