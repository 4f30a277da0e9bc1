#include "core/Inicio.h"
#include "platform/IniFile.h"
#include "platform/WorkFolder.h"
#include "platform/storage/Storage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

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
        QTest::newRow("no file: defaults") << QByteArray() << 1LL << 5LL << 0LL << "" << "";
        QTest::newRow("all set") << QByteArray("[TM]\r\nCorte=0\r\nLF=2\r\n[imprimirarchivo]\r\nimprimir=1\r\n"
                                               "nombre=recibo.txt\r\n")
                                 << 0LL << 2LL << 1LL << "recibo.txt" << "";
        QTest::newRow("shared without folder uses .\\") << QByteArray("[Usuarios]\r\nCompartidos=1\r\n")
                                                        << 1LL << 5LL << 0LL << "" << "";
        QTest::newRow("shared with folder") << QByteArray("[Usuarios]\r\nCompartidos=1\r\ndireccion=.\\compartido\r\n")
                                            << 1LL << 5LL << 0LL << "" << "compartido";
        QTest::newRow("folder ignored when not shared") << QByteArray("[Usuarios]\r\nCompartidos=0\r\ndireccion=/otra\r\n")
                                                        << 1LL << 5LL << 0LL << "" << "";
    }
    void quorestSwitches() {
        QFETCH(QByteArray, ini);
        QTemporaryDir dir;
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
            inicio.terminar();
            QCOMPARE(inicio.pasos().mid(13), (QStringList{"cerrar red", "cerrar usuarios", "restaurar ventanas",
                                                          "cerrar vexa.INI", "cerrar tablas"}));
            QVERIFY(!storage::Database::isOpen());
        }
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
        QTest::ignoreMessage(QtWarningMsg,
                             "El archivo vexa-deployment.ini era legible por otros usuarios: ahora solo por el del terminal (0600)");
        QTest::ignoreMessage(QtWarningMsg,
                             "vexa-deployment.ini: se sellaron las claves escritas en claro: [Despliegue] JpsClave");
        ProcessState glo;
        Inicio inicio(glo);
        QString error;
        QVERIFY2(inicio.iniciar(dir.path(), {}, &error), qPrintable(error));
        QCOMPARE(glo.JpsClave, QString("Secreto8"));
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
        QVERIFY(!inicio.iniciar(dir.path(), {}, &error));
        QVERIFY2(error.contains("vexa.db"), qPrintable(error));
        inicio.terminar();
        QFile f(dir.filePath("vexa.db"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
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
        inicio.terminar();
        QVERIFY(!storage::Database::isOpen());
    }
};

QTEST_GUILESS_MAIN(TstInicio)
#include "tst_inicio.moc"
