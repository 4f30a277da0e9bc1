/*
 * Picks the browser pane a window gets, then implements the light one on QTextBrowser. A page
 * travels from navigate() through load() to the page client, and its bytes come back through
 * onPage(), decode() and showHtml(). Laying a page out queues its pictures through imageFor(), and
 * fetchNextImage() brings them one at a time and lays the page out again at the end. Local files
 * enter through showFile() and share the same history, current address and picture cache. load()
 * and showFile() call stop() first, so that one page's fetches do not run on into the next.
 */
#include "platform/ui/BrowserPane.h"

#include "platform/Text1252.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The browser's log, the category the module's loader writes to as well.
Q_LOGGING_CATEGORY(lcPaneles, "vexa.navegador")

namespace vexa::ui {

namespace {
// Also used as a closed mark: setting imagesAsked_ to this value makes imageFor() queue nothing
// more.
constexpr int MaxImagesPerPage = 64;
constexpr qint64 MaxImageBytes = 2 * 1024 * 1024;
constexpr qint64 MaxLocalFileBytes = 8 * 1024 * 1024;

// A function-local static is built at its first use, so the maker can be installed at any moment,
// even from another file's static initialiser.
BrowserPaneMaker& paneMaker() {
    static BrowserPaneMaker maker;
    return maker;
}
} // namespace

BrowserPane* makeBrowserPane(QWidget* parent) {
    if (const BrowserPaneMaker& maker = paneMaker()) {
        // Asked before the maker is called, because a refused engine would end the process instead
        // of reporting an error.
        const QString refusal = engineRefusal(EngineEnvironment::current());
        if (refusal.isEmpty())
            return maker(parent);
        // The refusal is logged once per process, however many panes are made afterwards.
        static bool told = false;
        if (!told) {
            told = true;
            qCWarning(lcPaneles).noquote() << "Las paginas se muestran sin el motor web (visor sencillo):" << refusal;
        }
    }
    return new LightBrowserPane(parent);
}

EngineEnvironment EngineEnvironment::current() {
    EngineEnvironment e;
#ifdef Q_OS_UNIX
    // Either the real or the effective user being root counts. On other platforms root keeps its
    // default, false, and engineRefusal() then finds no objection.
    e.root = ::getuid() == 0 || ::geteuid() == 0;
#endif
    e.disableSandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    e.chromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return e;
}

// The checks go from the commonest way out to the refusal: not root, sandbox switched off by
// variable, sandbox switched off by flag. As root with the variable at "0" and the flags "--foo
// --no-sandbox", the second check fails and the third one lets the engine run.
QString engineRefusal(const EngineEnvironment& e) {
    if (!e.root)
        return {};
    const QByteArray disable = e.disableSandbox.trimmed();
    if (!disable.isEmpty() && disable != "0")
        return {};
    // Whole flags are compared after runs of blanks are collapsed, so a longer flag that merely
    // begins with this text does not count.
    if (e.chromiumFlags.simplified().split(' ').contains("--no-sandbox"))
        return {};
    return QStringLiteral("el programa corre como root y el motor web no arranca como root con su sandbox "
                          "(terminaria el programa). Inicie el terminal con un usuario de la tienda, no root; "
                          "o, como root, con QTWEBENGINE_DISABLE_SANDBOX=1 (lo que hace ./run)");
}

void setBrowserPaneMaker(BrowserPaneMaker maker) {
    paneMaker() = std::move(maker);
}

bool BrowserPane::isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString BrowserPane::completeAddress(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.contains(QLatin1String("://")))
        return t;
    const int slash = t.indexOf(QLatin1Char('/'));
    const QString host = slash < 0 ? t : t.left(slash);
    const QString rest = slash < 0 ? QStringLiteral("/") : t.mid(slash);
    if (host.contains(QLatin1Char('.')))
        return QStringLiteral("http://") + host + rest;
    return QStringLiteral("http://www.") + host + QStringLiteral(".com") + rest;
}

