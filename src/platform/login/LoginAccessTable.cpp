/*
 * Keeps two copies of each user's right bits for one area: load() fills both, set() changes the
 * working copy, and save() sends the rows that differ to the kit and then makes the copies equal.
 */
#include "platform/login/LoginAccessTable.h"

namespace vexa::login {

LoginAccessTable::LoginAccessTable(LoginKit& kit, const QString& area, const QStringList& items,
                                   qint64 handle)
    : kit_(kit), area_(area.trimmed()), handle_(handle) {
    // The bit follows the place in the list, not the column number: "Access||Anular" gives two
    // columns, with bits 1 and 4.
    for (int i = 0; i < items.size() && i < 31; ++i)
        if (!items.at(i).trimmed().isEmpty())
            columns_.append(Column{items.at(i).trimmed(), qint64(1) << i});
}

QString LoginAccessTable::load() {
    QString error;
    const auto all = kit_.users(&error);
    if (!all)
        return error;
    QVector<qint64> bits;
    for (const UserInfo& u : *all) {
        const auto b = kit_.rights(u.id, area_, &error);
        if (!b)
            return error;
        bits.append(*b);
    }
    // The members change only after every user's rights were read, so a failed load leaves the
    // earlier table whole.
    users_ = *all;
    original_ = bits;
    bits_ = bits;
    return {};
}

bool LoginAccessTable::isSet(int row, int column) const {
    if (row < 0 || row >= bits_.size() || column < 0 || column >= columns_.size())
        return false;
    return (bits_.at(row) & columns_.at(column).bit) != 0;
}

void LoginAccessTable::set(int row, int column, bool on) {
    if (row < 0 || row >= bits_.size() || column < 0 || column >= columns_.size())
        return;
    if (on)
        bits_[row] |= columns_.at(column).bit;
    else
        bits_[row] &= ~columns_.at(column).bit;
}

QString LoginAccessTable::save() {
    QMap<qint64, qint64> changedRows;
    for (int row = 0; row < users_.size(); ++row)
        if (bits_.at(row) != original_.at(row))
            changedRows.insert(users_.at(row).id, bits_.at(row));
    if (changedRows.isEmpty())
        return {};
    const QString refused = kit_.saveRights(handle_, area_, changedRows);
    // After a refusal the old copy stays, so changed() is still true and save() can be tried
    // again.
    if (refused.isEmpty())
        original_ = bits_;
    return refused;
}

} // namespace vexa::login
