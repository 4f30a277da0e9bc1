#pragma once

#include "DetalleSim.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

namespace vexa::sim {

// What the simulator must not forget when it is restarted on the same working folder: the transaction
// counter (a terminal already holds rows under every number given), the balance, the top-ups it made (for
// their re-queries) and the sales it approved (for the web log and the day detail).
struct EstadoSim {
    struct Recarga {
        QDateTime cuando;
        QByteArray respuesta; // the reply as sent, given again to a re-query
        bool operator==(const Recarga&) const = default;
    };

    qint64 correlativo = 5000;       // the last number given
    qint64 saldoCentimos = 50000000; // 500 000 colones
    QMap<QString, Recarga> recargas; // by documento
    QVector<DetalleVentas::Venta> ventas;

    bool operator==(const EstadoSim&) const = default;
};

// The state's file in the simulator's own folder (DIR/simulador/estado.json), replaced whole on every save
// (a new file renamed over the old one, the owner's only), so a crash leaves the old state or the new one.
class ArchivoEstado {
  public:
    static constexpr int DiasGuardados = 31; // sales and top-ups older than this are dropped on load

    explicit ArchivoEstado(const QString& carpeta);
    QString ruta() const { return ruta_; }

    // A missing file is a fresh state; an unreadable or damaged one is an error (the counter is never
    // started over silently).
    bool cargar(EstadoSim& estado, QString* error) const;
    bool guardar(const EstadoSim& estado, QString* error) const;

  private:
    QString ruta_;
};

} // namespace vexa::sim
