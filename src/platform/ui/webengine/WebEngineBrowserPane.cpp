#include "platform/ui/webengine/WebEngineBrowserPane.h"

#include "platform/Clerk.h"
#include "platform/WorkFolder.h"
#include "platform/net/HttpClient.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QNetworkProxy>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vexa::ui {

namespace {
constexpr int DefaultLoadTimeoutMs = 60000;
constexpr int CacheBytes = 50 * 1024 * 1024;
constexpr int ReadyPollMs = 100;
constexpr const char* Refused = "Solo se pueden abrir direcciones http o https.";

// The engine's network error numbers the pane tells apart.
constexpr int Aborted = -3;
constexpr int TimedOut = -7;
constexpr int ConnectionTimedOut = -118;
constexpr int TunnelFailed = -111;
constexpr int ProxyAuthUnsupported = -115;
constexpr int ProxyAuthRequested = -127;
constexpr int ProxyConnectionFailed = -130;
} // namespace

// The engine's page with the pane's rules: only the addresses the pane allows are followed, and a page
// opens no message box of its own over the terminal (an alert is dropped; a confirmation or a question is
// answered "no").
class WebEngineBrowserPane::Page : public QWebEnginePage {
  public:
    Page(QWebEngineProfile* profile, WebEngineBrowserPane* pane, QObject* parent)
        : QWebEnginePage(profile, parent), pane_(pane) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return pane_->acceptable(url, isMainFrame);
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

  private:
    WebEngineBrowserPane* pane_;
};

QString WebEngineBrowserPane::storageFolder() {
    return QDir(workfolder::get()).filePath(QStringLiteral("navegador"));
}

QWebEngineProfile* WebEngineBrowserPane::profile() {
    static QPointer<QWebEngineProfile> shared;
    if (shared)
        return shared;
    // Only the terminal's own user may look into what the pages left behind.
    const QString root = storageFolder();
    QDir().mkpath(root);
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A profile writes its first files where the user's data and cache folders are when it is made, before
    // it is told its own folders: for that moment, both are the working folder's.
    struct Folder {
        const char* name;
        QByteArray before;
        bool had;
    } folders[] = {{"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME"), qEnvironmentVariableIsSet("XDG_DATA_HOME")},
                   {"XDG_CACHE_HOME", qgetenv("XDG_CACHE_HOME"), qEnvironmentVariableIsSet("XDG_CACHE_HOME")}};
    for (const Folder& f : folders)
        qputenv(f.name, QFile::encodeName(root));
    // The engine keeps a default profile of its own as well: it writes nothing to disk.
    QWebEngineProfile* fallback = QWebEngineProfile::defaultProfile();
    fallback->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    fallback->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    shared = new QWebEngineProfile(QStringLiteral("vexa"), QCoreApplication::instance());
    for (const Folder& f : folders) {
        if (f.had)
            qputenv(f.name, f.before);
        else
            qunsetenv(f.name);
    }

    shared->setPersistentStoragePath(QDir(root).filePath(QStringLiteral("perfil")));
    shared->setCachePath(QDir(root).filePath(QStringLiteral("cache")));
    shared->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    shared->setHttpCacheMaximumSize(CacheBytes);
    shared->setHttpAcceptLanguage(QStringLiteral("es-CR,es;q=0.9"));

    QWebEngineSettings* s = shared->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true); // they open in the same pane
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false); // a dropped file is not a chosen one
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    return shared;
}

