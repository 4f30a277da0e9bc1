// The web-engine module as the program loads it: nothing of it before the first page, the module's panes
// from then on, and the light pane (with the reason in the log) when the module is missing, is not a module,
// or belongs to another version of the program. Stand-in modules take the engine's place here; the engine's
// own test loads the real one.
#include "fakes/HttpDouble.h"
#include "platform/ui/BrowserModule.h"

#include <QApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;

namespace {
bool sharedContextsBeforeTheApplication = false;
}

class TestBrowserModule : public QObject {
    Q_OBJECT

    HttpDouble web_;
    QTemporaryDir dir_;

    static ui::ModuleBrowserPane* modulePane(ui::BrowserPane* pane) { return qobject_cast<ui::ModuleBrowserPane*>(pane); }

    // The light pane shows the page in place of the module, and the log says why.
    void lightPaneServes(const QString& why) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Las paginas se muestran sin el motor web \\(visor "
                                                              "sencillo\\): .*" + why));
        std::unique_ptr<ui::BrowserPane> pane(ui::makeBrowserPane());
        ui::ModuleBrowserPane* wrapper = modulePane(pane.get());
        QVERIFY(wrapper);
        QSignalSpy finished(pane.get(), &ui::BrowserPane::loadFinished);
        QVERIFY(pane->navigate(QUrl(web_.url("/pagina"))));
        QVERIFY(finished.wait(10000));
        QVERIFY(qobject_cast<ui::LightBrowserPane*>(wrapper->pane()));
        QVERIFY(pane->pageText().contains("Pagina de informacion"));
        QVERIFY(!ui::browsermodule::loaded());
        QVERIFY2(ui::browsermodule::lastError().contains(QRegularExpression(why)),
                 qPrintable(ui::browsermodule::lastError()));
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(web_.listen() != 0);
        web_.route("/pagina", HttpResponse::ok("<html><body><p>Pagina de informacion</p></body></html>",
                                               "text/html; charset=utf-8"));
    }
    void cleanupTestCase() { ui::browsermodule::uninstall(); }

    // The contexts the engine shares with the windows are not made at the start (they bring the whole
    // OpenGL stack): the module's loading makes them.
    void nothingOfTheEngineIsPreparedAtTheStart() {
        QVERIFY(!sharedContextsBeforeTheApplication);
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QVERIFY(!QOpenGLContext::globalShareContext());
        QVERIFY(!ui::browsermodule::loaded());
        QVERIFY(ui::browsermodule::lastError().isEmpty()); // not even looked for
    }

    // Run in this order: a module that could not be loaded is looked for again at the next install.
    void withoutTheModuleTheLightPaneServes() {
        ui::browsermodule::install(); // looked for beside the test program: it is not there
        QVERIFY(ui::browsermodule::searchFolders().first() == QCoreApplication::applicationDirPath());
        lightPaneServes("no se encontro libvexa-webengine\\.so en " +
                        QRegularExpression::escape(QCoreApplication::applicationDirPath()));
    }

    void aFileThatIsNoModuleIsRefused() {
        const QString path = dir_.filePath(ui::browsermodule::fileName());
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("esto no es un modulo");
        junk.close();
        ui::browsermodule::install(path);
        lightPaneServes(QRegularExpression::escape(path));
    }

    void aModuleOfAnotherVersionIsRefused() {
        ui::browsermodule::install(TEST_MODULE_OLD);
        lightPaneServes("es de la version 0\\.0\\.0 y el programa de la " +
                        QRegularExpression::escape(VEXA_VERSION));
    }

    void theModuleIsLoadedWithTheFirstPageAndServesEveryPane() {
        ui::browsermodule::install(TEST_MODULE);
        std::unique_ptr<ui::BrowserPane> pane(ui::makeBrowserPane());
        ui::ModuleBrowserPane* wrapper = modulePane(pane.get());
        QVERIFY(wrapper);
        net::ProxySettings proxy;
        proxy.use = true;
        proxy.host = "proxy.tienda";
        proxy.port = 3128;
        pane->setProxy(proxy);
        // Before any page: nothing loaded, the commands do nothing.
        pane->back();
        pane->reload();
        pane->copy();
        pane->windowClosing();
        QVERIFY(pane->url().isEmpty());
        QVERIFY(pane->pageText().isEmpty());
        QVERIFY(!pane->isLoading());
        QVERIFY(!wrapper->pane());
        QVERIFY(!ui::browsermodule::loaded());
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));

        QSignalSpy shown(pane.get(), &ui::BrowserPane::urlChanged);
        QSignalSpy finished(pane.get(), &ui::BrowserPane::loadFinished);
        const QUrl address("http://informacion.tienda/inicio");
        QVERIFY(pane->navigate(address));
        QVERIFY(ui::browsermodule::loaded());
        QVERIFY(ui::browsermodule::lastError().isEmpty());
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)); // made just before the module
        QVERIFY(wrapper->pane());
        QCOMPARE(wrapper->pane()->metaObject()->className(), "TestModulePane");
        QCOMPARE(wrapper->pane()->parentWidget(), pane.get());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toUrl(), address);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(pane->url(), address);
        // The proxy given before the page reached the module's pane.
        QCOMPARE(pane->pageText(), QString("pagina del modulo: http://informacion.tienda/inicio (proxy proxy.tienda:3128)"));

        // A file the clerk chose: the folder is remembered for the next file dialog.
        const QString file = dir_.filePath("nota.html");
        QFile note(file);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.close();
        QVERIFY(pane->showFile(file));
        QCOMPARE(pane->lastFolder(), dir_.path());
        QCOMPARE(pane->url(), QUrl::fromLocalFile(file));

        // Every later pane is the module's as well, made with its first page.
        std::unique_ptr<ui::BrowserPane> second(ui::makeBrowserPane());
        QVERIFY(second->navigate(address));
        QCOMPARE(modulePane(second.get())->pane()->metaObject()->className(), "TestModulePane");

        // Back to the light pane for every window.
        ui::browsermodule::uninstall();
        std::unique_ptr<ui::BrowserPane> light(ui::makeBrowserPane());
        QVERIFY(qobject_cast<ui::LightBrowserPane*>(light.get()));
    }

    // Where the engine can run: as root only with its sandbox off, which it would refuse to start there
    // (ending the whole program).
    void engineRefusal_data() {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QByteArray>("disableSandbox");
        QTest::addColumn<QByteArray>("chromiumFlags");
        QTest::addColumn<bool>("refused");
        QTest::newRow("root, sandbox on") << true << QByteArray() << QByteArray() << true;
        QTest::newRow("root, QTWEBENGINE_DISABLE_SANDBOX=1") << true << QByteArray("1") << QByteArray() << false;
        QTest::newRow("root, --no-sandbox among the flags")
            << true << QByteArray() << QByteArray("--disable-gpu  --no-sandbox") << false;
        QTest::newRow("root, other flags") << true << QByteArray() << QByteArray("--disable-gpu --no-sandboxes")
                                           << true;
        QTest::newRow("root, QTWEBENGINE_DISABLE_SANDBOX=0") << true << QByteArray("0") << QByteArray() << true;
        QTest::newRow("shop user") << false << QByteArray() << QByteArray() << false;
        QTest::newRow("shop user, sandbox off") << false << QByteArray("1") << QByteArray() << false;
    }
    void engineRefusal() {
        QFETCH(bool, root);
        QFETCH(QByteArray, disableSandbox);
        QFETCH(QByteArray, chromiumFlags);
        QFETCH(bool, refused);
        const QString why = ui::engineRefusal(ui::EngineEnvironment{root, disableSandbox, chromiumFlags});
        QCOMPARE(!why.isEmpty(), refused);
        if (refused)
            QVERIFY2(why.contains("root") && why.contains("QTWEBENGINE_DISABLE_SANDBOX=1"), qPrintable(why));
    }

    // As root with the sandbox on, no pane is the module's: the light pane serves from the start, and the log
    // says why.
    void asRootWithTheSandboxOnTheLightPaneServes() {
        if (!ui::EngineEnvironment::current().root)
            QSKIP("only a program running as root is kept from the engine");
        const QByteArray kept = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        ui::browsermodule::install(TEST_MODULE);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Las paginas se muestran sin el motor web \\(visor "
                                                              "sencillo\\): el programa corre como root"));
        std::unique_ptr<ui::BrowserPane> pane(ui::makeBrowserPane());
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", kept);
        ui::browsermodule::uninstall();
        QVERIFY(qobject_cast<ui::LightBrowserPane*>(pane.get()));
        QSignalSpy finished(pane.get(), &ui::BrowserPane::loadFinished);
        QVERIFY(pane->navigate(QUrl(web_.url("/pagina"))));
        QVERIFY(finished.wait(10000));
        QVERIFY(pane->pageText().contains("Pagina de informacion"));
    }

    // The installed layout (cmake --install): the program in bin/, the module in lib/vexa/. A file of another
    // version (or no module at all) beside the program is passed over for the module of the program's version
    // in the next folder; only when none is of the program's version is the first one refused, with its reason.
    // A program of this version is set in such a layout and run; it notes where the search took the module
    // from, the module found of another version, and whether the module loaded.
    void aModuleOfAnotherVersionIsPassedOverForTheNextFolder_data() {
        QTest::addColumn<QString>("inBin");    // "right", "other", "junk" or "" (none)
        QTest::addColumn<QString>("inLib");
        QTest::addColumn<QString>("installed"); // "bin", "lib" or ""
        QTest::addColumn<QString>("other");     // where a module of another version was found: "bin", "lib", ""
        QTest::addColumn<QString>("result");    // how the module loaded (a pattern)
        const QString loaded = "^modulo cargado$";
        const QString refusedBin = "bin/libvexa-webengine\\.so es de la version 0\\.0\\.0 y el programa de la";
        QTest::newRow("another version beside, this one in lib/vexa") << "other" << "right" << "lib" << "" << loaded;
        QTest::newRow("no module beside, this one in lib/vexa") << "junk" << "right" << "lib" << "" << loaded;
        QTest::newRow("this one beside, another in lib/vexa") << "right" << "other" << "bin" << "" << loaded;
        QTest::newRow("only lib/vexa") << "" << "right" << "lib" << "" << loaded;
        QTest::newRow("another version in both") << "other" << "other" << "bin" << "bin" << refusedBin;
        QTest::newRow("another version in lib/vexa only")
            << "" << "other" << "lib" << "lib"
            << "lib/vexa/libvexa-webengine\\.so es de la version 0\\.0\\.0 y el programa de la";
        QTest::newRow("none") << "" << "" << "" << "" << "^no se encontro libvexa-webengine\\.so en ";
    }
    void aModuleOfAnotherVersionIsPassedOverForTheNextFolder() {
        QFETCH(QString, inBin);
        QFETCH(QString, inLib);
        QFETCH(QString, installed);
        QFETCH(QString, other);
        QFETCH(QString, result);
        QTemporaryDir layout;
        QVERIFY(QDir(layout.path()).mkpath("bin"));
        QVERIFY(QDir(layout.path()).mkpath("lib/vexa"));
        const QString program = layout.filePath("bin/vexa");
        QVERIFY(QFile::copy(LAYOUT_PROGRAM, program));
        const QMap<QString, QString> folders{{"bin", layout.filePath("bin")}, {"lib", layout.filePath("lib/vexa")}};
        auto place = [&](const QString& what, const QString& folder) {
            const QString file = QDir(folders[folder]).filePath(ui::browsermodule::fileName());
            if (what == "right")
                QVERIFY(QFile::copy(TEST_MODULE, file));
            else if (what == "other")
                QVERIFY(QFile::copy(TEST_MODULE_OLD, file));
            else if (what == "junk") {
                QFile junk(file);
                QVERIFY(junk.open(QIODevice::WriteOnly));
                junk.write("esto no es un modulo");
            }
        };
        place(inBin, "bin");
        place(inLib, "lib");

        QProcess run;
        run.setWorkingDirectory(layout.path());
        run.start(program, {"--buscar"});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitCode(), 0);
        QFile ran(layout.filePath("ran.txt"));
        QVERIFY(ran.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(ran.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        const auto moduleIn = [&](const QString& folder) {
            return folder.isEmpty() ? QString() : QDir(folders[folder]).filePath(ui::browsermodule::fileName());
        };
        QCOMPARE(lines[0], "instalado: " + moduleIn(installed));
        QCOMPARE(lines[1], "otra version: " + (other.isEmpty() ? QString("ninguna") : "0.0.0 " + moduleIn(other)));
        QVERIFY2(lines[2].startsWith("nueva: "), qPrintable(lines[2]));
        QVERIFY2(lines[2].mid(7).contains(QRegularExpression(result)), qPrintable(lines[2]));
    }

    // In this test's own folder there is no module at all: no module of another version either.
    void noModuleIsNoModuleOfAnotherVersion() {
        QVERIFY(!ui::browsermodule::moduleOfAnotherVersion());
        QVERIFY(ui::browsermodule::installedPath().isEmpty());
    }

    void theProgramLinksNoWebEngineLibrary() {
        QProcess ldd;
        ldd.start("ldd", {VEXA_PROGRAM});
        QVERIFY(ldd.waitForFinished(30000));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(libraries.contains("libQt6Widgets"), qPrintable(libraries));
        QVERIFY2(!libraries.contains("WebEngine", Qt::CaseInsensitive), qPrintable(libraries));
    }

    // A module of another version found where the program looks, and none of its own: its version is told,
    // without loading it. One letter a folder: "-" none, "N" this version's module, "O" another version's,
    // "J" a file that is no module.
    void otherVersionFoundInTheFolders_data() {
        QTest::addColumn<QString>("folders");
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << "--"
                              << "";
        QTest::newRow("this version") << "N-"
                                      << "";
        QTest::newRow("another version") << "O-"
                                         << "0.0.0";
        QTest::newRow("another version, second folder") << "-O"
                                                        << "0.0.0";
        QTest::newRow("another, then this") << "ON"
                                            << "";
        QTest::newRow("this, then another") << "NO"
                                            << "";
        QTest::newRow("no module") << "J-"
                                   << "(ninguna)";
        QTest::newRow("no module, then another") << "JO"
                                                 << "(ninguna)";
    }
    void otherVersionFoundInTheFolders() {
        QFETCH(QString, folders);
        QFETCH(QString, found);
        QTemporaryDir root;
        QStringList paths;
        for (int i = 0; i < folders.size(); ++i) {
            const QString folder = root.filePath(QString::number(i));
            QVERIFY(QDir().mkpath(folder));
            paths << folder;
            const QString target = QDir(folder).filePath(ui::browsermodule::fileName());
            if (folders[i] == QLatin1Char('N'))
                QVERIFY(QFile::copy(TEST_MODULE, target));
            else if (folders[i] == QLatin1Char('O'))
                QVERIFY(QFile::copy(TEST_MODULE_OLD, target));
            else if (folders[i] == QLatin1Char('J')) {
                QFile junk(target);
                QVERIFY(junk.open(QIODevice::WriteOnly));
                junk.write("esto no es un modulo");
            }
        }
        const bool wasLoaded = ui::browsermodule::loaded();
        QCOMPARE(ui::browsermodule::otherVersionFound(paths), found);
        QCOMPARE(ui::browsermodule::loaded(), wasLoaded);
    }
};

int main(int argc, char** argv) {
    // As ./run starts the program as root: the engine's sandbox off (the module's panes are kept from a program
    // running as root with it on).
    if (ui::EngineEnvironment::current().root)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ui::browsermodule::install();
    sharedContextsBeforeTheApplication = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestBrowserModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_module.moc"
