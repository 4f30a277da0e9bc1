/*
 * Turns the deployment settings into the hosts and port pools kept in ProcessState, and picks a
 * port from them for a service. CargarServidores() reads the configuration record first and then
 * lays the deployment values over it through CargarServidoresPorDefecto(). Ports pass through
 * parsePort(), and an unusable one leaves the present value in place and adds a line to the
 * problem list, so a bad setting does not stop the loading. BuscarPuertoServicio() depends on the
 * pools having been filled before.
 */
#include "sales/link/Hosts.h"

#include "platform/DeploymentSettings.h"
#include "platform/net/NetLog.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

namespace vexa::link {
namespace {

// Accepts 1 to 65535 with blanks around it: " 11050 " gives 11050, while "0", "65536" and "" fail.
// On failure *port is untouched, which lets callers keep their default in it.
bool parsePort(const QString& text, quint16* port) {
    bool ok = false;
    const uint n = text.trimmed().toUInt(&ok);
    if (!ok || n == 0 || n > 65535)
        return false;
    *port = quint16(n);
    return true;
}

// All or nothing: one bad entry rejects the whole list, so "11050,,11049" fails at its empty
// middle part and the pool stays as it was. A blank setting also keeps the pool, but without a
// problem line.
void readPorts(const DeploymentSettings& d, const char* key, QStringList* pool, QStringList* problems) {
    const QString text = d.value(QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return;
    // Gathered apart from *pool, so that a bad entry late in the list cannot leave it half
    // replaced.
    QStringList ports;
    for (const QString& part : text.split(QLatin1Char(','))) {
        quint16 port = 0;
        if (!parsePort(part, &port)) {
            if (problems)
                problems->append(
                    QStringLiteral("La lista de puertos %1 no es valida: se usan los puertos de siempre")
                        .arg(QLatin1String(key)));
            return;
        }
        // Written back from the number, so blanks around an entry do not reach the pool.
        ports.append(QString::number(port));
    }
    *pool = ports;
}

void readPort(const DeploymentSettings& d, const char* key, quint16* port, QStringList* problems) {
    const QString text = d.value(QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return;
    // parsePort() stands first because it also stores the port; it must run even when no problem
    // list was given.
    if (!parsePort(text, port) && problems)
        problems->append(
            QStringLiteral("El puerto %1 no es valido: se usa el de siempre").arg(QLatin1String(key)));
}

} // namespace

QStringList LinkSettings::defaultKolbiPorts() {
    return {"11050", "11049", "11048", "11047", "11046", "11045", "11044", "11043", "11042", "11041"};
}

QStringList LinkSettings::defaultPinesPorts() {
    return {"11000", "11001", "11002", "11003", "11004", "11036", "11037", "11038", "11039", "11040"};
}

// Hosts and ports differ here: a host is replaced by whatever the setting gives, even blank text,
// while a blank or invalid port keeps the value a new LinkSettings starts with.
LinkSettings LinkSettings::fromDeployment(const DeploymentSettings& d, QStringList* problems) {
    LinkSettings s;
    s.ServidorPredeterminado = clipped(d.value(QStringLiteral("ServidorPredeterminado")));
    s.ServidorSistema = clipped(d.value(QStringLiteral("ServidorSistema")));
    s.ServidorWeb = clipped(d.value(QStringLiteral("ServidorWeb")));
    readPorts(d, "PuertosKOLBI", &s.PuertosKOLBI, problems);
    readPorts(d, "PuertosPINES", &s.PuertosPINES, problems);
    readPorts(d, "PuertosFULLMOVIL", &s.PuertosFULLMOVIL, problems);
    readPorts(d, "PuertosTUYO", &s.PuertosTUYO, problems);
    readPort(d, "PuertoReplyIP", &s.PuertoReplyIP, problems);
    readPort(d, "PuertoWeb", &s.PuertoWeb, problems);
    s.ServidorDetalle = clipped(d.value(QStringLiteral("ServidorDetalle")));
    readPort(d, "PuertoDetalle", &s.PuertoDetalle, problems);
    return s;
}

// Pools are joined with the comma that readPorts() splits on, so {"11050", "11049"} becomes
// "11050,11049". An empty pool is written as blank text, which reads back as the default pool.
void LinkSettings::writeTo(DeploymentSettings& d) const {
    d.setValue(QStringLiteral("ServidorPredeterminado"), ServidorPredeterminado);
    d.setValue(QStringLiteral("ServidorSistema"), ServidorSistema);
    d.setValue(QStringLiteral("ServidorWeb"), ServidorWeb);
    d.setValue(QStringLiteral("PuertosKOLBI"), PuertosKOLBI.join(QLatin1Char(',')));
    d.setValue(QStringLiteral("PuertosPINES"), PuertosPINES.join(QLatin1Char(',')));
    d.setValue(QStringLiteral("PuertosFULLMOVIL"), PuertosFULLMOVIL.join(QLatin1Char(',')));
    d.setValue(QStringLiteral("PuertosTUYO"), PuertosTUYO.join(QLatin1Char(',')));
    d.setValue(QStringLiteral("PuertoReplyIP"), QString::number(PuertoReplyIP));
    d.setValue(QStringLiteral("PuertoWeb"), QString::number(PuertoWeb));
    d.setValue(QStringLiteral("ServidorDetalle"), ServidorDetalle);
    d.setValue(QStringLiteral("PuertoDetalle"), QString::number(PuertoDetalle));
}

void CargarServidoresPorDefecto(ProcessState& ps, const LinkSettings& settings) {
    ps.ServidorPredeterminado = settings.ServidorPredeterminado;
    ps.ServidorSistema = settings.ServidorSistema;
    ps.ServidorWeb = settings.ServidorWeb;
    ps.PuertoReplyIP = settings.PuertoReplyIP;
    ps.PuertoWeb = settings.PuertoWeb;
    ps.ServidorDetalle = settings.ServidorDetalle;
    ps.PuertoDetalle = settings.PuertoDetalle;

    const QString host = settings.ServidorPredeterminado;
    // One host serves all these globals. ServidorIP2 is not among them, so it keeps what it held
    // before.
    for (QString* global :
         {&ps.ServidorFullmovil, &ps.ServidorTuyo, &ps.ServidorPines, &ps.ServidorKolbi,
          &ps.ServidorFullmovilAlterno, &ps.ServidorPinesRespaldo, &ps.ServidorPinesAlterno,
          &ps.ServidorKolbiAlterno, &ps.ServidorActual, &ps.ServidorIP3, &ps.ServidorReserva1,
          &ps.ServidorReserva2, &ps.ServidorReserva3, &ps.ServidorReserva4})
        *global = host;

    ps.QKP = settings.PuertosKOLBI;
    ps.QPSP = settings.PuertosPINES;
    ps.QFP = settings.PuertosFULLMOVIL;
    ps.QTP = settings.PuertosTUYO;
}

void CargarServidores(ProcessState& ps, const DeploymentSettings& deployment) {
    storage::TypedTable<storage::Configuracion> config;
    // Without a table or a record the loading goes on with the deployment settings alone.
    if (config.open())
        if (const auto con = config.get(QStringLiteral("CON:XCONCODIGO"), {1})) {
            ps.ServidorActual = con->IP;
            ps.ServidorIP2 = con->IP2;
            ps.ServidorIP3 = con->IP3;
        }
    for (QString* reserva : {&ps.ServidorReserva1, &ps.ServidorReserva2, &ps.ServidorReserva3, &ps.ServidorReserva4})
        reserva->clear();
    QStringList problems;
    // Applied last, so its values stand wherever the record set the same global; ServidorIP2 still
    // comes from the record.
    CargarServidoresPorDefecto(ps, LinkSettings::fromDeployment(deployment, &problems));
    for (const QString& line : problems)
        qCWarning(net::lcNet).noquote() << line;
}

// The name must match exactly, including case. The result points into ps, so it must not outlive
// it.
const QStringList* poolOf(const ProcessState& ps, const QString& servicio) {
    if (servicio == QLatin1String(ServicioKolbi))
        return &ps.QKP;
    if (servicio == QLatin1String(ServicioFullmovil))
        return &ps.QFP;
    if (servicio == QLatin1String(ServicioTuyo))
        return &ps.QTP;
    if (servicio == QLatin1String(ServicioPines))
        return &ps.QPSP;
    return nullptr;
}

// Three outcomes to tell apart: the ServicioNoExiste text for an unknown service, an empty string
// for a known one without ports, otherwise a port as text.
QString BuscarPuertoServicio(const ProcessState& ps, const QString& servicio, QRandomGenerator* random) {
    const QStringList* pool = poolOf(ps, servicio);
    if (!pool)
        return QString::fromLatin1(ServicioNoExiste);
    if (pool->isEmpty())
        return {};
    // bounded() excludes its limit, so a pool of 10 gives entries 0 to 9. The empty pool has to be
    // dealt with before this, as it has no entry 0.
    const int entry = int(random->bounded(quint32(pool->size())));
    return pool->at(entry);
}

// Zero can mean "no port" because parsePort() never accepts it; the empty string from an empty
// pool ends up here as 0.
quint16 portNumber(const QString& text) {
    quint16 port = 0;
    return parsePort(text, &port) ? port : 0;
}

// Cuts only spaces at the end: "  a b  " becomes "  a b", and text of spaces alone becomes empty.
// Tabs and leading spaces stay.
QString clipped(const QString& text) {
    int n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// Padding at the end does not count, but case does, and no name is resolved: two names of one
// machine are different hosts here.
bool sameHost(const QString& a, const QString& b) {
    return clipped(a) == clipped(b);
}

} // namespace vexa::link
