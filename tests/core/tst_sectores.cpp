// The location tables of a fresh install, loaded from the deployment's file: all or nothing.
#include "core/config/SectoresIniciales.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "platform/WorkFolder.h"

#include <QFile>
#include <QtTest>

using namespace vexa;
using namespace vexa::config;

// Feeds small CSV texts to CargarSectoresIniciales and counts the rows that reach the province,
// canton and district tables. Each test gets its own folder and tables, and deployment() writes
// the file there and returns settings that point to it. A good file fills the three tables once; a
// bad one must leave no rows and report its line.
class TestSectores : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> dir_;

    DeploymentSettings deployment(const QByteArray& csv) {
        QFile f(dir_->filePath("sectores.csv"));
        // QVERIFY returns with a bare "return;" on failure, which would not compile in a function
        // that returns a value, hence the lambda. The file is closed when f goes out of scope, so
        // its text is on disk before the caller loads it.
        [&] {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(csv);
        }();
        DeploymentSettings d;
        // A relative path, resolved against the work folder that init() sets to this test's
        // folder.
        d.setValue("ArchivoSectores", ".\\sectores.csv");
        return d;
    }

    static qint64 rows(const char* label) { return storage::Table(QString::fromLatin1(label)).count(); }

  private slots:
    void init() {
        dir_ = std::make_unique<fakes::TestTerminal>();
        QVERIFY(dir_->openTables());
        workfolder::set(dir_->path());
    }
    void cleanup() { dir_.reset(); }

    void loadsEveryLevel() {
        QString error;
        // Covers a comment, a blank line and CRLF endings, which add no rows. The two P, three C
        // and two D lines give the counts below.
        const DeploymentSettings d = deployment("# comentario\r\nP,1,San Jose\r\nP,2,Alajuela\r\n\r\n"
                                                "C,1,01,San Jose\r\nC,1,02,Escazu\r\nC,2,01,Alajuela\r\n"
                                                "D,1,02,01,Escazu\r\nD,1,02,02,San Antonio\r\n");
        QCOMPARE(CargarSectoresIniciales(d, &error), ResultadoSectores::Cargados);
        QCOMPARE(rows("Sector"), 2);
        QCOMPARE(rows("Sector2"), 3);
        QCOMPARE(rows("Sector3"), 2);
        storage::TypedTable<storage::Sector3> t;
        QVERIFY(t.open());
        // A district's key is province, canton and district code together, so 1, 02, 02 finds San
        // Antonio and not Escazu, which is 1, 02, 01.
        const auto r = t.get("SEC3:XSECTOR3CODIGO", {"1", "02", "02"});
        QVERIFY(r);
        QCOMPARE(r->NOMBRE, QString("San Antonio"));
        // Loaded once: a second start leaves the tables alone.
        QCOMPARE(CargarSectoresIniciales(d, &error), ResultadoSectores::YaCargados);
        QCOMPARE(rows("Sector"), 2);
    }

    void badLineLoadsNothing_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("line");
        // Where a good line comes before the bad one, as here, the test also shows that rows
        // already accepted are not kept.
        QTest::newRow("kind") << QByteArray("P,1,San Jose\nX,1,Otro\n") << "Linea 2";
        // A canton line needs four fields; this one lacks the canton's own code.
        QTest::newRow("fields") << QByteArray("P,1,San Jose\nC,1,San Jose\n") << "Linea 2";
        QTest::newRow("long code") << QByteArray("P,1234,San Jose\n") << "Linea 1";
        QTest::newRow("long name") << QByteArray("P,1," + QByteArray(31, 'x') + "\n") << "Linea 1";
        // A canton must name a province the file has given: 2 is unknown when only 1 was loaded.
        QTest::newRow("unknown province") << QByteArray("P,1,San Jose\nC,2,01,Alajuela\n") << "Linea 2";
        QTest::newRow("unknown canton") << QByteArray("P,1,San Jose\nC,1,01,San Jose\nD,1,02,01,Escazu\n")
                                        << "Linea 3";
        // The code alone makes it a repeat; the different name does not help.
        QTest::newRow("repeated") << QByteArray("P,1,San Jose\nP,2,Alajuela\nP,1,Otra\n") << "Linea 3";
    }
    void badLineLoadsNothing() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, line);
        QString error;
        QCOMPARE(CargarSectoresIniciales(deployment(csv), &error), ResultadoSectores::Error);
        // The blank after the number keeps "Linea 2" from matching "Linea 20".
        QVERIFY2(error.startsWith(line + " "), qPrintable(error));
        QCOMPARE(rows("Sector"), 0);
        QCOMPARE(rows("Sector2"), 0);
    }

    void withoutTheSettingNothingHappens() {
        QString error;
        // No setting at all is a normal outcome with its own result, while a setting that names an
        // absent file is an error.
        QCOMPARE(CargarSectoresIniciales(DeploymentSettings(), &error), ResultadoSectores::SinArchivo);
        DeploymentSettings d;
        d.setValue("ArchivoSectores", "no-existe.csv");
        QCOMPARE(CargarSectoresIniciales(d, &error), ResultadoSectores::Error);
        QVERIFY(error.contains("no-existe.csv"));
    }
};

QTEST_GUILESS_MAIN(TestSectores)
#include "tst_sectores.moc"
