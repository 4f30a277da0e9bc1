// The information browser of the main window (the light pane): pages and their pictures through the HTTP
// client against the HTTP double, no scripts, only http/https and the files the clerk chose.
#include "fakes/HttpDouble.h"
#include "platform/ui/BrowserPane.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;

namespace {
// Encodes the picture in memory, so no image file is needed. Its 4 x 3 size is what the page test
// and the local file test compare after decoding; change it here and both must follow.
QByteArray png() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// The HTTP double and the folder last for the whole run, while init and cleanup build and drop the
// pane around each test and each data row. Routes are set once; the request log is emptied every
// time, so counts start from zero.
class TestMainBrowser : public QObject {
    Q_OBJECT

    HttpDouble web_;
    // Files written here stay until the run ends, so each test uses its own file names.
    QTemporaryDir dir_;
    std::unique_ptr<ui::LightBrowserPane> pane_;

    // The log mixes pages and pictures, so requests are told apart by exact path.
    int requestsFor(const QString& path) {
        int n = 0;
        for (const auto& r : web_.requests())
            if (r.path() == path)
                ++n;
        return n;
    }

  private slots:
    void initTestCase() {
        QVERIFY(web_.listen() != 0);
        // The picture's address is relative: it reaches the double only if the pane resolves it
        // against the page's own address. The script would add a word that appears nowhere else,
        // which makes a run visible in the page text.
        web_.route("/pagina",
                   HttpResponse::ok("<html><body><h1>Hola</h1><img src=\"/logo.png\">"
                                    "<script>document.write('EJECUTADO')</script>"
                                    "<a href=\"/otra\">otra</a> <a href=\"file:///etc/hostname\">f</a>"
                                    "</body></html>",
                                    "text/html"));
        web_.route("/logo.png", HttpResponse::ok(png(), "image/png"));
        web_.route("/otra", HttpResponse::ok("<p>Segunda pagina</p>", "text/html"));
        web_.route("/grande", HttpResponse::oversize(5000));
        // In windows-1252 the single byte F3 is an accented o. Followed by "n" it is not valid
        // UTF-8, so the word comes out right only if the declared charset is used.
        web_.route("/latin", HttpResponse::ok("<html><head><meta charset=\"windows-1252\"></head><body>"
                                              "Informaci\xf3n</body></html>",
                                              "text/html"));
    }

    void init() {
        web_.clearRecords();
        pane_ = std::make_unique<ui::LightBrowserPane>();
        pane_->resize(400, 300);
        pane_->show();
    }
    void cleanup() { pane_.reset(); }

    void pageWithPicturesAndNoScript() {
        // The spy is connected before navigate, so that a load ending early is still counted.
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        QVERIFY(pane_->navigate(QUrl(web_.url("/pagina"))));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(pane_->pageText().contains("Hola"));
        QVERIFY(!pane_->pageText().contains("EJECUTADO"));
        QVERIFY(!pane_->pageText().contains("document.write"));
        // The picture has a request of its own, which may come after the page has finished, hence
        // the waiting compare.
        QTRY_COMPARE(requestsFor("/logo.png"), 1);
        // A lambda, because QTRY_VERIFY evaluates its expression again on each try and the
        // document must be asked afresh. The resource is kept under the absolute address, not the
        // "/logo.png" written in the page.
        auto picture = [this] {
            return pane_->view()->document()->resource(QTextDocument::ImageResource,
                                                       QUrl(web_.url("/logo.png")));
        };
        QTRY_VERIFY(picture().isValid());
        QCOMPARE(picture().value<QImage>().size(), QSize(4, 3));
        // The count is already 1, so a waiting compare would pass at once; the fixed pause gives a
        // repeated request time to arrive.
        QTest::qWait(50);
        QCOMPARE(requestsFor("/logo.png"), 1); // asked once
    }

    void linksOnlyToWebAddresses() {
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        pane_->navigate(QUrl(web_.url("/pagina")));
        QTRY_COMPARE(finished.count(), 1);
        // Emitting the view's signal takes the place of a mouse click. The address must still be
        // the page's after a file link.
        emit pane_->view()->anchorClicked(QUrl("file:///etc/hostname"));
        QCOMPARE(pane_->url(), QUrl(web_.url("/pagina")));
        emit pane_->view()->anchorClicked(QUrl("/otra")); // relative to the page
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(pane_->url(), QUrl(web_.url("/otra")));
        QVERIFY(pane_->pageText().contains("Segunda pagina"));
        QVERIFY(pane_->canGoBack());
    }

    void refusedAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << "file:///etc/hostname";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x";
        // The scheme is an accepted one here, so this row depends on the missing host alone.
        QTest::newRow("no host") << "http://";
    }
    void refusedAddresses() {
        QFETCH(QString, address);
        QVERIFY(!pane_->navigate(QUrl(address)));
        QVERIFY(pane_->pageText().contains("Solo se pueden abrir direcciones http o https."));
        QVERIFY(web_.requests().isEmpty());
    }

