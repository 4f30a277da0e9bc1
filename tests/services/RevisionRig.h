// The fixture the tests of the start-up check share (tst_revision_pendientes.cpp, and
// tst_revision_pendientes_sanaa.cpp for the SANAA records): a fresh terminal with its configuration record
// pointing at the authorisation double and the SANAA double on loopback, the check's settings with the ticks
// given by hand, and the records and bills the tests start from.
#pragma once

#include "fakes/AuthServerDouble.h"
#include "fakes/SanaaDouble.h"
#include "fakes/TestTerminal.h"
#include "receipts/KolbiRig.h"
#include "services/pendientes/RevisionPendientes.h"

#include <QtTest>

#include <memory>

namespace vexa::testing {

using vexa::fakes::AuthServerDouble;
using vexa::fakes::SanaaDouble;
using vexa::pendientes::OperacionPendiente;
using vexa::pendientes::RevisionPendientes;

namespace revision {

inline const QDateTime kAhora(QDate(2024, 3, 5), QTime(14, 5));
inline constexpr qint64 kAviso = 1234567890;

inline OperacionPendiente pagoSanaa(const QString& clase) {
    OperacionPendiente op;
    op.Clase = clase;
    op.Cia = "SANAA";
    op.Ventana = "wnPagoSANAA";
    op.Aviso = QString::number(kAviso);
    op.Monto = 24115;
    op.Correlativo = 7;
    op.Vendedor = "cajero1";
    op.NombreVendedor = "Ana Mora";
    if (clase == pendientes::clase::ReversoSanaa)
        op.Datos = {{"Confirmacion", "7000000001"}};
    return op;
}

inline OperacionPendiente pinIce() {
    OperacionPendiente op;
    op.Clase = pendientes::clase::PinIce;
    op.Operacion = "vender";
    op.Cia = "MOV";
    op.Ventana = "wnTeleMas";
    op.Producto = "PREPAGO MOVIL";
    op.Monto = 250000;
    op.Vendedor = "cajero1";
    op.NombreVendedor = "Ana Mora";
    return op;
}

inline SanaaDouble::Factura factura(bool pagado) {
    SanaaDouble::Factura f;
    f.aviso = kAviso;
    f.cuenta = "000100200300";
    f.nombre = "JOSE PENA SOLANO";
    f.total = 24115;
    f.agua = 24115;
    f.pagado = pagado;
    f.bcid = "BC000000000000000101";
    return f;
}

} // namespace revision


// A test class derives from this; its init() calls preparar() and its cleanup() soltar().
class RevisionRig : public QObject {
  protected:
    std::unique_ptr<fakes::TestTerminal> t_;
    std::unique_ptr<AuthServerDouble> server_;
    std::unique_ptr<SanaaDouble> sanaa_;
    quint16 port_ = 0;
    ProcessState glo_;
    DeploymentSettings deployment_;

    void config(const QString& sanaaIp) {
        QString why;
        QVERIFY2(testing::rigConfiguracion(815, &why), qPrintable(why));
        storage::Configuracion c = fakes::configRecord1OrEmpty();
        c.SANAA_IP = sanaaIp;
        c.SANAA_PUERTO = QString::number(sanaa_->port());
        c.CODIGOBANCO = "3";
        c.CODIGOCAJA = "CJ01";
        c.CORELATIVOSANAA = 7;
        QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
    }

    pendientes::EntornoRevision entorno(testing::KolbiRig& rig) {
        pendientes::EntornoRevision e;
        e.recibos = &rig.recibos();
        e.openTimeoutMs = 3000;
        e.openTimeoutSanaaMs = 3000;
        e.timeoutTicks = 4;
        e.tickIntervalMs = 0; // the test ticks
        e.reloj = [] { return revision::kAhora; };
        return e;
    }

    // Waits, ticking, until the check shows a notice or ends.
    static bool esperar(RevisionPendientes& r) {
        return QTest::qWaitFor(
            [&] {
                r.tick();
                return r.estado() == RevisionPendientes::Estado::Avisando ||
                       r.estado() == RevisionPendientes::Estado::Terminada;
            },
            20000);
    }

    // The terminal, both doubles and the configuration record, before each test.
    void preparar() {
        t_ = std::make_unique<fakes::TestTerminal>();
        QString why;
        QVERIFY2(t_->openTables(&why), qPrintable(why));
        server_ = std::make_unique<AuthServerDouble>();
        port_ = server_->listen();
        QVERIFY(port_ != 0);
        sanaa_ = std::make_unique<SanaaDouble>();
        QVERIFY(sanaa_->listen() != 0);
        config("127.0.0.1");
        glo_ = ProcessState();
        deployment_ = DeploymentSettings(t_->filePath("vexa-deployment.ini"));
        testing::rigDeployment(deployment_);
    }
    // After each test.
    void soltar() {
        sanaa_.reset();
        server_.reset();
        t_.reset();
    }
};

} // namespace vexa::testing
