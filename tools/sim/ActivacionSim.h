#pragma once

#include "fakes/HttpDouble.h"

#include <QObject>
#include <QUrlQuery>
#include <QVector>

namespace vexa::sim {

// The SIM activation service of the demo: a few SIMs assigned to the shop (one of them part of a plan), the
// registrations made, and the list of activations by state and day. Each registration takes its SIM off the
// list.
class ActivacionSim : public QObject {
    Q_OBJECT
  public:
    explicit ActivacionSim(fakes::HttpDouble& web, QObject* parent = nullptr);

    QByteArray simsAsignados() const;
    QByteArray registrar(const QUrlQuery& query);
    QByteArray listado(const QUrlQuery& query) const;

  private:
    struct Sim {
        QString serie, id, imei, plan;
    };
    struct Hecha {
        QString id, serie, identificacion, nombre, telefono, fecha;
    };
    QVector<Sim> libres_;
    QVector<Hecha> hechas_;
    int siguiente_ = 101;
};

} // namespace vexa::sim
