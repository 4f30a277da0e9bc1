// The web sales log against the HTTP double: the address, the status texts, the two filters, the rows read
// each from its own `linea`, and what a failed or unreadable page leaves in the log.
#include "core/ProcessState.h"
#include "fakes/HttpDouble.h"
#include "platform/Clerk.h"
#include "receipts/bitacora/BitacoraWeb.h"

#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using bitacora::BitacoraWeb;
using fakes::HttpDouble;
using fakes::HttpResponse;

namespace {
// A null fecha or tipo leaves its element out, while an empty text such as "" still writes an
// empty element; the other five are written in any case. Values go in unescaped, so a "&" or "<"
// would make the page unreadable.
QByteArray linea(const QByteArray& fecha, const QByteArray& trx, const QByteArray& tipo, const QByteArray& serie,
                 const QByteArray& vendedor, const QByteArray& valor, const QByteArray& rev) {
    QByteArray out = "<linea>";
    if (!fecha.isNull())
        out += "<fecha>" + fecha + "</fecha>";
    out += "<pinvouchernumber>" + trx + "</pinvouchernumber>";
    if (!tipo.isNull())
        out += "<typepin>" + tipo + "</typepin>";
    out += "<serialnumber>" + serie + "</serialnumber><salesperson>" + vendedor + "</salesperson><facevalue>" +
           valor + "</facevalue><reversed>" + rev + "</reversed></linea>\r\n";
    return out;
}

// With empty lineas this is still a well-formed answer, one that simply holds no sale.
QByteArray pagina(const QByteArray& lineas) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<respuesta>\r\n" + lineas + "</respuesta>\r\n";
}

// Three sales of two clerks: a top-up of Kolbi, a PIN and a Full Movil top-up that was reversed.
QByteArray tresVentas() {
    // The rows are chosen for the filters: "ana" and "Ana" differ in letter case, the first and
    // third serials share 88881234 before the dash, and the second has 506 in front and no dash.
    // The third is the reversed one. Changing a value here changes the expected rows of several
    // tests.
    return pagina(linea("05/03/2015 08:15:02", "81234567", "ICETA", "88881234-45123456", "ana", "1000", "0") +
                  linea("05/03/2015 09:00:00", "81234568", "MOV", "506888812345", "PEDRO", "2000", "0") +
                  linea("05/03/2015 10:30:00", "81234569", "FMOVIL", "88881234-77001", "Ana", "500", "1"));
}
} // namespace

// Each test gets a new BitacoraWeb pointed at the local HTTP double. A test routes a reply for
// /detallemd.php, downloads through actualizar, and then checks the rows in filas() beside the
// status texts and message boxes that init's handlers collect in estatus_ and messages_.
class TestBitacoraWeb : public QObject {
    Q_OBJECT
    HttpDouble http_;
    ProcessState glo_;
    std::unique_ptr<BitacoraWeb> web_;
    QStringList estatus_;
    QList<link::LinkMessage> messages_;

    // Starts a download and runs the event loop until it ends, at most 10 seconds. With true it
    // acts as the clerk's own refresh, which puts a failure in a message box as well as in the
    // status line. On a timeout the macro leaves just this helper; the calling test goes on.
    void actualizar(bool porClerk = false) {
        QSignalSpy done(web_.get(), &BitacoraWeb::estatusCambiado);
        web_->Actualizar(porClerk);
        QTRY_VERIFY_WITH_TIMEOUT(!web_->descargando(), 10000);
    }

