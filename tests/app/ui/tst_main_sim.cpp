// The main window against vexa-sim, as the demo runs it: a fresh working folder with the simulator's
// deployment, the first configuration record made from it, a sign-in, the balance in the status bar and the
// public address in "Acerca de...".
#include "SimMainWindowFixture.h"
#include "platform/ui/BrowserPane.h"

#include <QApplication>
#include <QLabel>

class TestMainSim : public SimMainWindowFixture {
    Q_OBJECT

  private slots:
    void mainWindowShowsTheBalanceAndTheAddress() {
        ui::MainWindow& w = mainWindow();
        QVERIFY(w.abrir());
        auto* zone2 = w.findChild<QLabel*>("StatusZona2");
        // MostrarSaldo is 1 without a quorest.ini: "Saldo: 0" at opening, then the silent query's answer.
        QTRY_COMPARE_WITH_TIMEOUT(zone2->text(), QString("Saldo:         500,000"), 10000);
        QTRY_COMPARE(glo_.IP_PUBLICA, QString("127.0.0.1"));
        // The information tab shows the simulator's page, and "Ventas Diarias Web" its sales page.
        QTRY_VERIFY(w.browser()->pageText().contains("Red de recargas"));
        QVERIFY(w.trigger("REPORTESVENTASDIARIAS"));
        QTRY_VERIFY(w.browser()->pageText().contains("Ventas del dia"));
        QCOMPARE(w.browser()->url().query(), QString("detallista=1234567"));

        QString ip;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            QWidget* about = QApplication::activeModalWidget();
            ip = about->findChild<QLabel*>("GLO:IP_PUBLICA")->text();
            about->close();
        });
        QVERIFY(w.trigger("ACCIONESACERCADE"));
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(ip, QString("127.0.0.1"));
        QVERIFY(messages_.isEmpty());
        w.terminar();
    }
};

QTEST_MAIN(TestMainSim)
#include "moc_SimMainWindowFixture.cpp"
#include "tst_main_sim.moc"
