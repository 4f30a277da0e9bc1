/*
 * Fetches a page by GET, directly or through an HTTP proxy, gathering the body in page_ while one
 * timer guards the wait for an answer and another the gaps in the data. get() checks the URL and
 * proxy, builds the request and connects the reply, whose signals then drive onReadyRead() and
 * onFinished(). Failures leave through fail() and success through the end of onFinished(). Both
 * call finishRequest() before they emit, so a handler finds the client idle and may call get()
 * again at once.
 */
#include "platform/net/HttpClient.h"

#include "platform/Text1252.h"
#include "platform/net/NetLog.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vexa::net {

namespace {
constexpr quint16 DefaultProxyPort = 8080;

// An empty application version gives "vexa/1".
QByteArray userAgent() {
    const QString version = QCoreApplication::applicationVersion();
    return "vexa/" + (version.isEmpty() ? QByteArray("1") : version.toLatin1());
}
} // namespace

bool ProxySettings::setAddress(const QString& hostPort) {
    QString text = hostPort.trimmed();
    if (text.startsWith(u"http://", Qt::CaseInsensitive))
        text = text.mid(7);
    while (text.endsWith(u'/'))
        text.chop(1);
    QString newHost;
    QString portText;
    // A bracketed host may hold colons itself, so the port is looked for only after the closing
    // bracket. In "[v6]:81" close is 3, the host is the 2 characters "v6" and the rest is ":81".
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return false;
        newHost = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            portText = rest.mid(1);
        }
    } else {
        const qsizetype colon = text.lastIndexOf(u':');
        if (colon >= 0) {
            newHost = text.left(colon);
            portText = text.mid(colon + 1);
        } else {
            newHost = text;
        }
    }
    // Credentials inside the text are refused: "user@gate:81" splits into host "user@gate" and
    // fails on the @.
    if (newHost.isEmpty() || newHost.contains(u' ') || newHost.contains(u'/') || newHost.contains(u'@'))
        return false;
    // Both "gate" and "gate:" leave the port text empty and keep this default.
    quint16 newPort = DefaultProxyPort;
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint value = portText.toUInt(&ok);
        // The range is tested before the cast to 16 bits, where 65537 would wrap round to 1.
        if (!ok || value == 0 || value > 65535)
            return false;
        newPort = quint16(value);
    }
    host = newHost;
    port = newPort;
    return true;
}

// The host is tested trimmed because get() trims it too, so a host of blanks counts as missing.
bool ProxySettings::usable() const {
    return use && !host.trimmed().isEmpty() && port != 0;
}

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), openTimer_(new QTimer(this)),
      idleTimer_(new QTimer(this)) {
    openTimer_->setSingleShot(true);
    idleTimer_->setSingleShot(true);
    connect(openTimer_, &QTimer::timeout, this, &HttpClient::onOpenTimeout);
    connect(idleTimer_, &QTimer::timeout, this, &HttpClient::onInactivity);
    connect(manager_, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &HttpClient::onProxyAuthentication);
    // An explicit NoProxy keeps the manager from falling back on the application's default proxy.
    manager_->setProxy(QNetworkProxy::NoProxy);
    setDefaultHeaders();
}

HttpClient::~HttpClient() {
    if (reply_) {
        // Disconnecting must come first: abort() emits finished(), which would otherwise run
        // onFinished() and emit failed() from an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
        reply_ = nullptr;
    }
}

void HttpClient::setDefaultHeaders() {
    headers_ = {{"User-Agent", userAgent()}, {"Accept", "*/*"}};
}

// Names match without regard to case: setting "accept" changes the value of "Accept" and keeps the
// stored spelling.
void HttpClient::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& header : headers_) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers_.append({name, value});
}

QList<QPair<QByteArray, QByteArray>> HttpClient::headers() const {
    return headers_;
}

// onProxyAuthentication() reads proxy_ too, so a change made during a request alters the
// credentials given to a later challenge of that same request.
void HttpClient::setProxy(const ProxySettings& proxy) {
    proxy_ = proxy;
}

// The reply's handlers read the inactivity time-out and the page cap afresh, so a change made
// during a request acts on it as well; only openTimeoutMs is fixed when get() starts.
void HttpClient::setOptions(const HttpOptions& options) {
    options_ = options;
}

