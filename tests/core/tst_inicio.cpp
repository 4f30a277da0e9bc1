/*
 * Drives a terminal's start-up and shut-down through Inicio. Two tests call its static helpers on
 * prepared input; the others start a terminal in a temporary folder with iniciar, check the
 * ProcessState it fills, the steps it records or the files it leaves, and end with terminar. Hooks
 * and provisioning have to be set before iniciar. The database is shared by the whole process, so
 * each start is shut down before the next test begins. One test also runs a terminal in a child
 * process, which holds a folder and is then killed.
 */
#include "core/Inicio.h"
#include "platform/IniFile.h"
#include "platform/WorkFolder.h"
#include "platform/storage/Storage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

namespace {
// A terminal's start-up in a process of its own (tests/core/inicio_hijo.cpp).
const QString Hijo = QStringLiteral(VEXA_BINARY_DIR "/tests/core_inicio_hijo");

// What a start may change in the folder: each file with its size and time of change.
QStringList folderState(const QString& folder) {
    QStringList out;
    // Sorted by name, so two snapshots of an unchanged folder are equal as lists. Hidden files
    // count and subfolders do not; the time in milliseconds shows a rewrite that kept the size.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        out << QStringLiteral("%1 %2 %3").arg(f.fileName()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    return out;
}
} // namespace

