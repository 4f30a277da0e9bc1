// A window's saved place put back on the visible desktop: moved, and shrunk when needed, onto the screen it
// overlaps most, or the first one when it overlaps none.
#include "platform/IniFile.h"
#include "platform/ui/WindowPlacement.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace vexa;

class TestWindowPlacement : public QObject {
    Q_OBJECT
  private slots:
    void onVisibleDesktop_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("placed");
        // Two screens side by side: 1366 x 728 usable (a task bar below), and 1024 x 768 to its right.
        QTest::newRow("inside stays") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
        QTest::newRow("hanging off the right of the second screen")
            << QRect(2200, 100, 400, 300) << QRect(1366 + 1024 - 400, 100, 400, 300);
        QTest::newRow("on a screen that is gone")
            << QRect(5000, 3000, 400, 300) << QRect(1366 - 400, 728 - 300, 400, 300);
        QTest::newRow("above and left of the desktop") << QRect(-500, -200, 400, 300) << QRect(0, 0, 400, 300);
        QTest::newRow("larger than its screen shrinks") << QRect(0, 0, 2000, 900) << QRect(0, 0, 1366, 728);
        QTest::newRow("mostly on the second screen")
            << QRect(1300, 600, 500, 300) << QRect(1366, 468, 500, 300);
        QTest::newRow("under the task bar") << QRect(10, 600, 300, 200) << QRect(10, 528, 300, 200);
    }
    void onVisibleDesktop() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, placed);
        const QList<QRect> screens{QRect(0, 0, 1366, 728), QRect(1366, 0, 1024, 768)};
        QCOMPARE(placement::onVisibleDesktop(wanted, screens), placed);
    }

    void savedAndRestored() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath("vexa.INI"));
        QWidget first;
        first.setGeometry(QRect(40, 60, 320, 240));
        placement::save(first, ini, "Ventana");
        QCOMPARE(ini.intValue("Ventana", "XPos"), 40);
        QCOMPARE(ini.intValue("Ventana", "Height"), 240);
        QCOMPARE(ini.intValue("Ventana", "Maximize"), 0);

        QWidget second;
        QVERIFY(placement::restore(second, ini, "Ventana"));
        QCOMPARE(second.geometry().size(), QSize(320, 240));
        QVERIFY(!placement::restore(second, ini, "Otra")); // nothing saved: the window keeps its own place
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
