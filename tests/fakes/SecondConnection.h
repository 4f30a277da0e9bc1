#pragma once

// A terminal's vexa.db read through a connection of its own, as another process would read it: it sees only
// what the terminal has committed, never the rows of a transaction still open on the terminal's connection.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace vexa::fakes {

class SecondConnection {
  public:
    // Opens `databaseFile` (a terminal's vexa.db) under a connection name of its own.
    explicit SecondConnection(const QString& databaseFile);
    ~SecondConnection();
    SecondConnection(const SecondConnection&) = delete;
    SecondConnection& operator=(const SecondConnection&) = delete;

    bool isOpen() const { return db_.isOpen(); }
    // Every row of `sql`, each as its columns' values; empty when the query fails (with a warning).
    QVector<QVariantList> rows(const QString& sql);
    // The first column of the first row of `sql`; invalid when there is none.
    QVariant one(const QString& sql);

  private:
    QString name_;
    QSqlDatabase db_;
};

} // namespace vexa::fakes