QUrl BrowserPane::typedUrl(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    if (t.contains(QLatin1String("://")))
        return QUrl(t);
    return QUrl(QStringLiteral("http://") + t);
}

// The read-only view; its resources (pictures) come only from the pane's cache.
class LightBrowserPane::View : public QTextBrowser {
  public:
    View(LightBrowserPane* pane) : QTextBrowser(pane), pane_(pane) {}
    // The document calls this during layout for pictures it does not hold yet. A picture missing
    // from the cache is queued by imageFor() and left blank for now.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::ImageResource)
            return pane_->imageFor(name);
        return {}; // no style sheets or other documents from anywhere
    }

  private:
    LightBrowserPane* pane_;
};

LightBrowserPane::LightBrowserPane(QWidget* parent) : BrowserPane(parent) {
    view_ = new View(this);
    view_->setObjectName(QStringLiteral("BrowserView"));
    // With links closed, a click only emits anchorClicked, and the handler below decides.
    // Otherwise QTextBrowser would try to load the target itself.
    view_->setOpenLinks(false);
    view_->setOpenExternalLinks(false);
    view_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    pageClient_ = new net::HttpClient(this);
    imageClient_ = new net::HttpClient(this);
    connect(pageClient_, &net::HttpClient::pageComplete, this,
            [this](const QByteArray& page, qint64) { onPage(page); });
    connect(pageClient_, &net::HttpClient::failed, this, &LightBrowserPane::onFailed);
    connect(imageClient_, &net::HttpClient::pageComplete, this, [this](const QByteArray& bytes, qint64) {
        // Bytes that do not decode are not stored. fetchingImage_ must be emptied before
        // fetchNextImage(), which returns at once while it is set.
        QImage image;
        if (image.loadFromData(bytes))
            images_.insert(fetchingImage_, image);
        fetchingImage_ = QUrl();
        fetchNextImage();
    });
    connect(imageClient_, &net::HttpClient::failed, this, [this](net::HttpClient::Error, const QString&) {
        images_.insert(fetchingImage_, QImage()); // asked once; not asked again for this page
        fetchingImage_ = QUrl();
        fetchNextImage();
    });
    connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // A relative link takes the current page as its base. On a local page it therefore becomes
        // a file address and is ignored.
        const QUrl target = current_.resolved(link);
        if (isWebUrl(target))
            navigate(target);
    });

    chooseSaveFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Guardar como"), suggested,
                                            QStringLiteral("Paginas HTML (*.htm *.html);;Todos (*)"));
    };
    askFindText = [this]() {
        return QInputDialog::getText(this, QStringLiteral("Buscar"), QStringLiteral("Texto a buscar:"));
    };
}

LightBrowserPane::~LightBrowserPane() {
    // QPrinter is not a QObject, so the pane's parent-child ownership does not free it.
    delete ownPrinter_;
}

QTextBrowser* LightBrowserPane::view() const {
    return view_;
}

// Only stored here; prepare() hands it to a client before each fetch, so the next page or picture
// uses it.
void LightBrowserPane::setProxy(const net::ProxySettings& proxy) {
    proxy_ = proxy;
}
// Applies to pages only; pictures are held to MaxImageBytes.
void LightBrowserPane::setPageLimit(qint64 bytes) {
    pageLimit_ = bytes;
}
void LightBrowserPane::setTimeouts(int openMs, int inactivityMs) {
    openTimeoutMs_ = openMs;
    inactivityMs_ = inactivityMs;
}

// True means that the load was begun, not that the page arrived; loadFinished tells that. A
// refused address leaves the history and the current address as they were.
bool LightBrowserPane::navigate(const QUrl& url) {
    if (!isWebUrl(url)) {
        showError(url, QStringLiteral("Solo se pueden abrir direcciones http o https."));
        return false;
    }
    load(url, true);
    return true;
}

