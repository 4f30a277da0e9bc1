// The lottery window offscreen, driven through its controls' object names against the lottery API double.
#include "ServiceWindowFixture.h"
#include "core/ProcessState.h"
#include "fakes/LotteryDouble.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"
#include "platform/login/Login.h"
#include "platform/login/LoginKit.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "services/ui/wnJPS.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace vexa;
using namespace vexa::login;
using fakes::HttpResponse;
using fakes::LotteryDouble;
using fakes::control;

namespace {

// Presses a button with a real mouse event. Qt ignores a click on a disabled button without any
// error, so the state is checked first and a press that could not work becomes a failure. That
// failure returns from this helper, not from the test that called it.
void click(QWidget* w, const QString& name) {
    QAbstractButton* b = control<QAbstractButton>(w, name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled() && b->isVisibleTo(w), qPrintable(name + " is not pressable"));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Selects the page by its object name, so the tests do not depend on the order of the tabs.
void tab(QWidget* w, const QString& name) {
    control<QTabWidget>(w, "SHEET")->setCurrentWidget(control<QWidget>(w, name));
}

// A choice in a drop list, as the clerk makes it.
void elegir(QWidget* w, const QString& lista, int fila) {
    // setCurrentIndex() alone does not emit activated(), the signal Qt keeps for a choice by the
    // user, so it is emitted afterwards with the same row. The row is checked against the count
    // first, since the lists are filled from replies.
    auto* c = control<QComboBox>(w, lista);
    QVERIFY(c && fila < c->count());
    c->setCurrentIndex(fila);
    emit c->activated(fila);
}

QString estatus(QWidget* w) {
    return control<QLabel>(w, "LOC:ESTATUS")->text();
}

} // namespace

// QObject has to come first among the bases, as moc requires. The process state, the sign-in
// double, the printer driver and the list of messages are inherited from the fixture. The server
// double is declared before the window, so the window is destroyed first even without cleanup().
class TestWnJPS : public QObject, public ServiceWindowFixture {
    Q_OBJECT

    std::unique_ptr<LotteryDouble> jps_;
    std::unique_ptr<wnJPS> w_;

    // The window opened and shown, its opening's draw query answered: the test starts from there, with no
    // request or message of the opening left on record.
    wnJPS* abrir(const QString& login = "cajero1") {
        // The records are cleared after the wait, not before it: the opening's query would
        // otherwise still be on record, and requests()[0] in a test would be that query instead of
        // the test's own first one.
        wnJPS* w = abrirSinEsperar(login);
        if (!w || !listo(w))
            return nullptr;
        jps_->http().clearRecords();
        mensajes_.clear();
        return w;
    }

    // Signs the clerk in, builds the window and shows it once abrir() has accepted. It returns
    // while the draw query may still be running, for tests that check the waiting state. A null
    // result means that the window refused to open.
    wnJPS* abrirSinEsperar(const QString& login = "cajero1") {
        ui_->signInAs(login, kPassword);
        EntornoVentanaJps e;
        e.mostrar = [this](const link::LinkMessage& m) { mensajes_ << m; };
        e.impresora = &driver_;
        // Kept well below the 10000 ms that listo() waits.
        e.openTimeoutMs = 2000;
        w_ = std::make_unique<wnJPS>(glo_, deployment_, e);
        if (!w_->abrir())
            return nullptr;
        w_->show();
        return w_.get();
    }

    // Runs the event loop until the controller is idle and reports the result as a bool. Qt's QTRY
    // macros return without a value, so they could not be used in abrir(), which returns a
    // pointer.
    bool listo(wnJPS* w) {
        return QTest::qWaitFor([w] { return !w->controller().vista().ocupado; }, 10000);
    }

  private slots:
    void initTestCase() {
        // The number beside wnJPS is the clerk's right to the window: 1 lets cajero1 open it and 0
        // keeps pedro out. The name Ana Mora is also what the printed receipt shows as seller.
        setUpClerks({{"cajero1", "Ana Mora", {{"wnJPS", 1}}}, {"pedro", "Pedro Vega", {{"wnJPS", 0}}}});
    }

