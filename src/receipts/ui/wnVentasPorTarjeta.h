#pragma once

#include "receipts/bitacora/VentasGraficas.h"

#include <QDate>
#include <QWidget>

#include <functional>

namespace vexa {

// "Ventas de tarjetas": two column graphs of today's sales in the local table, the value sold per company
// (tab "Por Tarjeta", GRAPH, REFRESHGRAPH) and the number of sales per seller (tab "Por vendedor", GRAPH:2,
// REFRESHGRAPH:2). Both fill at opening; each "Refrescar" reads its own graph again. Modeless. When a graph's
// sales cannot be summed, the label above it (AVISOGRAPH, AVISOGRAPH:2) says so instead of an empty day.
class wnVentasPorTarjeta : public QWidget {
    Q_OBJECT
  public:
    // hoy: the day shown (default: today's date at each reading).
    explicit wnVentasPorTarjeta(QWidget* parent = nullptr, std::function<QDate()> hoy = {});

    // The columns each graph shows now (graph 1 in cents, graph 2 in sales).
    const QVector<bitacora::PuntoGrafico>& porTarjeta() const { return porTarjeta_; }
    const QVector<bitacora::PuntoGrafico>& porVendedor() const { return porVendedor_; }

    void refrescarTarjeta();
    void refrescarVendedor();

    // The main window's factory for "wnVentasPorTarjeta".
    static std::function<QWidget*(QWidget*, const QString&)> fabrica();

  private:
    QDate hoy() const { return hoy_ ? hoy_() : QDate::currentDate(); }

    std::function<QDate()> hoy_;
    QVector<bitacora::PuntoGrafico> porTarjeta_;
    QVector<bitacora::PuntoGrafico> porVendedor_;
};

} // namespace vexa
