#include "platform/DeploymentSettings.h"

#include "platform/SecretBox.h"

#include <QFile>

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

bool DeploymentSettings::isSecretKey(const QString& key) {
    return key.contains("clave", Qt::CaseInsensitive) || key.endsWith("key", Qt::CaseInsensitive) ||
           key.endsWith("password", Qt::CaseInsensitive);
}

QString DeploymentSettings::sectionValue(const QString& section, const QString& key, const QString& defaultValue) const {
    if (!ini_.contains(section, key))
        return defaultValue;
    const QString raw = ini_.value(section, key);
    if (isSecretKey(key) && SecretBox::isSealedText(raw)) {
        if (!SecretBox::isSetUp())
            return defaultValue;
        return SecretBox::installation().openText(raw).value_or(defaultValue);
    }
    return raw;
}

void DeploymentSettings::setSectionValue(const QString& section, const QString& key, const QString& value) {
    if (isSecretKey(key) && SecretBox::isSetUp() && !value.isEmpty())
        ini_.setValue(section, key, SecretBox::installation().sealText(value));
    else
        ini_.setValue(section, key, value);
}

bool DeploymentSettings::save(QString* error) {
    if (SecretBox::isSetUp()) {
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

} // namespace vexa