    void init() {
        startCase(tienda());
        // A new double for each test, so scripted answers and recorded requests do not carry over.
        // It listens before its address is put into the process state.
        jps_ = std::make_unique<LotteryDouble>();
        QVERIFY(jps_->listen() != 0);
        glo_.URLServiciosPublicos = jps_->base();
        glo_.JpsRecaudador = "300";
        glo_.JpsEstablecimiento = "15";
        glo_.JpsUsuario = "tienda1";
        glo_.JpsClave = "s3creta";
        glo_.TEXTWWW = "www.vexa.example";
        glo_.LFTM = 2;
        // The draws the window asks for as it opens, unless a test scripts others.
        jps_->answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteos({})));
    }

    void cleanup() {
        // The test of the clerk without rights builds its own window, so w_ can be empty here. The
        // controller is told that it is closing before the window goes, and the server double is
        // released after the window that talks to it.
        if (w_) {
            w_->controller().cerrando();
            w_.reset();
        }
        jps_.reset();
        endCase();
    }

    // Once, after the last test, since the tables stay open from one test to the next.
    void cleanupTestCase() { ds_CloseTables(); }

    // The window opens on ProGol with that tab's draws asked for (and nothing else): the draw list shows
    // without the clerk going to another tab and back.
    void abreConLosSorteosDeProGol() {
        // Scripted before the window opens, because the query under test is sent by the opening
        // itself.
        jps_->answer("consultasorteos",
                     HttpResponse::ok(LotteryDouble::sorteos({{"4567", "05/03/2024", "05/06/2024"},
                                                              {"4568", "12/03/2024", "12/06/2024"}})));
        wnJPS* w = abrirSinEsperar();
        QVERIFY(w);
        QCOMPARE(control<QTabWidget>(w, "SHEET")->currentWidget(), control<QWidget>(w, "TAB_PROGOL"));
        // Read before listo() runs the event loop, while the query is still waiting for its
        // answer.
        QCOMPARE(estatus(w), QString("Consultando sorteo con la JPS...Progol Favor esperar"));
        QVERIFY(listo(w));
        QCOMPARE(jps_->acciones(), QStringList{"consultasorteos"});
        QCOMPARE(jps_->requests()[0].query().queryItemValue("producto"), QString("PR"));
        QVERIFY(control<QGroupBox>(w, "GRUPO_REGISTROUNICO")->isVisible());
        QVERIFY(control<QLabel>(w, "PROMPT_SORTEO")->isVisible());
        auto* sorteos = control<QComboBox>(w, "LISTA_SORTEOS");
        QVERIFY(sorteos->isVisible());
        // Two draws plus the prompt in row 0, so row n is the nth draw: row 2 holds 4568.
        QCOMPARE(sorteos->count(), 3);
        QCOMPARE(sorteos->itemText(0), QString("Seleccione sorteo"));
        QCOMPARE(sorteos->itemText(2), QString("4568"));
        QVERIFY(mensajes_.isEmpty());
        QCOMPARE(w->windowTitle(), QString("Registro Unico"));
        // The window has one entry in this queue while it is open, and closing it must take that
        // entry out again.
        QCOMPARE(glo_.colaAPPNUM.size(), 1);
        QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
        QVERIFY(control<QAbstractButton>(w, "BUTTON_PAGAREVENTO")->isEnabled());
        QCOMPARE(control<QLineEdit>(w, "LOC:CEDULA")->maxLength(), 20);
        QCOMPARE(control<QLineEdit>(w, "LOC:NUMERORECIBO")->maxLength(), 20);
        auto* tipos = control<QComboBox>(w, "LISTA_TIPOSORTEO");
        QCOMPARE(tipos->count(), 4);
        QCOMPARE(tipos->itemText(3), QString("PEGA MILLONES"));
        // No type is preselected. Row 0 is a real type here, not a prompt as in the draw list, so
        // "nothing chosen" has to be -1.
        QCOMPARE(tipos->currentIndex(), -1);
        QVERIFY(!control<QLabel>(w, "IMAGE_BARRA")->isVisible());
        // Gives a stray second query time to be sent and recorded before the count is checked
        // again.
        QTest::qWait(30);
        QCOMPARE(jps_->requests().size(), 1);
        QVERIFY(w->close());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
    }

    void sinDerechoNoAbre() {
        ui_->signInAs("pedro", kPassword);
        // Built on the stack with an empty environment, which is enough because abrir() turns the
        // clerk away. The refusal must leave no entry in the queue.
        wnJPS w(glo_, deployment_, {});
        QVERIFY(!w.abrir());
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        QVERIFY(glo_.colaAPPNUM.isEmpty());
    }

    void pega6YSusSorteos() {
        // The second draw has an empty first date, to show that the gap stays in its own column
        // and does not shift the other date.
        jps_->answer("consultasorteos",
                     HttpResponse::ok(LotteryDouble::sorteos({{"4567", "05/03/2024", "05/06/2024"},
                                                              {"4568", "", "12/06/2024", true},
                                                              {"4569", "19/03/2024", "19/06/2024"}})));
        wnJPS* w = abrir();
        QVERIFY(w);
        tab(w, "TAB_PEGA6");
        QCOMPARE(estatus(w), QString("Consultando sorteo con la JPS...Pega 6 Favor esperar"));
        QVERIFY(control<QLabel>(w, "IMAGE_ENGRANAJES")->isVisible());
        QVERIFY(listo(w));
        // abrir() cleared the opening's query, so this single request belongs to the change of
        // tab.
        QCOMPARE(jps_->requests().size(), 1);
        QCOMPARE(jps_->requests()[0].query().queryItemValue("producto"), QString("P6"));
        QCOMPARE(estatus(w), QString("Listo"));
        QVERIFY(!control<QLabel>(w, "IMAGE_ENGRANAJES")->isVisible());
        QVERIFY(control<QGroupBox>(w, "GRUPO_REGISTROUNICO")->isVisible());
        QVERIFY(control<QCheckBox>(w, "LOC:NOCERRARVENTANA")->isVisible());
        auto* sorteos = control<QComboBox>(w, "LISTA_SORTEOS");
        QCOMPARE(sorteos->count(), 4);
        QCOMPARE(sorteos->itemText(0), QString("Seleccione sorteo"));
        QCOMPARE(sorteos->currentIndex(), 0);
        const QAbstractItemModel* m = sorteos->model();
        // Model row 2 is the second draw, after the prompt row. Column 0 holds the number and
        // columns 1 and 2 the dates, the first of them empty for 4568.
        QCOMPARE(m->index(2, 0).data().toString(), QString("4568"));
        QCOMPARE(m->index(2, 1).data().toString(), QString());
        QCOMPARE(m->index(2, 2).data().toString(), QString("12/06/2024"));
        QCOMPARE(m->index(3, 1).data().toString(), QString("19/03/2024"));
        // Cambio Premio hides the draw list; ProGol hides "Seguir Apostando".
        tab(w, "TAB_CAMBIOPREMIO");
        QVERIFY(!sorteos->isVisible());
        QVERIFY(control<QGroupBox>(w, "GRUPO_CAMBIOPREMIO")->isVisible());
        // The count is still 1: Cambio Premio works without draws and asks for none.
        QCOMPARE(jps_->requests().size(), 1);
        tab(w, "TAB_PROGOL");
        QVERIFY(!control<QCheckBox>(w, "LOC:NOCERRARVENTANA")->isVisible());
        // ProGol asks for its draws again, and the wait lets that query finish before cleanup()
        // takes the window and the server down.
        QVERIFY(listo(w));
    }

    // The draw list above the tabs shows and hides as the clerk moves between tabs (its group hides while a
    // tab asks for its draws, the list itself on "Cambio Premio"); the row of tabs stays where it is, so a
    // second click lands on the tab it was aimed at.
    void laFilaDePestanasNoSeMueve() {
        jps_->answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteos(
                                            {{"4567", "05/03/2024", "05/06/2024"}, {"4568", "12/03/2024", "x"}})));
        wnJPS* w = abrir();
        QVERIFY(w);
        auto* hoja = control<QTabWidget>(w, "SHEET");
        auto* grupo = control<QGroupBox>(w, "GRUPO_REGISTROUNICO");
        auto* sorteos = control<QComboBox>(w, "LISTA_SORTEOS");
        // Showing or hiding a control only marks the layout for a later update. activate() applies
        // it now, so the height measured, in window coordinates, is the one the clerk would see.
        auto fila = [&] {
            w->layout()->activate();
            return hoja->tabBar()->mapTo(w, QPoint(0, 0)).y();
        };
        const int y = fila();
        QSet<QString> vistas; // which of the two showed, as the clerk went along
        auto mirar = [&] {
            // Visibility is recorded as 0 or 1 for each of the two, for example "grupo 1, lista 0"
            // when the group shows without its list.
            vistas << QStringLiteral("grupo %1, lista %2").arg(grupo->isVisible()).arg(sorteos->isVisible());
            QCOMPARE(fila(), y);
        };
        // The route enters Cambio Premio from two different tabs and leaves it towards two others,
        // so the list both disappears and comes back along the way.
        for (const char* t : {"TAB_TIEMPOS", "TAB_CAMBIOPREMIO", "TAB_PEGA1", "TAB_CAMBIOPREMIO", "TAB_PROGOL"}) {
            tab(w, t);
            mirar(); // at once, before any reply
            QVERIFY(listo(w));
            mirar();
        }
        // Guards the test itself: if the group and the list had not really changed, a constant
        // height would prove nothing. The three states must each have been seen at least once.
        QVERIFY2(vistas.contains("grupo 0, lista 0") && vistas.contains("grupo 1, lista 1") &&
                     vistas.contains("grupo 1, lista 0"),
                 qPrintable(QStringList(vistas.values()).join(" / ")));
    }

    void progolEnSusDosFormas() {
        jps_->answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteos(
                                            {{"4567", "05/03/2024", "05/06/2024"}, {"4568", "12/03/2024", "x"}})));
        wnJPS* w = abrir();
        QVERIFY(w);
        tab(w, "TAB_TIEMPOS");
        QVERIFY(listo(w));
        elegir(w, "LISTA_SORTEOS", 1); // on Tiempos a draw asks for nothing
        // A short run of the event loop, so that a query wrongly set off by the choice would be on
        // record before the list of actions is compared.
        QTest::qWait(30);
        QCOMPARE(jps_->acciones(), QStringList{"consultasorteos"});

        tab(w, "TAB_PROGOL");
        QVERIFY(listo(w));
        // The first argument decides the form of the draw: "1" brings the table of matches with a
        // result to choose, and "2", further down, the table of scores.
        jps_->answer("consultaapuestasdeportivas",
                     HttpResponse::ok(LotteryDouble::partidos("1", {{"Saprissa", "Heredia"}, {"Liberia", "Cartago"}})));
        elegir(w, "LISTA_SORTEOS", 1);
        QCOMPARE(estatus(w), QString("Consultando Sorteo 4567..."));
        QVERIFY(listo(w));
        auto* partidos = control<QTableWidget>(w, "LISTA_PARTIDOS");
        QVERIFY(partidos->isVisible());
        QVERIFY(!control<QTableWidget>(w, "LISTA_MARCADORES")->isVisible());
        QCOMPARE(partidos->rowCount(), 2);
        QCOMPARE(partidos->item(1, 0)->text(), QString("Liberia"));
        // A match starts as a draw ("Empata con") until the clerk marks it otherwise.
        QCOMPARE(partidos->item(1, 1)->text(), QString("Empata con"));
        partidos->selectRow(1);
        // The button acts on the selected row, so match 1 changes to "Gana con" and match 0 keeps
        // its value.
        click(w, "BUTTON_GANA");
        QCOMPARE(partidos->item(1, 1)->text(), QString("Gana con"));
        QCOMPARE(partidos->item(0, 1)->text(), QString("Empata con"));

        jps_->answer("consultaapuestasdeportivas",
                     HttpResponse::ok(LotteryDouble::partidos("2", {{"Saprissa", "Heredia"}, {"Liberia", "Cartago"}})));
        // Row 2 is draw 4568, whose answer now has the form with scores, so the two tables must
        // swap places.
        elegir(w, "LISTA_SORTEOS", 2);
        QVERIFY(listo(w));
        auto* marcadores = control<QTableWidget>(w, "LISTA_MARCADORES");
        QVERIFY(marcadores->isVisible());
        QVERIFY(!partidos->isVisible());
        // Win, draw and lose have no meaning when scores are typed, so the three buttons are
        // disabled; the tabs checked next are closed as well.
        for (const char* b : {"BUTTON_EMPATA", "BUTTON_GANA", "BUTTON_PIERDE"})
            QVERIFY(!control<QAbstractButton>(w, b)->isEnabled());
        auto* hoja = control<QTabWidget>(w, "SHEET");
        for (const char* t : {"TAB_TIEMPOS", "TAB_PEGA1", "TAB_PEGA6"})
            QVERIFY(!hoja->isTabEnabled(hoja->indexOf(control<QWidget>(w, t))));
        QCOMPARE(marcadores->rowCount(), 2);
        QCOMPARE(marcadores->item(0, 0)->text(), QString("Saprissa"));
        QCOMPARE(marcadores->item(0, 1)->text(), QString("0"));
        // The hidden column 4 keeps the row's total, which the checks below read through its item.
        QVERIFY(marcadores->isColumnHidden(4));

        // A score typed in place is stored with Enter and changes the row's total.
        w->activateWindow();
        // The in-place editor is found through the application's focus widget, so the window has
        // to be active and the table focused before the edit begins.
        marcadores->setFocus();
        marcadores->setCurrentCell(1, 3);
        marcadores->editItem(marcadores->item(1, 3));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting the old value makes the typed digit replace it instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, "4");
        QTest::keyClick(editor, Qt::Key_Return);
        // The other score of the row is still 0, so the total is 0 + 4 = 4. The commit can reach
        // the table after the key event, hence the wait.
        QTRY_COMPARE(marcadores->item(1, 4)->text(), QString("4"));
        QCOMPARE(w->controller().vista().marcadores[1].FIELD3, QString("4"));

        // An arrow stores it too, and moves to the row above.
        marcadores->setCurrentCell(1, 1);
        // Moving to the cell may already have opened an editor; if the focus is not in a line
        // edit, one is opened explicitly.
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
            marcadores->editItem(marcadores->item(1, 1));
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        }
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "2x"); // only digits are taken
        QTest::keyClick(editor, Qt::Key_Up);
        // The x is dropped and 2 is stored, so the total becomes 2 + 4 = 6. Column 1 feeds FIELD1
        // and column 3 feeds FIELD3.
        QTRY_COMPARE(marcadores->item(1, 4)->text(), QString("6"));
        QCOMPARE(w->controller().vista().marcadores[1].FIELD1, QString("2"));
        QTRY_COMPARE(marcadores->currentRow(), 0);
    }

    void cambioDePremioImprimeYCierra() {
        const QStringList lineas{"PREMIO PEGA 1", "Sorteo 4567; Serie 12;", "Fraccion 3", "Monto: 5000", "Gracias"};
        HttpResponse r = HttpResponse::ok(LotteryDouble::cambioPremio("770001", lineas));
        // The delay holds the claim open long enough for the checks made while it waits.
        r.delayMs = 200;
        jps_->answer("cambiopremio", r);
        wnJPS* w = abrir();
        QVERIFY(w);
        tab(w, "TAB_CAMBIOPREMIO");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:CEDULA"), "109870456");
        elegir(w, "LISTA_TIPOSORTEO", 1);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERORECIBO"), "998877");
        click(w, "BUTTON_CAMBIOPREMIO");
        // The draw list holds only its first row ("Seleccione sorteo"): no draw was chosen.
        QCOMPARE(estatus(w), QString("Registrando Apuesta Seleccione sorteo..."));
        QVERIFY(!control<QAbstractButton>(w, "BUTTON_CAMBIOPREMIO")->isEnabled());
        // While the claim waits: no tab change sends anything, the window stays.
        tab(w, "TAB_PEGA1");
        // The tab control has gone back to Cambio Premio by itself, although another page was just
        // selected.
        QCOMPARE(control<QTabWidget>(w, "SHEET")->currentWidget(), control<QWidget>(w, "TAB_CAMBIOPREMIO"));
        // close() returns false when the close is refused. The cancel button can still be pressed
        // but must not close the window either.
        QVERIFY(!w->close());
        click(w, "BUTTON_CANCELAR");
        QVERIFY(w->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        // The whole record holds one action, which also proves that the attempted tab change sent
        // no draw query.
        QCOMPARE(jps_->acciones(), QStringList{"cambiopremio"});
        const auto q = jps_->requests()[0].query();
        QCOMPARE(q.queryItemValue("cedula"), QString("109870456"));
        // Row 1 of the type list goes out as product code T.
        QCOMPARE(q.queryItemValue("producto"), QString("T"));
        QCOMPARE(q.queryItemValue("comprobante"), QString("998877"));
        const auto filas = storage::TypedTable<storage::JpsVentas>().all();
        QCOMPARE(filas.size(), 5);
        // One stored row per line of the receipt, numbered from 0 and sharing the receipt number
        // 770001. The text is stored exactly as the server sent it.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(filas[i].NUMERORECIBO, qint64(770001));
            QCOMPARE(filas[i].NUMLINEA, qint64(i));
            QCOMPARE(filas[i].FECHA, storage::clock::today());
            QCOMPARE(filas[i].LINEA, lineas[i]);
        }
        QCOMPARE(driver_.initialiseCalls, QStringList{"TM220"});
        const QByteArray papel = driver_.printed();
        // On paper a line is broken after a semicolon: "Sorteo 4567; Serie 12;" is stored as one
        // row but printed as two lines. The site text from TEXTWWW follows the last line.
        QVERIFY(papel.contains("Sorteo 4567;\nSerie 12;\nFraccion 3\nMonto: 5000\nGracias\nwww.vexa.example\n"));
        QVERIFY(papel.contains("Vendedor: Ana Mora\n"));
        QVERIFY(mensajes_.isEmpty());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
    }

    void cambioRechazadoSigueAbierta() {
        jps_->answer("cambiopremio", HttpResponse::ok(LotteryDouble::cambioRechazado("05", "Comprobante ya pagado")));
        wnJPS* w = abrir();
        QVERIFY(w);
        tab(w, "TAB_CAMBIOPREMIO");
        // The local message comes at once, so it is counted before the wait; the wait then shows
        // that no request follows.
        click(w, "BUTTON_CAMBIOPREMIO"); // no product chosen: nothing is sent
        QCOMPARE(mensajes_.size(), 1);
        QTest::qWait(30);
        QVERIFY(jps_->requests().isEmpty());
        elegir(w, "LISTA_TIPOSORTEO", 0);
        click(w, "BUTTON_CAMBIOPREMIO");
        QVERIFY(listo(w));
        // The first message, about the missing product, is still in the list, so the server's
        // refusal is the second one.
        QCOMPARE(mensajes_.size(), 2);
        QCOMPARE(mensajes_[1].title, QString("Codigo: 05"));
        QCOMPARE(mensajes_[1].text, QString("Comprobante ya pagado"));
        QTest::qWait(30);
        // A refused claim leaves the window open with its button enabled again, so the clerk can
        // correct the data and retry; nothing goes to the printer.
        QVERIFY(w->isVisible());
        QVERIFY(control<QAbstractButton>(w, "BUTTON_CAMBIOPREMIO")->isEnabled());
        QVERIFY(driver_.jobs.isEmpty());
    }

    void sorteoInexistenteCierra() {
        wnJPS* w = abrir();
        QVERIFY(w);
        // Scripted after abrir(), so the opening succeeds with the empty list from init() and the
        // refusal meets only the query of the new tab.
        jps_->answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteosRechazados("05", "No hay sorteos")));
        tab(w, "TAB_PEGA1");
        // The window closes by itself after the refusal. The message joins a fixed text with the
        // server's code and description.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].text, QString("sorteo no existe 05 No hay sorteos"));
    }

    void teclaEnter() {
        wnJPS* w = abrir();
        QVERIFY(w);
        // Focus moves and key presses depend on the window being active, so the test waits for
        // that before sending keys.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* cedula = control<QLineEdit>(w, "LOC:CEDULA");
        cedula->setFocus();
        QTest::keyClick(cedula, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != cedula); // moved on, as Tab does
        auto* cancelar = control<QAbstractButton>(w, "BUTTON_CANCELAR");
        cancelar->setFocus();
        // On a button Enter acts as a press instead of moving the focus on, and here that closes
        // the window.
        QTest::keyClick(cancelar, Qt::Key_Return); // presses the button
        QTRY_VERIFY(!w->isVisible());
    }
};

// Provides main() with a QApplication, and the moc output is included below because the class with
// Q_OBJECT lives in this source file.
QTEST_MAIN(TestWnJPS)
#include "tst_wnjps.moc"
