#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace vexa {

// An INI file with Windows semantics: sections and keys compare case-insensitively, lines end in CR LF,
// sections and keys the program does not know are kept as they are, values carry no escaping of their own.
// Values are read and written as Windows-1252 text. Saving writes the whole file atomically; every line the
// program did not change (section headers, keys, comments and lines that are neither, such as "=x" whose key
// is empty) is written back exactly as it was read, so a save never changes what an untouched line means.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Reads the file; a missing file is an empty INI (returns true). False only when it exists and cannot be read.
    bool load();
    // Writes the whole file atomically (a temporary file, mode 0600, renamed over the old one).
    bool save() const;

    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Like Windows' GetPrivateProfileInt: the leading digits of the value (an optional sign first); 0 when
    // there are none; the default when the key is missing or its number does not fit in 64 bits.
    long long intValue(const QString& section, const QString& key, long long defaultValue = 0) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void setIntValue(const QString& section, const QString& key, long long value);
    void removeKey(const QString& section, const QString& key);

    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString errorString() const { return error_; }

private:
    struct Entry {
        QString key;   // empty for a line that is no key (comment, blank, no "=", empty key)
        QString value; // the key's value (blanks around it dropped)
        QString raw;   // the line as read; empty for a key the program added or changed
    };
    struct Section {
        QString name;
        QString header; // the header line as read; empty for a section the program added
        QVector<Entry> entries;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    QString path_;
    QVector<Section> sections_; // the first one, with an empty name, holds lines before any section header
    mutable QString error_;
};

} // namespace vexa
