// The program started as root with the web engine's sandbox on (not through ./run, which turns it off): the
// engine would end the whole process at its first page, so it is not started. The pages show in the light
// pane and the log says why, once. The engine's module is installed as the program installs it; run on an X
// server of its own (Xvfb).
#include "fakes/HttpDouble.h"
#include "platform/WorkFolder.h"
#include "platform/ui/BrowserModule.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;

namespace {
bool mapped(const QByteArray& library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
} // namespace

class TestBrowserEngineRoot : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    HttpDouble web_;

  private slots:
    void initTestCase() {
        if (!ui::EngineEnvironment::current().root)
            QSKIP("only a program running as root is kept from the engine");
        QVERIFY(work_.isValid());
        workfolder::set(work_.path());
        QVERIFY(web_.listen() != 0);
        web_.route("/informacion", HttpResponse::ok("<html><body><p>Informacion de la tienda</p></body></html>",
                                                    "text/html; charset=utf-8"));
    }

    void thePagesShowInTheLightPane() {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Las paginas se muestran sin el motor web \\(visor sencillo\\): el "
                                                "programa corre como root .*QTWEBENGINE_DISABLE_SANDBOX=1"));
        for (int i = 0; i < 2; ++i) { // told once, for every pane
            std::unique_ptr<ui::BrowserPane> pane(ui::makeBrowserPane());
            pane->resize(640, 480);
            pane->show();
            QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
            QSignalSpy finished(pane.get(), &ui::BrowserPane::loadFinished);
            QVERIFY(pane->navigate(QUrl(web_.url("/informacion"))));
            QVERIFY(finished.wait(20000));
            QVERIFY(finished.last().at(0).toBool());
            QVERIFY(qobject_cast<ui::LightBrowserPane*>(pane.get()));
            QVERIFY(pane->pageText().contains("Informacion de la tienda"));
        }
        QVERIFY(!ui::browsermodule::loaded());
        QVERIFY(!mapped("libQt6WebEngineCore"));
    }
};

int main(int argc, char** argv) {
    // As a root shell without ./run has it: nothing turns the engine's sandbox off.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // As the program does before its application object.
    ui::browsermodule::install(ENGINE_MODULE);
    QApplication app(argc, argv);
    TestBrowserEngineRoot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_engine_root.moc"
