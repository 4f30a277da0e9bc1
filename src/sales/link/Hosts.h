#pragma once

#include "core/ProcessState.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace vexa {
class DeploymentSettings;
}

namespace vexa::link {

// The service names of the four port pools; the comparison is exact ("pines" is no service).
inline constexpr const char* ServicioKolbi = "KOLBI";
inline constexpr const char* ServicioPines = "PINES";
inline constexpr const char* ServicioFullmovil = "FULLMOVIL";
inline constexpr const char* ServicioTuyo = "TUYO";

// What BuscarPuertoServicio answers for a name outside the four.
inline constexpr const char* ServicioNoExiste = "SERVICIO NO EXITE";

// The hosts and ports of the server link as the installation gives them (vexa-deployment.ini, [Despliegue]).
// The built-in hosts have no default of their own; every port list defaults to the server's published ports.
struct LinkSettings {
    QString ServidorPredeterminado;
    QString ServidorSistema;
    QString ServidorWeb;
    QStringList PuertosKOLBI = defaultKolbiPorts();
    QStringList PuertosPINES = defaultPinesPorts();
    QStringList PuertosFULLMOVIL = {QStringLiteral("11005")};
    QStringList PuertosTUYO = {QStringLiteral("11006")};
    quint16 PuertoReplyIP = 11014; // address discovery on ServidorPredeterminado
    quint16 PuertoWeb = 7774;      // HTTP top-up service on ServidorWeb
    QString ServidorDetalle;       // day-detail service of the daily report (keys ServidorDetalle,
    quint16 PuertoDetalle = 80;    // PuertoDetalle: its port, also the web log's on ServidorActual)

    static QStringList defaultKolbiPorts();
    static QStringList defaultPinesPorts();

    // Reads the keys ServidorPredeterminado, ServidorSistema, ServidorWeb, PuertosKOLBI, PuertosPINES,
    // PuertosFULLMOVIL, PuertosTUYO (comma-separated port numbers, in pool order), PuertoReplyIP and
    // PuertoWeb. A missing key keeps the default; a list or port that is not made of port numbers (1..65535)
    // is refused: the default is kept and *problems gets a line saying which key.
    static LinkSettings fromDeployment(const DeploymentSettings& deployment, QStringList* problems = nullptr);
    // Writes every key above into the deployment (the simulator and tests point a terminal at their doubles).
    void writeTo(DeploymentSettings& deployment) const;
};

// Writes ServidorPredeterminado into every host global but ServidorIP2, and fills the four pools QKP, QPSP,
// QFP and QTP with their ports in order (the pools are set, not appended to, so a second call does not double
// them). Also puts the three built-in hosts and the two fixed ports of the settings into the process state.
void CargarServidoresPorDefecto(ProcessState& state, const LinkSettings& settings);

// The start-up's loading of the server link, before anything talks to the server: ServidorActual, ServidorIP2
// and ServidorIP3 from configuration record 1 (when it can be read), the reserve hosts cleared, then
// CargarServidoresPorDefecto with the deployment's hosts and pools (which leaves only ServidorIP2 as the record
// gives it). A port list the deployment gets wrong keeps the published ports and is logged.
void CargarServidores(ProcessState& state, const DeploymentSettings& deployment);

// One port of the named service's pool as text, each entry equally likely; drawn anew for every connection
// attempt. Any other name gives "SERVICIO NO EXITE"; an empty pool gives an empty text.
QString BuscarPuertoServicio(const ProcessState& state, const QString& servicio,
                             QRandomGenerator* random = QRandomGenerator::global());

// The pool of a service name, or nullptr for a name outside the four.
const QStringList* poolOf(const ProcessState& state, const QString& servicio);

// A port text as the connecting routines read it: the number, or 0 when the text is none ("SERVICIO NO
// EXITE").
quint16 portNumber(const QString& text);

// Host names compare as whole texts without trailing blanks.
QString clipped(const QString& text);
bool sameHost(const QString& a, const QString& b);

} // namespace vexa::link