WebEngineBrowserPane::WebEngineBrowserPane(QWidget* parent) : BrowserPane(parent) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("BrowserNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    note_->setMargin(12);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack_->addWidget(note_);

    loadTimer_ = new QTimer(this);
    loadTimer_->setSingleShot(true);
    loadTimer_->setInterval(DefaultLoadTimeoutMs);
    connect(loadTimer_, &QTimer::timeout, this, [this] {
        if (!loading_)
            return;
        loading_ = false;
        readyPoll_->stop();
        if (page_)
            page_->triggerAction(QWebEnginePage::Stop);
        fail(net::HttpClient::errorText(net::HttpClient::Error::OpenTimeout));
    });
    readyPoll_ = new QTimer(this);
    readyPoll_->setInterval(ReadyPollMs);
    connect(readyPoll_, &QTimer::timeout, this, [this] {
        QPointer<WebEngineBrowserPane> self(this);
        page_->runJavaScript(QStringLiteral("document.readyState"), QWebEngineScript::ApplicationWorld,
                             [self](const QVariant& state) {
                                 if (!self || !self->readyPoll_->isActive() ||
                                     state.toString() != QLatin1String("complete"))
                                     return;
                                 self->readyPoll_->stop();
                                 self->loading_ = false;
                                 self->loadTimer_->stop();
                                 self->error_.clear();
                                 self->showPage();
                                 self->readText(true);
                             });
    });

    chooseSaveFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Guardar como"),
                                            QDir(workfolder::get()).filePath(suggested),
                                            QStringLiteral("Paginas HTML (*.htm *.html);;Paginas MHT (*.mht);;"
                                                           "Todos (*)"));
    };
    askFindText = [this]() {
        return QInputDialog::getText(this, QStringLiteral("Buscar"), QStringLiteral("Texto a buscar:"));
    };
    choosePrinter = [this](QPrinter* printer) {
        QPrintDialog dialog(printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    tellClerk = [](const QString& text) {
        clerk::defaultSink().show(text, QStringLiteral("Aviso"), clerk::Icon::Exclamation);
    };
}

WebEngineBrowserPane::~WebEngineBrowserPane() {
    if (view_) {
        disconnect(profile(), nullptr, this, nullptr);
        view_->disconnect(this);
        page_->disconnect(this);
    }
    delete printer_;
}

QWebEngineView* WebEngineBrowserPane::view() {
    ensureView();
    return view_;
}

void WebEngineBrowserPane::ensureView() {
    if (view_)
        return;
    if (proxyGiven_)
        applyProxy(); // before the engine's first request
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("BrowserView"));
    page_ = new Page(profile(), this, view_);
    view_->setPage(page_);
    stack_->addWidget(view_);

    connect(page_, &QWebEnginePage::loadingChanged, this, &WebEngineBrowserPane::onLoading);
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.isEmpty() || url.scheme() == QLatin1String("about"))
            return;
        emit urlChanged(url);
        const bool failedPage = url == requested_ && !error_.isEmpty(); // the note stays over it
        if (!loading_ && !failedPage)
            followQuietLoad(url);
    });
    // A pop-up opens in this pane, under the same rules as an address the clerk typed.
    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QUrl target = request.requestedUrl();
        if (!target.isEmpty() && target.scheme() != QLatin1String("about"))
            navigate(target);
    });
    connect(page_, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                page_->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page_, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl&, QAuthenticator* authenticator, const QString&) {
                // Given once per page: credentials the proxy refused are not sent again and again.
                if (proxy_.user.isEmpty() || proxyAnswers_ > 0) {
                    *authenticator = QAuthenticator(); // the page gives up
                    return;
                }
                ++proxyAnswers_;
                authenticator->setUser(proxy_.user);
                authenticator->setPassword(proxy_.password);
            });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                loading_ = false;
                loadTimer_->stop();
                fail(QStringLiteral("La pagina se cerro inesperadamente. Presione Recargar para verla de "
                                    "nuevo."));
            });
    connect(view_, &QWebEngineView::printFinished, this, [this](bool ok) {
        printing_ = false;
        if (!ok)
            tell(QStringLiteral("No se pudo imprimir la pagina."));
        emit printed(ok);
    });
    connect(profile(), &QWebEngineProfile::downloadRequested, this, &WebEngineBrowserPane::onDownload);
}

void WebEngineBrowserPane::setProxy(const net::ProxySettings& proxy) {
    proxy_ = proxy;
    proxyGiven_ = true;
    if (view_)
        applyProxy();
}

// The engine takes its proxy from the application's (when its profile starts; a later change reaches it after
// a while); the terminal's own connections choose theirs explicitly and do not follow it.
void WebEngineBrowserPane::applyProxy() {
    if (proxy_.usable())
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, proxy_.host.trimmed(), proxy_.port));
    else
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void WebEngineBrowserPane::setLoadTimeout(int ms) {
    loadTimer_->setInterval(ms);
}

