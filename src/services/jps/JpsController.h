#pragma once

// services/jps: the lottery window's logic (draws, sports pools, prize claims), Registro Unico and the
// lottery receipts. Services layer: uses receipts, sales, core and platform.

#include "core/ProcessState.h"
#include "platform/storage/Rows.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/ContextoVenta.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/WebLink.h"
#include "services/jps/JpsSolicitudes.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The logic of the lottery window wnJPS, without a screen: the draws of the four lottery products, the
// matches of a sports-pool draw, the prize claim with its receipt, and the dispatch of every reply of the
// lottery API by its root element. The window (services/ui/wnJPS.h) is a thin view over it.
//
// Other services of the same provider share the window: they add their own tabs (seen here as TabJps::Otra)
// and their own replies through registrarRama(), which also teaches the page cutter the root's closing tag.
namespace vexa::jps {

enum class TabJps { ProGol, Tiempos, Pega1, Pega6, CambioPremio, Otra };

// QSORT: one row of the draw list ("Numero Sorteo", "Fecha Sorteo", "Fecha Cauduca").
struct Sorteo {
    QString NUMEROSORTEO, FECHASORTEO, FECHACAUDUCA;
    bool operator==(const Sorteo&) const = default;
};
// Q2: one match of the pick layout ("Local", "Resultado", "Visita").
struct Partido {
    QString LOCAL, RESULTADO, VISITA;
    bool operator==(const Partido&) const = default;
};
// QUE: one match of the score layout; FIELD4 is the row's total (hidden).
struct Marcador {
    QString DESCRIPTION, FIELD1, FIELD2, FIELD3;
    qint64 FIELD4 = 0, EVENTO = 0, LOCAL = 0, VISITA = 0;
    bool operator==(const Marcador&) const = default;
};
// QTIP: the products of the prize claim.
struct TipoSorteo {
    QString CODIGO, NOMBRE;
};

// The captions of the three pick buttons, written into the chosen match.
inline constexpr const char* EmpataCon = "Empata con";
inline constexpr const char* GanaCon = "Gana con";
inline constexpr const char* PierdeCon = "Pierde con";

inline constexpr const char* TextoNoConfigurado =
    "El servicio de la JPS no esta configurado en esta terminal.|Pida al soporte tecnico que configure "
    "el servidor de la JPS.";
inline constexpr const char* TextoSinTipoSorteo =
    "Seleccione el tipo de sorteo (Tipo Sorteo:) del cambio de premio.|No se envio nada.";
inline constexpr const char* TextoCambioDesconocido =
    "No se sabe si el cambio de premio se hizo: antes de repetirlo revise en Re-Imprimir Recibos "
    "(Reimpresion JPS) si quedo un recibo, o consulte a la JPS con el numero de comprobante.";
inline constexpr int TamanoPaginaJps = 100000;

// What the lottery window shows, as values.
struct VistaJps {
    QString estatus;                 // LOC:ESTATUS
    bool ocupado = false;            // the two busy pictures and the wait cursor
    bool grupoRegistroUnico = false; // the group with "Informacion de Sorteo:" and the draw list
    bool listaSorteos = true;        // the draw list and its prompt, inside that group
    bool grupoCambioPremio = false;  // the prize-claim group with "Tipo Sorteo:"
    bool seguirApostando = false;    // "Seguir Apostando"
    bool listaMarcadores = true;     // the score list
    bool listaPartidos = true;       // the match list
    bool botonesResultado = true;    // "Empata con", "Gana con", "Pierde con"
    bool tabsApuesta = true;         // the tabs Tiempos, Pega 1 and Pega 6
    bool cambioPremioHabilitado = true;
    QVector<Sorteo> sorteos;
    int sorteoActual = -1;
    QVector<Partido> partidos;
    QVector<Marcador> marcadores;
    QVector<TipoSorteo> tipos;
    int tipoActual = -1;
};

// What the controller needs from around it.
struct EntornoJps {
    link::MessageSink mostrar;         // messages to the clerk
    std::function<qint64()> hoy;       // today's day number (default: the system date)
    // The signed-in clerk, named in a prize claim's pending record (default: the login kit's current login
    // and name of GLO's APPNUM).
    std::function<QString()> vendedor, nombreVendedor;
    QString proxyServidor;             // the deployment's ProxyServidor; used whenever it is set
    // Prints the claim's receipt: from its stored rows (guardado) or, when they could not be stored, from the
    // reply's lines.
    std::function<void(const QString& recibo, const QStringList& lineas, bool guardado)> imprimir;
    int openTimeoutMs = 20000;
    int inactivityTimeoutMs = 300000;
};

class JpsController : public QObject {
    Q_OBJECT
  public:
    using Rama = std::function<void(const xml::ReplyDocument&)>;

