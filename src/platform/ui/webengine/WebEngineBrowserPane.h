#pragma once

// The webengine folder holds the full web engine behind the browser pane (this file), built as a module of
// its own that the program loads when it first shows a page, so the program links no WebEngine library. It
// uses only platform/ui and platform/net.

#include "platform/ui/BrowserPane.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPrinter;
class QStackedLayout;
class QTimer;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace vexa::ui {

// The browser pane on the full web engine: pages with their style sheets and scripts, as a shop expects to
// see them. What it opens is kept to the same rules as the light pane: http and https addresses, and the
// local files the clerk chose; a page cannot reach local files, pop-ups open in the same pane, a download
// is written only where the clerk says and is never opened. Failures are shown in Spanish in the pane, which
// stays usable; nothing here waits on the page.
//
// Every pane shares one engine profile whose storage and cache live in the working folder ("navegador").
class WebEngineBrowserPane : public BrowserPane {
    Q_OBJECT
  public:
    explicit WebEngineBrowserPane(QWidget* parent = nullptr);
    ~WebEngineBrowserPane() override;

    // The profile every engine pane uses, made on first use under the working folder.
    static QWebEngineProfile* profile();
    // Where the profile keeps its storage and its cache: <working folder>/navegador.
    static QString storageFolder();

    void setProxy(const net::ProxySettings& proxy) override;
    // A page that has not finished loading after this long is stopped and reported (default 60 s).
    void setLoadTimeout(int ms);

    bool navigate(const QUrl& url) override;
    bool showFile(const QString& path) override;
    QUrl url() const override;
    bool isLoading() const override { return loading_; }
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

    QWebEngineView* view(); // made on first use
    QString errorText() const { return error_; } // why the last page could not be shown; empty when it was
    bool canGoBack() const;
    bool canGoForward() const;

    // The clerk's choices, replaceable so tests run without dialogs: a file to write (save as and downloads;
    // empty: cancelled), a text to look for (empty: cancelled), the printer (false: cancelled) and where a
    // message to the clerk goes (default: the clerk's message boxes).
    std::function<QString(const QString& suggested)> chooseSaveFile;
    std::function<QString()> askFindText;
    std::function<bool(QPrinter* printer)> choosePrinter;
    std::function<void(const QString& text)> tellClerk;

  signals:
    void saved(const QString& path, bool ok);   // save as or a download has ended
    void printed(bool ok);                      // a print job has ended
    void found(const QString& text, int count); // find: how many times the text is on the page

  private:
    class Page;
    void ensureView();
    void startLoad(const QUrl& url);
    void followQuietLoad(const QUrl& url);
    void applyProxy();
    void onLoading(const QWebEngineLoadingInfo& info);
    void onDownload(QWebEngineDownloadRequest* download);
    void fail(const QString& reason);
    void showNote(const QString& text);
    void showPage();
    void readText(bool ok);
    bool acceptable(const QUrl& url, bool mainFrame) const;
    QPrinter* printer();
    bool printerUsable(QPrinter* printer);
    void tell(const QString& text);
    static QString loadError(const QWebEngineLoadingInfo& info);

    QStackedLayout* stack_ = nullptr;
    QLabel* note_ = nullptr;
    QWebEngineView* view_ = nullptr;
    Page* page_ = nullptr;
    QTimer* loadTimer_ = nullptr;
    QTimer* readyPoll_ = nullptr;
    QUrl requested_;
    net::ProxySettings proxy_;
    bool proxyGiven_ = false; // the pane sets the engine's proxy only once it has been told one
    int proxyAnswers_ = 0;
    bool loading_ = false;
    bool printing_ = false;
    QString text_;
    QString error_;
    QSet<QUrl> chosenFiles_;
    QString savingTo_;
    QPrinter* printer_ = nullptr;
};

} // namespace vexa::ui
