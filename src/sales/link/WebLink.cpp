/*
 * Fetches a page over HTTP and turns it into a loaded reply document. fetch() starts the client,
 * whose signals come back to onPage() or onFailed(); a good page is cleaned, cut, loaded into
 * document_ and handed to the dispatcher, and a bad one goes through report(). busy_ ties these
 * together: it is set when a request starts and cleared before its outcome is passed on, so
 * signals of a dropped request are ignored.
 */
#include "sales/link/WebLink.h"

#include "platform/net/NetLog.h"

#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

namespace vexa::link {

// Each replacement is one byte for one, so the length and all offsets stay the same. The page is
// taken by value, which leaves the caller's bytes unchanged.
QByteArray cleanPage(QByteArray page) {
    for (char& c : page) {
        if (c == ',')
            c = '-';
        else if (c == '(')
            c = '[';
        else if (c == ')')
            c = ']';
    }
    return page;
}

QByteArray cutReply(const QByteArray& page, const QByteArray& closingTag) {
    const qsizetype start = page.indexOf("<?xml");
    if (start < 0 || closingTag.isEmpty())
        return {};
    // Searching from start skips a closing tag that stands before the declaration. For
    // "x<?xml?><raiz></raiz>y" and "</raiz>", start is 1 and close is 14, so 14 + 7 - 1 = 20 bytes
    // are cut.
    const qsizetype close = page.indexOf(closingTag, start);
    if (close < 0)
        return {};
    return page.mid(start, close + closingTag.size() - start);
}

QByteArray cutReply(const QByteArray& page, const QList<QByteArray>& closingTags) {
    const qsizetype start = page.indexOf("<?xml");
    if (start < 0)
        return {};
    qsizetype end = -1;
    for (const QByteArray& tag : closingTags) {
        // An empty tag would match at start itself and win as the earliest, leaving an empty cut.
        if (tag.isEmpty())
            continue;
        const qsizetype close = page.indexOf(tag, start);
        // Ends are compared, not beginnings: a 7-byte tag at 40 ends at 47 and a 12-byte tag at 30
        // ends at 42, so the cut stops at 42.
        if (close >= 0 && (end < 0 || close + tag.size() < end))
            end = close + tag.size();
    }
    return end < 0 ? QByteArray() : page.mid(start, end - start);
}

net::ProxySettings proxySettings(qint64 canUseProxy, const QString& user, const QString& password,
                                 const QString& proxyServidor) {
    net::ProxySettings proxy;
    // Exactly 1 switches the proxy on; any other number leaves it off.
    proxy.use = canUseProxy == 1;
    proxy.user = user;
    proxy.password = password;
    proxy.authType = 0;
    proxy.sendAtOnce = true;
    proxy.setAddress(proxyServidor.trimmed());
    return proxy;
}

WebLink::WebLink(const WebOptions& options, Dispatcher dispatcher, QObject* parent)
    : QObject(parent), options_(options), dispatcher_(std::move(dispatcher)),
      client_(new net::HttpClient(this)) {
    connect(client_, &net::HttpClient::pageComplete, this, &WebLink::onPage);
    connect(client_, &net::HttpClient::failed, this, &WebLink::onFailed);
    connect(client_, &net::HttpClient::progress, this, [this](qint64 received, qint64 total) {
        if (busy_)
            emit progress(received, total);
    });
}

void WebLink::abort() {
    busy_ = false; // the Aborted report that follows is not passed on
    if (client_->isBusy())
        client_->abort();
}

bool WebLink::fetch(const QUrl& url) {
    if (busy_)
        net::logTalk(QStringLiteral("web %1: se deja sin terminar por otra consulta").arg(operation_));
    abort();
    // Checked after abort(), so a refused URL still ends the earlier request; the caller learns of
    // it from the false alone, as failed() is not emitted.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    client_->setDefaultHeaders();
    client_->setProxy(proxy_);
    net::HttpOptions http;
    http.openTimeoutMs = options_.openTimeoutMs;
    http.inactivityTimeoutMs = options_.inactivityTimeoutMs;
    http.maxPageSize = options_.pageBufferBytes;
    // Time-outs are fixed here for this request, while onPage() reads the closing tags from
    // options_ when the page arrives, so setOptions() in between changes how the reply is cut.
    client_->setOptions(http);
    // The log names the operation (the "operacion" key, when it is a plain name), never the URL.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,39}$"));
    const QString operacion = QUrlQuery(url).queryItemValue(QStringLiteral("operacion"));
    // A missing name, one over 40 characters or one with a blank in it is logged as "pagina".
    operation_ = plain.match(operacion).hasMatch() ? operacion : QStringLiteral("pagina");
    net::logTalk(QStringLiteral("web %1").arg(operation_));
    busy_ = client_->get(url);
    return busy_;
}

void WebLink::onPage(const QByteArray& page, qint64 length) {
    if (!busy_)
        return;
    // Cleared first, so a handler of failed() or the dispatcher can call fetch() again without
    // dropping anything.
    busy_ = false;
    if (length <= 0 || page.isEmpty()) {
        report(Failure::EmptyPage, QStringLiteral("El servidor envio una pagina vacia."));
        return;
    }
    // With a limit of 5000, 4999 bytes pass and 5000 are refused; a limit of 0 or less skips this
    // check.
    if (options_.pageBufferBytes > 0 && page.size() >= options_.pageBufferBytes) {
        report(Failure::PageTooLarge,
               QStringLiteral("La respuesta del servidor es demasiado grande (%1 bytes o "
                              "mas).|No se pudo leer.")
                   .arg(options_.pageBufferBytes));
        return;
    }
    const QByteArray cleaned = cleanPage(page);
    // A non-empty list replaces closingTag altogether: if none of its tags is found, closingTag is
    // not tried.
    const QByteArray cut = options_.closingTags.isEmpty() ? cutReply(cleaned, options_.closingTag)
                                                          : cutReply(cleaned, options_.closingTags);
    if (cut.isEmpty()) {
        report(Failure::NoReply, QStringLiteral("La pagina del servidor no trae la respuesta esperada."));
        return;
    }
    if (!document_.load(cut)) {
        report(Failure::NotWellFormed,
               QStringLiteral("La respuesta del servidor no es un documento valido."));
        return;
    }
    net::logTalk(QStringLiteral("web %1: respuesta, %2 bytes").arg(operation_).arg(cut.size()));
    if (dispatcher_) {
        // The copy keeps the callable alive while it runs, even if it deletes this link; no member
        // is used after the call.
        const Dispatcher dispatch = dispatcher_;
        dispatch(document_);
    }
}

void WebLink::onFailed(net::HttpClient::Error error, const QString& text) {
    // An Aborted report leaves busy_ as it is, since a newer request may already be under way.
    if (!busy_ || error == net::HttpClient::Error::Aborted)
        return;
    busy_ = false;
    if (error == net::HttpClient::Error::PageTooLarge)
        report(Failure::PageTooLarge,
               QStringLiteral("La respuesta del servidor es demasiado grande (%1 bytes o "
                              "mas).|No se pudo leer.")
                   .arg(options_.pageBufferBytes));
    else
        report(Failure::Network, text.isEmpty() ? net::HttpClient::errorText(error) : text);
}

void WebLink::report(Failure failure, const QString& text) {
    net::logError(QStringLiteral("web %1: %2").arg(
        operation_, QString::fromLatin1(QMetaEnum::fromType<Failure>().valueToKey(int(failure)))));
    // Showing the message may end up destroying this link, so the pointer is tested before the
    // signal is emitted.
    QPointer<WebLink> alive(this);
    if (options_.showFailures)
        showMessage(sink_, {QString::fromLatin1(TituloMensajes), text, LinkMessage::Icon::Exclamation});
    if (alive)
        emit failed(failure, text);
}

} // namespace vexa::link
