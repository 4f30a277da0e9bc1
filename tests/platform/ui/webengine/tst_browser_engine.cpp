// The browser pane on the full web engine, against the HTTP double (as the page server and as the proxy):
// scripts and style sheets run, the history moves, only http/https and the clerk's files are opened, a
// remote page cannot read a local file, failures are shown in Spanish and the pane stays usable, pop-ups stay
// in the pane, downloads and save-as go only where the clerk says, printing refuses an unknown printer.
// Run on an X server of its own (Xvfb) with the engine's sandbox off.
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "platform/ProcessMemory.h"
#include "platform/WorkFolder.h"
#include "platform/ui/BrowserModule.h"
#include "platform/ui/webengine/WebEngineBrowserPane.h"

#include <QApplication>
#include <QDirIterator>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <vector>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;
using ui::WebEngineBrowserPane;

namespace {

// The title says which half of the page ran: "Inicial" comes from the markup, and the script
// replaces it with "Script 5" (2 + 3 worked out by the engine). Reading "Script 5" therefore
// proves that the script was executed and not just loaded.
const QByteArray StyledPage = "<html><head><title>Inicial</title><link rel=\"stylesheet\" href=\"/estilo.css\">"
                              "</head><body><h1>Primera pagina</h1>"
                              "<script>document.title = 'Script ' + (2 + 3);</script></body></html>";
// The plain page the tests start from. It has no title and no script, and "pagina" occurs in it
// just once, which the find test relies on when it expects a count of 1.
const QByteArray SecondPage = "<html><body><p>Segunda pagina con texto</p></body></html>";


HttpResponse html(const QByteArray& body) {
    return HttpResponse::ok(body, "text/html; charset=utf-8");
}

} // namespace

// Both doubles and the work folder live as long as the test object, while init() and cleanup()
// give each test, and each row of a data table, a new pane. The engine's profile and its proxy
// state belong to the process, so they carry over from one test to the next and the order of the
// slots matters. The tests drive the pane through its callbacks (tellClerk, chooseSaveFile,
// choosePrinter, askFindText), which take the place of dialogs, and then wait for its signals,
// since the engine works asynchronously.
class TestBrowserEngine : public QObject {
    Q_OBJECT

    QString home_;
    QTemporaryDir work_;
    HttpDouble web_;
    std::unique_ptr<WebEngineBrowserPane> pane_;
    QStringList told_;
    QString secretFile_;
    HttpDouble proxy_;
    // Filled in by initTestCase(), which QtTest runs before it asks for the rows of the failure
    // table, so the address built there has the real port.
    quint16 closedPort_ = 0;

    // Loads an address and waits for the pane to say how it went.
    bool load(const QUrl& url) {
        // A false result can mean three things: the pane refused the address, no signal came
        // within 20 seconds, or the load ended in failure. Tests that expect false go on to check
        // errorText() or pageText() to tell them apart.
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        if (!pane_->navigate(url))
            return false;
        if (!finished.wait(20000))
            return false;
        return finished.last().at(0).toBool();
    }

    QVariant evaluate(const QString& script) {
        QVariant result;
        bool done = false;
        // The call returns at once and the value arrives later through the event loop, so the
        // function keeps the loop turning until the callback sets done.
        pane_->view()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        // After 10 seconds without an answer the caller gets this text in place of an empty value,
        // so that a failed comparison says what happened.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("sin respuesta");
        return result;
    }

    QString title() const { return pane_->view()->page()->title(); }

    // Only the password varies between callers. The port is read from the proxy double, so it must
    // already be listening when this is called.
    net::ProxySettings proxySettings(const QString& password) const {
        net::ProxySettings settings;
        settings.use = true;
        settings.host = "127.0.0.1";
        settings.port = proxy_.port();
        settings.user = "cajero";
        settings.password = password;
        return settings;
    }

  public:
    explicit TestBrowserEngine(const QString& home) : home_(home) {}

