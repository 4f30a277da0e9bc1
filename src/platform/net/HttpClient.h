#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QAuthenticator;
class QNetworkProxy;

namespace vexa::net {

// How a request reaches the web: directly or through an HTTP proxy.
// The terminal fills it from quorest.ini [proxy] (UsaProxy -> use, Usuario -> user, Clave -> password) and
// the proxy's address from the deployment setting "ProxyServidor" (setAddress). authType 0 is Basic, the only
// kind the terminal passes; the user and password travel in Windows-1252. With sendAtOnce the credentials go
// with the first request (Proxy-Authorization); otherwise they are given when the proxy asks for them (after
// a 407).
struct ProxySettings {
    bool use = false;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    int authType = 0;
    bool sendAtOnce = false;

    // Takes "host:port" (or "[v6]:port", or "http://host:port"); a missing port means 8080. Returns false and
    // leaves host and port alone when the text is not such an address.
    bool setAddress(const QString& hostPort);
    // True when use is set and host and port are usable.
    bool usable() const;
};

// Time-outs and the page cap of each request.
struct HttpOptions {
    int openTimeoutMs = 20000;        // until the answer's first bytes (status line and headers) arrive
    int inactivityTimeoutMs = 300000; // no data for this long while the page comes in; 0 means none
    // The caller's page buffer: a page of this many bytes or more is an error (PageTooLarge), never cut.
    // 0 means no cap.
    qint64 maxPageSize = 0;
};

// An HTTP client for GET requests, on the GUI thread; one request at a time.
// Outcome of each get(): exactly one of pageComplete() or failed(), once; progress() may come before.
class HttpClient : public QObject {
    Q_OBJECT
  public:
    enum class Error {
        None,
        Busy,         // a request is still under way
        BadUrl,       // not an http/https URL
        ProxyMissing, // the proxy is switched on but has no usable address
        OpenTimeout,  // no answer within the open time-out
        Inactivity,   // the page stopped coming in
        PageTooLarge, // the page reached the caller's cap
        HttpStatus,   // the server answered with a status other than 2xx
        ProxyAuth,    // the proxy refused the credentials
        Network,      // refused, unreachable, unknown host, broken connection
        CutShort,     // the server answered, then the connection broke before the whole page came
        Aborted       // abort() was called
    };
    Q_ENUM(Error)

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Headers. The defaults are "User-Agent: vexa/<version>", "Accept: */*" and, with a proxy in use,
    // "Pragma: No-Cache" and "Cache-Control: No-Cache" (added by get() whenever the proxy is in use).
    void setDefaultHeaders();                                        // drops every header set since
    void setHeader(const QByteArray& name, const QByteArray& value); // adds or replaces one header
    QList<QPair<QByteArray, QByteArray>> headers() const;

    void setProxy(const ProxySettings& proxy); // use == false: direct connection, whatever the system says
    const ProxySettings& proxy() const { return proxy_; }

    void setOptions(const HttpOptions& options); // takes effect from the next get()
    const HttpOptions& options() const { return options_; }

    // Starts a GET of the URL. Returns false (and emits nothing) when a request is under way; every other
    // failure, a bad URL included, is reported through failed() from the event loop.
    bool get(const QUrl& url);
    bool isBusy() const { return reply_ != nullptr || pendingFailure_ != Error::None; }
    // Stops the request under way: failed(Aborted) follows at once; nothing else comes from that request.
    void abort();

    int lastStatus() const { return lastStatus_; } // HTTP status of the last answer, 0 when none

    // The Spanish text shown to the clerk for an error kind.
    static QString errorText(Error error);

  signals:
    // The whole page has arrived; length is its size in bytes (0 for an empty page).
    void pageComplete(const QByteArray& page, qint64 length);
    // Bytes received so far and the announced total (-1 when unknown).
    void progress(qint64 received, qint64 total);
    void failed(vexa::net::HttpClient::Error error, const QString& text);

  private:
    void onReadyRead();
    void onFinished();
    void onOpenTimeout();
    void onInactivity();
    void onProxyAuthentication(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void fail(Error error, const QString& detail = {});
    void finishRequest();

    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QTimer* openTimer_ = nullptr;
    QTimer* idleTimer_ = nullptr;
    QList<QPair<QByteArray, QByteArray>> headers_;
    ProxySettings proxy_;
    HttpOptions options_;
    QByteArray page_;
    bool gotAnswer_ = false;
    Error pendingFailure_ = Error::None; // a failure known at get(), delivered from the event loop
    quint64 generation_ = 0;             // counts get() calls, so a stale delivery is dropped
    int proxyAuthTries_ = 0;
    int lastStatus_ = 0;
};

} // namespace vexa::net
