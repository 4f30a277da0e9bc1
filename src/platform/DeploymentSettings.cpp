/*
 * Puts secret handling on top of the INI file held in memory: reads open sealed values, writes
 * seal them, and saving seals what is still in the clear. Which values this concerns follows from
 * the key name, in every section. Call load() before sealAndTighten(), which looks for clear
 * secrets in the loaded entries but checks permissions on the file itself.
 */
#include "platform/DeploymentSettings.h"

#include "platform/SecretBox.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vexa {

DeploymentSettings::DeploymentSettings(const QString& path) : ini_(path) {}

bool DeploymentSettings::load(QString* error) {
    if (!ini_.load()) {
        if (error)
            *error = QStringLiteral("No se puede leer %1: %2").arg(ini_.path(), ini_.errorString());
        return false;
    }
    return true;
}

bool DeploymentSettings::exists() const { return QFile::exists(ini_.path()); }

// "ClaveMezcla" and "FTPCLAVE" match by "clave" anywhere in the name, while "key" and "password"
// count only at the end.
bool DeploymentSettings::isSecretKey(const QString& key) {
    return key.contains("clave", Qt::CaseInsensitive) || key.endsWith("key", Qt::CaseInsensitive) ||
           key.endsWith("password", Qt::CaseInsensitive);
}

// The default stands in for an absent key, not for an ordinary key left empty, which reads as
// empty. A secret still in the clear is returned as written.
QString DeploymentSettings::sectionValue(const QString& section, const QString& key, const QString& defaultValue) const {
    if (!ini_.contains(section, key))
        return defaultValue;
    const QString raw = ini_.value(section, key);
    if (isSecretKey(key) && SecretBox::isSealedText(raw)) {
        // Without the box a sealed value cannot be opened; the default is returned so that sealed
        // text is never taken for the secret. A failed opening ends the same way.
        if (!SecretBox::isSetUp())
            return defaultValue;
        return SecretBox::installation().openText(raw).value_or(defaultValue);
    }
    return raw;
}

void DeploymentSettings::setSectionValue(const QString& section, const QString& key, const QString& value) {
    // An empty secret stays empty, and one set before the box is set up stays clear in memory
    // until a later save() seals it.
    if (isSecretKey(key) && SecretBox::isSetUp() && !value.isEmpty())
        ini_.setValue(section, key, SecretBox::installation().sealText(value));
    else
        ini_.setValue(section, key, value);
}

bool DeploymentSettings::save(QString* error) {
    if (SecretBox::isSetUp()) {
        // sections() and keys() return copies, so setValue may change entries inside the loops.
        // The isSealedText test keeps a value from being sealed twice.
        for (const QString& section : ini_.sections())
            for (const QString& key : ini_.keys(section)) {
                const QString raw = ini_.value(section, key);
                if (isSecretKey(key) && !raw.isEmpty() && !SecretBox::isSealedText(raw))
                    ini_.setValue(section, key, SecretBox::installation().sealText(raw));
            }
    }
    if (!ini_.save()) {
        if (error)
            *error = QStringLiteral("No se puede escribir %1: %2").arg(ini_.path(), ini_.errorString());
        return false;
    }
    return true; // written 0600 from the start (IniFile::save)
}

bool DeploymentSettings::sealAndTighten(QStringList* changes, QString* error) {
    if (!exists())
        return true;
    const QString name = QFileInfo(ini_.path()).fileName();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Mode 0644 leaves 0044 under this mask and is narrowed; 0600 leaves nothing and is not
    // touched. This comes before sealing, so it happens even without a box.
    if (QFile::permissions(ini_.path()) & others) {
        if (!QFile::setPermissions(ini_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (error)
                *error = QStringLiteral("No se pudo restringir %1 a su dueno (0600)").arg(ini_.path());
            return false;
        }
        if (changes)
            *changes << QStringLiteral("%1 podia ser leido por otros usuarios: queda solo para su dueno (0600)")
                            .arg(name);
    }
    // The names are gathered before save(), since afterwards no clear secret is left to find.
    QStringList clear;
    for (const QString& section : ini_.sections())
        for (const QString& key : ini_.keys(section)) {
            const QString raw = ini_.value(section, key);
            if (isSecretKey(key) && !raw.isEmpty() && !SecretBox::isSealedText(raw))
                clear << QStringLiteral("[%1] %2").arg(section, key);
        }
    // Without a box the clear secrets stay as they are, and this still counts as success.
    if (clear.isEmpty() || !SecretBox::isSetUp())
        return true;
    if (!save(error))
        return false;
    if (changes)
        *changes << QStringLiteral("%1: se sellaron las claves escritas en claro: %2").arg(name, clear.join(", "));
    return true;
}

} // namespace vexa
