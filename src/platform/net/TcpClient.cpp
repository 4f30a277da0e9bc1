#include "platform/net/TcpClient.h"

namespace vexa::net {
TcpClient::TcpClient(QObject* parent) : QObject(parent) {}
TcpClient::~TcpClient() = default;
void TcpClient::setOptions(const TcpOptions& options) { options_ = options; }
bool TcpClient::openAndWait(const QString&, quint16, int) { return false; }
void TcpClient::open(const QString&, quint16, int) {}
bool TcpClient::isOpen() const { return false; }
bool TcpClient::send(const QByteArray&) { return false; }
void TcpClient::close() {}
void TcpClient::abort() {}
QString TcpClient::errorText(Error) { return {}; }
} // namespace vexa::net
