#pragma once

#include <QString>
#include <QVector>

namespace vexa {

// Every key of section [Despliegue] of vexa-deployment.ini that the program reads: its name, what it is for
// and the value the program takes when the key is absent (empty: none). Whether a key is secret follows from
// its name (DeploymentSettings::isSecretKey). The README's table of deployment keys is checked against this
// one; section [Configuracion] holds the configuration record's fields, by field name.
struct DeploymentKey {
    const char* key;
    const char* meaning;
    const char* defaultValue;
};

const QVector<DeploymentKey>& deploymentKeys();

} // namespace vexa
