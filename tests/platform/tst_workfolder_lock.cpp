// One terminal per working folder: the folder's lock is refused to a second holder, in this process or
// another, is free again when its holder is killed, and is not carried away by a program its holder started.
#include "platform/WorkFolderLock.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

namespace {
const QString Hijo = QStringLiteral(VEXA_BINARY_DIR "/tests/platform_bloqueo_hijo");

// The first line the process says, read as it comes (the event loop turns while it waits).
QString firstLine(QProcess& p) {
    (void)QTest::qWaitFor([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }, 20000);
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

bool startHijo(QProcess& p, const QStringList& args) {
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Hijo, args);
    return p.waitForStarted(10000);
}

// Kills the process as a crash or a power cut would end it (SIGKILL) and waits for its end.
bool killHijo(QProcess& p) {
    QSignalSpy finished(&p, &QProcess::finished);
    p.kill();
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 20000) &&
           p.exitStatus() == QProcess::CrashExit;
}
} // namespace

class TestWorkFolderLock : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(QFile::exists(Hijo)); }

    void aSecondLockInTheSameFolderIsRefused() {
        QTemporaryDir dir, other;
        WorkFolderLock first, second, elsewhere;
        QString why;
        QCOMPARE(first.take(dir.path(), &why), WorkFolderLock::Result::Taken);
        QVERIFY(first.held());
        QCOMPARE(second.take(dir.path(), &why), WorkFolderLock::Result::HeldElsewhere);
        QVERIFY(!second.held());
        // Terminals in other folders run side by side.
        QCOMPARE(elsewhere.take(other.path(), &why), WorkFolderLock::Result::Taken);
        // Taking it again on the same object keeps it, and no one else gets it meanwhile.
        QCOMPARE(first.take(dir.path(), &why), WorkFolderLock::Result::Taken);
        QCOMPARE(second.take(dir.path(), &why), WorkFolderLock::Result::HeldElsewhere);
        first.release();
        QVERIFY(!first.held());
        QCOMPARE(second.take(dir.path(), &why), WorkFolderLock::Result::Taken);
        // The lock file is the terminal user's only.
        QCOMPARE(QFile::permissions(dir.filePath(WorkFolderLock::FileName)) &
                     ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void aLockGoesWithItsObject() {
        QTemporaryDir dir;
        {
            WorkFolderLock lock;
            QCOMPARE(lock.take(dir.path()), WorkFolderLock::Result::Taken);
        }
        WorkFolderLock again;
        QCOMPARE(again.take(dir.path()), WorkFolderLock::Result::Taken);
    }

    void anotherProcessIsRefusedAndAKilledHolderFreesTheFolder() {
        QTemporaryDir dir;
        WorkFolderLock mine;
        QCOMPARE(mine.take(dir.path()), WorkFolderLock::Result::Taken);
        {
            QProcess refused;
            QVERIFY(startHijo(refused, {"bloquear", dir.path()}));
            QCOMPARE(firstLine(refused), QString("ocupado"));
            QVERIFY(killHijo(refused));
        }
        mine.release();

        QProcess holder;
        QVERIFY(startHijo(holder, {"bloquear", dir.path()}));
        QCOMPARE(firstLine(holder), QString("tomado"));
        QCOMPARE(mine.take(dir.path()), WorkFolderLock::Result::HeldElsewhere);
        // Killed without a chance to let it go: the system frees it all the same.
        QVERIFY(killHijo(holder));
        QCOMPARE(mine.take(dir.path()), WorkFolderLock::Result::Taken);
    }

    // A program a running terminal starts (the cash drawer, the installer) may outlive it: the folder is free
    // all the same once the terminal lets its lock go.
    void aProgramStartedByTheHolderDoesNotKeepTheLock() {
        QTemporaryDir dir;
        WorkFolderLock mine;
        QCOMPARE(mine.take(dir.path()), WorkFolderLock::Result::Taken);
        QProcess started;
        QVERIFY(startHijo(started, {"esperar"}));
        QCOMPARE(firstLine(started), QString("listo"));
        mine.release();
        WorkFolderLock next;
        QCOMPARE(next.take(dir.path()), WorkFolderLock::Result::Taken);
        QSignalSpy finished(&started, &QProcess::finished);
        started.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 20000));
    }

    void aFolderThatCannotHoldTheFileFailsWithItsReason() {
        WorkFolderLock lock;
        QString why;
        QCOMPARE(lock.take(QStringLiteral("/nonexistent-folder-of-the-terminal"), &why),
                 WorkFolderLock::Result::Failed);
        QVERIFY2(why.contains("vexa.lock"), qPrintable(why));
        QVERIFY(!lock.held());
    }
};

QTEST_GUILESS_MAIN(TestWorkFolderLock)
#include "tst_workfolder_lock.moc"
