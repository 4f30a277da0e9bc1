// The operation in flight every sale and payment window goes through: its pending record written with the
// document counter (or alone) before the send, and ended by the window (nothing went out, refused), by the
// recording (with the rows, in their transaction) or kept for the next start (no usable reply).
#include "fakes/AuthServerDouble.h"
#include "fakes/TestTerminal.h"
#include "sales/link/OperacionEnVuelo.h"
#include "sales/link/ServerLink.h"
#include "sales/telemas/Correlativo.h"
#include "tst_pendientes_fixture.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
using vexa::link::OperacionEnVuelo;
using vexa::prueba::contador;
using vexa::prueba::rehusarRegistros;

namespace {
// A TelePlus payment not yet opened: it has no record or document number until abrir. The clerk's
// login carries trailing spaces, as a fixed-width field would, and the first test expects it back
// as "cajero1".
pendientes::OperacionPendiente cobro() {
    link::Identity id;
    id.vendedor = QStringLiteral("cajero1   ");
    id.nombre = QStringLiteral("Ana Mora");
    pendientes::OperacionPendiente op =
        OperacionEnVuelo::nueva(pendientes::clase::TelePlusCobro, QStringLiteral("wnRecargaTelePlus"), id);
    op.Operacion = QStringLiteral("teleplus");
    op.Cia = QStringLiteral("TVPLUS");
    op.Contrato = QStringLiteral("C-100200");
    op.Monto = 500000;
    return op;
}

} // namespace

