#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrlQuery>
#include <QVector>

namespace vexa::sim {

// The simulator's day-detail service (/detallemd.php): the sales it approved, listed for a day or a period as
// the server lists them (root `respuesta`, one `linea` per sale). The list itself is the simulator's (it
// keeps it across restarts); this service adds to it and reads it.
class DetalleVentas {
  public:
    struct Venta {
        QDateTime cuando;
        qint64 trx = 0;
        QString tipo, serie, vendedor;
        qint64 valor = 0; // whole units
        bool operator==(const Venta&) const = default;
    };

    explicit DetalleVentas(QVector<Venta>& ventas) : ventas_(ventas) {}

    // A request and the simulator's reply to it: every approved sale is noted (PINs and cards, top-ups,
    // TelePlus collections and activations, Registro Unico payments, Yuplon coupons), with the company and the
    // serial the terminal records it under.
    void observar(const QByteArray& request, const QByteArray& reply);
    // The same for a top-up asked through the HTTP top-up service (its fields are the query's keys).
    void observarWeb(const QUrlQuery& query, const QByteArray& reply);
    void anotar(const Venta& venta) { ventas_.push_back(venta); }
    // The page for a query (id, fecha1 [hora, fecha2, hora2]).
    QByteArray pagina(const QUrlQuery& query) const;

  private:
    void anotarAprobada(const QString& operacion, const QString& cia, const QString& vendedor,
                        const QByteArray& reply);

    QVector<Venta>& ventas_;
};

} // namespace vexa::sim