QString HttpClient::errorText(Error error) {
    switch (error) {
    case Error::None:
        return {};
    case Error::Busy:
        return QStringLiteral("Ya hay una consulta web en curso.");
    case Error::BadUrl:
        return QStringLiteral("La dirección web no es válida.");
    case Error::ProxyMissing:
        return QStringLiteral("El proxy está activado pero no tiene dirección configurada.");
    case Error::OpenTimeout:
        return QStringLiteral("El servidor web no respondió a tiempo.");
    case Error::Inactivity:
        return QStringLiteral("El servidor web dejó de enviar datos.");
    case Error::PageTooLarge:
        return QStringLiteral("La página recibida es demasiado grande.");
    case Error::HttpStatus:
        return QStringLiteral("El servidor web respondió con un error.");
    case Error::ProxyAuth:
        return QStringLiteral("El proxy rechazó el usuario o la clave.");
    case Error::Network:
        return QStringLiteral("No se pudo conectar con el servidor web. Verifique la conexión a Internet.");
    case Error::CutShort:
        return QStringLiteral(
            "La página del servidor web llegó incompleta: la conexión se cortó antes del final.");
    case Error::Aborted:
        return QStringLiteral("Se canceló la consulta web.");
    }
    return {};
}

bool HttpClient::get(const QUrl& url) {
    if (isBusy())
        return false;
    ++generation_;
    page_.clear();
    gotAnswer_ = false;
    proxyAuthTries_ = 0;
    lastStatus_ = 0;

    Error early = Error::None;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        early = Error::BadUrl;
    else if (proxy_.use && !proxy_.usable())
        early = Error::ProxyMissing;
    if (early != Error::None) {
        // Until the timer fires, pendingFailure_ keeps isBusy() true, so another get() is turned
        // away. The generation covers this case: a bad URL is aborted, then a second bad URL is
        // requested before the first timer fires. The first timer sees an old number and leaves
        // the new failure to its own timer.
        pendingFailure_ = early;
        const quint64 generation = generation_;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_ && pendingFailure_ != Error::None)
                fail(pendingFailure_);
        });
        return true;
    }

    if (proxy_.use) {
        manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy_.host.trimmed(), proxy_.port,
                                         proxy_.user, proxy_.password));
    } else {
        manager_->setProxy(QNetworkProxy::NoProxy);
    }

    QNetworkRequest request(url);
    for (const auto& [name, value] : std::as_const(headers_))
        request.setRawHeader(name, value);
    if (proxy_.use) {
        request.setRawHeader("Pragma", "No-Cache");
        request.setRawHeader("Cache-Control", "No-Cache");
        // Kind 0, the only one the terminal uses, is Basic; the credentials go in Windows-1252, the same
        // bytes Qt sends after a challenge for every letter a clerk can type (Qt encodes Latin-1 there).
        if (proxy_.sendAtOnce && !proxy_.user.isEmpty())
            request.setRawHeader("Proxy-Authorization",
                                 "Basic " +
                                     text1252::encode(proxy_.user + u':' + proxy_.password).toBase64());
    }

    logTalk(QStringLiteral("http GET (puerto %1)%2")
                .arg(url.port(scheme == u"https" ? 443 : 80))
                .arg(proxy_.use ? QStringLiteral(" por proxy") : QString()));
    reply_ = manager_->get(request);
    // Once the headers are in, the idle timer takes over from the open timer.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        gotAnswer_ = true;
        openTimer_->stop();
        if (options_.inactivityTimeoutMs > 0)
            idleTimer_->start(options_.inactivityTimeoutMs);
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        // An announced length lets a page be refused before its body is gathered; without one, the
        // counts in onReadyRead() and onFinished() apply the cap. With a cap of 1000, a length of
        // 1000 already fails.
        if (options_.maxPageSize > 0 && length.isValid() && length.toLongLong() >= options_.maxPageSize)
            fail(Error::PageTooLarge, QStringLiteral(" (%1 bytes)").arg(length.toLongLong()));
    });
    connect(reply_, &QNetworkReply::readyRead, this, &HttpClient::onReadyRead);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > 0)
            emit progress(received, total);
    });
    connect(reply_, &QNetworkReply::finished, this, &HttpClient::onFinished);
    // Unlike the inactivity time-out, 0 does not switch this one off: 0 or less becomes 1 ms.
    openTimer_->start(qMax(1, options_.openTimeoutMs));
    return true;
}

