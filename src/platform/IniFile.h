#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace vexa {

// An INI file with Windows semantics: sections and keys compare case-insensitively, lines end in CR LF,
// sections and keys the program does not know are kept as they are, values carry no escaping of their own.
// Values are read and written as Windows-1252 text. Saving writes the whole file atomically.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Reads the file; a missing file is an empty INI (returns true). False only when it exists and cannot be read.
    bool load();
    // Writes the whole file atomically (a temporary file renamed over the old one).
    bool save() const;

    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Like Windows' GetPrivateProfileInt: leading digits of the value, or the default when there are none.
    long long intValue(const QString& section, const QString& key, long long defaultValue = 0) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void setIntValue(const QString& section, const QString& key, long long value);
    void removeKey(const QString& section, const QString& key);

    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString errorString() const { return error_; }

private:
    struct Entry {
        QString key;   // empty for a comment or a line without "="
        QString value; // for a comment: the whole line
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    QString path_;
    QVector<Section> sections_; // the first one, with an empty name, holds lines before any section header
    mutable QString error_;
};

} // namespace vexa
