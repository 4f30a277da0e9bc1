// The two sales logs of the main window offscreen, driven through their controls' names, against the HTTP
// double (the day-detail service) and the authorisation-server double (the status queries). The expected
// request texts are written out by hand from the server's protocol (CR LF spelled "\r\n").
#include "core/ProcessState.h"
#include "app/ui/Bitacoras.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "sales/link/Hosts.h"
#include "sales/principal/MainRequests.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace vexa;
using fakes::AuthServerDouble;
using fakes::HttpDouble;
using fakes::HttpResponse;
using fakes::ScriptedReply;

namespace {
// Dates are stored as a day count from 28 December 1800, so 29 December 1800 is 1 and each
// following day adds one.
qint64 day(const QDate& d) { return QDate(1800, 12, 28).daysTo(d); }
// Times are stored in hundredths of a second with one added, so midnight is 1 and 8:15 is 2880000
// + 90000 + 1 = 2970001.
qint64 hhmm(int h, int m) { return qint64(h) * 360000 + qint64(m) * 6000 + 1; }

// A fixed day, so that the request text can be compared literally; day and month differ (05/03),
// which would show them swapped.
const QDate Dia(2015, 3, 5);

// Builds one sale of the day-detail reply. The values are joined in unescaped, so they must not
// hold markup characters; every line carries the same date and time.
QByteArray linea(const QByteArray& trx, const QByteArray& tipo, const QByteArray& serie, const QByteArray& vendedor,
                 const QByteArray& valor, const QByteArray& rev) {
    return "<linea><fecha>05/03/2015 08:15</fecha><pinvouchernumber>" + trx + "</pinvouchernumber><typepin>" +
           tipo + "</typepin><serialnumber>" + serie + "</serialnumber><salesperson>" + vendedor +
           "</salesperson><facevalue>" + valor + "</facevalue><reversed>" + rev + "</reversed></linea>";
}

// The three sales are chosen for the filters: "ana" and "ANA" differ only in case, and the first
// serial also contains 88881234 after its 506, yet the search test expects the third sale alone.
QByteArray tresVentas() {
    return "<?xml version=\"1.0\"?><respuesta>" + linea("81234567", "ICETA", "50688881234-00451", "ana", "2500", "0") +
           linea("81234568", "MOV", "12345", "pedro", "12000", "0") +
           linea("81234569", "FMOVIL", "88881234-77001", "ANA", "500", "1") + "</respuesta>";
}

// Adds a sale straight to the local table. The value is in cents: 200000 is listed as "2,000". A
// failed QVERIFY leaves only this helper, so the calling test is marked as failed but runs on.
void venta(qint64 trx, const QDate& d, qint64 hora, const QString& cia, const QString& serie, qint64 cents) {
    storage::Ventas v;
    v.NumeroTransaccion = trx;
    v.FechaTransaccion = day(d);
    v.HoraTransaccion = hora;
    v.CodigoCompania = cia;
    v.NumeroSerieTarjeta = serie;
    v.ValorTarjeta = cents;
    v.CodigoVendedor = QStringLiteral("ana");
    storage::TypedTable<storage::Ventas> t;
    QVERIFY(t.open());
    QVERIFY(t.add(v));
}

// A cell without an item reads as an empty string, so a comparison fails with a message instead of
// crashing.
QString cell(QTableWidget* list, int row, int column) {
    auto* item = list->item(row, column);
    return item ? item->text() : QString();
}
} // namespace

// The doubles and the tables live for the whole run, while the window, the request object and the
// process state are renewed for each test. The tests press controls by name and then compare what
// the doubles received and what the callbacks noted in the members below.
class TestBitacoras : public QObject {
    Q_OBJECT
    fakes::TestTerminal dir_;
    HttpDouble http_;
    AuthServerDouble server_;
    QList<quint16> pines_, kolbi_, fullmovil_;
    // Declared before requests_ and window_, which are built with it, so it is destroyed after
    // them.
    ProcessState glo_;
    std::unique_ptr<principal::MainRequests> requests_;
    std::unique_ptr<QTabWidget> window_;
    ui::Bitacoras* logs_ = nullptr;
    // Filled from two sides, the request object's sink and the logs' own mostrar callback, so a
    // size check counts both.
    QList<link::LinkMessage> messages_;
    QStringList reprinted_;
    // Read by the callback at each call, so a test can change the answer while the window is open.
    bool canReprint_ = false;
    int balances_ = 0;
    QList<QPair<QString, QDate>> calendars_;
    std::optional<QDate> chosen_;
    QDate fechaBitacora_;

