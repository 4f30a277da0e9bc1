/*
 * Shows the local Ventas table as a read-only grid without loading it whole. refrescar counts the
 * rows for the current order and drops what was cached; the view then asks data for cells, which
 * go through venta to ventana, where a block of rows is read and kept. Count and blocks must
 * select the same rows, so a change of day or order goes through refrescar. The row count changes
 * only when it runs again.
 */
#include "receipts/bitacora/RegistroLocal.h"

#include "platform/TextForms.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"

#include <QSqlQuery>

namespace vexa::bitacora {

namespace {
// The order matters: ventana reads these columns by position, 0 to 7.
constexpr const char* Campos =
    "rowid, NumeroTransaccion, NumeroSerieTarjeta, ValorTarjeta, FechaTransaccion, HoraTransaccion, "
    "CodigoVendedor, CodigoCompania";
// Blocks kept at once; when this many are held, the next new one empties the cache first.
constexpr int MaxVentanas = 8;
} // namespace

RegistroLocal::RegistroLocal(QObject* parent) : QAbstractTableModel(parent) {}

void RegistroLocal::setFechaFiltro(const QDate& day) {
    fecha_ = day;
    refrescar();
}

void RegistroLocal::setOrden(Orden orden) {
    orden_ = orden;
    refrescar();
}

void RegistroLocal::refrescar() {
    // The reset brackets the change, so views drop their old indexes; a failed count leaves the
    // model with 0 rows.
    beginResetModel();
    ventanas_.clear();
    count_ = 0;
    QSqlQuery q(storage::Database::connection());
    if (orden_ == Orden::PorFecha) {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Ventas WHERE FechaTransaccion = ?"));
        q.addBindValue(storage::clock::dayNumber(fecha_));
    } else {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Ventas"));
    }
    if (q.exec() && q.next())
        count_ = q.value(0).toInt();
    endResetModel();
}

// Returns the block starting at first, from the cache or the database. The pointer holds only
// until the next call, which may empty the cache. A failed query caches an empty block, which
// venta answers with no row.
const QVector<storage::Ventas>* RegistroLocal::ventana(int first) const {
    auto it = ventanas_.constFind(first);
    if (it != ventanas_.constEnd())
        return &*it;
    if (ventanas_.size() >= MaxVentanas)
        ventanas_.clear();
    QSqlQuery q(storage::Database::connection());
    q.setForwardOnly(true);
    if (orden_ == Orden::PorFecha) {
        // DESC applies to the number alone: times run upward and, within one time, the highest
        // number comes first.
        q.prepare(QStringLiteral("SELECT %1 FROM Ventas WHERE FechaTransaccion = ? ORDER BY FechaTransaccion, "
                                 "HoraTransaccion, NumeroTransaccion DESC LIMIT ? OFFSET ?")
                      .arg(QLatin1String(Campos)));
        q.addBindValue(storage::clock::dayNumber(fecha_));
    } else {
        // rowid settles equal serials, so the order is fixed and consecutive blocks neither repeat
        // nor skip a row.
        q.prepare(QStringLiteral("SELECT %1 FROM Ventas ORDER BY NumeroSerieTarjeta, rowid LIMIT ? OFFSET ?")
                      .arg(QLatin1String(Campos)));
    }
    q.addBindValue(Ventana);
    q.addBindValue(first);
    QVector<storage::Ventas> rows;
    if (q.exec()) {
        while (q.next()) {
            storage::Ventas v;
            v.rowId = q.value(0).toLongLong();
            v.NumeroTransaccion = q.value(1).toLongLong();
            v.NumeroSerieTarjeta = q.value(2).toString();
            v.ValorTarjeta = q.value(3).toLongLong();
            v.FechaTransaccion = q.value(4).toLongLong();
            v.HoraTransaccion = q.value(5).toLongLong();
            v.CodigoVendedor = q.value(6).toString();
            v.CodigoCompania = q.value(7).toString();
            rows.push_back(v);
        }
    }
    return &*ventanas_.insert(first, rows);
}

std::optional<storage::Ventas> RegistroLocal::venta(int row) const {
    if (row < 0 || row >= count_)
        return std::nullopt;
    // With a Ventana of 100, row 250 would read the block at 200 and take index 50 of it.
    const QVector<storage::Ventas>* rows = ventana(row - row % Ventana);
    const int i = row % Ventana;
    if (i >= rows->size())
        return std::nullopt;
    return rows->at(i);
}

int RegistroLocal::localizar(const QString& serial) const {
    if (orden_ != Orden::PorSerie || count_ == 0)
        return -1;
    QSqlQuery q(storage::Database::connection());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Ventas WHERE NumeroSerieTarjeta < ?"));
    q.addBindValue(serial);
    if (!q.exec() || !q.next())
        return -1;
    // The count of smaller serials is the position of the first one not smaller: among A, C, C, F,
    // looking for C gives 1, D gives 3, and Z gives 4, held to the last row, 3.
    return qMin(q.value(0).toInt(), count_ - 1);
}

QString RegistroLocal::celda(const storage::Ventas& v, int column) {
    switch (column) {
    case Fecha:
        return textforms::dateDMY(storage::clock::dateOf(v.FechaTransaccion));
    case Hora: {
        const QTime t = storage::clock::timeOf(v.HoraTransaccion);
        return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
    }
    case Trx:
        return QString::number(v.NumeroTransaccion);
    case Tipo:
        return v.CodigoCompania; // whole: "FMOVIL" and "FMOVI" would not tell the clerk the same
    case NumeroSerie:
        return v.NumeroSerieTarjeta.left(20);
    case Valor:
        return textforms::groupedNumber(textforms::wholeUnits(v.ValorTarjeta));
    default:
        return {};
    }
}

int RegistroLocal::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }
int RegistroLocal::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columnas; }

QVariant RegistroLocal::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Valor || index.column() == Trx ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                  : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const auto v = venta(index.row());
    return v ? QVariant(celda(*v, index.column())) : QVariant();
}

QVariant RegistroLocal::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by section, so the titles must keep the order of the column values celda switches
    // on.
    static const char* const titulos[] = {"Fecha", "Hora", "Trx", "Tipo", "Numero Serie", "Valor"};
    return section >= 0 && section < Columnas ? QVariant(QString::fromLatin1(titulos[section])) : QVariant();
}

} // namespace vexa::bitacora