bool WebEngineBrowserPane::acceptable(const QUrl& url, bool mainFrame) const {
    if (isWebUrl(url))
        return true;
    if (url.isLocalFile())
        return chosenFiles_.contains(url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("about"))
        return true; // about:blank
    // Frames a page draws from its own data.
    return !mainFrame && (scheme == QLatin1String("data") || scheme == QLatin1String("blob"));
}

bool WebEngineBrowserPane::navigate(const QUrl& url) {
    if (!isWebUrl(url)) {
        error_ = QString::fromLatin1(Refused);
        showNote(error_);
        return false;
    }
    if (proxy_.use && !proxy_.usable()) {
        error_ = net::HttpClient::errorText(net::HttpClient::Error::ProxyMissing);
        showNote(QStringLiteral("No se pudo mostrar la pagina\n\n%1\n\n%2").arg(url.toString(), error_));
        return false;
    }
    ensureView();
    startLoad(url);
    return true;
}

bool WebEngineBrowserPane::showFile(const QString& path) {
    const QFileInfo info(path);
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (!info.isFile() || !info.isReadable()) {
        error_ = QStringLiteral("No se pudo leer el archivo.");
        showNote(QStringLiteral("No se pudo mostrar la pagina\n\n%1\n\n%2").arg(info.absoluteFilePath(), error_));
        return false;
    }
    lastFolder_ = info.absolutePath();
    chosenFiles_.insert(url);
    ensureView();
    startLoad(url);
    return true;
}

void WebEngineBrowserPane::startLoad(const QUrl& url) {
    readyPoll_->stop();
    requested_ = url;
    loading_ = true;
    loadTimer_->start();
    page_->load(url);
}

// The engine reports no load of its own for a page that replaces another while that one is still loading
// (a page that sends the pane elsewhere, a pop-up) or for a page taken back from the history: the pane follows
// it until the page is complete, then reads its text as after any load.
void WebEngineBrowserPane::followQuietLoad(const QUrl& url) {
    requested_ = url;
    loading_ = true;
    loadTimer_->start();
    readyPoll_->start();
}

QUrl WebEngineBrowserPane::url() const {
    return page_ ? page_->url() : QUrl();
}

QString WebEngineBrowserPane::pageText() const {
    if (stack_->currentWidget() == note_)
        return note_->text();
    return text_;
}

bool WebEngineBrowserPane::canGoBack() const {
    return page_ && page_->history()->canGoBack();
}

bool WebEngineBrowserPane::canGoForward() const {
    return page_ && page_->history()->canGoForward();
}

void WebEngineBrowserPane::onLoading(const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        readyPoll_->stop();
        requested_ = info.url();
        loading_ = true;
        proxyAnswers_ = 0;
        loadTimer_->start();
        emit loadStarted();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        readyPoll_->stop();
        loading_ = false;
        loadTimer_->stop();
        error_.clear();
        showPage();
        readText(true);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // Stopped by the clerk, replaced by another address, or turned into a download: what is shown stays.
        loading_ = false;
        loadTimer_->stop();
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (!loading_ || (info.errorCode() == Aborted &&
                          info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain))
            return; // already reported (time-out), or given up for another address
        loading_ = false;
        loadTimer_->stop();
        fail(loadError(info));
        return;
    }
}

QString WebEngineBrowserPane::loadError(const QWebEngineLoadingInfo& info) {
    using E = net::HttpClient::Error;
    const int code = info.errorCode();
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        if (code == 407)
            return net::HttpClient::errorText(E::ProxyAuth);
        return net::HttpClient::errorText(E::HttpStatus) + QStringLiteral(" (HTTP %1)").arg(code);
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return QStringLiteral("El certificado de seguridad del sitio no es valido.");
    default:
        break;
    }
    if (code == TimedOut || code == ConnectionTimedOut)
        return net::HttpClient::errorText(E::OpenTimeout);
    if (code == ProxyAuthRequested || code == ProxyAuthUnsupported)
        return net::HttpClient::errorText(E::ProxyAuth);
    if (code == ProxyConnectionFailed || code == TunnelFailed)
        return QStringLiteral("No se pudo conectar con el proxy. Revise su direccion en la configuracion.");
    return net::HttpClient::errorText(E::Network);
}

