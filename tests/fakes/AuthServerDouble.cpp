#include "fakes/AuthServerDouble.h"

namespace vexa::fakes {
struct AuthServerDouble::Connection {};
ScriptedReply ScriptedReply::whole(const QByteArray& bytes, int delayMs) { ScriptedReply r; r.chunks = {bytes}; r.delayMs = delayMs; return r; }
ScriptedReply ScriptedReply::split(const QList<QByteArray>& chunks, int pauseMs) { ScriptedReply r; r.mode = Mode::Chunks; r.chunks = chunks; r.pauseMs = pauseMs; return r; }
ScriptedReply ScriptedReply::split(const QByteArray& bytes, int, int pauseMs) { return split(QList<QByteArray>{bytes}, pauseMs); }
ScriptedReply ScriptedReply::silent() { ScriptedReply r; r.mode = Mode::Silent; return r; }
ScriptedReply ScriptedReply::closedEarly(int delayMs) { ScriptedReply r; r.mode = Mode::CloseEarly; r.delayMs = delayMs; return r; }
ScriptedReply ScriptedReply::malformed() { ScriptedReply r; r.mode = Mode::Malformed; return r; }
ScriptedReply ScriptedReply::socketAbajo() { ScriptedReply r; r.mode = Mode::SocketAbajo; return r; }
AuthServerDouble::AuthServerDouble(QObject* parent) : QObject(parent) {}
AuthServerDouble::~AuthServerDouble() = default;
quint16 AuthServerDouble::listen(const QHostAddress&, quint16) { return 0; }
QList<quint16> AuthServerDouble::listenMany(int, const QHostAddress&) { return {}; }
void AuthServerDouble::stopListening(const QHostAddress&, quint16) {}
QList<quint16> AuthServerDouble::ports(const QHostAddress&) const { return {}; }
quint16 AuthServerDouble::refusedPort() { return 0; }
void AuthServerDouble::setReply(const QString&, const ScriptedReply&) {}
void AuthServerDouble::queueReply(const QString&, const ScriptedReply&) {}
void AuthServerDouble::setDefaultReply(const ScriptedReply&) {}
void AuthServerDouble::clearReplies() {}
void AuthServerDouble::clearRecords() {}
void AuthServerDouble::dropConnections() {}
QString AuthServerDouble::scramble(const QString& text) const { return text; }
QByteArray AuthServerDouble::replyXml(const QList<QPair<QString, QString>>&, const QString&) { return {}; }
} // namespace vexa::fakes