// The tests drive an operation through abrir and one of its endings, then read the pending table
// and the counter back from storage, so they check what the next start would find and not just the
// object's own state.
class TestOperacionEnVuelo : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> terminal_;

  private slots:
    // Qt Test runs this before each test function and again for each data row, so each one begins
    // with no pending record and the counter at 815.
    void init() { prueba::abrirTienda(terminal_); }
    // Dropping the terminal here ends one row's shop before the next init builds another.
    void cleanup() { terminal_.reset(); }

    // Given a configuration to fill, abrir takes the next number with the record: 815 becomes 816,
    // and the document joins the retailer, without its padding, to that number as "1234567-816".
    void recordGoesWithTheCounter() {
        OperacionEnVuelo o;
        QSignalSpy guardada(&o, &OperacionEnVuelo::guardada);
        storage::Configuracion c;
        QString error;
        QVERIFY2(o.abrir(cobro(), &c, &error), qPrintable(error));
        QCOMPARE(c.CORRELATIVOACTUAL, 816);
        // Read back from the saved configuration; the line above only shows the copy that abrir
        // filled in.
        QCOMPARE(contador(), 816);
        const auto todas = pendientes::todas();
        QCOMPARE(todas.size(), 1);
        QCOMPARE(todas[0].Id, o.operacion().Id);
        QCOMPARE(todas[0].Correlativo, 816);
        QCOMPARE(todas[0].Documento, QString("1234567-816"));
        QCOMPARE(todas[0].Clase, QString("teleplus_cobro"));
        QCOMPARE(todas[0].Ventana, QString("wnRecargaTelePlus"));
        QCOMPARE(todas[0].Contrato, QString("C-100200"));
        QCOMPARE(todas[0].Monto, 500000);
        QCOMPARE(todas[0].Vendedor, QString("cajero1"));
        QCOMPARE(todas[0].NombreVendedor, QString("Ana Mora"));
        QCOMPARE(guardada.size(), 1);
        // The signal carries the id of the stored record.
        QCOMPARE(guardada[0][0].toLongLong(), todas[0].Id);
    }

    // A null configuration means no number is taken: the saved counter stays at 815, and the
    // record is written with an empty document and correlative 0.
    void recordWithoutACounterLeavesTheCounter() {
        OperacionEnVuelo o;
        pendientes::OperacionPendiente op = cobro();
        op.Clase = pendientes::clase::PinIce;
        QString error;
        QVERIFY2(o.abrir(op, nullptr, &error), qPrintable(error));
        QCOMPARE(contador(), 815);
        const auto todas = pendientes::todas();
        QCOMPARE(todas.size(), 1);
        QCOMPARE(todas[0].Documento, QString());
        QCOMPARE(todas[0].Correlativo, 0);
    }

    // A record that cannot be written stops the request: the counter is not moved either.
    void failedRecordSendsNothing_data() {
        QTest::addColumn<bool>("conContador");
        QTest::newRow("with the counter") << true;
        QTest::newRow("alone") << false;
    }
    void failedRecordSendsNothing() {
        QFETCH(bool, conContador);
        // From here each insert into the pending table aborts with "disco lleno", the text that
        // must come out in the error.
        rehusarRegistros();
        OperacionEnVuelo o;
        QSignalSpy guardada(&o, &OperacionEnVuelo::guardada);
        storage::Configuracion c;
        QString error;
        QVERIFY(!o.abrir(cobro(), conContador ? &c : nullptr, &error));
        QVERIFY2(error.contains("disco lleno"), qPrintable(error));
        // The message must give the storage cause and also tell the clerk that nothing was sent.
        QVERIFY2(error.contains("No se envio"), qPrintable(error));
        QVERIFY(!o.abierta());
        // In the row with the counter this shows that number and record stand or fall together:
        // had 816 been saved alone, a document number would be lost without any operation.
        QCOMPARE(contador(), 815);
        QVERIFY(pendientes::todas().isEmpty());
        QVERIFY(guardada.isEmpty());
    }

    // While one operation is open, a second abrir fails before writing: the error names the cause
    // and the first record remains the only one.
    void oneOperationAtATime() {
        OperacionEnVuelo o;
        QString error;
        QVERIFY(o.abrir(cobro(), nullptr, &error));
        QVERIFY(!o.abrir(cobro(), nullptr, &error));
        QCOMPARE(error, QString("Hay otra operacion en curso en esta ventana.|No se envio la operacion."));
        QCOMPARE(pendientes::todas().size(), 1);
    }

    // How the operation ends, and what it leaves for the next start.
    void endings_data() {
        QTest::addColumn<QString>("fin");
        QTest::addColumn<int>("quedan");
        QTest::newRow("nothing went out or refused: deleted") << "descartar" << 0;
        QTest::newRow("confirmed: left to the rows' transaction") << "entregar" << 1;
        QTest::newRow("no usable reply: kept") << "abandonar" << 1;
    }
    // descartar deletes the record, entregar returns its id and announces it while leaving it
    // stored, and abandonar leaves it stored without announcing it. All three close the object.
    void endings() {
        QFETCH(QString, fin);
        QFETCH(int, quedan);
        OperacionEnVuelo o;
        QSignalSpy entregada(&o, &OperacionEnVuelo::entregada);
        QString error;
        QVERIFY(o.abrir(cobro(), nullptr, &error));
        const qint64 id = o.operacion().Id;
        if (fin == "descartar")
            o.descartar();
        else if (fin == "entregar")
            QCOMPARE(o.entregar(), id);
        else
            o.abandonar();
        QVERIFY(!o.abierta());
        QCOMPARE(entregada.size(), fin == "entregar" ? 1 : 0);
        QCOMPARE(pendientes::todas().size(), quedan);
        // Once ended, the record is no longer this object's: nothing here deletes it or hands it on again.
        o.descartar();
        // With nothing open entregar returns 0 and emits nothing, so a repeated ending cannot pass
        // the same record on twice.
        QCOMPARE(o.entregar(), 0);
        QCOMPARE(pendientes::todas().size(), quedan);
        QCOMPARE(entregada.size(), fin == "entregar" ? 1 : 0);
    }

    // A failure of the watched link before the request left discards the record; after it, the window decides.
    void linkFailures_data() {
        QTest::addColumn<bool>("escucha");
        QTest::addColumn<bool>("otraVia"); // the request left by HTTP; the link carries a re-query
        QTest::addColumn<int>("quedan");
        QTest::newRow("nobody listens: nothing went out") << false << false << 0;
        QTest::newRow("closed after the request: in doubt") << true << false << 1;
        QTest::newRow("sent by HTTP, the re-query cannot connect: in doubt") << false << true << 1;
    }
    // What counts is whether the request may have gone out. A refused connection deletes the
    // record, unless marcarEnviada has said that the request left another way; a connection closed
    // after the request leaves the outcome open, so the record stays.
    void linkFailures() {
        QFETCH(bool, escucha);
        QFETCH(bool, otraVia);
        QFETCH(int, quedan);
        AuthServerDouble server;
        // The refused port gives ConnectFailed; the listening double takes the request and closes
        // early, which gives ClosedWithoutReply.
        const quint16 puerto = escucha ? server.listen() : AuthServerDouble::refusedPort();
        server.setReply("teleplus", ScriptedReply::closedEarly());
        ProcessState glo;
        link::LinkOptions options;
        options.openTimeoutMs = 2000;
        link::ServerLink enlace(glo, options, [](const xml::ReplyDocument&) {});
        link::Route ruta;
        ruta.name = QStringLiteral("prueba");
        ruta.fixedPort = puerto;
        ruta.firstHost = [](const ProcessState&) { return QStringLiteral("127.0.0.1"); };
        ruta.silent = true;
        OperacionEnVuelo o;
        // From here the operation reacts to the link's failures by itself: the test calls no
        // ending, so a record that disappears was discarded by this watch.
        o.vigilar(enlace);
        QSignalSpy fallo(&enlace, &link::ServerLink::failed);
        QString error;
        QVERIFY(o.abrir(cobro(), nullptr, &error));
        if (otraVia)
            o.marcarEnviada();
        QVERIFY(enlace.send(ruta, "<raiz><operacion>teleplus</operacion></raiz>"));
        QTRY_COMPARE(fallo.size(), 1);
        QCOMPARE(fallo[0][0].value<link::ServerLink::Failure>(),
                 escucha ? link::ServerLink::Failure::ClosedWithoutReply : link::ServerLink::Failure::ConnectFailed);
        QCOMPARE(pendientes::todas().size(), quedan);
        // A kept record also leaves the operation open, so the window can still choose its ending;
        // a discarded one leaves it closed.
        QCOMPARE(o.abierta(), quedan == 1);
    }

    // The rows and the end of the record: both kept, or neither.
    void rowsAndRecordTogether_data() {
        QTest::addColumn<bool>("filasBien");
        QTest::newRow("rows written: record deleted") << true;
        QTest::newRow("rows refused: record kept, no row") << false;
    }
    // entregar first gives up the record without deleting it; registrarOperacion then takes its id
    // and runs the callback that writes the rows. True from the callback keeps the row and deletes
    // the record, false undoes the row and keeps the record.
    void rowsAndRecordTogether() {
        QFETCH(bool, filasBien);
        OperacionEnVuelo o;
        QString error;
        QVERIFY(o.abrir(cobro(), nullptr, &error));
        const qint64 id = o.entregar();
        storage::Error fallo;
        const bool ok = link::registrarOperacion(
            id,
            [&](storage::Error* e) {
                storage::TypedTable<storage::Ventas> t;
                storage::Ventas v;
                v.NumeroTransaccion = 4711;
                // The sale is really added before the refusal below, so finding no row afterwards
                // proves a rollback and not merely that nothing was written.
                if (!t.open() || !t.add(v)) {
                    *e = t.error();
                    return false;
                }
                // The callback fills in the error itself before returning false; the caller must
                // receive that same text in fallo.
                if (!filasBien) {
                    e->code = storage::code::FileSystemError;
                    e->message = QStringLiteral("disco lleno");
                }
                return filasBien;
            },
            &fallo);
        QCOMPARE(ok, filasBien);
        QCOMPARE(fallo.message, filasBien ? QString() : QString("disco lleno"));
        // Both tables are read again after the call: 1 sale and 0 pending records on success, 0
        // and 1 on refusal, never both or neither.
        QCOMPARE(storage::TypedTable<storage::Ventas>().all().size(), filasBien ? 1 : 0);
        QCOMPARE(pendientes::todas().size(), filasBien ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestOperacionEnVuelo)
#include "tst_operacion_en_vuelo.moc"