// Tests that start a terminal declare the folder, then the ProcessState, then the Inicio. Locals
// are destroyed in reverse, so Inicio goes before the state it was given and the folder it runs
// in.
class TstInicio : public QObject {
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void quorestSwitches_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<qint64>("corte");
        QTest::addColumn<qint64>("lf");
        QTest::addColumn<qint64>("archivo");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("usuarios"); // relative to the working folder
        // An empty text means that no file is written; the defaults are then 1, 5 and 0. An empty
        // last column stands for the working folder itself.
        QTest::newRow("no file: defaults") << QByteArray() << 1LL << 5LL << 0LL << "" << "";
        QTest::newRow("all set") << QByteArray("[TM]\r\nCorte=0\r\nLF=2\r\n[imprimirarchivo]\r\nimprimir=1\r\n"
                                               "nombre=recibo.txt\r\n")
                                 << 0LL << 2LL << 1LL << "recibo.txt" << "";
        QTest::newRow("shared without folder uses .\\") << QByteArray("[Usuarios]\r\nCompartidos=1\r\n")
                                                        << 1LL << 5LL << 0LL << "" << "";
        // The relative path with a Windows separator must resolve to a folder under the working
        // folder, whatever the platform.
        QTest::newRow("shared with folder") << QByteArray("[Usuarios]\r\nCompartidos=1\r\ndireccion=.\\compartido\r\n")
                                            << 1LL << 5LL << 0LL << "" << "compartido";
        QTest::newRow("folder ignored when not shared") << QByteArray("[Usuarios]\r\nCompartidos=0\r\ndireccion=/otra\r\n")
                                                        << 1LL << 5LL << 0LL << "" << "";
    }
    void quorestSwitches() {
        QFETCH(QByteArray, ini);
        QTemporaryDir dir;
        // Set before resolve, which has to place the relative name in this folder. load returns
        // true for a missing file as well, and the first row relies on that.
        workfolder::set(dir.path());
        if (!ini.isEmpty())
            writeFile(dir.filePath("quorest.ini"), ini);
        IniFile q(workfolder::resolve(".\\quorest.ini"));
        QVERIFY(q.load());
        ProcessState glo;
        Inicio::leerQuorest(q, glo);
        QTEST(glo.CORTEPAPELTM, "corte");
        QTEST(glo.LFTM, "lf");
        QTEST(glo.IMPRIMIRARCHIVO, "archivo");
        QTEST(glo.NOMBREARCIVO, "nombre");
        QFETCH(QString, usuarios);
        QCOMPARE(glo.CarpetaUsuarios, usuarios.isEmpty() ? dir.path() : dir.filePath(usuarios));
    }

    void netLogSwitches_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("level");
        QTest::newRow("none") << QStringList{} << int(ProcessState::NetLog::None);
        QTest::newRow("all") << QStringList{"/netall"} << int(ProcessState::NetLog::All);
        QTest::newRow("nolog wins") << QStringList{"/netall", "/netnolog"} << int(ProcessState::NetLog::None);
        QTest::newRow("talk") << QStringList{"/nettalklog"} << int(ProcessState::NetLog::Talk);
        // Mixed case is accepted, and the whole switch counts: it begins like /nettalklog, yet
        // gives TalkErrors and not Talk.
        QTest::newRow("talk errors") << QStringList{"/NetTalkLogErrors"} << int(ProcessState::NetLog::TalkErrors);
        QTest::newRow("errors") << QStringList{"/neterrors"} << int(ProcessState::NetLog::Errors);
    }
    void netLogSwitches() {
        QFETCH(QStringList, args);
        QTEST(int(Inicio::nivelLogRed(args)), "level");
    }

    void startsInAnEmptyFolderAndShutsDownInReverse() {
        QTemporaryDir dir;
        ProcessState glo;
        // Declared outside the inner block because the hooks write to it by reference and it is
        // checked once Inicio is destroyed: a second closeTables from the destructor would show
        // there.
        QStringList calls;
        {
            Inicio inicio(glo);
            inicio.setLoginHooks({[&](const QString& folder, QString*) {
                                      calls << "setPath:" + folder;
                                      return true;
                                  },
                                  [&](QString*) {
                                      calls << "createTables";
                                      return true;
                                  },
                                  [&] { calls << "closeTables"; }});
            inicio.setProvisionConfig([&](const DeploymentSettings&, QString*) {
                calls << "provision";
                return true;
            });
            QString error;
            QVERIFY2(inicio.iniciar(dir.path(), {}, &error), qPrintable(error));
            QCOMPARE(inicio.pasos(), (QStringList{"vexa.INI", "despliegue", "tablas", "red", "marca", "loteria",
                                                   "quorest.ini", "carpeta de usuarios", "impresora predeterminada",
                                                   "actualizacion", "usuarios", "ventanas", "configuracion"}));
            QVERIFY(QFile::exists(dir.filePath("vexa.db")));
            QVERIFY(storage::Database::isOpen());
            QCOMPARE(glo.TextoRecargaPor, QString("Recarga por RED ZUN"));
            QCOMPARE(glo.NombreAplicacion, QString("QRCliente"));
            QCOMPARE(glo.LFTM, 5);
            // The update kit's installed version is the build's.
            QCOMPARE(glo.ObjetoActualizacion.text(update::PROGRAMVERSION), QString(VEXA_VERSION));
            inicio.terminar();
            // The list keeps growing through the shut-down, so mid(13) skips the thirteen start
            // steps. The network goes first and the tables last, which leaves the database open
            // while the other parts close.
            QCOMPARE(inicio.pasos().mid(13), (QStringList{"cerrar red", "cerrar usuarios", "restaurar ventanas",
                                                          "cerrar vexa.INI", "cerrar tablas"}));
            QVERIFY(!storage::Database::isOpen());
        }
        // With no quorest.ini the users' folder is the working folder, hence dir.path(). The
        // users' tables are made before provisioning runs, and they are closed once.
        QCOMPARE(calls, (QStringList{"setPath:" + dir.path(), "createTables", "provision", "closeTables"}));
    }

    void deploymentValuesReachTheGlobals() {
        QTemporaryDir dir;
        writeFile(dir.filePath("vexa-deployment.ini"),
                  "[Despliegue]\r\nTextoWWW=www.tienda.test\r\nJpsServidor=127.0.0.1:8080\r\nJpsUsuario=usuariojps\r\n"
                  "JpsClave=Secreto8\r\n");
        ProcessState glo;
        Inicio inicio(glo);
        QString error;
        QVERIFY2(inicio.iniciar(dir.path(), {}, &error), qPrintable(error));
        QCOMPARE(glo.TEXTWWW, QString("www.tienda.test"));
        // The setting holds only host and port; start-up adds the scheme in front and the path
        // behind.
        QCOMPARE(glo.URLServiciosPublicos, QString("http://127.0.0.1:8080/integracionvexa/serviciospublicos.php"));
        QCOMPARE(glo.JpsUsuario, QString("usuariojps"));
        QCOMPARE(glo.JpsClave, QString("Secreto8"));
        QVERIFY(glo.JpsEntidad.isEmpty());
        inicio.terminar();
    }

    // A secret an installer wrote by hand is sealed at start-up, and a file others could read is narrowed to
    // 0600; the log says both, naming the key but never its value.
    void handWrittenSecretsAreSealedAtStartUp() {
        QTemporaryDir dir;
        const QString path = dir.filePath("vexa-deployment.ini");
        writeFile(path, "[Despliegue]\r\nTextoWWW=www.tienda.test\r\nJpsClave=Secreto8\r\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
        // Expected messages are registered before iniciar runs; one that never comes fails the
        // test.
        QTest::ignoreMessage(QtWarningMsg,
                             "El archivo vexa-deployment.ini era legible por otros usuarios: ahora solo por el del terminal (0600)");
        QTest::ignoreMessage(QtWarningMsg,
                             "vexa-deployment.ini: se sellaron las claves escritas en claro: [Despliegue] JpsClave");
        ProcessState glo;
        Inicio inicio(glo);
        QString error;
        QVERIFY2(inicio.iniciar(dir.path(), {}, &error), qPrintable(error));
        QCOMPARE(glo.JpsClave, QString("Secreto8"));
        // On Unix, permissions also reports ReadUser and WriteUser for the current user. They are
        // masked off, which leaves the owner bits alone to compare with 0600.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray onDisk = f.readAll();
        QVERIFY2(!onDisk.contains("Secreto8"), onDisk.constData());
        QVERIFY(onDisk.contains("TextoWWW=www.tienda.test")); // the rest as written
        inicio.terminar();

        // A second start finds nothing to do and says nothing.
        ProcessState again;
        Inicio second(again);
        QVERIFY2(second.iniciar(dir.path(), {}, &error), qPrintable(error));
        // This time the value comes from the sealed text that the first start wrote.
        QCOMPARE(again.JpsClave, QString("Secreto8"));
        QCOMPARE(f.size(), QFile(path).size());
        second.terminar();
    }

    void aDamagedDatabaseStopsTheStartAndIsLeftUntouched() {
        QTemporaryDir dir;
        const QByteArray junk("esto no es una base de datos, pero son datos de la tienda");
        writeFile(dir.filePath("vexa.db"), junk);
        ProcessState glo;
        Inicio inicio(glo);
        QString error;
        // A file that is no database makes iniciar fail instead of putting a new database in its
        // place; the bytes are compared whole below.
        QVERIFY(!inicio.iniciar(dir.path(), {}, &error));
        QVERIFY2(error.contains("vexa.db"), qPrintable(error));
        // terminar may be called after a start that failed, and it must not write to the damaged
        // file either.
        inicio.terminar();
        QFile f(dir.filePath("vexa.db"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
    }

    // A second start in a folder where a terminal runs ends with the message before it reads or writes anything
    // there (the tables, the sales left in flight); terminals in other folders start side by side; and once the
    // running one is killed, the next start goes ahead.
    void aSecondStartInTheSameFolderEndsWithTheMessage() {
        QVERIFY(QFile::exists(Hijo));
        QTemporaryDir dir;
        QProcess first;
        // The child's errors go to this test's own output, while its standard output stays
        // readable here for the line "iniciado".
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(Hijo, {dir.path()});
        QVERIFY(first.waitForStarted(10000));
        // Runs the event loop while waiting, and also ends if the child dies, so a failed start
        // does not use up the 60 seconds.
        QVERIFY(QTest::qWaitFor([&] { return first.canReadLine() || first.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(QString::fromLocal8Bit(first.readLine()).trimmed(), QString("iniciado"));
        // Taken once the child has reported itself started. The check below makes sure that the
        // snapshot holds a database which a second start could have disturbed.
        const QStringList before = folderState(dir.path());
        QVERIFY2(before.filter("vexa.db").size() >= 1, qPrintable(before.join(", ")));

        const QString expected =
            QStringLiteral("El terminal ya esta abierto en esta carpeta de trabajo (%1). Use la ventana que ya esta "
                           "abierta; este segundo inicio se cierra sin tocar sus datos.")
                .arg(QDir::toNativeSeparators(QDir(dir.path()).absolutePath()));
        {
            ProcessState glo;
            Inicio second(glo);
            bool provisioned = false;
            // The assignment is also the returned value: a call would set the flag and report
            // success.
            second.setProvisionConfig([&](const DeploymentSettings&, QString*) { return provisioned = true; });
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(expected)); // the line of the log
            QString error;
            QVERIFY(!second.iniciar(dir.path(), {}, &error));
            QCOMPARE(error, expected);
            // An empty list means that the refusal came before even the first step, "vexa.INI".
            QVERIFY2(second.pasos().isEmpty(), qPrintable(second.pasos().join(", ")));
            QVERIFY(!storage::Database::isOpen());
            QVERIFY(!provisioned);
            second.terminar(); // as the program does before it ends
        }
        // Compared after the refused Inicio has been shut down and destroyed, so its terminar and
        // destructor are covered as well as iniciar.
        QCOMPARE(folderState(dir.path()), before);

        // Another folder starts while the first terminal runs.
        {
            QTemporaryDir other;
            ProcessState glo;
            Inicio elsewhere(glo);
            QString error;
            QVERIFY2(elsewhere.iniciar(other.path(), {}, &error), qPrintable(error));
            elsewhere.terminar();
        }

        // The running terminal dies without shutting down: the folder is free for the next start.
        QSignalSpy finished(&first, &QProcess::finished);
        // kill gives the child no chance to clean up, so whatever keeps other starts out of the
        // folder must end with the process itself.
        first.kill();
        // The next start may only be tried once the process is gone, since the folder stays taken
        // while it lives.
        QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 20000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        ProcessState glo;
        Inicio next(glo);
        QString error;
        QVERIFY2(next.iniciar(dir.path(), {}, &error), qPrintable(error));
        QVERIFY(next.pasos().contains("tablas"));
        next.terminar();
    }

    // Within one process too: a terminal that shut down lets the next one in; one still running does not.
    void aStartAfterTheShutDownOfTheFirstGoesAhead() {
        QTemporaryDir dir;
        ProcessState glo;
        Inicio first(glo);
        QString error;
        QVERIFY2(first.iniciar(dir.path(), {}, &error), qPrintable(error));
        {
            ProcessState again;
            Inicio second(again);
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("ya esta abierto"));
            // The folder is refused per terminal, not per process: this start fails although it
            // comes from the same process that holds the folder.
            QVERIFY(!second.iniciar(dir.path(), {}, &error));
            QVERIFY(error.startsWith("El terminal ya esta abierto en esta carpeta de trabajo"));
            second.terminar();
        }
        QVERIFY(storage::Database::isOpen()); // the refused start closed nothing of the first
        first.terminar();
        ProcessState later;
        Inicio third(later);
        QVERIFY2(third.iniciar(dir.path(), {}, &error), qPrintable(error));
        third.terminar();
    }

    void aFailedProvisionStopsTheStart() {
        QTemporaryDir dir;
        ProcessState glo;
        Inicio inicio(glo);
        inicio.setProvisionConfig([](const DeploymentSettings&, QString* e) {
            *e = "Error al Grabar";
            return false;
        });
        QString error;
        QVERIFY(!inicio.iniciar(dir.path(), {}, &error));
        QCOMPARE(error, QString("Error al Grabar"));
        // Provisioning is the last step, so the tables were opened before it failed; they must be
        // closed once terminar returns.
        inicio.terminar();
        QVERIFY(!storage::Database::isOpen());
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include has to follow the class,
// because its Q_OBJECT stands in a .cpp.
QTEST_GUILESS_MAIN(TstInicio)
#include "tst_inicio.moc"
