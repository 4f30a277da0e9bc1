#pragma once

// The activacion folder holds the SIM activation window's logic (this file) and the locations it offers. It
// belongs to the services layer and uses sales (the web link) and platform.

#include "platform/Clerk.h"
#include "platform/storage/Rows.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/WebLink.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace vexa::activacion {

// One SIM assigned to the retailer, as the SIM list gives it.
struct SimAsignado {
    QString serie; // 30
    QString id;    // 20
    QString IMEI;  // 30
    QString PLAN;  // 100
};

// One activation of the activation list.
struct Activacion {
    QString id, serie, identificacion, Nombredelcliente, NumeroTelefono, FechaActivacion; // 20 each
};

// The activation form, as the clerk filled it.
struct Formulario {
    QString TIPOIDENTIDAD = QStringLiteral("Nacional");
    QString IDENTIFICACION;
    QString NOMBRE;
    QString DIRECCION;
    QString PROVINCIA, CANTON, DISTRITO;
    QString IMSI;
    QString IMEI; // "PLAN:"
    QString TIPOLINEA = QStringLiteral("PUBLICA");
};

// The status light of the service.
enum class Luz { SinColor, Verde, Amarilla, Roja };

// What the requests are made of.
struct Solicitante {
    QString host;         // ServidorPredeterminado
    quint16 port = 11058; // the deployment's PuertoActivacion
    QString detallista;   // CON:NUMERODETALLISTA
    QString ip;           // GLO:IP_PUBLICA
    QString usuario;      // the signed-in user's name
    quint32 hdd = 0;      // the terminal identity
};

// The three requests of the SIM activation service, as GET URLs (values percent-encoded).
QByteArray urlSimsAsignados(const Solicitante& s);
QByteArray urlListadoActivacion(const Solicitante& s, const QString& estado, const QDate& fecha);
QByteArray urlRegistrarSim(const Solicitante& s, const Formulario& f, const SimAsignado& sim);

// The rows of a SIM list and of an activation list, each field from its own "datos" element (a missing one
// reads empty); the activations sorted by id, descending, as text.
QVector<SimAsignado> leerSims(const xml::ReplyDocument& doc);
QVector<Activacion> leerActivaciones(const xml::ReplyDocument& doc);

// The roots a page of the service may carry, in the order their closing tags are looked for.
QList<QByteArray> cierresActivacion();

// Whether a canton or district typed in the form belongs with the province (and canton) of the form.
struct Ubicaciones {
    std::function<bool(const QString& provincia, const QString& canton)> cantonExiste;
    std::function<bool(const QString& provincia, const QString& canton, const QString& distrito)> distritoExiste;
};

// The logic of the window "Activaciones Kolbi": the SIM list, the activation list and the registration of a
// SIM, each a GET to the activation service through the window's one WebLink. Tests drive it without a screen.
class ActivacionController : public QObject {
    Q_OBJECT
  public:
    struct Entorno {
        clerk::MessageSink* mensajes = nullptr;
        clerk::YesNoQuestion* pregunta = nullptr;
        Ubicaciones ubicaciones;
        int openTimeoutMs = 20000;
        int inactivityTimeoutMs = 300000;
    };

    ActivacionController(Solicitante solicitante, Entorno entorno, QObject* parent = nullptr);

    // "?BUTTON6": the SIM list. "Traer Datos": the activation list of that state and day.
    void traerSims();
    void traerListado(const QString& estado, const QDate& fecha);
    // The SIM chosen or typed: its plan for "PLAN:" (and the plan message for a SIM with an IMEI); nullopt
    // when the serial is not in the list (after its message).
    std::optional<QString> MostrarPlanSIM(const QString& serie);
    // "Solicitar Activar": the checks, the question, the registration. False when nothing was sent.
    bool solicitarActivar(const Formulario& formulario);

    const QVector<SimAsignado>& sims() const { return sims_; }
    const QVector<Activacion>& activaciones() const { return activaciones_; }
    const QString& STATSTRING() const { return estado_; }
    Luz luz() const { return luz_; }
    bool ocupado() const { return link_->isBusy(); }            // IMAGE2 shown, wait cursor
    bool activarHabilitado() const { return activarHabilitado_; } // "Solicitar Activar"
    bool registrando() const { return registrando_; }            // the window cannot close
    // "Traer Datos": off while any request of the window loads (the window's one link serves one at a time).
    bool traerHabilitado() const { return !registrando_ && !link_->isBusy(); }
    link::WebLink& link() { return *link_; }

  signals:
    void cambio();
    // A registration succeeded: the window clears its form (LimpiarActivacion).
    void limpiar();

  private:
    enum class Pedido { Ninguno, Sims, Listado, Registro };
    void fetch(Pedido pedido, const QByteArray& url);
    void ProcesarRespuestaActivacion(const xml::ReplyDocument& doc);
    void onFailed(link::WebLink::Failure failure, const QString& text);
    void mostrar(const QString& texto, const QString& titulo, clerk::Icon icono);
    const SimAsignado* buscar(const QString& serie) const;

    Solicitante solicitante_;
    Entorno entorno_;
    link::WebLink* link_ = nullptr;
    Pedido pedido_ = Pedido::Ninguno;
    QVector<SimAsignado> sims_;
    QVector<Activacion> activaciones_;
    QString estado_;
    Luz luz_ = Luz::SinColor;
    bool activarHabilitado_ = true;
    bool registrando_ = false;
};

} // namespace vexa::activacion
