#pragma once

#include "platform/net/HttpClient.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/LinkTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace vexa::link {

// The page handling of the web services, step by step (each step usable on its own):
// every "," becomes "-", every "(" "[" and every ")" "]" over the whole page (the server's texts arrive so);
QByteArray cleanPage(QByteArray page);
// then the reply is cut from the first "<?xml" through the end of the first closing tag of the expected root
// after it; empty when either is missing.
QByteArray cutReply(const QByteArray& page, const QByteArray& closingTag);
// The same for a page whose root may be one of several: the cut ends at the earliest of the closing tags.
QByteArray cutReply(const QByteArray& page, const QList<QByteArray>& closingTags);

// The proxy of the HTTP request pattern: switched on by quorest.ini [proxy] UsaProxy = 1, with its Usuario
// and Clave sent with the first request (authentication kind 0, Basic); the proxy's address is the
// deployment's "ProxyServidor" (host:port).
net::ProxySettings proxySettings(qint64 canUseProxy, const QString& user, const QString& password,
                                 const QString& proxyServidor);

struct WebOptions {
    qint64 pageBufferBytes = 5000;     // a page of this many bytes or more is refused (top-up: 5000)
    QByteArray closingTag = "</raiz>"; // "</raiz>" for the top-up, "</respuesta>" for the day detail
    int openTimeoutMs = 20000;         // 2000 hundredths of a second
    int inactivityTimeoutMs = 300000;  // 30000 hundredths of a second
    bool showFailures = true;          // failures also go to the message sink (a request the clerk started)
    // Several possible roots: when not empty, the cut ends at the earliest of these closing tags instead.
    QList<QByteArray> closingTags;
};

// The HTTP request pattern of a window: a GET with the default headers (and the proxy of quorest.ini when it
// is switched on), then the page cleaned, cut and loaded; a page that loads is handed to the dispatcher once.
// Every failure (no answer, empty page, no reply in it, not well-formed, too large) is reported through
// failed() and, unless switched off, shown; it touches nothing else of the window (a top-up's re-query series
// goes on).
class WebLink : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        Network,       // no answer, refused, time-out, HTTP error status
        EmptyPage,     // the page has no text
        NoReply,       // no "<?xml" or no closing tag in it
        NotWellFormed, // the cut text is not one well-formed document
        PageTooLarge,  // the page reached the page buffer
    };
    Q_ENUM(Failure)

    WebLink(const WebOptions& options, Dispatcher dispatcher, QObject* parent = nullptr);

    void setMessageSink(MessageSink sink) { sink_ = std::move(sink); }
    void setOptions(const WebOptions& options) { options_ = options; }
    const WebOptions& options() const { return options_; }
    void setProxy(const net::ProxySettings& proxy) { proxy_ = proxy; }

    // Starts the GET. Whatever was under way is dropped (logged, not reported): a window whose request under
    // way must not be lost refuses the new one while isBusy(), or tells the clerk that it dropped it. False
    // when the URL is no http URL.
    bool fetch(const QUrl& url);
    void abort(); // drops the request under way without a report
    bool isBusy() const { return busy_; }

    const xml::ReplyDocument& document() const { return document_; }

signals:
    void failed(vexa::link::WebLink::Failure failure, const QString& text);
    // The client received more of the page (each step of the download).
    void progress(qint64 received, qint64 total);

private:
    void onPage(const QByteArray& page, qint64 length);
    void onFailed(net::HttpClient::Error error, const QString& text);
    void report(Failure failure, const QString& text);

    WebOptions options_;
    Dispatcher dispatcher_;
    MessageSink sink_;
    net::ProxySettings proxy_;
    net::HttpClient* client_ = nullptr;
    xml::ReplyDocument document_;
    bool busy_ = false;
    QString operation_; // the request's operation name, for the log
};

} // namespace vexa::link
