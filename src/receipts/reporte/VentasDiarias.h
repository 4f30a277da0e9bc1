#pragma once

// The reporte folder holds the daily sales report (this file). It belongs to the receipts layer and uses the
// rest of receipts, sales (the web link) and platform.

#include "platform/xml/ReplyDocument.h"
#include "receipts/ReceiptLayout.h"
#include "sales/link/WebLink.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

// The daily sales report: the retailer's sales of a period as the server recorded them, downloaded from the
// day-detail service, optionally only the signed-in clerk's, printed as a page report or as text on the
// receipt printer. Reversed sales are listed but neither counted nor added.
namespace vexa::reporte {

// One sale of the report (the IMP queue), each field cut to its width.
struct RegistroImp {
    QString NumeroTransaccion;  // 10
    QString NumeroSerieTarjeta; // 20
    QString CodigoVendedor;     // 12
    QString CodigoCompania;     // 10
    qint64 ValorTarjeta = 0;    // cents
    QString Reversada;          // "S" or "N"
    QString Fecha;              // 25
};

// The period the clerk asks for: dates and whole hours.
struct Periodo {
    QDate fechaReporte;
    int horaInicial = 0;
    QDate fechaFinal;
    int horaFinal = 23;

    // One whole day: the same date, from hour 0 to hour 23.
    bool unDia() const { return fechaReporte == fechaFinal && horaInicial == 0 && horaFinal == 23; }
    // Empty when the period can be asked for; otherwise the clerk's message.
    QString error() const;
};

// "http://" host[:port] "/detallemd.php?id=" retailer "&fecha1=" dd/mm/yyyy, and for anything but one
// whole day "&hora=" h "&fecha2=" dd/mm/yyyy "&hora2=" h. The port only when it is not 80; the retailer is
// percent-encoded, the dates keep their "/".
QUrl direccion(const QString& host, qint64 port, const QString& detallista, const Periodo& periodo);

// The sales of a loaded reply in reply order, each from its own `linea` (a missing element blanks only its
// own field). With `soloUsuario`, only the sales whose seller is `login` (blanks at the end and case ignored).
// A `facevalue` its field (DECIMAL(7,2)) cannot hold makes the reply malformed: no sale is read and
// *fueraDeRango names the element (so the totals never sum a number past their field).
QVector<RegistroImp> leer(const xml::ReplyDocument& reply, bool soloUsuario, const QString& login,
                          QString* fueraDeRango = nullptr);

struct Totales {
    qint64 cantidad = 0; // sales not reversed
    qint64 total = 0;    // their value, in cents
    // The sum is past what LOC:TOTALVENTAS (DECIMAL(11,2)) keeps: total is then no sum (0), and the report
    // is not made (the download tells the clerk, TextoTotalFueraDeRango).
    bool fueraDeRango = false;
};
Totales totalizar(const QVector<RegistroImp>& filas);
inline constexpr qint64 LimiteTotalVentas = xml::decimalLimit(11);
inline constexpr const char* TextoTotalFueraDeRango =
    "No se pudo sumar las ventas: el total del periodo no cabe en el reporte. Pida un periodo mas corto.";

// Everything a printed report shows.
struct DatosReporte {
    QString nombreDetallista; // CON:NOMBREDETALLISTA
    Periodo periodo;
    bool filtrarPorUsuario = false;
    QString codigoVendedor; // the signed-in login
    bool soloResumen = false;
    QVector<RegistroImp> filas;
};

// The text report on the receipt printer. `throughDriver` and the switch CON:USEFTP (`tm950`) choose the
// forms of the totals and of the end.
receipts::ReceiptLayout layoutTexto(const DatosReporte& datos, bool throughDriver, bool tm950);
// The detail line of one sale in the text report (after its date line).
QString lineaDetalle(const RegistroImp& r);

// The download of the report's sales: a GET of its own, without proxy, a page under 500,000 bytes.
class DescargaVentasDiarias : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 BufferPagina = 500000;

    explicit DescargaVentasDiarias(QObject* parent = nullptr);
    link::WebLink& link() { return *link_; }
    void setMessageSink(link::MessageSink sink) {
        sink_ = sink;
        link_->setMessageSink(std::move(sink));
    }

    // Starts the download; false (and nothing sent) when the address is not a usable http address.
    bool descargar(const QUrl& url, bool soloUsuario, const QString& login);
    bool descargando() const { return link_->isBusy(); }
    void cancelar() { link_->abort(); }

  signals:
    // The page was read: its sales (none when it has no `linea`).
    void leido(const QVector<vexa::reporte::RegistroImp>& filas);
    // No page, or a page that cannot be read; the message was already shown.
    void fallo(const QString& texto);

  private:
    link::WebLink* link_ = nullptr;
    link::MessageSink sink_; // the clerk's messages (the default sink when empty)
    bool soloUsuario_ = false;
    QString login_;
};

} // namespace vexa::reporte
