#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {
struct ProcessState;
}

// The addresses of the lottery API. Every request is a GET of the service's script with the five
// identification keys first, then the keys of the action. Each value goes without trailing blanks and
// percent-encoded (its Windows-1252 bytes), so a value that needs no encoding is sent as typed. The address
// carries the API's password: it is never shown or logged.
namespace vexa::jps {

// The API's base address and the terminal's credentials there.
struct IdentidadJps {
    QString base; // GLO:URLServiciosPublicos, ending in the script's path
    QString entidad, recaudador, establecimiento, usuario, clave;

    static IdentidadJps from(const ProcessState& glo);
    bool configurada() const { return !base.trimmed().isEmpty(); }
};

// One query value: trailing blanks removed, then every byte but A-Z a-z 0-9 - . _ ~ as %XX.
QByteArray valorConsulta(const QString& value);

// The three requests of the lottery window.
QByteArray urlConsultaSorteos(const IdentidadJps& id, const QString& cedula, const QString& producto,
                              const QString& numeroVendedor);
QByteArray urlApuestasDeportivas(const IdentidadJps& id, const QString& sorteo, const QString& numeroVendedor);
QByteArray urlCambioPremio(const IdentidadJps& id, const QString& cedula, const QString& producto,
                           const QString& numeroVendedor, const QString& comprobante);

} // namespace vexa::jps
