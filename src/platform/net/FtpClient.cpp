#include "platform/net/FtpClient.h"

namespace vexa::net {
QString FtpResult::commandName(Stage) { return {}; }
FtpClient::FtpClient(QObject* parent) : QObject(parent) {}
FtpClient::~FtpClient() = default;
bool FtpClient::start(const FtpJob&) { return false; }
FtpResult FtpClient::run(const FtpJob&) { return {}; }
} // namespace vexa::net
