#pragma once

#include "DetalleSim.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace vexa::sim {

// What the simulator must not forget when it is restarted on the same working folder: the transaction
// counter (a terminal already holds rows under every number given), the balance, the top-ups it made (for
// their re-queries), the sales it approved (for the web log and the day detail), the SANAA bills paid with
// their confirmation numbers (a terminal's closing lists them) and the SIM activations made.
struct EstadoSim {
    struct Recarga {
        QDateTime cuando;
        QByteArray respuesta; // the reply as sent, given again to a re-query
        bool operator==(const Recarga&) const = default;
    };
    // The SANAA service: the next confirmation number and, by notice, whether each bill is paid and under
    // which confirmation.
    struct Sanaa {
        struct Pago {
            bool pagado = false;
            QString confirmacion;
            bool operator==(const Pago&) const = default;
        };
        qint64 siguienteConfirmacion = 0;
        QMap<qint64, Pago> facturas; // by notice number
        bool operator==(const Sanaa&) const = default;
    };
    // The SIM activation service: the SIMs still to activate, the activations made and the next id.
    struct Activaciones {
        struct Sim {
            QString serie, id, imei, plan;
            bool operator==(const Sim&) const = default;
        };
        struct Hecha {
            QString id, serie, identificacion, nombre, telefono, fecha;
            bool operator==(const Hecha&) const = default;
        };
        QVector<Sim> libres;
        QVector<Hecha> hechas;
        qint64 siguiente = 0;
        bool operator==(const Activaciones&) const = default;
    };

    qint64 correlativo = 5000;       // the last number given
    qint64 saldoCentimos = 50000000; // 500 000 colones
    QMap<QString, Recarga> recargas; // by documento
    QVector<DetalleVentas::Venta> ventas;
    // Absent until the service starts on a fresh state (it then puts its demo's bills or SIMs here).
    std::optional<Sanaa> sanaa;
    std::optional<Activaciones> activaciones;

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

// The state with the file it is kept in: every service of the simulator changes it through conservar(), so a
// change is on disk before the reply that tells of it leaves.
class EstadoConservado {
  public:
    // Reads the state kept in `carpeta` (ArchivoEstado::cargar); an empty folder keeps it in memory only.
    bool abrir(const QString& carpeta, QString* error);
    EstadoSim& datos() { return datos_; }

    // Runs `cambio`; a change it made to the state is saved before this returns. When the save fails the
    // change is undone (the state is as it was before `cambio`) and the answer is false.
    bool conservar(const std::function<void()>& cambio);

  private:
    EstadoSim datos_;
    std::optional<ArchivoEstado> archivo_;
};

} // namespace vexa::sim
