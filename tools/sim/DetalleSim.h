#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrlQuery>
#include <QVector>

namespace vexa::sim {

// The simulator's day-detail service (/detallemd.php): the sales it approved, listed for a day or a period as
// the server lists them (root `respuesta`, one `linea` per sale).
class DetalleVentas {
  public:
    struct Venta {
        QDateTime cuando;
        qint64 trx = 0;
        QString tipo, serie, vendedor;
        qint64 valor = 0; // whole units
    };

    // A request and the simulator's reply to it: an approved sale or top-up is noted.
    void observar(const QByteArray& request, const QByteArray& reply);
    void anotar(const Venta& venta) { ventas_.push_back(venta); }
    // The page for a query (id, fecha1 [hora, fecha2, hora2]).
    QByteArray pagina(const QUrlQuery& query) const;

  private:
    QVector<Venta> ventas_;
};

} // namespace vexa::sim