  private slots:
    // The double listens once for the whole run; init reads its port again for each test. If
    // listening fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(http_.listen() != 0); }
    void init() {
        http_.clearRecords();
        glo_ = ProcessState{};
        // The server here and the login below carry trailing blanks, so the downloads and the
        // own-sales filter pass only if those are cut off.
        glo_.ServidorActual = QStringLiteral("127.0.0.1  ");
        glo_.PuertoDetalle = http_.port();
        web_ = std::make_unique<BitacoraWeb>(glo_);
        web_->setDetallista([] { return QStringLiteral("1234567"); });
        web_->setLogin([] { return QStringLiteral("ANA  "); });
        web_->setMessageSink([this](const link::LinkMessage& m) { messages_ << m; });
        // Starts from the link's present options and changes the two timeouts alone. At half a
        // second a silent server gives up well within the 10 seconds that actualizar waits.
        web_->link().setOptions([&] {
            link::WebOptions o = web_->link().options();
            o.openTimeoutMs = 500; // a silent server fails fast
            o.inactivityTimeoutMs = 500;
            return o;
        }());
        web_->FechaBitacora = QDate(2015, 3, 5);
        estatus_.clear();
        messages_.clear();
        // Connected after the set-up and after the lists are emptied, so index 0 of estatus_ is
        // the first text of the test's own download.
        connect(web_.get(), &BitacoraWeb::estatusCambiado, this, [this](const QString& s) { estatus_ << s; });
    }
    // Destroying the object also drops its connections, so a download left running by a failed
    // test cannot add texts to the next one's lists.
    void cleanup() { web_.reset(); }

