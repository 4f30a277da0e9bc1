// "Yuplon" offscreen, through its controls' object names, against the HTTP double: the list fetched at
// opening, the gears, the buttons that need a chosen offer, and a failed fetch.
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "services/ui/wnYuplon.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;

// Every test builds its own window with abrir() and finds the controls by object name. The window
// writes the chosen offer into glo_, so the tests check a choice there as well as on the buttons.
class TestWnYuplon : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;
    HttpDouble web_;
    ProcessState glo_;
    DeploymentSettings deployment_;
    QVector<link::LinkMessage> mensajes_;
    QStringList abiertas_; // the offer codes the detail and purchase windows were opened over
    // Declared last, so it is destroyed before the double and the state the window was built over.
    std::unique_ptr<ui::wnYuplon> w_;

    // Messages and child windows are replaced by callbacks that only record, so nothing modal can
    // stop a test.
    ui::wnYuplon& abrir() {
        ui::EntornoYuplon e;
        e.mostrar = [this](const link::LinkMessage& m) { mensajes_ << m; };
        // The code is read when the button is pressed, not when the window is built: with Y100
        // chosen, the entry is "ver Y100".
        e.verOferta = [this](QWidget*) { abiertas_ << QStringLiteral("ver ") + glo_.QMOActual.CODIGO; };
        e.comprar = [this](QWidget*) { abiertas_ << QStringLiteral("comprar ") + glo_.QMOActual.CODIGO; };
        // Both limits are far below the 15000 ms waits of the tests, so a fetch without an answer
        // ends while a test is still waiting.
        e.openTimeoutMs = 1500;
        e.inactivityTimeoutMs = 1500;
        w_ = std::make_unique<ui::wnYuplon>(glo_, deployment_, e);
        w_->show();
        return *w_;
    }
    // Gives null both when the name is missing and when the control is of another type; the
    // warning tells which name failed.
    template <typename T> T* control(const char* name) {
        T* c = w_->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(web_.listen());
    }
    void init() {
        web_.clearRecords();
        // Set again before each test, because the failed-fetch test replaces this route.
        web_.route(QStringLiteral("/wmkCoreYuplon/ConsultaOfertas"),
                   HttpResponse::fixture(QStringLiteral("ofertas_yuplon.html")));
        // The port is known only once initTestCase() has the double listening, so the deployment
        // is written here.
        dir_.writeDeployment(QStringLiteral("[Despliegue]\nServidorOfertasYuplon=127.0.0.1\nPuertoOfertasYuplon=%1\n")
                                 .arg(web_.port())
                                 .toLatin1());
        deployment_ = dir_.deployment();
        mensajes_.clear();
        abiertas_.clear();
        glo_ = ProcessState();
    }
    // Qt Test runs this after a failed test too, so the window is gone before init() replaces the
    // state.
    void cleanup() { w_.reset(); }

    void listFillsAtOpening() {
        abrir();
        QCOMPARE(w_->windowTitle(), QStringLiteral("Yuplon"));
        auto* lista = control<QTreeWidget>("LIST1");
        auto* gears = control<QLabel>("IMAGE2");
        QVERIFY(lista && gears);
        // Must come before the wait below, which runs the event loop and lets the fetch end.
        QVERIFY(gears->isVisible()); // fetching
        QTRY_COMPARE_WITH_TIMEOUT(lista->topLevelItemCount(), 3, 15000);
        QVERIFY(!gears->isVisible());
        QCOMPARE(web_.requests().size(), 1);
        QCOMPARE(lista->headerItem()->text(0), QStringLiteral("Codigo"));
        QCOMPARE(lista->headerItem()->text(1), QStringLiteral("Titulo"));
        QCOMPARE(lista->headerItem()->text(2), QStringLiteral("Precio"));
        QCOMPARE(lista->columnCount(), 13);
        for (int c = 3; c < 13; ++c)
            QVERIFY(lista->isColumnHidden(c));
        const QStringList codigos{lista->topLevelItem(0)->text(0), lista->topLevelItem(1)->text(0),
                                  lista->topLevelItem(2)->text(0)};
        // The next test relies on this order: row 1 is Y100 and row 2 is Y200.
        QCOMPARE(codigos, (QStringList{"A300", "Y100", "Y200"}));
        QCOMPARE(lista->topLevelItem(2)->text(1), QStringLiteral("Cena, para dos [2 personas] , Vino"));
        QCOMPARE(lista->topLevelItem(2)->text(2), QStringLiteral("15000"));
        // Tests the one flag, since the alignment may also carry a vertical part.
        QVERIFY(lista->topLevelItem(2)->textAlignment(2) & Qt::AlignRight);
        QVERIFY(mensajes_.isEmpty());
    }

    void offerButtonsNeedAChosenRow() {
        abrir();
        auto* lista = control<QTreeWidget>("LIST1");
        auto* ver = control<QPushButton>("BUTTON3");
        auto* comprar = control<QPushButton>("BUTTON4");
        QVERIFY(lista && ver && comprar);
        QTRY_COMPARE_WITH_TIMEOUT(lista->topLevelItemCount(), 3, 15000);
        QVERIFY(!ver->isEnabled());
        QVERIFY(!comprar->isEnabled());
        // Qt ignores click() on a disabled button, so no callback may run.
        ver->click();
        QVERIFY(abiertas_.isEmpty());

        lista->setCurrentItem(lista->topLevelItem(1));
        QCOMPARE(glo_.QMOActual.CODIGO, QStringLiteral("Y100"));
        QVERIFY(ver->isEnabled());
        QVERIFY(comprar->isEnabled());
        ver->click();
        lista->setCurrentItem(lista->topLevelItem(2));
        comprar->click();
        QCOMPARE(abiertas_, (QStringList{"ver Y100", "comprar Y200"}));

        // "Buscar Oferta" empties the list and the choice, then lists the offers again.
        control<QPushButton>("BUTTON2")->click();
        // Checked without waiting: if the old rows stayed, the wait for three rows below would
        // pass at once and prove nothing.
        QCOMPARE(lista->topLevelItemCount(), 0);
        QVERIFY(!ver->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(lista->topLevelItemCount(), 3, 15000);
        QVERIFY(!ver->isEnabled());
        // One request at opening and one for the search.
        QCOMPARE(web_.requests().size(), 2);
    }

    void failedFetchHidesTheGearsAndSaysWhy() {
        // Replaced before abrir(), because the fetch starts with the opening.
        web_.route(QStringLiteral("/wmkCoreYuplon/ConsultaOfertas"), HttpResponse::silent());
        abrir();
        auto* gears = control<QLabel>("IMAGE2");
        QTRY_VERIFY_WITH_TIMEOUT(!gears->isVisible(), 15000);
        QCOMPARE(control<QTreeWidget>("LIST1")->topLevelItemCount(), 0);
        QCOMPARE(mensajes_.size(), 1);
        QVERIFY(!control<QPushButton>("BUTTON3")->isEnabled());
    }

    void closeButtonCloses() {
        abrir();
        control<QPushButton>("CLOSE")->click();
        // Closing only hides the window; w_ still owns it, so it can be asked.
        QVERIFY(!w_->isVisible());
    }
};

QTEST_MAIN(TestWnYuplon)
#include "tst_wnyuplon.moc"