void HttpClient::onReadyRead() {
    if (!reply_)
        return;
    gotAnswer_ = true;
    openTimer_->stop();
    page_ += reply_->readAll();
    if (options_.maxPageSize > 0 && page_.size() >= options_.maxPageSize) {
        fail(Error::PageTooLarge, QStringLiteral(" (%1 bytes o más)").arg(page_.size()));
        // A handler of failed() may already have begun a new request, so the idle timer must not
        // be started here.
        return;
    }
    if (options_.inactivityTimeoutMs > 0)
        idleTimer_->start(options_.inactivityTimeoutMs);
}

void HttpClient::onFinished() {
    if (!reply_)
        return;
    // Bytes still held by the reply must be taken now, before finishRequest() disposes of it.
    page_ += reply_->readAll();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    lastStatus_ = status.isValid() ? status.toInt() : 0;
    const QNetworkReply::NetworkError networkError = reply_->error();
    if (options_.maxPageSize > 0 && page_.size() >= options_.maxPageSize) {
        fail(Error::PageTooLarge, QStringLiteral(" (%1 bytes o más)").arg(page_.size()));
        return;
    }
    if (networkError == QNetworkReply::ProxyAuthenticationRequiredError || lastStatus_ == 407) {
        fail(Error::ProxyAuth);
        return;
    }
    // This test must precede the network one, because Qt also sets an error for statuses such as
    // 404. In the other order a 404, having an answer and a status, would be reported as CutShort.
    if (lastStatus_ != 0 && (lastStatus_ < 200 || lastStatus_ > 299)) {
        fail(Error::HttpStatus, QStringLiteral(" (código %1)").arg(lastStatus_));
        return;
    }
    if (networkError != QNetworkReply::NoError || lastStatus_ == 0) {
        logError(QStringLiteral("http error de red: %1").arg(int(networkError)));
        // A server that answered and then broke off was reached: its page came cut short.
        fail(gotAnswer_ && lastStatus_ != 0 ? Error::CutShort : Error::Network);
        return;
    }
    // finishRequest() clears page_, so the page is held in a local for the signal.
    const QByteArray page = page_;
    finishRequest();
    logTalk(QStringLiteral("http página recibida, estado %1, %2 bytes").arg(lastStatus_).arg(page.size()));
    emit pageComplete(page, page.size());
}

void HttpClient::onOpenTimeout() {
    if (reply_ && !gotAnswer_)
        fail(Error::OpenTimeout);
}

void HttpClient::onInactivity() {
    if (reply_)
        fail(Error::Inactivity);
}

// Needs a direct connection: Qt reads the authenticator as soon as the signal returns.
void HttpClient::onProxyAuthentication(const QNetworkProxy&, QAuthenticator* authenticator) {
    // Asked once per request: a second question means the proxy refused the credentials (left empty, the
    // request then ends with the proxy's refusal).
    if (++proxyAuthTries_ > 1 || proxy_.user.isEmpty())
        return;
    authenticator->setUser(proxy_.user);
    authenticator->setPassword(proxy_.password);
}

// A failure still waiting in pendingFailure_ counts as busy too; fail() clears it, so the caller
// gets Aborted in its place, not both.
void HttpClient::abort() {
    if (isBusy())
        fail(Error::Aborted);
}

// May run inside one of the reply's own signals, hence deleteLater() rather than delete. reply_ is
// cleared and disconnected before abort(), whose finished() would otherwise start a second
// outcome. lastStatus_ is kept for the caller to read.
void HttpClient::finishRequest() {
    openTimer_->stop();
    idleTimer_->stop();
    pendingFailure_ = Error::None;
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    page_.clear();
}

// The emit comes last and callers return right after it, since a handler may have started the next
// request by then.
void HttpClient::fail(Error error, const QString& detail) {
    finishRequest();
    const QString text = errorText(error) + detail;
    logError(QStringLiteral("http falló: %1").arg(text));
    emit failed(error, text);
}

} // namespace vexa::net
