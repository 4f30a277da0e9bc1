// The port pools window, offscreen, driven through its controls' names.
#include "core/ProcessState.h"
#include "sales/link/Hosts.h"
#include "sales/ui/wnIPyPuestos.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vexa;

namespace {

// Runs the port pools window against the pools that the default link settings load into a
// ProcessState. init() rebuilds that state before each test, and each test builds its own window
// on it and finds the controls by object name. The four lists are read through shown(), which
// gathers the first column of the top-level rows in display order. The button is judged by the
// messages it hands to a sink that the test installs.
QStringList shown(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

} // namespace

class TestIPyPuestos : public QObject {
    Q_OBJECT

    ProcessState state;

private slots:
    // Qt Test calls this before every test function and every data row, so no row sees a state
    // that an earlier one changed.
    void init() {
        state = ProcessState();
        link::LinkSettings settings;
        settings.ServidorPredeterminado = "srv.vexa.test";
        link::CargarServidoresPorDefecto(state, settings);
    }

    // The comparison includes the order: LIST1 runs down from 11050 to 11041, while LIST2 runs up
    // and jumps from 11004 to 11036. Sorting either list on display would fail here.
    void listsShowThePoolsInTheirStoredOrder() {
        wnIPyPuestos window(state);
        window.show();
        QCOMPARE(window.windowTitle(), QString("Caption"));
        const auto* kolbi = window.findChild<QTreeWidget*>("LIST1");
        const auto* pines = window.findChild<QTreeWidget*>("LIST2");
        const auto* fullmovil = window.findChild<QTreeWidget*>("LIST3");
        const auto* tuyo = window.findChild<QTreeWidget*>("LIST4");
        QVERIFY(kolbi && pines && fullmovil && tuyo);
        QCOMPARE(shown(kolbi), QStringList({"11050", "11049", "11048", "11047", "11046", "11045", "11044",
                                            "11043", "11042", "11041"}));
        QCOMPARE(shown(pines), QStringList({"11000", "11001", "11002", "11003", "11004", "11036", "11037",
                                            "11038", "11039", "11040"}));
        QCOMPARE(shown(fullmovil), QStringList({"11005"}));
        QCOMPARE(shown(tuyo), QStringList({"11006"}));
        QCOMPARE(kolbi->headerItem()->text(0), QString("Puerto"));
    }

    // "allowed" holds every acceptable answer, since a pool of several ports may answer with any
    // of them. A refused name has the refusal text as its single entry, so one contains() check
    // serves both outcomes.
    void buttonShowsAPortOfTheNamedPool_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("allowed");
        const QStringList none{"SERVICIO NO EXITE"};
        QTest::newRow("FULLMOVIL") << "FULLMOVIL" << QStringList{"11005"};
        QTest::newRow("TUYO") << "TUYO" << QStringList{"11006"};
        QTest::newRow("KOLBI with trailing blanks") << "KOLBI   " << link::LinkSettings::defaultKolbiPorts();
        QTest::newRow("PINES") << "PINES" << link::LinkSettings::defaultPinesPorts();
        QTest::newRow("empty") << "" << none;
        QTest::newRow("lower case refused") << "pines" << none;
        QTest::newRow("leading blank refused") << " TUYO" << none;
        QTest::newRow("other name") << "SALDO" << none;
    }
    void buttonShowsAPortOfTheNamedPool() {
        QFETCH(QString, typed);
        QFETCH(QStringList, allowed);
        wnIPyPuestos window(state);
        QList<link::LinkMessage> messages;
        window.setMessageSink([&](const link::LinkMessage& m) { messages << m; });
        window.show();
        auto* entry = window.findChild<QLineEdit*>("LOC:SERVICIO");
        auto* button = window.findChild<QPushButton*>("BUTTON1");
        QVERIFY(entry && button);
        QCOMPARE(button->text(), QString("Button 1"));
        QTest::keyClicks(entry, typed);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(allowed.contains(messages[0].text), qPrintable(messages[0].text));
        QVERIFY(messages[0].title.isEmpty());
    }

    // Clicks until ten different texts have appeared, with 400 clicks as the limit. If the picks
    // were even, one given port would stay unseen with a chance of 0.9^400, about 5e-19. The set
    // comparison also fails on a text from outside the pool.
    void everyPinesPortComesUp() {
        wnIPyPuestos window(state);
        QSet<QString> seen;
        window.setMessageSink([&](const link::LinkMessage& m) { seen << m.text; });
        window.show();
        QTest::keyClicks(window.findChild<QLineEdit*>("LOC:SERVICIO"), "PINES");
        auto* button = window.findChild<QPushButton*>("BUTTON1");
        for (int i = 0; i < 400 && seen.size() < 10; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(seen, QSet<QString>(state.QPSP.begin(), state.QPSP.end()));
    }

    void entryHoldsTwentyCharacters() {
        wnIPyPuestos window(state);
        auto* entry = window.findChild<QLineEdit*>("LOC:SERVICIO");
        // Thirty keystrokes go in and the last ten must be dropped.
        QTest::keyClicks(entry, QString(30, 'X'));
        QCOMPARE(entry->text().size(), 20);
    }
};

QTEST_MAIN(TestIPyPuestos)
#include "tst_ipypuestos.moc"
