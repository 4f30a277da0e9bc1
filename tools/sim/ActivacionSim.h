#pragma once

#include "EstadoSim.h"
#include "fakes/HttpDouble.h"

#include <QObject>
#include <QUrlQuery>

namespace vexa::sim {

// The SIM activation service of the demo: a few SIMs assigned to the shop (one of them part of a plan), the
// registrations made, and the list of activations by state and day. Each registration takes its SIM off the
// list. Both lists are kept with the simulator's state, so a restart still lists what was made.
class ActivacionSim : public QObject {
    Q_OBJECT
  public:
    ActivacionSim(fakes::HttpDouble& web, EstadoConservado& estado, QObject* parent = nullptr);

    QByteArray simsAsignados() const;
    QByteArray registrar(const QUrlQuery& query);
    QByteArray listado(const QUrlQuery& query) const;

  private:
    EstadoSim::Activaciones& lista() { return *estado_.datos().activaciones; }
    const EstadoSim::Activaciones& lista() const { return *estado_.datos().activaciones; }

    EstadoConservado& estado_;
};

} // namespace vexa::sim
