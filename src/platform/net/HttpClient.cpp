#include "platform/net/HttpClient.h"

namespace vexa::net {
bool ProxySettings::setAddress(const QString&) { return false; }
bool ProxySettings::usable() const { return false; }
HttpClient::HttpClient(QObject* parent) : QObject(parent) {}
HttpClient::~HttpClient() = default;
void HttpClient::setDefaultHeaders() {}
void HttpClient::setHeader(const QByteArray&, const QByteArray&) {}
QList<QPair<QByteArray, QByteArray>> HttpClient::headers() const { return headers_; }
void HttpClient::setProxy(const ProxySettings& proxy) { proxy_ = proxy; }
void HttpClient::setOptions(const HttpOptions& options) { options_ = options; }
bool HttpClient::get(const QUrl&) { return false; }
void HttpClient::abort() {}
QString HttpClient::errorText(Error) { return {}; }
} // namespace vexa::net
