#pragma once

#include "platform/storage/Rows.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace vexa::bitacora {

// The local sales log of the main window over the Ventas table, read in windows of rows as the list scrolls
// (never the whole table at once, never the sealed PIN). Two orders: the sales of one day by date and time,
// the higher transaction first among sales of the same time; or every sale by serial.
// Columns "Fecha" "Hora" "Trx" "Tipo" "Numero Serie" "Valor", shown as the clerk reads them.
class RegistroLocal : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum class Orden { PorFecha, PorSerie };
    enum Columna { Fecha, Hora, Trx, Tipo, NumeroSerie, Valor, Columnas };
    static constexpr int Ventana = 256; // rows read at a time

    explicit RegistroLocal(QObject* parent = nullptr);

    void setFechaFiltro(const QDate& day);
    const QDate& FechaFiltro() const { return fecha_; }
    void setOrden(Orden orden);
    Orden orden() const { return orden_; }
    // Reads the table again (registroLocalRefrescar).
    void refrescar();

    // The row at a position of the list (no PIN); nullopt outside the list.
    std::optional<storage::Ventas> venta(int row) const;
    // The serial order's incremental locator: the position of the first sale whose serial is not below
    // `serial` (the last row when every serial is below it); -1 in the day order or with an empty list.
    int localizar(const QString& serial) const;
    // A cell as shown: date dd/mm/yyyy, time hh:mm, the transaction, the whole company code, the serial,
    // the value as a whole number with "," between thousands.
    static QString celda(const storage::Ventas& v, int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    const QVector<storage::Ventas>* ventana(int first) const;

    QDate fecha_ = QDate::currentDate();
    Orden orden_ = Orden::PorFecha;
    int count_ = 0;
    mutable QHash<int, QVector<storage::Ventas>> ventanas_; // a few windows, by their first row
};

} // namespace vexa::bitacora
