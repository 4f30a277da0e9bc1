// The INI reader on any file: read, save and read again gives the same sections, keys and values, and every
// line (none was changed) is written back with the same bytes, ending in CR LF.
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
QString scratch(const char* name) {
    return QDir::temp().filePath(QStringLiteral("vexa-fuzz-%1-%2").arg(::getpid()).arg(QLatin1String(name)));
}

bool sameValues(const vexa::IniFile& a, const vexa::IniFile& b) {
    if (a.sections() != b.sections())
        return false;
    for (const QString& s : a.sections()) {
        if (a.keys(s) != b.keys(s))
            return false;
        for (const QString& k : a.keys(s))
            if (a.value(s, k) != b.value(s, k) || a.intValue(s, k, 7) != b.intValue(s, k, 7))
                return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = scratch("in.ini");
    const QString out = scratch("out.ini");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    vexa::IniFile first(in);
    if (!first.load())
        return 0;
    first.setPath(out);
    if (!first.save())
        __builtin_trap();
    QFile saved(out);
    if (!saved.open(QIODevice::ReadOnly))
        __builtin_trap();
    const QByteArray written = saved.readAll();

    // Every line as read, in order, each ending in CR LF.
    QByteArray expected;
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        expected += line + "\r\n";
    }
    if (written != expected)
        __builtin_trap();

    vexa::IniFile again(out);
    if (!again.load() || !sameValues(first, again))
        __builtin_trap();
    return 0;
}
