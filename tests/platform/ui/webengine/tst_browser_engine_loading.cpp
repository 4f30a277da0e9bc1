// The web engine loaded the way the program loads it, by a program that links none of it: nothing of the
// engine before the first page; with the first page the module, the engine (the page's script and style
// sheet) and the drawing contexts it shares with the windows, without Qt's warnings about an engine loaded
// late. Run on an X server of its own (Xvfb) with the engine's sandbox off.
#include "fakes/HttpDouble.h"
#include "platform/WorkFolder.h"
#include "platform/ui/BrowserModule.h"

#include <QApplication>
#include <QFile>
#include <QOpenGLContext>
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

class TestBrowserEngineLoading : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    HttpDouble web_;

  private slots:
    void initTestCase() {
        QVERIFY(work_.isValid());
        workfolder::set(work_.path());
        QVERIFY(web_.listen() != 0);
        web_.route("/informacion",
                   HttpResponse::ok("<html><head><link rel=\"stylesheet\" href=\"/estilo.css\"></head><body>"
                                    "<p>Informacion de la tienda</p><script>document.body.insertAdjacentHTML("
                                    "'beforeend', '<p>Escrito por el script</p>');</script></body></html>",
                                    "text/html; charset=utf-8"));
        web_.route("/estilo.css", HttpResponse::ok("html, body { background-color: rgb(0, 128, 0); }", "text/css"));
    }

    void theEngineComesWithTheFirstPage() {
        QTest::failOnWarning(QRegularExpression("initialized from a plugin|must be set before QCoreApplication"));
        std::unique_ptr<ui::BrowserPane> pane(ui::makeBrowserPane());
        pane->resize(640, 480);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
        QVERIFY(!mapped("libQt6WebEngineCore"));
        QVERIFY(!mapped("libvexa-webengine"));
        QVERIFY(!QOpenGLContext::globalShareContext());

        QSignalSpy finished(pane.get(), &ui::BrowserPane::loadFinished);
        QVERIFY(pane->navigate(QUrl(web_.url("/informacion"))));
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.last().at(0).toBool());
        QVERIFY(ui::browsermodule::loaded());
        QVERIFY(mapped("libvexa-webengine"));
        QVERIFY(mapped("libQt6WebEngineCore"));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QVERIFY(QOpenGLContext::globalShareContext());
        QVERIFY(QOpenGLContext::globalShareContext()->isValid());

        // The page's script ran and its style sheet reached the screen.
        QTRY_VERIFY_WITH_TIMEOUT(pane->pageText().contains("Escrito por el script"), 10000);
        QVERIFY(pane->pageText().contains("Informacion de la tienda"));
        QTRY_COMPARE_WITH_TIMEOUT(pane->grab().toImage().pixelColor(320, 400), QColor(0, 128, 0), 10000);
    }
};

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As the program does before its application object.
    ui::browsermodule::install(ENGINE_MODULE);
    QApplication app(argc, argv);
    TestBrowserEngineLoading test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_engine_loading.moc"
