// A window's saved place put back on the visible desktop: moved, and shrunk when needed, onto the screen it
// overlaps most, or the first one when it overlaps none.
#include "platform/IniFile.h"
#include "platform/WorkFolder.h"
#include "platform/ui/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>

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

    // A window opened where no screen is (a place saved on a larger desktop) comes wholly onto its screen,
    // frame included, and is shrunk when it is larger than the screen.
    void keptOnDesktop_data() {
        QTest::addColumn<QRect>("start");
        QTest::newRow("far right and below") << QRect(9000, 7000, 300, 200);
        QTest::newRow("above and left") << QRect(-4000, -900, 300, 200);
        QTest::newRow("larger than the screen") << QRect(0, 0, 5000, 4000);
    }
    void keptOnDesktop() {
        QFETCH(QRect, start);
        QWidget w;
        w.setGeometry(start);
        placement::keepOnDesktop(w);
        const QRect desk = w.screen()->availableGeometry();
        QVERIFY2(desk.contains(w.frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
        if (start.width() <= desk.width())
            QCOMPARE(w.size(), start.size());
    }

    // The terminal's own file: vexa.INI of the working folder, its other sections kept; a window with no place
    // saved there still opens on the desktop; a file that cannot be read is never written over.
    void keptInVexaIni() {
        QTemporaryDir dir;
        workfolder::set(dir.path());
        {
            QFile f(dir.filePath("vexa.INI"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Impresion]\r\nCopias=2\r\n");
        }
        QWidget first;
        first.setGeometry(QRect(70, 90, 330, 210));
        QVERIFY(placement::save(first, "SafeDownload"));
        IniFile ini(dir.filePath("vexa.INI"));
        QVERIFY(ini.load());
        QCOMPARE(ini.intValue("SafeDownload", "XPos"), 70);
        QCOMPARE(ini.intValue("SafeDownload", "YPos"), 90);
        QCOMPARE(ini.intValue("SafeDownload", "Width"), 330);
        QCOMPARE(ini.intValue("Impresion", "Copias"), 2);

        QWidget second;
        QVERIFY(placement::restore(second, "SafeDownload"));
        QCOMPARE(second.geometry(), QRect(70, 90, 330, 210));

        QWidget lost;
        lost.setGeometry(QRect(-3000, 8000, 200, 100));
        QVERIFY(!placement::restore(lost, "Otra"));
        QVERIFY(lost.screen()->availableGeometry().contains(lost.frameGeometry()));


        // A vexa.INI that is not a readable file: nothing is written, and the caller hears of it.
        QTemporaryDir other;
        workfolder::set(other.path());
        QVERIFY(QDir(other.path()).mkdir("vexa.INI"));
        QVERIFY(!placement::save(second, "SafeDownload"));
        QVERIFY(QFileInfo(other.filePath("vexa.INI")).isDir());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
