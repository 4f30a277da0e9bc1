#include "platform/IniFile.h"

#include "platform/Text1252.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace vexa {

IniFile::IniFile(const QString& path) : path_(path) {}

bool IniFile::load() {
    sections_.clear();
    sections_.push_back(Section{});
    QFile f(path_);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = f.errorString();
        return false;
    }
    const QString text = text1252::decode(f.readAll());
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Nothing after the last line feed is no line; a last line holding only a carriage return is one.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        QString line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            sections_.push_back(Section{trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed(), line, {}});
            continue;
        }
        const int eq = line.indexOf('=');
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        if (trimmed.startsWith(';') || key.isEmpty()) {
            // Not a key: a comment, a blank line, a line without "=", or one whose key is empty ("=x").
            sections_.back().entries.push_back(Entry{QString(), QString(), line});
            continue;
        }
        sections_.back().entries.push_back(Entry{key, line.mid(eq + 1).trimmed(), line});
    }
    return true;
}

bool IniFile::save() const {
    QByteArray out;
    for (int i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (i > 0) // the first section holds the lines before any header
            out += (s.header.isEmpty() ? "[" + text1252::encode(s.name) + "]" : text1252::encode(s.header)) +
                   "\r\n";
        for (const Entry& e : s.entries) {
            if (!e.raw.isEmpty() || e.key.isEmpty())
                out += text1252::encode(e.raw) + "\r\n";
            else
                out += text1252::encode(e.key) + "=" + text1252::encode(e.value) + "\r\n";
        }
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        error_ = f.errorString();
        return false;
    }
    // The new file is the terminal user's only (0600) before a byte is written, whatever the old one was.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(out) != out.size() || !f.commit()) {
        error_ = f.errorString();
        return false;
    }
    return true;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    for (Section& s : sections_)
        if (!s.name.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

bool IniFile::contains(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const {
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

long long IniFile::intValue(const QString& section, const QString& key, long long defaultValue) const {
    if (!contains(section, key))
        return defaultValue;
    const QString v = value(section, key).trimmed();
    int i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) {
        negative = v[i] == '-';
        ++i;
    }
    // Accumulated as a negative number so that the smallest 64-bit value fits as well.
    constexpr long long lowest = std::numeric_limits<long long>::min();
    long long n = 0;
    const int start = i;
    while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') {
        const int digit = v[i++].unicode() - '0';
        if (n < (lowest + digit) / 10)
            return defaultValue; // does not fit: not a number
        n = n * 10 - digit;
    }
    if (i == start)
        return 0; // Windows reads a value with no digits as 0
    if (negative)
        return n;
    return n == lowest ? defaultValue : -n;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    if (sections_.isEmpty())
        sections_.push_back(Section{});
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, QString(), {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries)
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (e.value != value || !e.raw.isEmpty()) {
                if (e.value == value)
                    return; // unchanged: the line stays as it was read
                e.value = value;
                e.raw.clear();
            }
            return;
        }
    // New keys go after the last key of the section, before trailing blank lines.
    int at = s->entries.size();
    while (at > 0 && s->entries[at - 1].key.isEmpty() && s->entries[at - 1].raw.trimmed().isEmpty())
        --at;
    s->entries.insert(at, Entry{key, value, QString()});
}

void IniFile::setIntValue(const QString& section, const QString& key, long long value) {
    setValue(section, key, QString::number(value));
}

void IniFile::removeKey(const QString& section, const QString& key) {
    if (Section* s = findSection(section))
        for (int i = 0; i < s->entries.size(); ++i)
            if (!s->entries[i].key.isEmpty() && s->entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
                s->entries.remove(i);
                return;
            }
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : sections_)
        if (!s.name.isEmpty())
            out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                out << e.key;
    return out;
}

} // namespace vexa
