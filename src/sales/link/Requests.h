#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace vexa {
class DeploymentSettings;
class Scrambler;
} // namespace vexa

namespace vexa::link {

// The identity values every request carries, already without trailing blanks when they come from here.
struct Identity {
    QString vendedor;   // login of the signed-in user
    QString nombre;     // full name of the signed-in user
    QString detallista; // the retailer code of the configuration record; also the "sucursal"
    QString chksm;      // the terminal identity value, scrambled (terminalChecksum)
    QString IP;         // the terminal's public address as the server last told it

    // The same values with their trailing blanks removed.
    Identity clipped() const;
};

// The scramble shared with the server, keyed by the deployment's "ClaveMezcla".
Scrambler deploymentScrambler(const DeploymentSettings& deployment);

// The terminal identity value: the file-system serial of the working folder (or the deployment's
// "IdentidadTerminal"), written as an unsigned decimal number, then scrambled.
QString terminalChecksum(const QString& workFolder, const DeploymentSettings& deployment);
QString terminalChecksum(quint32 serial, const Scrambler& scrambler);

// "documento" and "idtrans" of a sale: the retailer code without trailing blanks, "-", the counter.
QString documento(const QString& detallista, qint64 correlativo);
// Today's date in a request: yyyyMMdd.
QString fechaSolicitud(const QDate& date);
// A money amount in cents as a plain number without trailing zeros: 250000 -> "2500", 795 -> "7.95".
QString plainAmount(qint64 cents);

// Values go into requests escaped: "&", "<" and ">" become entities; characters XML cannot carry (control
// characters but tab, CR and LF) are dropped. A value that needs none of this passes unchanged.
QString xmlEscape(const QString& value);
// "<name>" value "</name>", the value escaped.
QString element(const QString& name, const QString& value);
// A URL query value: every byte of its Windows-1252 form but A-Z a-z 0-9 "-" "." "_" "~" percent-encoded.
QByteArray urlValue(const QString& value);
// The bytes that go on the wire for a request text (Windows-1252).
QByteArray wire(const QString& text);

// The two XML declarations in use: layout A has a blank before "?>", layout B has none.
inline constexpr const char* DeclaracionA = "<?xml version=\"1.0\" ?>";
inline constexpr const char* DeclaracionB = "<?xml version=\"1.0\"?>";
// The program version the configuration request reports: the build's version (the project's in
// CMakeLists.txt).
inline constexpr const char* VersionPrograma = VEXA_VERSION;

// The three top-up operations.
enum class TopUpKind {
    Kolbi,     // ta_ice_rec, company ICETA, service KOLBI, layout C, "506" before the number
    FullMovil, // ta_fmovil_rec, company FMOVIL, service FULLMOVIL, layout B
    Tuyo,      // ta_tuyo_rec, company TUYO, service TUYO, layout B with canal 3
};
// The top-up window's mode: "2" Full Movil, "3" Tuyo, anything else Kolbi.
TopUpKind topUpKindForMode(const QString& mode);
QString operationOf(TopUpKind kind); // "ta_ice_rec", "ta_fmovil_rec", "ta_tuyo_rec"
QString companyOf(TopUpKind kind);   // "ICETA", "FMOVIL", "TUYO"
QString serviceOf(TopUpKind kind);   // "KOLBI", "FULLMOVIL", "TUYO"

struct TopUp {
    TopUpKind kind = TopUpKind::Kolbi;
    qint64 monto = 0;       // whole colones
    QString telefono;       // the number as entered
    QDate fecha;            // today
    qint64 correlativo = 0; // the counter, already advanced for this top-up
};

// The requests, as the bytes sent (Windows-1252).
QByteArray existencia(const Identity& id, const QString& cia = QStringLiteral("MOV"));
QByteArray vender(const Identity& id, qint64 montoCentimos, const QString& cia);
QByteArray recarga(const Identity& id, const TopUp& topUp); // ta_ice_rec, ta_fmovil_rec or ta_tuyo_rec
QByteArray reconsulta(const Identity& id, qint64 correlativo);
QByteArray saldo(const Identity& id);
QByteArray actConfig(const Identity& id);
// The status queries of a past top-up; the transaction is sent as given, blanks included; idtrans is always
// 223.
QByteArray consultaRecargaIce(const QString& transaccion);       // ta_ice_con
QByteArray consultaRecargaFullmovil(const QString& transaccion); // ta_fmovil_con
QByteArray replyIP(const Identity& id);

// The HTTP form of a top-up: a GET of http://host:port/wmkQVNWS/ProcesoGeneral?operacion=... with the same
// values as query keys (no IP, no canal), every value percent-encoded. ASCII only, ready for
// QUrl::fromEncoded.
QByteArray recargaUrl(const QString& host, quint16 port, const Identity& id, const TopUp& topUp);

} // namespace vexa::link
