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
    ui::browsermodule::install();
    sharedContextsBeforeTheApplication = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestBrowserModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_module.moc"
