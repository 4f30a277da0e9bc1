// "Activaciones Kolbi" offscreen, through its controls' object names, against the HTTP double, with the
// location tables of a small fixture.
#include "core/config/SectoresIniciales.h"
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/WorkFolder.h"
#include "services/ui/wnActivacionesKolbi.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;
using Nivel = ui::BuscarSector::Nivel;

namespace {
// A file that cannot be opened yields an empty array, not an error, so a wrong fixture name shows
// up later as an empty response body and wrong row counts. VEXA_TEST_DATA has to be a string
// literal, because it is joined to the rest of the path at compile time.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/activacion/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Ends in a slash so that an operation name can be appended directly; the routes and the path
// comparison both build on it.
const QString Base = QStringLiteral("/wmkCoreVexaActivacion/");
} // namespace

// One object serves the whole run: Qt Test calls initTestCase() once, then init() and cleanup()
// around each test, so members keep their values between tests unless init() resets them. w_ is
// declared last and is therefore destroyed first, before the settings and doubles it was built
// with.
class TestWnActivaciones : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;
    HttpDouble web_;
    ProcessState glo_;
    DeploymentSettings deployment_;
    clerk::RecordingMessages messages_;
    clerk::ScriptedQuestion question_{true};
    // One call of the location browse as the window made it: the level, the codes of the rows
    // offered, and the code it was told to start from.
    struct Browse {
        Nivel nivel;
        QStringList codigos;
        QString desde;
    };
    QList<Browse> browses_;
    // What the browse double answers; empty means that it was closed without a choice. It is read
    // at the moment of the call, so a test can change it between two look-ups.
    std::optional<activacion::Lugar> pick_;
    std::unique_ptr<ui::wnActivacionesKolbi> w_;

    // Builds and shows the window with the doubles in place of message boxes, question and browse.
    // It returns without waiting for the SIM list, so a test that needs the list calls settle()
    // next, and one that checks the loading state looks before that.
    ui::wnActivacionesKolbi& open() {
        ui::EntornoActivaciones e;
        e.mensajes = &messages_;
        e.pregunta = &question_;
        e.buscar = [this](QWidget*, Nivel nivel, const QVector<activacion::Lugar>& filas, const QString& codigo) {
            Browse b{nivel, {}, codigo};
            for (const activacion::Lugar& l : filas)
                b.codigos << l.codigo;
            browses_ << b;
            return pick_;
        };
        // Both limits stay below the 5000 ms of settle() and the 8000 ms of the registration test,
        // so a server that never answers ends in the window's own timeout and not in the test's.
        e.openTimeoutMs = 2000;
        e.inactivityTimeoutMs = 2000;
        w_ = std::make_unique<ui::wnActivacionesKolbi>(glo_, deployment_, e);
        w_->show();
        return *w_;
    }

    // Finds a child of the current window by object name and type. QVERIFY2 expands to a plain
    // return, which does not compile in a function returning a pointer; the lambda gives it a void
    // function to return from.
    template <class T> T* c(const QString& name) {
        T* x = w_->findChild<T*>(name);
        [&] { QVERIFY2(x, qPrintable("no control " + name)); }();
        return x;
    }
    QLineEdit* edit(const char* name) { return c<QLineEdit>(QString::fromLatin1(name)); }
    // Imitates an edit that the clerk has finished. setText() clears the modified flag and does
    // not emit editingFinished, so the flag is set after the text and the signal is emitted by
    // hand; swapping the first two steps would lose the flag.
    void type(const char* name, const QString& text) {
        QLineEdit* e = edit(name);
        e->setText(text);
        e->setModified(true);
        emit e->editingFinished();
    }
    // Keeps the event loop running until the controller is idle, which is what lets the replies of
    // the HTTP double arrive.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!w_->controller().ocupado(), 5000); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.openTables());
        // Set before the location file is loaded, since the loader is given the bare name
        // sectores.csv and the file is written in this folder.
        workfolder::set(dir_.path());
        // Listening comes before the settings because the port stored in PuertoActivacion is known
        // only afterwards.
        QVERIFY(web_.listen() != 0);
        glo_.ServidorPredeterminado = "127.0.0.1";
        glo_.IP_PUBLICA = "201.200.10.7";
        deployment_.setValue("PuertoActivacion", QString::number(web_.port()));
        deployment_.setValue("IdentidadTerminal", "3000000000");
        QFile csv(dir_.filePath("sectores.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // P rows hold province and name, C rows province, canton and name, D rows province,
        // canton, district and name. Canton 01 exists in both provinces and canton 02 only in
        // province 1; the tests rely on both facts, so changing a row here can change what they
        // prove.
        csv.write("P,1,San Jose\nP,2,Alajuela\nC,1,01,San Jose\nC,1,02,Escazu\nC,2,01,Alajuela\n"
                  "D,1,02,01,Escazu\nD,1,02,02,San Antonio\nD,2,01,01,Alajuela\n");
        // Closing flushes the rows to disk before the loader opens the file.
        csv.close();
        DeploymentSettings d;
        d.setValue("ArchivoSectores", "sectores.csv");
        QString error;
        QCOMPARE(config::CargarSectoresIniciales(d, &error), config::ResultadoSectores::Cargados);
    }

    // Restores the state that a previous test may have altered: the configuration record, which
    // one test removes, the recorded calls, and the answers of the server.
    void init() {
        storage::Configuracion con;
        con.CODIGO = 1;
        // This number comes back in the requests as CodigoCadena and as codigoubicacion.
        con.NUMERODETALLISTA = "1234567";
        QVERIFY(fakes::replaceConfig(con));
        messages_.shown.clear();
        question_.asked.clear();
        question_.answer = true;
        browses_.clear();
        pick_.reset();
        web_.clearRecords();
        // Routes are set again for each test because some tests replace one with a slow or silent
        // answer.
        web_.route(Base + "SIMSAsignados", HttpResponse::ok(fixture("sims.xml")));
        web_.route(Base + "ListadoActivacion", HttpResponse::ok(fixture("listado.html")));
        web_.route(Base + "RegistrarSIMVexa",
                   HttpResponse::ok("<?xml version=\"1.0\"?><RegistrarSIMVexaOutput></RegistrarSIMVexaOutput>"));
    }

    // Destroys the window before the next init() changes the tables and routes under it.
    void cleanup() { w_.reset(); }

    void openingFetchesTheSimList() {
        open();
        QCOMPARE(w_->windowTitle(), QString("Activaciones Kolbi"));
        // Looked at before settle() runs the event loop, while the request is still unanswered;
        // the same image must be gone once the list is in.
        QVERIFY(c<QLabel>("IMAGE2")->isVisible());
        settle();
        QVERIFY(!c<QLabel>("IMAGE2")->isVisible());
        QCOMPARE(web_.requests().size(), 1);
        QCOMPARE(web_.requests()[0].target, QByteArray("/wmkCoreVexaActivacion/SIMSAsignados?CodigoCadena=1234567"));
        QCOMPARE(c<QComboBox>("LOC:IMSI:2")->count(), 3);
        QCOMPARE(c<QLabel>("ELLIPSE1")->property("color").toString(), QString("#e5c100"));
        QCOMPARE(c<QLabel>("LOC:STATSTRING")->text(), QString("Sistema en linea- 3 SIMS"));
        QCOMPARE(messages_.shown.last().title, QString("Estado de Sistema"));
        QCOMPARE(c<QComboBox>("LOC:TIPOIDENTIDAD")->currentText(), QString("Nacional"));
        QCOMPARE(c<QComboBox>("LOC:TIPOLINEA")->currentText(), QString("PUBLICA"));
        QCOMPARE(c<QComboBox>("FILTROESTADO")->currentText(), QString("Todos"));
        QCOMPARE(c<QDateEdit>("FILTROFECHA")->date(), QDate::currentDate());
        QVERIFY(c<QPushButton>("BUTTON1")->isEnabled());

        // A SIM of a plan: its message and "PLAN:".
        QComboBox* sims = c<QComboBox>("LOC:IMSI:2");
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the signal is emitted separately to set off the window's reaction.
        sims->setCurrentIndex(0);
        emit sims->activated(0);
        QCOMPARE(edit("LOC:IMSI")->text(), QString("8950601000000000011"));
        // The field takes the IMEI and the plan name joined by " / ", not the IMEI alone.
        QCOMPARE(edit("LOC:IMEI")->text(), QString("356938035643809 / Plan Conectado 5000"));
        QCOMPARE(messages_.shown.last().title, QString("ACTIVACION DE PLANES"));
    }

    void withoutConfigurationRecord() {
        // Has to follow init(), which stores a record, and precede open(), because the window
        // reports the missing record as it opens.
        QVERIFY(fakes::replaceConfig(std::nullopt));
        open();
        // value(0) gives a default entry when nothing was shown, so a missing message fails the
        // comparison instead of indexing an empty list.
        QCOMPARE(messages_.shown.value(0).text, QString("Archivo de configuracion esta vacio!"));
        QCOMPARE(messages_.shown.value(0).title, QString("Error"));
        settle();
    }

    void locationLookUps() {
        open();
        settle();
        // Province 1 is in the table, so the description is filled directly and no browse opens.
        type("LOC:PROVINCIA", "1");
        QCOMPARE(c<QLabel>("FLDDESC")->text(), QString("San Jose"));
        QVERIFY(browses_.isEmpty());

        // The canton browse lists only the province's cantons.
        pick_ = activacion::Lugar{"02", "Escazu"};
        // The browse double returns at once, so the chosen code and its description can be checked
        // right after the click, without waiting.
        c<QPushButton>("FLDLOOKUP:2")->click();
        QCOMPARE(browses_.size(), 1);
        QCOMPARE(browses_[0].nivel, Nivel::Canton);
        // Province 1 has cantons 01 and 02; a list not filtered by province would hold a third
        // entry, the 01 of province 2.
        QCOMPARE(browses_[0].codigos, QStringList({"01", "02"}));
        QCOMPARE(edit("LOC:CANTON")->text(), QString("02"));
        QCOMPARE(c<QLabel>("FLDDESC:2")->text(), QString("Escazu"));

        // A district typed is fetched with the window's province and canton.
        type("LOC:DISTRITO", "02");
        QCOMPARE(c<QLabel>("FLDDESC:3")->text(), QString("San Antonio"));

        // An unknown canton opens its browse; closing it blanks the description and keeps the cursor there.
        pick_.reset();
        // The window is made active because the check at the end depends on where keyboard focus
        // lands.
        QApplication::setActiveWindow(w_.get());
        type("LOC:CANTON", "09");
        QCOMPARE(browses_.size(), 2);
        QCOMPARE(browses_[1].nivel, Nivel::Canton);
        // The code that was not found is handed to the browse as its starting point.
        QCOMPARE(browses_[1].desde, QString("09"));
        QCOMPARE(c<QLabel>("FLDDESC:2")->text(), QString());
        QCOMPARE(w_->focusWidget(), edit("LOC:CANTON"));
    }

    // Picking another province keeps the canton, but the request refuses a canton of another province.
    void cantonOfAnotherProvinceIsRefused() {
        open();
        settle();
        type("LOC:PROVINCIA", "1");
        type("LOC:CANTON", "02");
        type("LOC:DISTRITO", "01");
        // Plain text fields are just set; the location codes above go through type(), since
        // finishing the edit is what runs their look-up.
        edit("LOC:IDENTIFICACION:2")->setText("105550333");
        edit("LOC:NOMBRE")->setText("Ana Mora");
        edit("LOC:DIRECCION")->setText("San Pedro");
        edit("LOC:IMSI")->setText("8950601000000000029");
        pick_ = activacion::Lugar{"2", "Alajuela"};
        c<QPushButton>("FLDLOOKUP")->click();
        QCOMPARE(edit("LOC:PROVINCIA")->text(), QString("2"));
        QCOMPARE(edit("LOC:CANTON")->text(), QString("02"));
        // Earlier messages are dropped so that the comparison sees nothing but what the button
        // press produces.
        messages_.shown.clear();
        web_.clearRecords();
        c<QPushButton>("BUTTON1")->click();
        // Province 2 has canton 01 but no 02, so the pair 2/02 left in the form matches no row and
        // the clerk is asked for the canton.
        QCOMPARE(messages_.texts(), QStringList{"Tiene que seleccionar canton"});
        QVERIFY(web_.requests().isEmpty());
    }

    void registrationClearsTheFormAndFetchesTheListAgain() {
        open();
        settle();
        // Both lists are moved off their defaults, so that their return to Nacional and PUBLICA
        // after the registration can be told from never having changed.
        c<QComboBox>("LOC:TIPOIDENTIDAD")->setCurrentText("Pasaporte");
        c<QComboBox>("LOC:TIPOLINEA")->setCurrentText("PRIVADA");
        edit("LOC:IDENTIFICACION:2")->setText("105550333");
        edit("LOC:NOMBRE")->setText("Ana Mora");
        edit("LOC:DIRECCION")->setText("San Pedro");
        type("LOC:PROVINCIA", "1");
        type("LOC:CANTON", "02");
        type("LOC:DISTRITO", "01");
        edit("LOC:IMSI")->setText("8950601000000000029");
        web_.clearRecords();
        c<QPushButton>("BUTTON1")->click();
        QCOMPARE(question_.asked.size(), 1);
        QVERIFY(!c<QPushButton>("BUTTON1")->isEnabled());
        // The first request is the registration and the second the SIM list. Waiting for the count
        // makes sure that the second one has gone out; settle() then waits for its reply.
        QTRY_COMPARE_WITH_TIMEOUT(web_.requests().size(), 2, 5000);
        settle();
        // The serial ending in 29 is sent as simid=12, not as typed. Ip, hdd and codigoubicacion
        // come from the process state, the deployment settings and the configuration record. The
        // empty usuario and imei stay in the query as keys without a value, and spaces are encoded
        // as %20.
        QCOMPARE(web_.requests()[0].target,
                 QByteArray("/wmkCoreVexaActivacion/RegistrarSIMVexa?simid=12&identificacioncliente=105550333"
                            "&nombrecliente=Ana%20Mora&codigoubicacion=1234567&Ip=201.200.10.7&usuario="
                            "&tipo_id=Pasaporte&provincia=1&canton=02&distrito=01&direccion=San%20Pedro&imei="
                            "&hdd=3000000000&tipo_linea=PRIVADA"));
        QCOMPARE(web_.requests()[1].path(), Base + "SIMSAsignados");
        for (const char* name : {"LOC:IMSI", "LOC:IDENTIFICACION:2", "LOC:NOMBRE", "LOC:PROVINCIA", "LOC:CANTON",
                                 "LOC:DISTRITO", "LOC:DIRECCION", "LOC:IMEI"})
            QVERIFY2(edit(name)->text().isEmpty(), name);
        QCOMPARE(c<QLabel>("FLDDESC:2")->text(), QString());
        QCOMPARE(c<QComboBox>("LOC:TIPOIDENTIDAD")->currentText(), QString("Nacional"));
        QCOMPARE(c<QComboBox>("LOC:TIPOLINEA")->currentText(), QString("PUBLICA"));
        QVERIFY(messages_.texts().contains("Solicitud de registro de SIM exitoso!"));
        QVERIFY(c<QPushButton>("BUTTON1")->isEnabled());
    }

    void activationList() {
        open();
        settle();
        c<QComboBox>("FILTROESTADO")->setCurrentText("No Activados");
        c<QDateEdit>("FILTROFECHA")->setDate(QDate(2015, 5, 20));
        c<QPushButton>("BUTTON7")->click();
        settle();
        // The SIM list request made on opening is still on record, so the last one is examined.
        // The date goes out as year/month/day with unescaped slashes: 20 May 2015 becomes
        // 2015/05/20.
        QCOMPARE(web_.requests().last().target,
                 QByteArray("/wmkCoreVexaActivacion/ListadoActivacion?CodigoCadena=1234567&Estado=No%20Activados"
                            "&Fecha=2015/05/20"));
        QTreeWidget* list = c<QTreeWidget>("LIST1");
        QCOMPARE(list->topLevelItemCount(), 3);
        // The first column is hidden from the clerk but still carries text, here 99 in the first
        // row.
        QVERIFY(list->isColumnHidden(0));
        QCOMPARE(list->topLevelItem(0)->text(0), QString("99"));
        QCOMPARE(list->topLevelItem(1)->text(3), QString("Mora- Ana [hija]"));
        QCOMPARE(list->headerItem()->text(2), QString("Identificacion"));
    }

    // "Traer Datos" rests while the SIM list loads, and the list under way is never dropped for another
    // request: it arrives whole, then "Traer Datos" comes back.
    void traerDatosRestsWhileTheSimListLoads() {
        // The 300 ms delay keeps the list under way long enough to check the busy state, and the
        // route has to be replaced before open() sends the request.
        HttpResponse lenta = HttpResponse::ok(fixture("sims.xml"));
        lenta.delayMs = 300;
        web_.route(Base + "SIMSAsignados", lenta);
        open();
        QVERIFY(w_->controller().ocupado());
        QVERIFY(!c<QPushButton>("BUTTON7")->isEnabled());
        // Calls the controller directly, since the disabled button could not; the single request
        // counted below shows that the controller itself refuses, not just the button.
        w_->controller().traerListado(QStringLiteral("Todos"), QDate::currentDate()); // refused meanwhile
        settle();
        QCOMPARE(web_.requests().size(), 1);
        QCOMPARE(c<QComboBox>("LOC:IMSI:2")->count(), 3);
        QVERIFY(c<QPushButton>("BUTTON1")->isEnabled());
        QVERIFY(c<QPushButton>("BUTTON7")->isEnabled());
        c<QPushButton>("BUTTON7")->click();
        QVERIFY(!c<QPushButton>("BUTTON7")->isEnabled()); // and while the list itself loads
        settle();
        QCOMPARE(web_.requests().size(), 2);
        QCOMPARE(c<QTreeWidget>("LIST1")->topLevelItemCount(), 3);
        QVERIFY(c<QPushButton>("BUTTON7")->isEnabled());
    }

    // The SIM serials (19 digits that differ only at the end) show whole in the drop-down and in the list of
    // activations, each column as wide as its longest text.
    void serialsShowWhole() {
        open();
        settle();
        QComboBox* sims = c<QComboBox>("LOC:IMSI:2");
        auto* view = qobject_cast<QTableView*>(sims->view());
        QVERIFY(view);
        // The popup has to be on screen before its column widths and viewport are measured.
        sims->showPopup();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->model()->index(2, 0).data().toString(), QString("8950601000000000037"));
        const int serie = view->fontMetrics().horizontalAdvance("8950601000000000037");
        // sizeHintForColumn() is protected in QTableView but public in QAbstractItemView. The cast
        // gets past the access check, and the virtual call still reaches the table's own version.
        const int necesita = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0); // the whole text
        QVERIFY2(view->columnWidth(0) >= necesita && view->columnWidth(0) > serie,
                 qPrintable(QString("%1 < %2").arg(view->columnWidth(0)).arg(necesita)));
        // The right edge of the serial column must lie inside the viewport; a wide column that
        // needs scrolling would still cut the serial.
        QVERIFY(view->columnViewportPosition(0) + view->columnWidth(0) <= view->viewport()->width());
        QVERIFY(!view->isColumnHidden(3)); // the plan beside it
        sims->hidePopup();

        c<QPushButton>("BUTTON7")->click();
        settle();
        QTreeWidget* list = c<QTreeWidget>("LIST1");
        QCOMPARE(list->topLevelItemCount(), 3);
        auto* vista = static_cast<QAbstractItemView*>(list);
        // Starts at 1 because column 0 is hidden.
        for (int column = 1; column < list->columnCount(); ++column)
            QVERIFY2(list->columnWidth(column) >= vista->sizeHintForColumn(column),
                     qPrintable(QString("column %1: %2 < %3")
                                    .arg(list->headerItem()->text(column))
                                    .arg(list->columnWidth(column))
                                    .arg(vista->sizeHintForColumn(column))));
        QVERIFY(list->columnWidth(1) > list->fontMetrics().horizontalAdvance("8950601000000000003"));
    }

    // While a registration waits for its answer the window does not close and fetches nothing else.
    void noCloseWhileRegistering() {
        // The server accepts the registration but never answers, so the wait ends through the 2000
        // ms limit given in open().
        web_.route(Base + "RegistrarSIMVexa", HttpResponse::silent());
        open();
        settle();
        edit("LOC:IDENTIFICACION:2")->setText("105550333");
        edit("LOC:NOMBRE")->setText("Ana Mora");
        edit("LOC:DIRECCION")->setText("San Pedro");
        type("LOC:PROVINCIA", "1");
        type("LOC:CANTON", "01");
        pick_ = activacion::Lugar{"01", "Escazu"};
        type("LOC:CANTON", "02");
        type("LOC:DISTRITO", "01");
        edit("LOC:IMSI")->setText("8950601000000000029");
        c<QPushButton>("BUTTON1")->click();
        QVERIFY(w_->controller().registrando());
        QVERIFY(!c<QPushButton>("BUTTON7")->isEnabled());
        // close() returns false when the window ignores the close event.
        QVERIFY(!w_->close());
        QVERIFY(w_->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w_->controller().registrando(), 8000);
        QVERIFY(!c<QLabel>("IMAGE2")->isVisible());
        // A timeout does not tell whether the server stored the SIM, so the message has to say
        // that the outcome is unknown rather than report a failure.
        QVERIFY(messages_.texts().last().contains("No se sabe si el SIM quedo registrado"));
        QVERIFY(w_->close());
    }
};

// Supplies a main() with the QApplication that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestWnActivaciones)
#include "tst_wnactivaciones.moc"
