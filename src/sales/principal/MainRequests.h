#pragma once

// sales/principal: the main window's own requests to the server (address, configuration, balance, the web
// sales log), without a screen. Sales layer: uses core and platform only.

#include "core/ProcessState.h"
#include "platform/storage/Rows.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"
#include "sales/principal/BitacoraWeb.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

namespace vexa::principal {

// The main window's own talk with the server: the terminal's public address, the server-given settings, the
// retailer's balance and the status of a past top-up.
//
// Requests of the service client go out one at a time: a request asked for while another is under way waits
// in a small queue, and each has a time-out, so two replies never meet. A reply is handled by the reply's
// operation (ProcesarRespuestaMain) with the values of the request that asked for it. Only the requests the
// clerk started (the balance with its message, "Revisar Recarga") show failures; the address discovery, the
// settings and the silent balance stay silent whatever happens.
class MainRequests : public QObject {
    Q_OBJECT
  public:
    struct Options {
        int openTimeoutMs = 8000;   // each connection attempt
        int replyTimeoutMs = 30000; // from the send to a whole reply
        int tickIntervalMs = 250;   // the time-out's clock; 0: only tick() advances it (tests)
    };

    // What the requests are made of: who signs them and the configuration record of the window.
    using IdentityProvider = std::function<link::Identity()>;

    MainRequests(ProcessState& glo, const Options& options, QObject* parent = nullptr);
    explicit MainRequests(ProcessState& glo, QObject* parent = nullptr)
        : MainRequests(glo, Options{}, parent) {}
    ~MainRequests() override;

    void setIdentity(IdentityProvider identity) { identity_ = std::move(identity); }
    void setMessageSink(link::MessageSink sink) { sink_ = std::move(sink); }
    // How the program ends when the server says its PIN service is down (default: nothing; the window sets
    // it).
    void setEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

    // The requests.
    void SolicitarReplyIP(); // the terminal's public address (own client, silent)
    void EnviarActConfig();  // the server-given settings (silent); not with UsaUrlVenta
    void
    EnviarConsultaSaldo(bool silencioso); // the balance; silent: for the status bar; not with UsaUrlVenta
    // "Revisar Recarga" of the web log: ta_ice_con for an "ICETA" row, ta_fmovil_con for any other.
    // fechaBitacora: the day of the web log (named when the server cannot tell the status).
    void ConsultarRecargaWeb(const RegistroBitacoraWeb& row, const QDate& fechaBitacora);
    void ConsultarRecargaIce(const RegistroBitacoraWeb& row, const QDate& fechaBitacora);
    void ConsultarRecargaFullmovil(const RegistroBitacoraWeb& row, const QDate& fechaBitacora);
    // "Revisar Recarga" of the local log: an "FMOVIL" row is asked with ta_fmovil_con for the transaction
    // after the serial's first "-"; any other row with ta_ice_con for characters 13 to 20 of its serial.
    void ConsultarUltimaRecargaIce(const storage::Ventas& row);

    // Drops every request under way and waiting (the window is closing).
    void CerrarConexiones();
    // One tick of the reply time-out (when Options::tickIntervalMs is 0).
    void tick();

    bool isBusy() const { return current_.has_value(); }
    int waiting() const { return int(queue_.size()); }

    // The last balance as the server sent it, its date and time (day and time numbers; 0 until one came).
    const QString& Saldo() const { return saldo_; }
    qint64 FechaSaldo() const { return fechaSaldo_; }
    qint64 HoraSaldo() const { return horaSaldo_; }
    qint64 VersionConfiguracion() const { return versionConfiguracion_; }

    link::ServerLink& serviceLink() { return *service_; }
    link::ServerLink& addressLink() { return *address_; }

    // The message of a status query from the row asked about and the reply; each "|" starts a line.
    struct FilaConsultada {
        QString serie; // the serial, as the row holds it
        QString monto; // the row's value as a plain number
        QDate fecha;   // the day named when the status is unknown
    };
    static QString mensajeConsultaRecarga(const FilaConsultada& fila, const xml::ReplyDocument& reply);
    // The transaction of a web-log row: the serial (20 characters) after its first "-", blanks included.
    static QString transaccionDeSerie(const QString& serial);
    // The telephone of a serial: up to its first "-".
    static QString telefonoDeSerie(const QString& serial);
    // An act_config value may become a host when it is a plain host name or IPv4 address.
    static bool esNombreDeHost(const QString& text);
    static bool esUrlWeb(const QString& text); // http or https with a host

  signals:
    void saldoSilencioso(const QString& saldo); // a silent balance reply: apply the balance display
    void configuracionCambiada(const vexa::storage::Configuracion& configuracion); // record 1 was rewritten
    void ipPublica(const QString& ip);
    void numeroBNCR(qint64 numero);
    void solicitudTerminada(); // a request of the service client ended (reply, failure or time-out)

  private:
    enum class Tipo { ActConfig, Saldo, ConsultaIce, ConsultaFullmovil };
    struct Solicitud {
        Tipo tipo;
        bool silencioso = true; // started by the program: nothing is shown, whatever happens
        link::Route route;
        QByteArray bytes;
        FilaConsultada fila; // the status queries
    };

    void encolar(Solicitud s);
    void siguiente();
    void alFallar(link::ServerLink::Failure failure, const QString& text);
    void alResponder(const xml::ReplyDocument& reply);
    void alResponderReplyIP(const xml::ReplyDocument& reply);
    void ProcesarRespuestaMain(const xml::ReplyDocument& reply, const Solicitud* solicitud);
    void respuestaSaldo(const xml::ReplyDocument& reply, bool silencioso);
    void respuestaActConfig(const xml::ReplyDocument& reply);
    void mostrar(const QString& titulo, const QString& texto,
                 link::LinkMessage::Icon icono = link::LinkMessage::Icon::Exclamation);
    link::Identity identidad() const;

    ProcessState& glo_;
    Options options_;
    IdentityProvider identity_;
    link::MessageSink sink_;
    std::function<void()> endProgram_;
    link::ServerLink* service_ = nullptr;
    link::ServerLink* address_ = nullptr;
    QQueue<Solicitud> queue_;
    std::optional<Solicitud> current_;
    bool sending_ = false;
    bool closing_ = false;

    QString saldo_;
    qint64 fechaSaldo_ = 0;
    qint64 horaSaldo_ = 0;
    qint64 versionConfiguracion_ = 0;
};

} // namespace vexa::principal
