#pragma once

#include "platform/net/HttpClient.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <functional>

class QPrinter;

namespace vexa::ui {

// An embedded web browser as the windows use it: show an address, move in the history, and the commands of
// the main window's browser bar. Only http and https addresses are fetched; a local file is shown only when
// the clerk chose it (showFile). The light pane below is used where no full web engine is built.
class BrowserPane : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    // Shows an http/https address (anything else is refused with a note in the pane; false then).
    virtual bool navigate(const QUrl& url) = 0;
    // Shows a local file the clerk chose in a file dialog: web pages, text, XML, mail and pictures.
    virtual bool showFile(const QString& path) = 0;
    virtual QUrl url() const = 0;
    virtual bool isLoading() const = 0;
    virtual QString pageText() const = 0; // the text the pane shows (for the clerk's copy and the tests)
    // The terminal's proxy switch, address and credentials, for the pages fetched from now on.
    virtual void setProxy(const net::ProxySettings& proxy) = 0;

    // The browser bar's commands.
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void saveAs() = 0;
    virtual void print() = 0;
    virtual void printPreview() = 0;
    virtual void pageSetup() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void selectAll() = 0;
    virtual void clearSelection() = 0;
    virtual void find() = 0;
    virtual void deleteSelection() = 0;
    // Told when its window is closing: stops what is under way.
    virtual void windowClosing() = 0;

    // The folder of the last local file shown (the file dialog starts there); empty until one is shown.
    QString lastFolder() const { return lastFolder_; }
    void setLastFolder(const QString& folder) { lastFolder_ = folder; }

    // Completes a typed address into a full one, the way Ctrl+Enter does in the address entry:
    // "vexa" -> "http://www.vexa.com/", "vexa.cr/x" -> "http://vexa.cr/x"; an address with a scheme is kept.
    static QString completeAddress(const QString& typed);
    // The address a typed text stands for (Enter in the address entry): with no scheme, http is assumed.
    static QUrl typedUrl(const QString& typed);
    static bool isWebUrl(const QUrl& url); // http or https with a host

  signals:
    void urlChanged(const QUrl& url);
    void loadStarted();
    void loadFinished(bool ok);

  protected:
    QString lastFolder_;
};

// The filter of the "Choose File to View" dialog of every browser pane's "..." button.
inline constexpr const char* FiltroVerArchivo =
    "HTML Files (*.htm *.html *.mht);;Text Files (*.txt);;"
    "Image Files (*.gif *.jpeg *.jpg *.png *.art *.au *.aiff *.xbm);;XML Files (*.xml);;EML Files (*.eml);;"
    "All Files (*)";

// Every window gets its browser pane here: the full web engine when the application has installed its maker
// (a build with the engine) and the engine can run in this process (engineRefusal), the light pane otherwise.
// No window needs to know which one it has.
using BrowserPaneMaker = std::function<BrowserPane*(QWidget* parent)>;
BrowserPane* makeBrowserPane(QWidget* parent = nullptr);

// What decides whether the web engine can run in a process: the engine refuses to start its sandbox as root
// and then ends the whole process, so as root it runs only with the sandbox off (QTWEBENGINE_DISABLE_SANDBOX
// set, or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS).
struct EngineEnvironment {
    bool root = false;
    QByteArray disableSandbox; // QTWEBENGINE_DISABLE_SANDBOX (empty: unset)
    QByteArray chromiumFlags;  // QTWEBENGINE_CHROMIUM_FLAGS
    static EngineEnvironment current(); // this process's
};
// Why the web engine must not be started there (in Spanish, for the log); empty when it can run.
QString engineRefusal(const EngineEnvironment& environment);
void setBrowserPaneMaker(BrowserPaneMaker maker); // an empty maker brings the light pane back

// The light pane: a read-only QTextBrowser that fetches pages and their pictures through the terminal's HTTP
// client and shows them without running any script. Links to http/https addresses are followed inside the
// pane; other links are ignored.
class LightBrowserPane : public BrowserPane {
    Q_OBJECT
  public:
    explicit LightBrowserPane(QWidget* parent = nullptr);
    ~LightBrowserPane() override;

    void setProxy(const net::ProxySettings& proxy) override;
    void setPageLimit(qint64 bytes);                // a larger page is an error (default 4 MB)
    void setTimeouts(int openMs, int inactivityMs);

    bool navigate(const QUrl& url) override;
    bool showFile(const QString& path) override;
    QUrl url() const override { return current_; }
    bool isLoading() const override;
    QString pageText() const override;

    void back() override;
    void forward() override;
    void reload() override;
    void stop() override;
    void saveAs() override;
    void print() override;
    void printPreview() override;
    void pageSetup() override;
    void cut() override;
    void copy() override;
    void undo() override;
    void redo() override;
    void selectAll() override;
    void clearSelection() override;
    void find() override;
    void deleteSelection() override;
    void windowClosing() override;

    QTextBrowser* view() const;
    QString errorText() const { return error_; } // why the last page could not be shown; empty when it was
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < history_.size(); }

    // The dialogs of save-as and find, replaceable so tests run without them: a file name (empty: cancelled)
    // and a text to look for (empty: cancelled).
    std::function<QString(const QString& suggested)> chooseSaveFile;
    std::function<QString()> askFindText;

  private:
    class View;
    void load(const QUrl& url, bool addToHistory);
    void onPage(const QByteArray& page);
    void onFailed(net::HttpClient::Error error, const QString& text);
    void showError(const QUrl& url, const QString& reason);
    void showHtml(const QString& html);
    void fetchNextImage();
    // Readies `client` for one fetch: default headers, the pane's proxy and time-outs, `maxSize` bytes.
    void prepare(net::HttpClient* client, qint64 maxSize);
    QVariant imageFor(const QUrl& url);
    static QString decode(const QByteArray& bytes);

    View* view_ = nullptr;
    net::HttpClient* pageClient_ = nullptr;
    net::HttpClient* imageClient_ = nullptr;
    net::ProxySettings proxy_;
    qint64 pageLimit_ = 4 * 1024 * 1024;
    int openTimeoutMs_ = 20000;
    int inactivityMs_ = 60000;

    QVector<QUrl> history_;
    int index_ = -1;
    QUrl current_;
    QUrl loading_;
    QByteArray pageBytes_; // the page as fetched (save as)
    QString html_;
    QString error_;

    QHash<QUrl, QImage> images_;
    QList<QUrl> pendingImages_;
    QUrl fetchingImage_;
    int imagesAsked_ = 0;
    QPointer<QPrinter> printer_;
    QPrinter* ownPrinter_ = nullptr;
};

} // namespace vexa::ui