    JpsController(ProcessState& glo, EntornoJps entorno, QObject* parent = nullptr);

    // The opening: GLO:JpsEntidad := "JPS", configuration record 1 (its absence is told and the window works
    // on with an empty record), the four prize-claim products. Nothing is sent.
    void abrir();
    const storage::Configuracion& configuracion() const { return contexto_->configuracion(); }

    // The clerk's actions.
    bool seleccionarTab(TabJps tab); // false (and nothing changes) while a prize claim waits for its reply
    void elegirSorteo(int fila);
    void elegirTipo(int fila);
    void setCedula(const QString& cedula) { cedula_ = cedula.left(20); }
    void setComprobante(const QString& comprobante) { comprobante_ = comprobante.left(20); }
    void cambioDePremio();
    void marcarResultado(int fila, const QString& caption);
    void ponerMarcador(int fila, int columna, const QString& texto); // columna 1 (home) or 3 (visitors)

    // The requests (public for the window's other services and for the tests).
    void ConsultarSorteosJPS();
    void ConsultarApuestasDeportivas();
    void SolicitarCambioPremio();
    // A request of another service on the window's web link. Refused (false, nothing sent) while a prize claim
    // waits for its reply. It needs no lottery settings: the service brings its own address.
    bool ConsultarURLJPS(const QByteArray& url);
    void ProcesarRespuestaJPS(const xml::ReplyDocument& doc);
    void CargarResultadosDeportivos(const xml::ReplyDocument& doc);

    // A further reply branch, by the reply's root element; its closing tag joins those the page is cut at.
    void registrarRama(const QString& raiz, Rama rama);

    const VistaJps& vista() const { return vista_; }
    TabJps tab() const { return tab_; }
    QString producto() const { return producto_; }
    bool cambioPendiente() const { return pendiente_ == Pedido::CambioPremio; }
    bool puedeCerrar() const { return !cambioPendiente(); }
    void cerrando(); // the window closes: the request under way is dropped
    link::WebLink& enlace() { return *link_; }
    void mostrar(const link::LinkMessage& m);
    void setEstatus(const QString& estatus);
    // Another service's request: the draw group makes way and comes back with its reply (mostrarGrupoSorteos).
    // The ProGol tab's two match lists stay as they are: the request changes nothing of the draw they show.
    void ocultarSorteos();
    void mostrarGrupoSorteos();

  signals:
    void cambio();
    void cerrar();
    // A lottery request took the web link from another service's request under way: that one will not answer.
    void solicitudDescartada();

  private:
    enum class Pedido { Ninguno, Sorteos, Apuestas, CambioPremio, Otro };
    void respuestaSorteos(const xml::ReplyDocument& doc);
    void respuestaCambioPremio(const xml::ReplyDocument& doc);
    void fallo(link::WebLink::Failure failure, const QString& texto);
    bool enviar(const QByteArray& url, Pedido pedido);

    ProcessState& glo_;
    EntornoJps entorno_;
    link::WebLink* link_ = nullptr;
    link::ContextoVenta* contexto_ = nullptr; // the clerk, the clerk's messages, the prize claim in flight
    QHash<QString, Rama> ramas_;
    VistaJps vista_;
    TabJps tab_ = TabJps::ProGol;
    QString producto_ = QStringLiteral("  ");
    QString cedula_, comprobante_;
    Pedido pendiente_ = Pedido::Ninguno;
};

} // namespace vexa::jps
