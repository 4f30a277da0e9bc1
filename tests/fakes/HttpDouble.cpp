#include "fakes/HttpDouble.h"

namespace vexa::fakes {
struct HttpDouble::Connection {};
HttpResponse HttpResponse::ok(const QByteArray& body, const QByteArray&) { HttpResponse r; r.body = body; return r; }
HttpResponse HttpResponse::withStatus(int status, const QByteArray& reason, const QByteArray& body) { HttpResponse r; r.status = status; r.reason = reason; r.body = body; return r; }
HttpResponse HttpResponse::empty() { return {}; }
HttpResponse HttpResponse::junkAround(const QByteArray& xml) { return ok(xml); }
HttpResponse HttpResponse::oversize(qint64) { return {}; }
HttpResponse HttpResponse::silent() { HttpResponse r; r.noAnswer = true; return r; }
HttpResponse HttpResponse::split(const QList<QByteArray>& chunks, int pauseMs) { HttpResponse r; r.chunks = chunks; r.pauseMs = pauseMs; return r; }
QByteArray HttpRequestRecord::header(const QByteArray&) const { return {}; }
bool HttpRequestRecord::hasHeader(const QByteArray&) const { return false; }
bool HttpRequestRecord::absoluteForm() const { return false; }
QString HttpRequestRecord::path() const { return {}; }
QString HttpRequestRecord::host() const { return {}; }
QUrlQuery HttpRequestRecord::query() const { return {}; }
HttpDouble::HttpDouble(QObject* parent) : QObject(parent) {}
HttpDouble::~HttpDouble() = default;
quint16 HttpDouble::listen(const QHostAddress&, quint16) { return 0; }
QString HttpDouble::url(const QString& p) const { return QStringLiteral("http://127.0.0.1:%1").arg(port_) + p; }
void HttpDouble::route(const QString&, const HttpResponse&) {}
void HttpDouble::setDefaultResponse(const HttpResponse&) {}
void HttpDouble::requireProxyAuth(const QString&, const QString&) {}
void HttpDouble::clearRecords() {}
} // namespace vexa::fakes