    void failuresAreShownNotOldPages_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("page larger than the pane takes") << "/grande";
        QTest::newRow("no such page") << "/no-existe";
    }
    void failuresAreShownNotOldPages() {
        QFETCH(QString, path);
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        // A good page goes first, so there is old text that could wrongly remain. Its 21 bytes
        // load before the limit drops to 1000, which "/grande" with 5000 then exceeds.
        pane_->navigate(QUrl(web_.url("/otra")));
        QTRY_COMPARE(finished.count(), 1);
        pane_->setPageLimit(1000);
        pane_->navigate(QUrl(web_.url(path)));
        QTRY_COMPARE(finished.count(), 2);
        // Entry 0 belongs to the first, good load; entry 1 is the failed one.
        QCOMPARE(finished.at(1).at(0).toBool(), false);
        QVERIFY(!pane_->errorText().isEmpty());
        QVERIFY(pane_->pageText().contains("No se pudo mostrar la pagina"));
        QVERIFY(!pane_->pageText().contains("Segunda pagina"));
    }

    void windows1252Page() {
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        pane_->navigate(QUrl(web_.url("/latin")));
        QTRY_COMPARE(finished.count(), 1);
        // C3 B3 is the UTF-8 form of the same letter the page sends as F3.
        QVERIFY(pane_->pageText().contains(QString::fromUtf8("Informaci\xc3\xb3n")));
    }

    void localFilesTheClerkChose() {
        const QString text = dir_.filePath("nota.txt");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<b>texto plano</b>");
        // Closing flushes QFile's buffer, so the pane reads the whole text from disk.
        f.close();
        QVERIFY(pane_->showFile(text));
        QCOMPARE(pane_->pageText(), QString("<b>texto plano</b>")); // a text file is shown as it is
        QCOMPARE(pane_->lastFolder(), dir_.path());

        const QString picture = dir_.filePath("foto.png");
        QFile p(picture);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(png());
        p.close();
        QVERIFY(pane_->showFile(picture));
        const QVariant image =
            pane_->view()->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture));
        QCOMPARE(image.value<QImage>().size(), QSize(4, 3));
        QVERIFY(!pane_->showFile(dir_.filePath("no-existe.html")));
        QVERIFY(web_.requests().isEmpty());
    }

    void saveAsWritesThePage() {
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        pane_->navigate(QUrl(web_.url("/otra")));
        QTRY_COMPARE(finished.count(), 1);
        const QString target = dir_.filePath("copia.html");
        // Answers in place of a file dialog, so the test runs unattended.
        pane_->chooseSaveFile = [&](const QString&) { return target; };
        pane_->saveAs();
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must hold the bytes as served, not HTML written out again by the text document.
        QCOMPARE(f.readAll(), QByteArray("<p>Segunda pagina</p>"));
    }

    void findSelectsTheText() {
        QSignalSpy finished(pane_.get(), &ui::BrowserPane::loadFinished);
        pane_->navigate(QUrl(web_.url("/otra")));
        QTRY_COMPARE(finished.count(), 1);
        pane_->askFindText = [] { return QString("pagina"); };
        pane_->find();
        QCOMPARE(pane_->view()->textCursor().selectedText(), QString("pagina"));
        pane_->clearSelection();
        QVERIFY(pane_->view()->textCursor().selectedText().isEmpty());
        pane_->selectAll();
        // Qt marks paragraph breaks in selectedText with U+2029; this page has one paragraph, so
        // plain text compares equal.
        QCOMPARE(pane_->view()->textCursor().selectedText(), QString("Segunda pagina"));
    }

    void typedAddresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<QString>("url");
        QTest::newRow("one word") << "vexa"
                                  << "http://www.vexa.com/"
                                  << "http://vexa";
        QTest::newRow("host with a dot") << "vexa.cr/x"
                                         << "http://vexa.cr/x"
                                         << "http://vexa.cr/x";
        QTest::newRow("whole address") << "https://vexa.cr"
                                       << "https://vexa.cr"
                                       << "https://vexa.cr";
        // Outer blanks go in both results, but only completeAddress adds the closing slash when
        // there is no path.
        QTest::newRow("blanks") << "  vexa.cr  "
                                << "http://vexa.cr/"
                                << "http://vexa.cr";
    }
    void typedAddresses() {
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        QFETCH(QString, url);
        QCOMPARE(ui::BrowserPane::completeAddress(typed), completed);
        QCOMPARE(ui::BrowserPane::typedUrl(typed), QUrl(url));
    }
};

QTEST_MAIN(TestMainBrowser)
#include "tst_main_browser.moc"
