#pragma once

#include "EstadoSim.h"
#include "fakes/SanaaDouble.h"

#include <QProcess>
#include <QString>

namespace vexa::sim {

// The SANAA side of the demo: the bill-payment service with a few bills, and the bank's FTP server (when the
// system interpreter has pyftpdlib) receiving the reconciliation files in DIR/ftp. The bills paid, with their
// confirmation numbers, and the next number are kept with the simulator's state: after a restart a paid bill
// is still paid and no confirmation number is given twice.
class SimSanaa {
  public:
    SimSanaa() = default;
    ~SimSanaa();
    // Listens for SANAA requests (on `port`, or one the system picks when 0 or busy) and starts the FTP
    // server without waiting for it (it is up well before a clerk closes a day); false with a Spanish message
    // when the SANAA port cannot be had. The book's payments are those kept in `estado`, which each payment
    // and reversal is saved to before its reply leaves.
    bool start(const QString& workdir, quint16 port, EstadoConservado& estado, QString* error);
    quint16 sanaaPort() const { return sanaa_.port(); }
    quint16 ftpPort() const { return ftpPort_; }

    // Adds the SANAA and FTP fields of the demo to DIR/vexa-deployment.ini.
    bool writeDeployment(const QString& dir, QString* error) const;

  private:
    QByteArray responder(const QByteArray& solicitud);

    fakes::SanaaDouble sanaa_;
    EstadoConservado* estado_ = nullptr;
    QProcess ftp_;
    quint16 ftpPort_ = 0;
};

} // namespace vexa::sim