void WebEngineBrowserPane::fail(const QString& reason) {
    error_ = reason;
    showNote(QStringLiteral("No se pudo mostrar la pagina\n\n%1\n\n%2")
                 .arg(requested_.toString(QUrl::RemoveUserInfo), reason));
    emit loadFinished(false);
}

void WebEngineBrowserPane::showNote(const QString& text) {
    note_->setText(text);
    stack_->setCurrentWidget(note_);
}

void WebEngineBrowserPane::showPage() {
    if (view_)
        stack_->setCurrentWidget(view_);
}

// The page's text is read once it has loaded (the engine gives it asynchronously); loadFinished follows.
void WebEngineBrowserPane::readText(bool ok) {
    QPointer<WebEngineBrowserPane> self(this);
    page_->toPlainText([self, ok](const QString& text) {
        if (!self)
            return;
        self->text_ = text;
        emit self->loadFinished(ok);
    });
}

void WebEngineBrowserPane::back() {
    if (canGoBack())
        page_->triggerAction(QWebEnginePage::Back);
}

void WebEngineBrowserPane::forward() {
    if (canGoForward())
        page_->triggerAction(QWebEnginePage::Forward);
}

void WebEngineBrowserPane::reload() {
    if (page_ && !page_->url().isEmpty())
        page_->triggerAction(QWebEnginePage::Reload);
}

void WebEngineBrowserPane::stop() {
    loadTimer_->stop();
    readyPoll_->stop();
    if (!page_)
        return;
    loading_ = false;
    page_->triggerAction(QWebEnginePage::Stop);
}

void WebEngineBrowserPane::onDownload(QWebEngineDownloadRequest* download) {
    if (!page_ || download->page() != page_)
        return; // another pane's
    if (loading_ && !download->isSavePageDownload()) {
        // The address was a file to download, not a page: the page shown stays.
        loading_ = false;
        loadTimer_->stop();
        readyPoll_->stop();
    }
    QString path;
    if (download->isSavePageDownload()) {
        path = savingTo_; // save as: the clerk has already chosen where
        savingTo_.clear();
        if (path.isEmpty()) {
            download->cancel();
            return;
        }
    } else {
        // A file offered by a page is written only where the clerk says, and never opened.
        path = chooseSaveFile ? chooseSaveFile(download->suggestedFileName()) : QString();
        if (path.isEmpty()) {
            download->cancel();
            return;
        }
        const QFileInfo info(path);
        download->setDownloadDirectory(info.absolutePath());
        download->setDownloadFileName(info.fileName());
    }
    QPointer<WebEngineBrowserPane> self(this);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [self, download, path] {
        if (!self || !download->isFinished())
            return;
        const bool ok = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
        if (!ok)
            self->tell(QStringLiteral("No se pudo guardar el archivo %1.").arg(path));
        emit self->saved(path, ok);
    });
    download->accept();
}

void WebEngineBrowserPane::saveAs() {
    if (!page_ || page_->url().isEmpty() || stack_->currentWidget() != view_)
        return;
    QString suggested = QFileInfo(page_->url().path()).fileName();
    if (suggested.isEmpty())
        suggested = QStringLiteral("pagina.html");
    const QString path = chooseSaveFile ? chooseSaveFile(suggested) : QString();
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto format = suffix == QLatin1String("mht") || suffix == QLatin1String("mhtml")
                            ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                            : QWebEngineDownloadRequest::SingleHtmlSaveFormat;
    savingTo_ = QFileInfo(path).absoluteFilePath();
    page_->save(savingTo_, format);
}

QPrinter* WebEngineBrowserPane::printer() {
    if (!printer_)
        printer_ = new QPrinter(QPrinter::HighResolution);
    return printer_;
}

