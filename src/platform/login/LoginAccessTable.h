#pragma once

#include "platform/login/LoginKit.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the rights window of an area edits: one row per user, one column per named item of the area's list
// (an empty item keeps its bit but gets no column). Only the rows changed are written, in one transaction;
// bits outside the listed items are kept as they were.
namespace vexa::login {

class LoginAccessTable {
  public:
    struct Column {
        QString item;
        qint64 bit = 0;
    };

    LoginAccessTable(LoginKit& kit, const QString& area, const QStringList& items, qint64 handle);

    QString load(); // empty when loaded, else the Spanish message
    const QString& area() const { return area_; }
    const QVector<Column>& columns() const { return columns_; }
    const QVector<UserInfo>& users() const { return users_; }

    bool isSet(int row, int column) const;
    void set(int row, int column, bool on);
    qint64 bits(int row) const { return bits_.value(row); }
    bool changed() const { return bits_ != original_; }

    QString save(); // empty when saved (or nothing changed), else the Spanish message; nothing half-written

  private:
    LoginKit& kit_;
    QString area_;
    qint64 handle_;
    QVector<Column> columns_;
    QVector<UserInfo> users_;
    QVector<qint64> original_;
    QVector<qint64> bits_;
};

} // namespace vexa::login
