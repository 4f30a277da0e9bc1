#pragma once

#include "fakes/SanaaDouble.h"

#include <QProcess>
#include <QString>

namespace vexa::sim {

// The SANAA side of the demo: the bill-payment service with a few bills, and the bank's FTP server (when the
// system interpreter has pyftpdlib) receiving the reconciliation files in DIR/ftp.
class SimSanaa {
  public:
    SimSanaa() = default;
    ~SimSanaa();
    // Listens for SANAA requests (on `port`, or one the system picks when 0 or busy) and starts the FTP
    // server without waiting for it (it is up well before a clerk closes a day); false with a Spanish message
    // when the SANAA port cannot be had.
    bool start(const QString& workdir, quint16 port, QString* error);
    quint16 sanaaPort() const { return sanaa_.port(); }
    quint16 ftpPort() const { return ftpPort_; }

    // Adds the SANAA and FTP fields of the demo to DIR/vexa-deployment.ini.
    bool writeDeployment(const QString& dir, QString* error) const;

  private:
    fakes::SanaaDouble sanaa_;
    QProcess ftp_;
    quint16 ftpPort_ = 0;
};

} // namespace vexa::sim