    template <class T> T* find(const char* name) {
        T* w = window_->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // The enabled check matters because click() on a disabled button silently does nothing, and
    // the test would only fail later, while waiting for a result.
    void click(const char* name) {
        auto* b = find<QPushButton>(name);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->click();
    }

  private slots:
    // Runs once, before the first init, which needs the open tables and the listening ports. Port
    // 0 from listen() counts as failure.
    void initTestCase() {
        QVERIFY(dir_.openTables());
        QVERIFY(http_.listen() != 0);
        pines_ = server_.listenMany(1);
        kolbi_ = server_.listenMany(1);
        fullmovil_ = server_.listenMany(1);
    }
    void init() {
        {
            // The inner block ends the query and the table handle before the window is built over
            // the emptied table.
            storage::TypedTable<storage::Ventas> t;
            QVERIFY(t.open());
            QSqlQuery q(storage::Database::connection());
            QVERIFY(q.exec("DELETE FROM Ventas"));
        }
        // The doubles outlive each test. Without this, checks such as "exactly one request" or
        // requests().at(0) would meet the records of an earlier test.
        http_.clearRecords();
        server_.clearRecords();
        server_.clearReplies();
        messages_.clear();
        reprinted_.clear();
        calendars_.clear();
        canReprint_ = false;
        balances_ = 0;
        glo_ = ProcessState{};
        link::LinkSettings s;
        s.ServidorPredeterminado = s.ServidorSistema = s.ServidorWeb = QStringLiteral("127.0.0.1");
        s.PuertosPINES = {QString::number(pines_.at(0))};
        s.PuertosKOLBI = {QString::number(kolbi_.at(0))};
        s.PuertosFULLMOVIL = {QString::number(fullmovil_.at(0))};
        s.PuertoDetalle = http_.port();
        // Must follow the reset of glo_ and come before the request object and the window, so that
        // both start with the ports of the doubles.
        link::CargarServidoresPorDefecto(glo_, s);
        QCOMPARE(glo_.PuertoDetalle, qint64(http_.port()));

        principal::MainRequests::Options o;
        o.openTimeoutMs = 3000;
        o.tickIntervalMs = 0;
        requests_ = std::make_unique<principal::MainRequests>(glo_, o);
        requests_->setIdentity([] {
            link::Identity id;
            id.vendedor = "ana";
            id.detallista = "1234567";
            return id;
        });
        requests_->setMessageSink([this](const link::LinkMessage& m) { messages_ << m; });

        window_ = std::make_unique<QTabWidget>();
        auto* tab3 = new QWidget;
        tab3->setObjectName("TAB3");
        new QVBoxLayout(tab3);
        auto* tab6 = new QWidget;
        tab6->setObjectName("TAB6");
        // addTab makes the pages children of window_, so deleting the window in cleanup deletes
        // them too.
        window_->addTab(tab3, "Bitacora");
        window_->addTab(tab6, "Bitacora");
        ui::EntornoBitacoras e;
        // The capital letter is deliberate: the sales carry "ana" and "ANA", and the clerk filter
        // must find both.
        e.login = [] { return QStringLiteral("Ana"); };
        // The trailing blank must not reach the server: the expected request has id=1234567
        // directly followed by the next parameter.
        e.detallista = [] { return QStringLiteral("1234567 "); };
        e.mostrar = [this](const link::LinkMessage& m) { messages_ << m; };
        e.fechaBitacora = &fechaBitacora_;
        // Both status queries go through the real request object to the server double, so the
        // tests can compare the exact bytes sent.
        e.consultarLocal = [this](const storage::Ventas& v) { requests_->ConsultarUltimaRecargaIce(v); };
        e.consultarWeb = [this](const principal::RegistroBitacoraWeb& r, const QDate& d) {
            requests_->ConsultarRecargaWeb(r, d);
        };
        e.saldoSilencioso = [this] { ++balances_; };
        e.puedeReimprimir = [this] { return canReprint_; };
        e.reimprimir = [this](const QString& numero) { reprinted_ << numero; };
        // Notes the title and the starting date and answers at once, so no modal calendar stops
        // the test.
        e.elegirFecha = [this](QWidget*, const QString& title, const QDate& start) {
            calendars_ << qMakePair(title, start);
            return chosen_;
        };
        logs_ = new ui::Bitacoras(glo_, std::move(e), tab3, tab6, window_.get());
        window_->show();
    }
    void cleanup() {
        // The window goes first because its callbacks use requests_.
        window_.reset();
        requests_.reset();
    }

    void webLogShowsTheRowsAndEnablesItsButtons() {
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        auto* date = find<QDateEdit>("LOC:FECHABITACORA");
        date->setDate(Dia);
        // Changing the control writes the date through the pointer given in init, before any
        // download starts.
        QCOMPARE(fechaBitacora_, Dia);
        click("BUTTON29");
        auto* list = find<QTableWidget>("LIST2");
        // The download runs through the event loop, so the rows are waited for; the checks after
        // it rely on its having finished.
        QTRY_COMPARE(list->rowCount(), 3);
        QCOMPARE(http_.requests().at(0).target, QByteArray("/detallemd.php?id=1234567&fecha1=05/03/2015"));
        QCOMPARE(find<QLabel>("STATUS")->text(), QString("Proceso termino con exito "));
        QCOMPARE(balances_, 1);
        QStringList headers;
        for (int c = 0; c < list->columnCount(); ++c)
            headers << list->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"Fecha", "Trx", "Tipo", "Serie", "Usuario", "Valor", "Rev"}));
        QStringList row;
        for (int c = 0; c < 7; ++c)
            row << cell(list, 1, c);
        // Web values are whole colones, so 12000 is shown as "12,000" without the division by 100
        // that local values need. A reversed flag of 0 reads "NO" and 1 reads "SI".
        QCOMPARE(row, QStringList({"05/03/2015 08:15", "81234568", "MOV", "12345", "pedro", "12,000", "NO"}));
        QCOMPARE(cell(list, 2, 6), QString("SI"));

        auto* b32 = find<QPushButton>("BUTTON32");
        auto* b42 = find<QPushButton>("BUTTON42");
        // Leaves no current row, which must disable both buttons, and makes the next selection a
        // real change of row.
        list->setCurrentCell(-1, -1);
        QVERIFY(!b32->isEnabled());
        QVERIFY(!b42->isEnabled());
        list->setCurrentCell(1, 0); // MOV: no status query; no reprint window registered
        QVERIFY(!b32->isEnabled());
        QVERIFY(!b42->isEnabled());
        list->setCurrentCell(2, 0); // FMOVIL
        QVERIFY(b32->isEnabled());
        // Set before the row changes, since the buttons are expected to follow the newly chosen
        // row.
        canReprint_ = true;
        list->setCurrentCell(0, 0); // ICETA
        QVERIFY(b32->isEnabled());
        QVERIFY(b42->isEnabled());

        // The reply has to be in place before the click that sends the query.
        server_.setReply("ta_ice_con", ScriptedReply::whole(AuthServerDouble::replyXml(
                                           {{"operacion", "ta_ice_con"}, {"estadorecarga", "APLICADA"}})));
        click("BUTTON32");
        QTRY_COMPARE(server_.requests().size(), 1);
        // The query takes the part of the serial after the hyphen and fills it with blanks to
        // eight characters: "50688881234-00451" gives "00451" and three blanks.
        QCOMPARE(server_.requests().at(0).raw, QByteArray("<?xml version=\"1.0\" ?>\r\n"
                                                          "  <raiz>\r\n"
                                                          "  <operacion>ta_ice_con</operacion>\r\n"
                                                          "  <ice_transid>00451   </ice_transid>\r\n"
                                                          "  <idtrans>223</idtrans>\r\n"
                                                          "</raiz>"));
        QTRY_COMPARE(messages_.size(), 1);

        auto* local = find<QTableView>("LIST");
        // The spy is set before the click, and its count is read without waiting, so the local log
        // has to be read again within the click itself.
        QSignalSpy reread(local->model(), &QAbstractItemModel::modelReset);
        click("BUTTON42");
        QCOMPARE(reprinted_, QStringList({"81234567"}));
        QCOMPARE(reread.count(), 1); // then the local log is read again
    }

    void webLogFiltersFromTheControls() {
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        find<QCheckBox>("LOC:FILTROUSUARIOBITACORA")->setChecked(true);
        auto* list = find<QTableWidget>("LIST2");
        click("BUTTON29");
        // With the clerk filter on, the login "Ana" keeps the first and third sales and drops
        // pedro's.
        QTRY_COMPARE(find<QLabel>("STATUS")->text(), QString("Proceso termino con exito "));
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(cell(list, 0, 1), QString("81234567"));
        QCOMPARE(cell(list, 1, 1), QString("81234569"));
        // Switched off so that the number search is tested on its own.
        find<QCheckBox>("LOC:FILTROUSUARIOBITACORA")->setChecked(false);
        auto* number = find<QLineEdit>("LOC:NUMEROBUSQUEDA");
        QTest::keyClicks(number, "88881234");
        click("BUTTON29");
        // Waits on the row count, not on STATUS, which may still show the success text of the
        // previous download. The count goes from 2 to 1, so the wait sees the change.
        QTRY_COMPARE(list->rowCount(), 1);
        QCOMPARE(cell(list, 0, 1), QString("81234569"));
        // Clears the search box; the next download then brings all three sales back.
        click("BUTTON33");
        QVERIFY(number->text().isEmpty());
        click("BUTTON29");
        QTRY_COMPARE(list->rowCount(), 3);
    }

    void webLogFailureOfTheClerksRefreshIsShown() {
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        click("BUTTON29");
        auto* list = find<QTableWidget>("LIST2");
        QTRY_COMPARE(list->rowCount(), 3);
        // Replaces the good answer on the same path, so the second download fails while the list
        // still holds three rows.
        http_.route("/detallemd.php", HttpResponse::junkAround("<html>sin respuesta</html>"));
        click("BUTTON29");
        QTRY_COMPARE(messages_.size(), 1);
        // The old rows must go, so that the clerk does not take them for the result of the failed
        // download; with no row left, the status button is disabled too.
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(find<QLabel>("STATUS")->text(), messages_.at(0).text);
        QVERIFY(!find<QPushButton>("BUTTON32")->isEnabled());
        // The program's own refresh (a product window returned) shows nothing.
        logs_->refrescarWeb(QDate::currentDate(), false);
        // Waits for the download to end before counting, because an unchanged count would prove
        // nothing while it is still running.
        QTRY_VERIFY(!logs_->web().descargando());
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(find<QDateEdit>("LOC:FECHABITACORA")->date(), QDate::currentDate());
    }

    void localLogByDayAndBySerial() {
        // Sales 11 and 12 share the time 9:00 to test the order of ties, and sale 5 lies a day
        // earlier, so the day view must leave it out while the serial view shows it.
        venta(10, Dia, hhmm(8, 15), "ICETA", "50688881234-45123456", 150000);
        venta(11, Dia, hhmm(9, 0), "MOV", "1111", 200000);
        venta(12, Dia, hhmm(9, 0), "FMOVIL", "88881234-77001", 50000);
        venta(5, Dia.addDays(-1), hhmm(10, 0), "MOV", "0000", 100000);
        auto* list = find<QTableView>("LIST");
        auto* model = list->model();
        chosen_ = Dia;
        click("CALENDAR");
        QCOMPARE(calendars_.size(), 1);
        QCOMPARE(calendars_.at(0).first, QString("Seleccione Fecha"));
        QCOMPARE(calendars_.at(0).second, QDate::currentDate());
        QCOMPARE(find<QDateEdit>("LOC:FECHAFILTRO")->date(), Dia);
        QCOMPARE(model->rowCount(), 3);
        // Rows run by time, then by transaction number downwards: 10 at 8:15, then 12 and 11 at
        // 9:00. Row 2 is therefore sale 11, whose 200000 cents read "2,000".
        QCOMPARE(model->index(0, 2).data().toString(), QString("10"));
        QCOMPARE(model->index(1, 2).data().toString(), QString("12")); // same time: the higher first
        QCOMPARE(model->index(2, 5).data().toString(), QString("2,000"));

        auto* b27 = find<QPushButton>("BUTTON27");
        list->setCurrentIndex(model->index(2, 0)); // MOV
        QVERIFY(!b27->isEnabled());
        list->setCurrentIndex(model->index(1, 0)); // FMOVIL
        QVERIFY(b27->isEnabled());
        list->setCurrentIndex(model->index(0, 0)); // ICETA
        QVERIFY(b27->isEnabled());
        server_.setReply("ta_ice_con", ScriptedReply::whole(AuthServerDouble::replyXml(
                                           {{"operacion", "ta_ice_con"}, {"estadorecarga", "APLICADA"}})));
        click("BUTTON27");
        QTRY_COMPARE(server_.requests().size(), 1);
        // Here the part after the hyphen already has eight digits, so no blanks are added.
        QCOMPARE(server_.requests().at(0).raw, QByteArray("<?xml version=\"1.0\" ?>\r\n"
                                                          "  <raiz>\r\n"
                                                          "  <operacion>ta_ice_con</operacion>\r\n"
                                                          "  <ice_transid>45123456</ice_transid>\r\n"
                                                          "  <idtrans>223</idtrans>\r\n"
                                                          "</raiz>"));

        find<QTabWidget>("SHEET2")->setCurrentIndex(1); // "Numero Serie": every day, by serial
        QCOMPARE(model->rowCount(), 4);
        // Serials sort as text, not as numbers: "0000", "1111", "50688881234-45123456",
        // "88881234-77001".
        QCOMPARE(model->index(0, 4).data().toString(), QString("0000"));
        QCOMPARE(model->index(3, 4).data().toString(), QString("88881234-77001"));
        // Typing moves the current row without filtering the list: "5" lands on row 2, the only
        // serial that begins with it.
        QTest::keyClicks(find<QLineEdit>("VENT:NUMEROSERIETARJETA"), "5");
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(model->index(2, 4).data().toString(), QString("50688881234-45123456"));

        chosen_.reset(); // a cancelled calendar changes nothing
        find<QTabWidget>("SHEET2")->setCurrentIndex(0);
        click("CALENDAR");
        // Still the three sales of the day chosen earlier, not today's, which has none.
        QCOMPARE(model->rowCount(), 3);
    }
};

QTEST_MAIN(TestBitacoras)
#include "tst_bitacoras.moc"
