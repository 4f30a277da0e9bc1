// core/ui: the windows over core's own logic, which need nothing above core: "Acerca de...", the import of
// users and the update windows (over core/update). Uses core, platform and platform/ui only; a window that
// composes several parts belongs in app/ui.
#pragma once

#include "core/ProcessState.h"

#include <QDialog>
#include <QString>

namespace vexa::ui {

// "Acerca de...": who the terminal is. The retailer's code and name come from the configuration record (the
// first record of the table), the BNCR number and the public address from what the server told the main
// window (0 and empty until its replies arrive).
class AcercaDe : public QDialog {
    Q_OBJECT
  public:
    struct Datos {
        QString codigo;     // CON:NUMERODETALLISTA
        QString nombre;     // CON:NOMBREDETALLISTA
        QString numeroBNCR; // GLO:NUMEROBNCR
        QString ipPublica;  // GLO:IP_PUBLICA
    };

    explicit AcercaDe(const Datos& datos, QWidget* parent = nullptr);
    // Reads the first configuration record and the two values of the process state; with an empty or
    // unreadable table the code and name are empty.
    static Datos leer(const ProcessState& glo);

    static constexpr const char* Version = "v1.28.6 (07/10/2014)";
};

} // namespace vexa::ui