void LightBrowserPane::load(const QUrl& url, bool addToHistory) {
    // Must come before loading_ is set below, because stop() empties it.
    stop();
    if (addToHistory) {
        // A new address drops the entries ahead of the current one. With A, B, C and index_ 1,
        // opening D cuts the list to A, B and gives A, B, D with index_ 2. Back, forward and
        // reload pass false and keep the list.
        history_.resize(index_ + 1);
        history_.push_back(url);
        index_ = int(history_.size()) - 1;
    }
    // Set before the fetch, so after a failure reload() tries the same address again.
    current_ = url;
    emit urlChanged(url);
    // Reached through back, forward and reload, since navigate() refuses file addresses. current_
    // already equals the file's address, so showFile() adds no second history entry.
    if (url.isLocalFile()) {
        showFile(url.toLocalFile());
        return;
    }
    loading_ = url;
    error_.clear();
    prepare(pageClient_, pageLimit_);
    emit loadStarted();
    // A fetch that cannot start is reported like a failed one, so loadStarted is still followed by
    // loadFinished(false).
    if (!pageClient_->get(url))
        onFailed(net::HttpClient::Error::Busy, net::HttpClient::errorText(net::HttpClient::Error::Busy));
}

bool LightBrowserPane::isLoading() const {
    // Covers the page itself; pictures still on their way do not count.
    return !loading_.isEmpty();
}

QString LightBrowserPane::pageText() const {
    return view_->toPlainText();
}

void LightBrowserPane::onPage(const QByteArray& page) {
    loading_ = QUrl();
    pageBytes_ = page;
    // The picture state is reset before showHtml(), which fills the queue for the new page.
    // loadFinished(true) does not wait for those pictures.
    images_.clear();
    pendingImages_.clear();
    imagesAsked_ = 0;
    view_->document()->setBaseUrl(current_);
    showHtml(decode(page));
    emit loadFinished(true);
}

void LightBrowserPane::onFailed(net::HttpClient::Error error, const QString& text) {
    const QUrl url = loading_.isEmpty() ? current_ : loading_;
    loading_ = QUrl();
    // An aborted load ends here without loadFinished, so callers must not count on that signal
    // after stop().
    if (error == net::HttpClient::Error::Aborted)
        return; // stopped by the clerk or by a new address: the page shown stays
    showError(url, text);
    emit loadFinished(false);
}

void LightBrowserPane::showError(const QUrl& url, const QString& reason) {
    error_ = reason;
    // With no bytes kept, saveAs() has nothing to save while the error note is shown.
    pageBytes_.clear();
    // Both values go into one arg() call, so a "%2F" inside the address is not mistaken for the
    // second placeholder. Escaping keeps them from being read as markup.
    const QString html = QStringLiteral("<h3>No se pudo mostrar la pagina</h3><p>%1</p><p>%2</p>")
                             .arg(url.toString().toHtmlEscaped(), reason.toHtmlEscaped());
    images_.clear();
    pendingImages_.clear();
    showHtml(html);
}