  private slots:
    void initTestCase() {
        QVERIFY(work_.isValid());
        // Set before the first engine pane exists, because the engine's profile keeps its storage
        // under this folder, as the last test verifies.
        workfolder::set(work_.path());
        closedPort_ = fakes::AuthServerDouble::refusedPort();
        QVERIFY(web_.listen() != 0);
        // The terminal's proxy, which the engine takes when it starts (the pages of 127.0.0.1 never go
        // through a proxy).
        QVERIFY(proxy_.listen() != 0);
        // From here on the proxy answers 407 to requests without these credentials. The proxy test
        // depends on that to see the engine ask for them.
        proxy_.requireProxyAuth("cajero", "secreto");
        proxy_.route("/por-proxy", html("<html><body><p>Pagina por el proxy</p></body></html>"));
        {
            // A pane made just to start the engine. The proxy is set before the view is asked for,
            // since the engine takes it at its start; the block then ends, so that no test shares
            // this pane.
            WebEngineBrowserPane first;
            first.setProxy(proxySettings("secreto"));
            QVERIFY(first.view() != nullptr);
        }
        web_.route("/uno", html(StyledPage));
        web_.route("/estilo.css", HttpResponse::ok("body { background-color: rgb(0, 128, 0); }", "text/css"));
        web_.route("/dos", html(SecondPage));
        // 150 paragraphs run well past one printed sheet, which gives the preview test a document
        // of some weight to measure.
        QByteArray longPage = "<html><body>";
        for (int i = 1; i <= 150; ++i)
            longPage += "<p>Linea " + QByteArray::number(i) + " de una pagina larga</p>";
        web_.route("/larga", html(longPage + "</body></html>"));
        // Accepts the request and never answers, so the pane's own load timeout is what has to end
        // it.
        web_.route("/mudo", HttpResponse::silent());
        // The window is opened by the script as the page loads, with no click from the user.
        web_.route("/emergente", html("<html><body><p>Con ventana</p>"
                                      "<script>window.open('/dos', '_blank');</script></body></html>"));
        // The attachment header makes the engine treat the answer as a download and not as a page,
        // and its file name is what the pane should suggest to the clerk.
        HttpResponse file = HttpResponse::ok("codigo;monto\r\n1;2500\r\n", "text/csv");
        file.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"lista.csv\"")));
        web_.route("/archivo", file);

        secretFile_ = work_.filePath("secreto.txt");
        QFile secret(secretFile_);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("CLAVE-LOCAL-123");
        secret.close();
        // The encoded form keeps characters such as spaces from breaking the address inside the
        // script.
        const QByteArray fileUrl = QUrl::fromLocalFile(secretFile_).toEncoded();
        // The page tries to read the file in two ways and reports through its title. If fetch is
        // rejected, the second handler tries a synchronous XMLHttpRequest; if that throws as well,
        // the title becomes "BLOQUEADO". A successful read by either way gives "LEIDO " followed
        // by the contents, so a leak shows up in the failure message.
        web_.route("/lector", html("<html><body><p>Lector</p><script>"
                                   "function done(t) { document.title = t; }"
                                   "fetch('" + fileUrl + "').then(r => r.text()).then("
                                   "  t => done('LEIDO ' + t),"
                                   "  () => {"
                                   "    try {"
                                   "      var x = new XMLHttpRequest();"
                                   "      x.open('GET', '" + fileUrl + "', false); x.send();"
                                   "      done('LEIDO ' + x.responseText);"
                                   "    } catch (e) { done('BLOQUEADO'); }"
                                   "  });"
                                   "</script></body></html>"));
    }

    void init() {
        // The records start empty for each row, which lets the proxy test demand that the page
        // server received nothing at all.
        web_.clearRecords();
        told_.clear();
        pane_ = std::make_unique<WebEngineBrowserPane>();
        // Messages for the clerk are collected here in place of being shown, so a test can check
        // their number as well as their text.
        pane_->tellClerk = [this](const QString& text) { told_ << text; };
        pane_->resize(800, 600);
        pane_->show();
    }
    // QtTest calls this even when a test stopped halfway, so a pane never reaches the next test
    // with callbacks that refer to the previous one's local variables.
    void cleanup() { pane_.reset(); }

    // The other tests build the engine pane directly; this one goes through the factory, which
    // hands out a wrapper. The engine pane is looked for inside the wrapper only after navigate(),
    // because the first page is what brings the module in.
    void theWindowsGetTheEnginePaneThroughTheModule() {
        std::unique_ptr<ui::BrowserPane> pane(ui::makeBrowserPane());
        auto* wrapper = qobject_cast<ui::ModuleBrowserPane*>(pane.get());
        QVERIFY(wrapper);
        QSignalSpy finished(pane.get(), &ui::BrowserPane::loadFinished);
        QVERIFY(pane->navigate(QUrl(web_.url("/uno"))));
        QVERIFY(ui::browsermodule::loaded());
        QVERIFY(qobject_cast<WebEngineBrowserPane*>(wrapper->pane()));
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.last().at(0).toBool());
        QVERIFY(pane->pageText().contains("Primera pagina"));

        // With no module installed the factory falls back to the light pane. The install at the
        // end puts the factory back as main() left it.
        ui::browsermodule::uninstall();
        std::unique_ptr<ui::BrowserPane> light(ui::makeBrowserPane());
        QVERIFY(qobject_cast<ui::LightBrowserPane*>(light.get()));
        ui::browsermodule::install(ENGINE_MODULE);
    }

    void scriptsAndStyleRunAndTheHistoryMoves() {
        QVERIFY(load(QUrl(web_.url("/uno"))));
        QCOMPARE(title(), QString("Script 5")); // set by the page's script
        // The computed style is green only if the sheet was fetched as well as applied, since the
        // page's markup names no colour.
        QCOMPARE(evaluate("getComputedStyle(document.body).backgroundColor").toString(),
                 QString("rgb(0, 128, 0)")); // from its style sheet
        QVERIFY(pane_->pageText().contains("Primera pagina"));

        QVERIFY(load(QUrl(web_.url("/dos"))));
        QVERIFY(pane_->pageText().contains("Segunda pagina con texto"));
        QVERIFY(pane_->canGoBack());
        // One spy serves both moves: each wait() needs a signal beyond those already recorded, so
        // the one from going back cannot satisfy the wait for going forward.
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        pane_->back();
        QVERIFY(finished.wait(20000));
        QCOMPARE(pane_->url(), QUrl(web_.url("/uno")));
        QCOMPARE(title(), QString("Script 5"));
        QVERIFY(pane_->pageText().contains("Primera pagina"));
        QVERIFY(pane_->canGoForward());
        pane_->forward();
        QVERIFY(finished.wait(20000));
        QCOMPARE(pane_->url(), QUrl(web_.url("/dos")));
        QVERIFY(pane_->pageText().contains("Segunda pagina con texto"));
        QVERIFY(!pane_->canGoForward());
    }

    void onlyWebAddressesAreOpened_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("local file typed in the address entry") << "file:///etc/hostname";
        QTest::newRow("script") << "javascript:document.title='x'";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x";
        QTest::newRow("data") << "data:text/html,<b>x</b>";
    }
    void onlyWebAddressesAreOpened() {
        QFETCH(QString, typed);
        // A page is loaded first so that the refusal has something to leave in place: the text
        // shown becomes the message while url() still gives /dos.
        QVERIFY(load(QUrl(web_.url("/dos"))));
        web_.clearRecords();
        // navigate() is called directly because the refusal is its return value. Through load() it
        // would look the same as a page that failed to load.
        QVERIFY(!pane_->navigate(ui::BrowserPane::typedUrl(typed)));
        QCOMPARE(pane_->pageText(), QString("Solo se pueden abrir direcciones http o https."));
        QCOMPARE(pane_->url(), QUrl(web_.url("/dos")));
        QVERIFY(!pane_->isLoading());
        // The pane stays usable.
        QVERIFY(load(QUrl(web_.url("/uno"))));
        QVERIFY(pane_->pageText().contains("Primera pagina"));
    }

    void aRemotePageCannotReadALocalFile() {
        QList<QUrl> shown;
        // Every address the pane announces is kept, so that a brief visit to the file is noticed
        // even if another page has replaced it by the end.
        connect(pane_.get(), &ui::BrowserPane::urlChanged, this, [&](const QUrl& url) { shown << url; });
        QVERIFY(load(QUrl(web_.url("/lector"))));
        // Waits for either outcome, so that a successful read fails on the comparison below, with
        // the contents in view, and not on a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(title() == "BLOQUEADO" || title().startsWith("LEIDO"), 10000);
        QCOMPARE(title(), QString("BLOQUEADO"));

        // Nor by sending the pane there.
        evaluate("location.href = '" + QUrl::fromLocalFile(secretFile_).toString() + "'; 1");
        QVERIFY(load(QUrl(web_.url("/dos"))));
        // Loading /dos first gives the attempted move time to take effect; after that neither the
        // addresses announced nor the text shown may come from the local file.
        for (const QUrl& url : shown)
            QVERIFY2(!url.isLocalFile(), qPrintable(url.toString()));
        QVERIFY(!pane_->pageText().contains("CLAVE-LOCAL-123"));
    }

    void aFileTheClerkChoseIsShown() {
        const QString note = work_.filePath("nota.html");
        QFile f(note);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>Nota local del cajero</p><script>document.title = 'local';</script></body></html>");
        f.close();
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        // showFile() is the way in for local files, whereas navigate() refuses the same kind of
        // address when it is typed. It also records the file's folder, which lastFolder() returns.
        QVERIFY(pane_->showFile(note));
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.last().at(0).toBool());
        QVERIFY(pane_->pageText().contains("Nota local del cajero"));
        QCOMPARE(pane_->lastFolder(), work_.path());
        QCOMPARE(pane_->url(), QUrl::fromLocalFile(note));

        // A missing file is reported by the return value and in the pane itself, with no signal to
        // wait for.
        QVERIFY(!pane_->showFile(work_.filePath("no-existe.html")));
        QVERIFY(pane_->pageText().contains("No se pudo leer el archivo."));
    }

    void failuresAreShownInSpanishAndThePaneStaysUsable_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("connection refused")
            << QString("http://127.0.0.1:%1/x").arg(closedPort_)
            << net::HttpClient::errorText(net::HttpClient::Error::Network);
        // This path has no route, so the double answers it with 404. The pane must treat that as a
        // failure even though an answer arrived.
        QTest::newRow("HTTP error") << web_.url("/no-existe") << "(HTTP 404)";
        QTest::newRow("page that never comes")
            << web_.url("/mudo") << net::HttpClient::errorText(net::HttpClient::Error::OpenTimeout);
    }
    void failuresAreShownInSpanishAndThePaneStaysUsable() {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QVERIFY(load(QUrl(web_.url("/dos"))));
        // Well below the 20000 that load() waits: for the silent page the pane gives up at 1500
        // and reports the failure itself, so errorText() holds the reason. With a longer limit
        // load() would return false first, with no reason to check.
        pane_->setLoadTimeout(1500);
        QVERIFY(!load(QUrl(address)));
        pane_->setLoadTimeout(60000); // the next page has all the time it needs, however busy the machine
        QVERIFY(!pane_->isLoading());
        QVERIFY2(pane_->errorText().contains(reason), qPrintable(pane_->errorText()));
        // The failure takes the place of the earlier page and names the address that failed. Text
        // left over from /dos would make the clerk believe that the new page had loaded.
        QVERIFY(pane_->pageText().startsWith("No se pudo mostrar la pagina"));
        QVERIFY(pane_->pageText().contains(address));
        QVERIFY(!pane_->pageText().contains("Segunda pagina"));
        QVERIFY(load(QUrl(web_.url("/uno"))));
        QVERIFY(pane_->errorText().isEmpty());
        QVERIFY(pane_->pageText().contains("Primera pagina"));
    }

    void aPopUpOpensInTheSamePane() {
        // Counted with the pane already on screen, so any extra window opened for the pop-up makes
        // the final count differ.
        const int windows = QApplication::topLevelWidgets().size();
        QVERIFY(load(QUrl(web_.url("/emergente"))));
        // load() returns when the first page finishes, which can be before the pop-up's address
        // has taken over, hence the retries.
        QTRY_COMPARE_WITH_TIMEOUT(pane_->url(), QUrl(web_.url("/dos")), 10000);
        QTRY_VERIFY(pane_->pageText().contains("Segunda pagina con texto"));
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    }

    void aDownloadGoesOnlyWhereTheClerkSays() {
        QVERIFY(load(QUrl(web_.url("/dos"))));
        QStringList suggested;
        const QString target = work_.filePath("descargas/mi-lista.csv");
        QVERIFY(QDir().mkpath(work_.filePath("descargas")));
        // The name is recorded before the size is tested, so the first call sees size 1 and
        // returns an empty string, which the pane takes as a cancel. The second call sees 2 and
        // returns the target.
        pane_->chooseSaveFile = [&](const QString& name) {
            suggested << name;
            return suggested.size() == 1 ? QString() : target; // cancelled the first time
        };
        QSignalSpy saved(pane_.get(), &WebEngineBrowserPane::saved);
        // load() is not used, since a download leaves the current page in place; the call to
        // chooseSaveFile is the event to wait for.
        pane_->navigate(QUrl(web_.url("/archivo")));
        QTRY_COMPARE_WITH_TIMEOUT(suggested.size(), 1, 10000);
        QCOMPARE(suggested.first(), QString("lista.csv"));
        QTRY_VERIFY(!pane_->isLoading());
        QVERIFY(QDir(work_.filePath("descargas")).isEmpty());

        pane_->navigate(QUrl(web_.url("/archivo")));
        QVERIFY(saved.wait(10000));
        // The signal carries the path written and then whether the writing succeeded.
        QCOMPARE(saved.last().at(0).toString(), target);
        QCOMPARE(saved.last().at(1).toBool(), true);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("codigo;monto\r\n1;2500\r\n"));
        // The page shown stays; nothing else was written.
        QCOMPARE(pane_->url(), QUrl(web_.url("/dos")));
        QCOMPARE(QDir(work_.filePath("descargas")).entryList(QDir::Files), QStringList{"mi-lista.csv"});
    }

    void saveAsWritesThePageWhereTheClerkSays() {
        QVERIFY(load(QUrl(web_.url("/dos"))));
        const QString target = work_.filePath("copia.html");
        QString suggested;
        pane_->chooseSaveFile = [&](const QString& name) {
            suggested = name;
            return target;
        };
        QSignalSpy saved(pane_.get(), &WebEngineBrowserPane::saved);
        pane_->saveAs();
        QVERIFY(saved.wait(10000));
        // The page has no title and its address ends in /dos, which gives the suggested name.
        QCOMPARE(suggested, QString("dos"));
        QCOMPARE(saved.last().at(0).toString(), target);
        QVERIFY(saved.last().at(1).toBool());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Looks for the text and does not compare the whole file, because the engine may write the
        // markup in its own way.
        QVERIFY(f.readAll().contains("Segunda pagina con texto"));
    }

    // In this order: credentials the proxy refused are not remembered, the right ones are.
    void pagesGoThroughTheTerminalsProxy_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("shown");
        QTest::newRow("credentials refused") << "otra" << false;
        QTest::newRow("credentials after the proxy asks") << "secreto" << true;
    }
    void pagesGoThroughTheTerminalsProxy() {
        QFETCH(QString, password);
        QFETCH(bool, shown);
        proxy_.clearRecords();
        pane_->setProxy(proxySettings(password));
        // A name that is never looked up here: the proxy fetches it.
        QCOMPARE(load(QUrl("http://informacion.vexa.test/por-proxy")), shown);

        QVERIFY(!proxy_.requests().isEmpty());
        // A client sends the full address in the request line when it talks to a proxy, and just
        // the path when it talks to the server itself.
        QVERIFY(proxy_.requests().first().absoluteForm());
        QCOMPARE(proxy_.requests().first().host(), QString("informacion.vexa.test"));
        QVERIFY(!proxy_.requests().first().hasHeader("Proxy-Authorization")); // only after the 407
        QVERIFY(proxy_.proxyCredentials().contains(qMakePair(QString("cajero"), password)));
        // The exchange in both rows is a request without credentials, the 407, then one attempt
        // with them. A second attempt with "otra" would mean that the pane keeps offering a
        // password already refused.
        QCOMPARE(proxy_.proxyCredentials().count(qMakePair(QString("cajero"), password)), 1); // not again and again
        if (shown) {
            QVERIFY(pane_->pageText().contains("Pagina por el proxy"));
        } else {
            QCOMPARE(pane_->errorText(), net::HttpClient::errorText(net::HttpClient::Error::ProxyAuth));
            QVERIFY(pane_->pageText().startsWith("No se pudo mostrar la pagina"));
        }
        // The page server was never contacted, so what was shown came from the proxy.
        QVERIFY(web_.requests().isEmpty());
    }

    void printingRefusesAnUnknownPrinterAndPrintsToTheChosenFile() {
        QVERIFY(load(QUrl(web_.url("/dos"))));
        QSignalSpy printed(pane_.get(), &WebEngineBrowserPane::printed);
        // Returning true stands for a clerk who accepted the print dialog. The refusal comes
        // before print() returns, which is why told_ is checked without waiting.
        pane_->choosePrinter = [](QPrinter* printer) {
            printer->setPrinterName("ImpresoraQueNoExiste");
            return true;
        };
        pane_->print();
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_.first().startsWith("No se encontro la impresora"), qPrintable(told_.first()));
        QCOMPARE(printed.count(), 0);

        const QString pdf = work_.filePath("pagina.pdf");
        pane_->choosePrinter = [pdf](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        };
        pane_->print();
        QVERIFY(printed.wait(20000));
        QVERIFY(printed.last().at(0).toBool());
        // The engine prints the page as pictures: the file is a PDF of one page.
        QProcess info;
        // Needs the pdfinfo tool on the machine. The word boundary in the pattern keeps a count
        // such as 12 from passing as 1.
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(10000));
        QVERIFY(QString::fromLatin1(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));
        // Still the one message from the unknown printer: the second printing told the clerk
        // nothing.
        QCOMPARE(told_.size(), 1);
    }

    // The preview of a page draws it at the screen's resolution (at a printer's, a page took more than half a
    // gigabyte) and gives the memory back once it closes.
    void thePreviewTakesLittleMemoryAndGivesItBack() {
        QVERIFY(load(QUrl(web_.url("/larga"))));
        const qint64 before = systemos::residentKiB();
        qint64 during = -1;
        int pages = 0;
        QTimer poll;
        poll.setInterval(50);
        // printPreview() blocks in its own event loop, so the measuring has to be done by a timer
        // started beforehand. Each tick looks for the modal dialog and its preview widget, and
        // returns until there are pages. Then it takes the reading, stops itself and closes the
        // dialog, which lets printPreview() return.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
            if (!preview || preview->pageCount() == 0)
                return; // not drawn yet
            pages = preview->pageCount();
            during = systemos::residentKiB();
            poll.stop();
            dialog->reject();
        });
        poll.start();
        // Keeps the run from hanging if the preview never draws a page: after 60 seconds whatever
        // dialog is open is closed, pages is still 0 and the check below fails with its message.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, this, [] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        giveUp.start(60000);
        pane_->printPreview(); // returns once the preview is closed
        const qint64 after = systemos::residentKiB();
        QVERIFY2(pages > 0, "the preview showed no page");
        qInfo("memoria residente: %lld KiB antes de la vista previa, %lld KiB con ella (%d paginas), %lld KiB al cerrarla",
              before, during, pages, after);
        // The readings are in KiB, so the limits are 150 MiB more while the preview is open and 60
        // MiB more once it is closed, both measured from the reading taken before it opened.
        QVERIFY2(during - before < 150 * 1024, qPrintable(QString("la vista previa tomo %1 KiB").arg(during - before)));
        QVERIFY2(after - before < 60 * 1024, qPrintable(QString("al cerrar quedan %1 KiB").arg(after - before)));
        QVERIFY(told_.isEmpty());
    }

    void selectionAndFind() {
        QVERIFY(load(QUrl(web_.url("/dos"))));
        QWebEnginePage* page = pane_->view()->page();
        pane_->selectAll();
        // The selection changes asynchronously, so both this check and the one after clearing it
        // are retried.
        QTRY_VERIFY(page->selectedText().contains("Segunda pagina con texto"));
        pane_->clearSelection();
        QTRY_VERIFY(!page->hasSelection());

        QSignalSpy found(pane_.get(), &WebEngineBrowserPane::found);
        pane_->askFindText = [] { return QString("pagina"); };
        pane_->find();
        QVERIFY(found.wait(10000));
        // The second argument is the number of matches: 1 for "pagina" in the text of /dos, and 0
        // for the phrase that is not there.
        QCOMPARE(found.last().at(1).toInt(), 1);
        pane_->askFindText = [] { return QString("no aparece"); };
        pane_->find();
        QVERIFY(found.wait(10000));
        QCOMPARE(found.last().at(1).toInt(), 0);
    }

    void theEnginesStorageIsInTheWorkingFolder() {
        QVERIFY(load(QUrl(web_.url("/uno"))));
        QWebEngineProfile* profile = pane_->view()->page()->profile();
        // Panes must share the one profile. A page on a profile of its own would keep its data
        // somewhere the checks below never look.
        QCOMPARE(profile, WebEngineBrowserPane::profile());
        const QString root = QDir(work_.path()).filePath("navegador");
        QVERIFY(profile->persistentStoragePath().startsWith(root));
        QVERIFY(profile->cachePath().startsWith(root));
        QVERIFY(QFileInfo(root).isDir());
        // Masks out all but the read permissions of group and others and expects nothing left: a
        // folder with mode 0700 passes, one with 0755 fails.
        QCOMPARE(QFileInfo(root).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        // What the pages leave (cache, storage) is there, and nothing of the engine's is in the home folder.
        QStringList cached;
        QDirIterator inCache(profile->cachePath(), QDir::Files, QDirIterator::Subdirectories);
        while (inCache.hasNext())
            cached << inCache.next();
        QVERIFY(!cached.isEmpty());
        // Hidden entries have to be included, because programs usually keep their data in folders
        // such as .cache, which the iterator would otherwise not enter.
        QDirIterator inHome(home_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (inHome.hasNext()) {
            const QString path = inHome.next();
            QVERIFY2(!path.contains("QtWebEngine") && !path.contains("vexa"), qPrintable(path));
        }
    }
};

// The environment is set before the application object exists and before any pane starts the
// engine, since both read it as they start.
int main(int argc, char** argv) {
    // As ./run starts the engine as root: without its sandbox, and without a GPU on the X server of the test.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // A home folder of its own, to see that the engine leaves nothing there.
    QTemporaryDir home;
    // QtTest receives the original arguments further down, while the engine's own go into a
    // separate list, so the test runner never meets options it does not know.
    qputenv("HOME", home.path().toLocal8Bit());
    // The module as the program loads it (this test links it as well, to reach the engine pane's own members).
    ui::browsermodule::install(ENGINE_MODULE);
    // No host name is ever looked up: only 127.0.0.1 is reached (named pages come through the proxy double).
    std::vector<char*> appArgs{argv[0], const_cast<char*>("--webEngineArgs"),
                               const_cast<char*>("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1")};
    // QApplication keeps a reference to this count and uses the list as well, so both must outlive
    // it; as locals declared earlier, they do.
    int appArgc = int(appArgs.size());
    QApplication app(appArgc, appArgs.data());
    // Declared after the application so that it is destroyed first: a widget may not outlive the
    // QApplication.
    TestBrowserEngine test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_engine.moc"