    void address_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("retailer");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("port 80 is left out, the date keeps its slashes")
            << "srv.example.cr   " << qint64(80) << "1234567"
            << QByteArray("http://srv.example.cr/detallemd.php?id=1234567&fecha1=05/03/2015");
        QTest::newRow("another port is named")
            << "127.0.0.1" << qint64(8081) << "0000042"
            << QByteArray("http://127.0.0.1:8081/detallemd.php?id=0000042&fecha1=05/03/2015");
        // The trailing blank goes and the rest is encoded: "12&x=3 " becomes 12%26x%3D3. Left as
        // it is, the "&" would start a second parameter named x.
        QTest::newRow("the retailer is percent-encoded")
            << "127.0.0.1" << qint64(80) << "12&x=3 "
            << QByteArray("http://127.0.0.1/detallemd.php?id=12%26x%3D3&fecha1=05/03/2015");
    }
    void address() {
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(QString, retailer);
        QFETCH(QByteArray, url);
        // Compares the encoded form, since a readable form of the address could hide whether a
        // character was escaped.
        QCOMPARE(BitacoraWeb::direccion(host, port, retailer, QDate(2015, 3, 5)).toEncoded(), url);
    }

    void downloadSendsOnlyIdAndDateAndShowsEveryRow() {
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        QSignalSpy saldo(web_.get(), &BitacoraWeb::consultarSaldo);
        actualizar();
        QCOMPARE(http_.requests().size(), 1);
        // The whole target is compared, so a further parameter, such as the login, would fail
        // here.
        QCOMPARE(http_.requests().at(0).target, QByteArray("/detallemd.php?id=1234567&fecha1=05/03/2015"));
        const auto& filas = web_->filas();
        QCOMPARE(filas.size(), 3);
        QCOMPARE(filas.at(0).fecha, QString("05/03/2015 08:15:02"));
        QCOMPARE(filas.at(0).pinvouchernumber, qint64(81234567));
        QCOMPARE(filas.at(0).typepin, QString("ICETA"));
        QCOMPARE(filas.at(0).serialnumber, QString("88881234-45123456"));
        QCOMPARE(filas.at(0).salesperson, QString("ana"));
        QCOMPARE(filas.at(0).facevalue, qint64(1000));
        QCOMPARE(filas.at(0).reversed, QString("NO"));
        QCOMPARE(filas.at(2).reversed, QString("SI"));
        // How many download steps are shown depends on how the bytes arrive, so the position of
        // the first "procesando" is looked up. Before it come at least the connecting text and one
        // step; from it on the texts are fixed.
        const qsizetype first = estatus_.indexOf("procesando 1 de 3");
        QVERIFY(first >= 2);
        QCOMPARE(estatus_.at(0), QString("Conectandose al servidor..."));
        QCOMPARE(estatus_.at(1), QString("bajando datos."));
        QCOMPARE(estatus_.mid(first), QStringList({"procesando 1 de 3", "procesando 2 de 3", "procesando 3 de 3",
                                                   "Proceso termino con exito "}));
        // The balance is asked for once after a good download; failures() checks that a failed one
        // does not ask.
        QCOMPARE(saldo.count(), 1);
        QVERIFY(messages_.isEmpty());
    }

    void splitPageStepsTheDots() {
        QList<QByteArray> chunks;
        const QByteArray page = tresVentas();
        // Each piece ends where the next begins, even when the size is not a multiple of four: 10
        // bytes would be cut at 2, 5 and 7, giving pieces of 2, 3, 2 and 3.
        for (int i = 0; i < 4; ++i)
            chunks << page.mid(i * page.size() / 4, (i + 1) * page.size() / 4 - i * page.size() / 4);
        http_.route("/detallemd.php", HttpResponse::split(chunks, 60));
        actualizar();
        QCOMPARE(web_->filas().size(), 3);
        const qsizetype first = estatus_.indexOf("procesando 1 de 3");
        QVERIFY(first >= 3); // the connecting text and at least two steps of the download
        QCOMPARE(estatus_.at(0), QString("Conectandose al servidor..."));
        // Text i has i dots, which holds for up to six steps; a seventh would go back to two dots,
        // as the next test shows.
        for (int i = 1; i < first; ++i)
            QCOMPARE(estatus_.at(i), QString("bajando datos") + QString(i, '.'));
    }

    void dotsRunOneToSixThenTwoToSix() {
        // The silent reply brings no progress of its own, so the steps counted are the twelve
        // emitted below, with no return to the event loop between them.
        http_.route("/detallemd.php", HttpResponse::silent());
        web_->Actualizar(false);
        for (int i = 0; i < 12; ++i)
            emit web_->link().progress(i + 1, 100);
        QStringList dots;
        for (const QString& s : estatus_.mid(1))
            dots << QString::number(s.count('.'));
        // Twelve steps give 1 to 6, then 2 to 6, then 2 again: 6 + 5 + 1. The connecting text was
        // skipped by mid(1).
        QCOMPARE(dots.join(""), QString("123456234562"));
        web_->link().abort();
    }

    void filters_data() {
        QTest::addColumn<bool>("ownSales");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QList<qint64>>("kept");
        QTest::newRow("no filter") << false << "" << QList<qint64>{81234567, 81234568, 81234569};
        QTest::newRow("own sales: the login in any letter case")
            << true << "" << QList<qint64>{81234567, 81234569};
        // The trailing blank of the number is ignored, and the part of the serial before the dash
        // is what has to match.
        QTest::newRow("number before the dash") << false << "88881234 " << QList<qint64>{81234567, 81234569};
        QTest::newRow("506 in front never matches") << false << "5068888" << QList<qint64>{};
        // The number equals the second row's whole serial, yet the row is dropped because there is
        // no dash to end the phone number.
        QTest::newRow("a serial without a dash never matches") << false << "506888812345" << QList<qint64>{};
        QTest::newRow("both filters") << true << "88881234" << QList<qint64>{81234567, 81234569};
    }
    void filters() {
        QFETCH(bool, ownSales);
        QFETCH(QString, number);
        QFETCH(QList<qint64>, kept);
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        // Both filters are set before the download, because they are applied to the rows as the
        // page is read into the log.
        web_->FiltroUsuarioBitacora = ownSales;
        web_->NumeroBusqueda = number;
        actualizar();
        QList<qint64> got;
        for (const auto& r : web_->filas())
            got << r.pinvouchernumber;
        QCOMPARE(got, kept);
        // Holds for the rows that keep nothing too: a filter that drops all sales still ends as a
        // success.
        QCOMPARE(estatus_.last(), QString("Proceso termino con exito "));
    }

    void aMissingElementBlanksOnlyItsOwnRow() {
        http_.route("/detallemd.php",
                    HttpResponse::ok(pagina(linea("05/03/2015", "1", QByteArray(), "88881234-1", "ana", "100", "0") +
                                            linea(QByteArray(), "2", "FMOVIL", "88881234-2", "ana", "200", "1") +
                                            linea("05/03/2015", "3", "MOV", "123", "ana", "300", "0"))));
        actualizar();
        const auto& f = web_->filas();
        QCOMPARE(f.size(), 3);
        // Row 0 has no typepin and row 1 has FMOVIL. Collecting each element as one list over the
        // page would move FMOVIL up into row 0; an empty text here shows that each row reads its
        // own record.
        QCOMPARE(f.at(0).typepin, QString());
        QCOMPARE(f.at(1).typepin, QString("FMOVIL"));
        QCOMPARE(f.at(2).typepin, QString("MOV"));
        QCOMPARE(f.at(1).fecha, QString());
        QCOMPARE(f.at(2).fecha, QString("05/03/2015"));
        QCOMPARE(f.at(1).reversed, QString("SI"));
    }

    void aRecordMissingOneElement_data() {
        QTest::addColumn<QString>("missing");
        for (const char* name :
             {"fecha", "pinvouchernumber", "typepin", "serialnumber", "salesperson", "facevalue", "reversed"})
            QTest::newRow(name) << QString(name);
    }

    // The middle one of three records lacks one element: that field of that row is empty (0, "NO"), and every
    // other field of every row is its own record's, never the next record's.
    void aRecordMissingOneElement() {
        QFETCH(QString, missing);
        const QStringList names{"fecha",       "pinvouchernumber", "typepin", "serialnumber",
                                "salesperson", "facevalue",        "reversed"};
        // The middle record's neighbours differ from what its gap must give. Without its reversed,
        // for instance, the row has to read "NO", while the third record's "1" would give "SI".
        const QList<QStringList> records{
            {"05/03/2015 08:00:00", "101", "ICETA", "88880001-1", "ana", "1000", "0"},
            {"05/03/2015 09:00:00", "102", "MOV", "88880002-2", "pedro", "2000", "1"},
            {"05/03/2015 10:00:00", "103", "FMOVIL", "88880003-3", "luis", "3000", "1"},
        };
        QByteArray lineas;
        for (int r = 0; r < records.size(); ++r) {
            lineas += "<linea>";
            // Written out here because linea() can leave out just fecha and typepin, while this
            // test drops each of the seven in turn, and from record 1 alone.
            for (int f = 0; f < names.size(); ++f)
                if (!(r == 1 && names[f] == missing))
                    lineas += "<" + names[f].toLatin1() + ">" + records[r][f].toLatin1() + "</" +
                              names[f].toLatin1() + ">";
            lineas += "</linea>\r\n";
        }
        http_.route("/detallemd.php", HttpResponse::ok(pagina(lineas)));
        actualizar();
        const auto& filas = web_->filas();
        QCOMPARE(filas.size(), 3);
        for (int r = 0; r < 3; ++r) {
            QStringList expected = records[r];
            if (r == 1) {
                const qsizetype f = names.indexOf(missing);
                // an empty text, a number 0, "NO"
                expected[f] = missing == "pinvouchernumber" || missing == "facevalue" || missing == "reversed"
                                  ? QString("0")
                                  : QString();
            }
            const bitacora::RegistroBitacoraWeb& got = filas.at(r);
            // Turns the shown text back into the page's 0 or 1 so the row can be compared with its
            // record. A text other than "SI" or "NO" stays as it is and fails the comparison.
            const QString rev = got.reversed == "SI"   ? QString("1")
                                : got.reversed == "NO" ? QString("0")
                                                       : got.reversed;
            // Must keep the order of names, because the two lists are compared position by
            // position.
            const QStringList read{
                got.fecha,       QString::number(got.pinvouchernumber), got.typepin, got.serialnumber,
                got.salesperson, QString::number(got.facevalue),        rev};
            QCOMPARE(read, expected);
        }
        QCOMPARE(estatus_.last(), QString("Proceso termino con exito "));
    }

    // keepsRows separates two kinds of failure. When the request itself fails (an error status,
    // silence, a closed connection) the earlier rows stay; when an answer came but is empty,
    // unreadable or too large, the log is emptied.
    void failures_data() {
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<bool>("keepsRows");
        QTest::newRow("refused by status") << HttpResponse::withStatus(500, "Server Error") << true;
        QTest::newRow("silent") << HttpResponse::silent() << true;
        QTest::newRow("closed early") << [] {
            HttpResponse r;
            r.closeEarly = true;
            return r;
        }() << true;
        QTest::newRow("empty") << HttpResponse::empty() << false;
        QTest::newRow("junk") << HttpResponse::ok("<html>no hay datos</html>") << false;
        QTest::newRow("DOCTYPE") << HttpResponse::ok("<!DOCTYPE html><html><body>Error</body></html>") << false;
        QTest::newRow("not well-formed")
            << HttpResponse::ok("<?xml version=\"1.0\"?><respuesta><linea></respuesta>") << false;
        QTest::newRow("over the cap") << HttpResponse::oversize(BitacoraWeb::BufferPagina) << false;
    }
    void failures() {
        QFETCH(HttpResponse, response);
        QFETCH(bool, keepsRows);
        // A good page comes first so that there are three rows to keep or lose. The statuses are
        // then cleared and the balance spy is made afterwards, so both show the failed download
        // alone.
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        actualizar();
        QCOMPARE(web_->filas().size(), 3);
        estatus_.clear();
        http_.route("/detallemd.php", response);
        QSignalSpy saldo(web_.get(), &BitacoraWeb::consultarSaldo);
        actualizar(false);
        QCOMPARE(web_->filas().size(), keepsRows ? 3 : 0);
        QVERIFY(!estatus_.contains("Proceso termino con exito "));
        QVERIFY(!estatus_.last().isEmpty());
        // The last text must tell of the failure and not be a download step left standing.
        QVERIFY(!estatus_.last().startsWith("bajando datos"));
        QCOMPARE(saldo.count(), 0);
        QVERIFY(messages_.isEmpty()); // the program's own refresh shows nothing
        // The clerk's "Actualizar" shows the same failure.
        actualizar(true);
        QCOMPARE(messages_.size(), 1);
        // The box and the status line carry one message in two forms: the box text uses "|"
        // between lines, and oneLine joins them for the status.
        QCOMPARE(clerk::oneLine(messages_.at(0).text), estatus_.last());
        QVERIFY2(!estatus_.last().contains('|'), qPrintable(estatus_.last()));
    }

    // A page over the cap: the status line reads as one sentence after the other, the box keeps its lines.
    void statusOfAPageOverTheCap() {
        http_.route("/detallemd.php", HttpResponse::oversize(BitacoraWeb::BufferPagina));
        actualizar(true);
        // The size is spelled out in this text and in the box text below, so a change to the
        // number shown has to be made in both.
        QCOMPARE(
            estatus_.last(),
            QString("La respuesta del servidor es demasiado grande (2000000 bytes o mas). No se pudo leer."));
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(
            messages_.at(0).text,
            QString("La respuesta del servidor es demasiado grande (2000000 bytes o mas).|No se pudo leer."));
    }

    void failureTextsReadAsOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("no bar") << "El servidor envio una pagina vacia."
                                << "El servidor envio una pagina vacia.";
        QTest::newRow("after a full stop") << "Demasiado grande.|No se pudo leer."
                                           << "Demasiado grande. No se pudo leer.";
        // The two bars are joined differently. "Verifique" starts with a capital after a line
        // without a full stop, so ". " goes between; "a Internet" goes on in lower case and gets a
        // blank alone.
        QTest::newRow("a new sentence")
            << "No se pudo conectar al servidor|Verifique que tenga conexion|a Internet"
            << "No se pudo conectar al servidor. Verifique que tenga conexion a Internet";
        // Split at the bars this is "Uno.", a blank, "  Dos" and an empty piece. The blank and
        // empty pieces vanish and "Dos" loses its leading blanks.
        QTest::newRow("empty lines and blanks") << "Uno.| |  Dos|"
                                                << "Uno. Dos";
    }
    void failureTextsReadAsOneLine() {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(clerk::oneLine(text), line);
    }

    // A page without sales is a success, unlike the unreadable ones in failures(): the old rows
    // go, the closing text is the usual one, and the junk around the XML does not stop it from
    // being read.
    void aReplyWithoutLineasEmptiesTheLog() {
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        actualizar();
        http_.route("/detallemd.php", HttpResponse::junkAround(pagina("")));
        actualizar();
        QVERIFY(web_->filas().isEmpty());
        QCOMPARE(estatus_.last(), QString("Proceso termino con exito "));
    }
};


// Runs on a QCoreApplication, which gives the network its event loop without needing a display.
// The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestBitacoraWeb)
#include "tst_bitacora_web.moc"
