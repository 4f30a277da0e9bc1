#pragma once

// The table layer's tests share this fixture: the installation's key once and a fresh vexa.db in a temporary
// working folder for each test (its slots serve every class built on it), and a sale row to write.

#include "platform/SecretBox.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace vexa::storage::testing {

inline Ventas sale(qint64 number, const QString& company = QStringLiteral("MOV"), qint64 day = 81512,
                   qint64 time = 5250726) {
    Ventas v;
    v.NumeroTransaccion = number;
    v.PinSecreto = QStringLiteral("1234567890123456");
    v.NumeroSerieTarjeta = QStringLiteral("SER%1").arg(number);
    v.ValorTarjeta = 150000; // 1500.00
    v.DiasDuracion = 30;
    v.FechaTransaccion = day;
    v.HoraTransaccion = time;
    v.CodigoVendedor = QStringLiteral("CAJERO1");
    v.CodigoCompania = company;
    v.Tasa = 5401234; // 540.1234
    v.ValorDolar = 278;
    return v;
}

class StorageFixture : public QObject {
    Q_OBJECT

  protected:
    std::unique_ptr<QTemporaryDir> dir_;
    QTemporaryDir keyHolder_;

  private slots:
    // The installation's key, once.
    void initTestCase() {
        QVERIFY(keyHolder_.isValid());
        QString err;
        QVERIFY2(SecretBox::setUpInstallation(keyHolder_.filePath("vexa.key"), &err), qPrintable(err));
    }

    // A fresh vexa.db for each test.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        Error e;
        QVERIFY2(AbrirTablas(dir_->path(), &e), qPrintable(e.message));
        QVERIFY(Database::isOpen());
        QCOMPARE(Database::path(), dir_->filePath("vexa.db"));
    }

    // The tables closed and the folder gone.
    void cleanup() {
        CerrarTablas();
        QVERIFY(!Database::isOpen());
        dir_.reset();
    }
};

} // namespace vexa::storage::testing
