#pragma once

// The bitacora folder holds the sales logs: the web sales log (this file), the local log and the sales
// graphs' figures. It belongs to the receipts layer and uses sales (the server link), core and platform.

#include "core/ProcessState.h"
#include "sales/link/WebLink.h"
#include "sales/principal/BitacoraWeb.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>

namespace vexa::bitacora {

using principal::RegistroBitacoraWeb;

// The web sales log of the main window: the server's record of the retailer's sales for one day, downloaded
// from the day-detail service on ServidorActual (port PuertoDetalle), filtered by the clerk's login and a
// search number, and kept as the rows of the list (ColaBitacoraWeb) until the next page arrives.
class BitacoraWeb : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 BufferPagina = 2000000; // the page and its cut copy are each held in this many bytes

    explicit BitacoraWeb(ProcessState& glo, QObject* parent = nullptr);

    // The retailer (CON:NUMERODETALLISTA) and the signed-in login, read at each download.
    void setDetallista(std::function<QString()> numero) { detallista_ = std::move(numero); }
    void setLogin(std::function<QString()> login) { login_ = std::move(login); }
    void setMessageSink(link::MessageSink sink);
    // The deployment's "ProxyServidor" (host:port), used when quorest.ini switches the proxy on.
    void setProxyServidor(const QString& hostPort) { proxyServidor_ = hostPort; }
    link::WebLink& link() { return *link_; }

    // The values the clerk edits.
    QDate FechaBitacora = QDate::currentDate();
    QString NumeroBusqueda;
    bool FiltroUsuarioBitacora = false;

    // "http://" host "/detallemd.php?id=" retailer "&fecha1=" dd/mm/yyyy; the port only when it is not 80.
    // The retailer is percent-encoded, the date keeps its "/".
    static QUrl direccion(const QString& host, qint64 port, const QString& detallista, const QDate& fecha);

    // "Actualizar": downloads the log of FechaBitacora. porClerk: the clerk pressed the button, so a failure
    // is also shown in a message box (the program's own refreshes only write the status).
    void Actualizar(bool porClerk);
    bool descargando() const { return link_->isBusy(); }

    // The rows of a loaded reply, each from its own `linea`, through the two filters.
    static QVector<RegistroBitacoraWeb> leer(const xml::ReplyDocument& reply, const QString& login,
                                             bool filtroUsuario, const QString& numeroBusqueda,
                                             const std::function<void(int, int)>& alProcesar = {});
    // The search number matches the part of the serial before its first "-" (a serial without one never
    // matches).
    static bool coincideNumero(const QString& numeroBusqueda, const QString& serial);

    const QVector<RegistroBitacoraWeb>& filas() const { return filas_; }
    const QString& estatus() const { return estatus_; }

  signals:
    void estatusCambiado(const QString& estatus);
    void filasCambiadas();
    void consultarSaldo(); // the page was read: the silent balance query follows

  private:
    void escribir(const QString& texto);
    void alCargar(const xml::ReplyDocument& reply);
    void alFallar(link::WebLink::Failure failure, const QString& text);

    ProcessState& glo_;
    link::WebLink* link_ = nullptr;
    std::function<QString()> detallista_;
    std::function<QString()> login_;
    QVector<RegistroBitacoraWeb> filas_;
    QString estatus_;
    QString proxyServidor_;
    int progreso_ = 1;
};

} // namespace vexa::bitacora