// As for the vouchers: a printer that is not installed is an error, never a PDF written somewhere unseen.
// A PDF the clerk asked for by its file name is fine.
bool WebEngineBrowserPane::printerUsable(QPrinter* target) {
    if (target->outputFormat() == QPrinter::PdfFormat) {
        if (!target->outputFileName().isEmpty())
            return true;
    } else if (!target->printerName().isEmpty() && !QPrinterInfo::printerInfo(target->printerName()).isNull()) {
        return true;
    }
    // An unknown name has already been dropped by the printer object: the message cannot repeat it.
    const QString name = target->printerName();
    tell(name.isEmpty() ? QStringLiteral("No se encontro la impresora elegida. Revise que este instalada.")
                        : QStringLiteral("No se encontro la impresora \"%1\". Revise que este instalada.").arg(name));
    return false;
}

void WebEngineBrowserPane::print() {
    if (!view_ || page_->url().isEmpty() || printing_)
        return;
    QPrinter* target = printer();
    if (!choosePrinter || !choosePrinter(target) || !printerUsable(target))
        return;
    printing_ = true;
    view_->print(target); // the engine lays the page out and prints it in the background: printed() follows
}

void WebEngineBrowserPane::printPreview() {
    if (!view_ || page_->url().isEmpty() || printing_)
        return;
    {
        // The engine hands its pages over as pictures at the printer's resolution: at a printer's (1200 dpi for
        // a PDF) each page takes more than half a gigabyte. The preview draws them at the screen's, on the
        // page the clerk set up.
        QPrinter preview(QPrinter::ScreenResolution);
        preview.setPageLayout(printer()->pageLayout());
        QPrintPreviewDialog dialog(&preview, this);
        dialog.setWindowTitle(QStringLiteral("Vista previa"));
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
            // The preview asks for its pages now, the engine draws them in the background: the preview dialog
            // waits for them while it is open.
            QEventLoop drawn;
            connect(view_, &QWebEngineView::printFinished, &drawn, &QEventLoop::quit);
            printing_ = true;
            view_->print(target);
            if (printing_)
                drawn.exec();
        });
        dialog.exec();
    }
#ifdef __GLIBC__
    // What the preview's pages took goes back to the system as the preview closes.
    malloc_trim(0);
#endif
}

void WebEngineBrowserPane::pageSetup() {
    QPageSetupDialog dialog(printer(), this);
    dialog.exec();
}

void WebEngineBrowserPane::cut() {
    if (page_)
        page_->triggerAction(QWebEnginePage::Cut);
}
void WebEngineBrowserPane::copy() {
    if (page_)
        page_->triggerAction(QWebEnginePage::Copy);
}
void WebEngineBrowserPane::undo() {
    if (page_)
        page_->triggerAction(QWebEnginePage::Undo);
}
void WebEngineBrowserPane::redo() {
    if (page_)
        page_->triggerAction(QWebEnginePage::Redo);
}
// Selecting is done in the page itself, so it works whether or not the pane has the keyboard focus.
void WebEngineBrowserPane::selectAll() {
    if (page_)
        page_->runJavaScript(QStringLiteral("document.execCommand('selectAll')"),
                             QWebEngineScript::ApplicationWorld);
}
void WebEngineBrowserPane::clearSelection() {
    if (page_)
        page_->runJavaScript(QStringLiteral("window.getSelection().removeAllRanges()"),
                             QWebEngineScript::ApplicationWorld);
}
void WebEngineBrowserPane::deleteSelection() {
    // Deletes the selected text of a field the clerk is typing in; the page itself stays as it is.
    if (page_)
        page_->runJavaScript(QStringLiteral("document.execCommand('delete')"),
                             QWebEngineScript::ApplicationWorld);
}

void WebEngineBrowserPane::find() {
    const QString text = askFindText ? askFindText() : QString();
    if (text.isEmpty() || !page_)
        return;
    QPointer<WebEngineBrowserPane> self(this);
    page_->findText(text, {}, [self, text](const QWebEngineFindTextResult& result) {
        if (self)
            emit self->found(text, result.numberOfMatches());
    });
}

void WebEngineBrowserPane::windowClosing() {
    stop();
}

void WebEngineBrowserPane::tell(const QString& text) {
    if (tellClerk)
        tellClerk(text);
}

} // namespace vexa::ui
