#pragma once

#include "core/OfertaYuplon.h"
#include "core/ProcessState.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/WebLink.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

// The Yuplon coupon offers: the offer list fetched from the offer service as a web page, cleaned, parsed into
// QMO and sorted by code; and the current offer the detail and purchase windows show.
namespace vexa::yuplon {

inline constexpr int TamanoPaginaOfertas = 500000;
inline constexpr quint16 PuertoOfertasPredeterminado = 11058;
inline constexpr const char* RutaOfertas = "/wmkCoreYuplon/ConsultaOfertas";
inline constexpr const char* CierreOfertas = "</ConsultaOfertasOutput>";

// Every occurrence of `search` in `text` replaced by `replacement` (its trailing blanks dropped), in one pass
// from the left; a blank text or a search of blanks only gives the text back unchanged.
QString ReemplazarTodo(const QString& replacement, const QString& search, const QString& text);

// The service's accent entities as they arrive in the offer texts ("&eacute;" ...) turned into letters; the
// capitals lose their accent, "&cent;" becomes "c".
QString LimpiarEntidades(QString text);

// The offers of a loaded offer page, each from its own "offers" element (a missing field reads empty, a missing
// discount 0), with the texts' fix-ups applied, sorted by code.
QVector<OfertaYuplon> CargarOfertasYuplon(const xml::ReplyDocument& page);

// The address of the offer list: "http://" host ":" port "/wmkCoreYuplon/ConsultaOfertas".
QUrl urlOfertas(const QString& host, quint16 port);

struct EntornoOfertas {
    link::MessageSink mostrar;  // messages to the clerk (default: message boxes)
    QString host;               // the offer service host (deployment ServidorOfertasYuplon)
    quint16 port = PuertoOfertasPredeterminado;
    QString proxyServidor;      // the deployment's ProxyServidor: used whenever it is set, without credentials
    int openTimeoutMs = 20000;
    int inactivityTimeoutMs = 300000;
};

// The offer list of the window "Yuplon", without a screen. The list itself is glo.QMO.
class OfertasController : public QObject {
    Q_OBJECT
  public:
    OfertasController(ProcessState& glo, EntornoOfertas entorno, QObject* parent = nullptr);

    // "Buscar Oferta": QMO emptied, the gears shown, the list fetched.
    void BuscarOferta();
    void ConsultarOfertasYuplon(const QUrl& url);
    // The page handler: the loaded page's offers become QMO; the gears are hidden.
    void ProcesarPaginaOfertas(const xml::ReplyDocument& page);

    // A row of the list chosen: that offer becomes the current one. False for a row outside the list.
    bool seleccionar(int fila);
    // The row of the current list last chosen, -1 when none (a new list has none).
    int filaActual() const { return fila_; }
    bool hayOfertaActual() const { return fila_ >= 0; }
    bool buscando() const { return buscando_; }
    void cerrando(); // the window closes: the fetch under way is dropped

    link::WebLink& enlace() { return *link_; }

  signals:
    void cambio();

  private:
    void fallo(const QString& texto);

    ProcessState& glo_;
    EntornoOfertas entorno_;
    link::WebLink* link_ = nullptr;
    bool buscando_ = false;
    int fila_ = -1;
};

} // namespace vexa::yuplon
