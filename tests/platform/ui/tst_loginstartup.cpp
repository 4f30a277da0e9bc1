// The sign-in kit's steps of start-up and shut-down, as Inicio runs them.
#include "core/SignIn.h"
#include "platform/login/Login.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;

// Runs the hooks of signInKitHooks() in start-up order, setPath, createTables and closeTables, and
// checks what they do to the one LoginKit of the process. Both cases work on that same kit, each
// with a temporary folder of its own.
class TestLoginStartup : public QObject {
    Q_OBJECT

  private slots:
    void theKitOpensItsStoreInTheUsersFolder() {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("compartido"));
        QVERIFY(QDir().mkpath(shared));
        const Inicio::LoginHooks hooks = signInKitHooks();
        QString error;
        QVERIFY(hooks.setPath(shared, &error));
        QVERIFY(hooks.createTables(&error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        LoginKit& kit = LoginKit::process();
        QVERIFY(kit.isOpen());
        QCOMPARE(kit.storePath(), QDir(shared).filePath(QStringLiteral("vexa-usuarios.db")));
        QVERIFY(QFile::exists(kit.storePath()));
        QCOMPARE(QFileInfo(kit.languageFile()).fileName(), QStringLiteral("spanish.irf"));
        QCOMPARE(QFileInfo(kit.languageFile()).absolutePath(), QCoreApplication::applicationDirPath());
        QCOMPARE(kit.defaultFont().face, QStringLiteral("Ms Sans Serif"));
        QCOMPARE(kit.defaultFont().size, 8);
        QCOMPARE(kit.defaultFont().weight, 400);
        // The kit outlives this case but the folder does not: dir deletes it on the way out, so
        // the store is closed first.
        hooks.closeTables();
        QVERIFY(!kit.isOpen());
    }

    void aUsersFolderThatCannotBeUsedStopsTheStart() {
        QTemporaryDir dir;
        const Inicio::LoginHooks hooks = signInKitHooks();
        QString error;
        // A folder that does not exist is accepted here; the refusal, with its text, comes only
        // from createTables().
        QVERIFY(hooks.setPath(dir.filePath(QStringLiteral("no-existe")), &error));
        QVERIFY(!hooks.createTables(&error));
        QVERIFY2(error.startsWith(QStringLiteral("La carpeta de usuarios")), qPrintable(error));
        QVERIFY(!LoginKit::process().isOpen());
    }
};

QTEST_MAIN(TestLoginStartup)
#include "tst_loginstartup.moc"
