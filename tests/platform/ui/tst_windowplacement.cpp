// A window's saved place put back on the visible desktop: moved, and shrunk when needed, onto the screen it
// overlaps most, or the first one when it overlaps none.
#include "platform/IniFile.h"
#include "platform/WorkFolder.h"
#include "platform/ui/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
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

    void wholeOnAScreen_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("whole");
        QTest::newRow("inside the first") << QRect(10, 10, 300, 200) << true;
        QTest::newRow("filling the second") << QRect(1366, 0, 1024, 768) << true;
        QTest::newRow("across both") << QRect(1300, 10, 200, 100) << false;
        QTest::newRow("under the task bar") << QRect(10, 600, 300, 200) << false;
        QTest::newRow("where no screen is") << QRect(5000, 3000, 10, 10) << false;
    }
    void wholeOnAScreen() {
        QFETCH(QRect, rect);
        QFETCH(bool, whole);
        QCOMPARE(placement::wholeOnAScreen(rect, {QRect(0, 0, 1366, 728), QRect(1366, 0, 1024, 768)}), whole);
    }

    // Centred on the window it opens over, but never off its screen, and never larger than it.
    void centredOn_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("over the middle") << QSize(400, 300) << QRect(0, 0, 1366, 728) << QRect(483, 214, 400, 300);
        QTest::newRow("over a window near the bottom")
            << QSize(400, 300) << QRect(100, 500, 300, 200) << QRect(50, 428, 400, 300);
        QTest::newRow("over a window at the left edge")
            << QSize(600, 300) << QRect(0, 100, 200, 200) << QRect(0, 50, 600, 300);
        QTest::newRow("larger than the screen") << QSize(1500, 900) << QRect(0, 0, 800, 600) << QRect(0, 0, 1366, 728);
    }
    void centredOn() {
        QFETCH(QSize, size);
        QFETCH(QRect, over);
        QFETCH(QRect, placed);
        QCOMPARE(placement::centredOn(size, over, QRect(0, 0, 1366, 728)), placed);
    }

    // A window opened over another: a kept place that lies on the screen wins; one that does not (a place kept
    // on a larger screen) gives way to the middle of the window it opens over, wholly on that window's screen.
    void placedOnOpening() {
        QTemporaryDir dir;
        workfolder::set(dir.path());
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget main;
        main.setGeometry(desk.adjusted(desk.width() / 4, desk.height() / 4, -desk.width() / 4, -desk.height() / 4));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QWidget centred(&main, Qt::Window);
        centred.resize(200, 120);
        QVERIFY(!placement::placeOnOpening(centred, &main));
        centred.show();
        QVERIFY(QTest::qWaitForWindowExposed(&centred));
        QVERIFY(desk.contains(centred.frameGeometry()));
        QVERIFY(qAbs(centred.frameGeometry().center().x() - main.frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(centred.frameGeometry().center().y() - main.frameGeometry().center().y()) <= 1);

        IniFile ini(placement::vexaIniPath());
        QVERIFY(ini.load());
        ini.setIntValue("Fits", "XPos", desk.x() + 10);
        ini.setIntValue("Fits", "YPos", desk.y() + 20);
        ini.setIntValue("Fits", "Width", 300);
        ini.setIntValue("Fits", "Height", 200);
        ini.setIntValue("TooLarge", "XPos", desk.x());
        ini.setIntValue("TooLarge", "YPos", desk.y());
        ini.setIntValue("TooLarge", "Width", desk.width() + 400);
        ini.setIntValue("TooLarge", "Height", 200);
        ini.setIntValue("Elsewhere", "XPos", desk.right() + 50);
        ini.setIntValue("Elsewhere", "YPos", desk.y());
        ini.setIntValue("Elsewhere", "Width", 300);
        ini.setIntValue("Elsewhere", "Height", 200);
        QVERIFY(ini.save());

        QWidget kept(&main, Qt::Window);
        kept.resize(200, 120);
        QVERIFY(placement::placeOnOpening(kept, &main, "Fits"));
        kept.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kept));
        QCOMPARE(kept.geometry().size(), QSize(300, 200));
        QCOMPARE(kept.frameGeometry().topLeft(), QPoint(desk.x() + 10, desk.y() + 20));

        for (const char* section : {"TooLarge", "Elsewhere"}) {
            QWidget w(&main, Qt::Window);
            w.resize(200, 120);
            QVERIFY2(!placement::placeOnOpening(w, &main, section), section);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY2(desk.contains(w.frameGeometry()), section);
            QCOMPARE(w.size(), QSize(200, 120));
            QVERIFY(qAbs(w.frameGeometry().center().x() - main.frameGeometry().center().x()) <= 1);
        }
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
        QVERIFY(placement::placeOnOpening(second, nullptr, "SafeDownload"));
        QCOMPARE(second.geometry(), QRect(70, 90, 330, 210));

        QWidget lost;
        lost.setGeometry(QRect(-3000, 8000, 200, 100));
        QVERIFY(!placement::placeOnOpening(lost, nullptr, "Otra"));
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
