/*
 * Runs queries on a SQLite connection registered under a name of its own and hands back plain
 * values; failures only warn, so an empty result can mean no rows or an error.
 */
#include "fakes/SecondConnection.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace vexa::fakes {

namespace {
// Connections in one process need different names: addDatabase with a name in use replaces the
// earlier connection.
std::atomic<int> serial{0};
}

SecondConnection::SecondConnection(const QString& databaseFile)
    : name_(QStringLiteral("second-connection-%1").arg(++serial)) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(databaseFile);
    if (!db_.open())
        qWarning() << "second connection to" << databaseFile << db_.lastError().text();
}

SecondConnection::~SecondConnection() {
    db_.close();
    // Qt warns that the connection is still in use if removeDatabase runs while this handle refers
    // to it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QVector<QVariantList> SecondConnection::rows(const QString& sql) {
    QVector<QVariantList> out;
    QSqlQuery q(db_);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return out;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QVariant SecondConnection::one(const QString& sql) {
    const QVector<QVariantList> all = rows(sql);
    return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

} // namespace vexa::fakes