void LightBrowserPane::showHtml(const QString& html) {
    // No script ever runs here; its text is not shown either.
    static const QRegularExpression scripts(QStringLiteral("<script\\b[^>]*>.*?</script\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    html_ = html;
    // The match is the shortest one and crosses line ends, so text between two scripts survives:
    // "a<script>x</script>b<script>y</script>c" becomes "abc".
    html_.remove(scripts);
    view_->setHtml(html_);
    // The page's pictures are asked for at once (not only when the pane lays them out).
    for (QTextBlock block = view_->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // imageFor() is called for its side effect of queuing the picture; its result is not
            // needed here.
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                imageFor(QUrl(format.toImageFormat().name()));
        }
    fetchNextImage();
}

// Has three outcomes: a cached picture is returned, a cached null image means it failed and gives
// nothing, and an unknown web address is queued and gives nothing yet.
QVariant LightBrowserPane::imageFor(const QUrl& name) {
    const QUrl url = current_.resolved(name);
    const auto it = images_.constFind(url);
    if (it != images_.constEnd())
        return it->isNull() ? QVariant() : QVariant(*it);
    // A picture used several times on a page is queued and counted once, whether it is still
    // waiting or being fetched.
    if (isWebUrl(url) && !pendingImages_.contains(url) && url != fetchingImage_ &&
        imagesAsked_ < MaxImagesPerPage) {
        ++imagesAsked_;
        pendingImages_.push_back(url);
    }
    return {};
}

void LightBrowserPane::prepare(net::HttpClient* client, qint64 maxSize) {
    client->setDefaultHeaders();
    client->setProxy(proxy_);
    net::HttpOptions options;
    options.openTimeoutMs = openTimeoutMs_;
    options.inactivityTimeoutMs = inactivityMs_;
    options.maxPageSize = maxSize;
    client->setOptions(options);
}

// Runs one fetch at a time. The image client's handlers call it again after each result, until the
// queue is empty.
void LightBrowserPane::fetchNextImage() {
    if (!fetchingImage_.isEmpty())
        return;
    if (pendingImages_.isEmpty()) {
        // Every picture asked for has come (or failed): lay the page out again with them.
        if (imagesAsked_ > 0 && !html_.isEmpty()) {
            // Set before setHtml(), whose layout asks imageFor() again for the missing pictures.
            imagesAsked_ = MaxImagesPerPage; // no second round for pictures that failed
            // setHtml() loses the scroll position, so it is saved and put back for a reader who
            // has already moved down.
            const int scroll = view_->verticalScrollBar() ? view_->verticalScrollBar()->value() : 0;
            view_->setHtml(html_);
            if (view_->verticalScrollBar())
                view_->verticalScrollBar()->setValue(scroll);
        }
        return;
    }
    fetchingImage_ = pendingImages_.takeFirst();
    prepare(imageClient_, MaxImageBytes);
    // A fetch that cannot start is recorded as failed and the next one is tried. Each recursive
    // call takes one entry off the queue, which bounds the depth.
    if (!imageClient_->get(fetchingImage_)) {
        images_.insert(fetchingImage_, QImage());
        fetchingImage_ = QUrl();
        fetchNextImage();
    }
}

// Tries the encoding found in the HTML, then strict UTF-8, then Windows-1252. Bytes "caf" followed
// by E9 with no declaration are not valid UTF-8, so they reach the last step and read as "café".
QString LightBrowserPane::decode(const QByteArray& bytes) {
    if (auto encoding = QStringConverter::encodingForHtml(bytes)) {
        QStringDecoder decoder(*encoding);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return text1252::decode(bytes);
}

bool LightBrowserPane::showFile(const QString& path) {
    stop();
    QFile file(path);
    const QFileInfo info(path);
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // The size is checked before reading, so an oversized file is not loaded into memory. A
    // failure leaves the history and the current address unchanged.
    if (info.size() > MaxLocalFileBytes || !file.open(QIODevice::ReadOnly)) {
        showError(url, QStringLiteral("No se pudo leer el archivo."));
        return false;
    }
    const QByteArray bytes = file.readAll();
    lastFolder_ = info.absolutePath();
    // False when load() brought us here from the history or a reload; the entry already exists
    // then.
    if (current_ != url) {
        history_.resize(index_ + 1);
        history_.push_back(url);
        index_ = int(history_.size()) - 1;
        current_ = url;
        emit urlChanged(url);
    }
    error_.clear();
    pageBytes_ = bytes;
    images_.clear();
    pendingImages_.clear();
    imagesAsked_ = MaxImagesPerPage; // a local page fetches nothing from the network
    view_->document()->setBaseUrl(url);
    const QString suffix = info.suffix().toLower();
    static const QStringList pictures = {QStringLiteral("gif"), QStringLiteral("jpeg"),
                                         QStringLiteral("jpg"), QStringLiteral("png"),
                                         QStringLiteral("xbm"), QStringLiteral("bmp")};
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("mht")) {
        html_ = decode(bytes);
        view_->setHtml(html_);
    } else if (pictures.contains(suffix)) {
        QImage image;
        image.loadFromData(bytes);
        // Stored before setHtml(), because the layout looks the picture up in this cache under the
        // same address.
        images_.insert(url, image);
        html_ = QStringLiteral("<img src=\"%1\">").arg(url.toString().toHtmlEscaped());
        view_->setHtml(html_);
    } else {
        // imagesAsked_ is at its limit here, so an empty html_ is what keeps fetchNextImage() from
        // replacing the plain text.
        html_.clear();
        view_->setPlainText(decode(bytes));
    }
    emit loadFinished(true);
    return true;
}

void LightBrowserPane::back() {
    if (canGoBack()) {
        // The index moves first and load() adds nothing, so the entries ahead remain for
        // forward().
        --index_;
        load(history_.at(index_), false);
    }
}

void LightBrowserPane::forward() {
    if (canGoForward()) {
        ++index_;
        load(history_.at(index_), false);
    }
}

void LightBrowserPane::reload() {
    if (!current_.isEmpty())
        load(current_, false);
}

// Leaves the shown page, its bytes and its fetched pictures in place.
void LightBrowserPane::stop() {
    if (pageClient_->isBusy())
        pageClient_->abort();
    if (imageClient_->isBusy())
        imageClient_->abort();
    loading_ = QUrl();
    pendingImages_.clear();
    // Left set, this would make fetchNextImage() return at once and block the next page's
    // pictures.
    fetchingImage_ = QUrl();
}

void LightBrowserPane::saveAs() {
    if (pageBytes_.isEmpty())
        return;
    QString suggested = QFileInfo(current_.path()).fileName();
    if (suggested.isEmpty())
        suggested = QStringLiteral("pagina.html");
    const QString path = chooseSaveFile ? chooseSaveFile(suggested) : QString();
    if (path.isEmpty())
        return;
    // QSaveFile replaces the target only on commit(), so a failed write leaves an existing file as
    // it was. The bytes are those received, not html_ with its scripts removed.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pageBytes_) != pageBytes_.size() || !out.commit())
        error_ = QStringLiteral("No se pudo guardar el archivo.");
}

void LightBrowserPane::print() {
    // Made at first use and shared with printPreview() and pageSetup(), so the settings chosen in
    // one carry over to the others.
    if (!ownPrinter_)
        ownPrinter_ = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(ownPrinter_, this);
    if (dialog.exec() == QDialog::Accepted)
        view_->print(ownPrinter_);
}

void LightBrowserPane::printPreview() {
    if (!ownPrinter_)
        ownPrinter_ = new QPrinter(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(ownPrinter_, this);
    // The preview asks for painting again whenever its settings change, so the page is rendered on
    // request.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { view_->print(p); });
    dialog.exec();
}

void LightBrowserPane::pageSetup() {
    if (!ownPrinter_)
        ownPrinter_ = new QPrinter(QPrinter::HighResolution);
    QPageSetupDialog dialog(ownPrinter_, this);
    dialog.exec();
}

// The pane is read-only: cut, undo, redo and delete have nothing to change (cut leaves the page as it is).
void LightBrowserPane::cut() {
    view_->cut();
}
void LightBrowserPane::copy() {
    view_->copy();
}
void LightBrowserPane::undo() {}
void LightBrowserPane::redo() {}
void LightBrowserPane::selectAll() {
    view_->selectAll();
}
void LightBrowserPane::clearSelection() {
    // textCursor() returns a copy; the change shows only once it is set back.
    QTextCursor cursor = view_->textCursor();
    cursor.clearSelection();
    view_->setTextCursor(cursor);
}
void LightBrowserPane::deleteSelection() {}

void LightBrowserPane::find() {
    const QString text = askFindText ? askFindText() : QString();
    if (text.isEmpty())
        return;
    // The search starts at the cursor, so repeating it finds the next match and wraps to the top
    // after the last. If the text occurs nowhere, the cursor stays at the start.
    if (!view_->find(text)) {
        view_->moveCursor(QTextCursor::Start); // from the top again
        view_->find(text);
    }
}

void LightBrowserPane::windowClosing() {
    stop();
}

} // namespace vexa::ui
