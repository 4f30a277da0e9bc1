#include "platform/xml/ReplyDocument.h"

namespace vexa::xml {
qint64 toInteger(const QString&) { return 0; }
qint64 toScaled(const QString&, int) { return 0; }
struct ReplyDocument::Impl {};
ReplyDocument::ReplyDocument() = default;
ReplyDocument::~ReplyDocument() = default;
ReplyDocument::ReplyDocument(ReplyDocument&&) noexcept = default;
ReplyDocument& ReplyDocument::operator=(ReplyDocument&&) noexcept = default;
bool ReplyDocument::load(const QByteArray&) { return false; }
bool ReplyDocument::loadText(const QString&) { return false; }
bool ReplyDocument::isLoaded() const { return false; }
void ReplyDocument::clear() {}
QString ReplyDocument::errorText() const { return {}; }
QString ReplyDocument::rootTag() const { return GetPropertyFailed; }
bool ReplyDocument::has(const QString&) const { return false; }
QString ReplyDocument::text(const QString&) const { return GetPropertyFailed; }
qint64 ReplyDocument::integer(const QString&) const { return 0; }
qint64 ReplyDocument::scaled(const QString&, int) const { return 0; }
QString ReplyDocument::attribute(const QString&, const QString&) const { return GetPropertyFailed; }
int ReplyDocument::count(const QString&) const { return 0; }
QString ReplyDocument::item(const QString&, int) const { return GetPropertyFailed; }
QString ReplyDocument::select(const QString&) const { return GetPropertyFailed; }
QVector<RecordReader> ReplyDocument::records(const QString&) const { return {}; }
QString RecordReader::tag() const { return {}; }
bool RecordReader::has(const QString&) const { return false; }
QString RecordReader::text(const QString&) const { return GetPropertyFailed; }
qint64 RecordReader::integer(const QString&) const { return 0; }
qint64 RecordReader::scaled(const QString&, int) const { return 0; }
QString RecordReader::attribute(const QString&) const { return GetPropertyFailed; }
QString RecordReader::ownText() const { return GetPropertyFailed; }
} // namespace vexa::xml
