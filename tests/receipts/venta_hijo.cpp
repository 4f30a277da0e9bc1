// A terminal in a process of its own for the crash tests: it sells one Kolbi top-up and kills itself at the
// step it is told, or starts again and re-queries what was left pending.
//   venta_hijo <folder> <key file> <port> vender <step>   step: contador | respuesta | fila | recibo | ninguno
//   venta_hijo <folder> <key file> <port> reiniciar
// Exit code 0 when the run ended by itself; a killed run ends by SIGKILL.
#include "KolbiRig.h"

#include "platform/SecretBox.h"
#include "sales/telemas/Correlativo.h"
#include "services/pendientes/RevisionPendientes.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

using namespace vexa;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5)
        return 2;
    const QString folder = a[1];
    const quint16 port = a[3].toUShort();
    const QString modo = a[4];
    const QString paso = a.value(5);
    workfolder::set(folder);
    QString error;
    if (!SecretBox::setUpInstallation(a[2], &error)) {
        std::fprintf(stderr, "clave: %s\n", qPrintable(error));
        return 3;
    }
    storage::Error e;
    if (!storage::AbrirTablas(folder, &e)) {
        std::fprintf(stderr, "tablas: %s\n", qPrintable(e.message));
        return 4;
    }
    storage::Configuracion c;
    if (!telemas::LeerConfiguracion(&c) && !testing::rigConfiguracion(815, &error)) {
        std::fprintf(stderr, "configuracion: %s\n", qPrintable(error));
        return 5;
    }
    ProcessState glo;
    DeploymentSettings deployment(folder + QStringLiteral("/vexa-deployment.ini"));
    testing::rigDeployment(deployment);
    testing::KolbiRig rig(glo, deployment, port);
    const auto morir = [] { std::raise(SIGKILL); };

    if (modo == QLatin1String("vender")) {
        if (paso == QLatin1String("contador"))
            QObject::connect(&rig.controller(), &telemas::TeleMasController::cambio, [&] {
                if (rig.controller().vista().espera == 1) // the counter and the pending record are committed
                    morir();
            });
        if (paso == QLatin1String("respuesta"))
            rig.alResponder = morir;
        if (paso == QLatin1String("fila"))
            rig.alPreguntar = morir;
        rig.alTerminar = [&] {
            if (paso == QLatin1String("recibo") && QFile::exists(folder + "/" + testing::RigRecibo))
                morir();
            app.quit();
        };
        rig.vender(QStringLiteral("88887777"), 1000, false);
        return app.exec();
    }
    if (modo == QLatin1String("reiniciar")) {
        // The start-up check, with every notice read as soon as it is shown.
        pendientes::EntornoRevision entorno;
        entorno.recibos = &rig.recibos();
        entorno.openTimeoutMs = 5000;
        pendientes::RevisionPendientes r(glo, entorno);
        QObject::connect(&r, &pendientes::RevisionPendientes::cambio, [&r] {
            if (r.estado() == pendientes::RevisionPendientes::Estado::Avisando) {
                std::fprintf(stderr, "%s\n", qPrintable(r.aviso().texto));
                r.continuar();
            }
        });
        QObject::connect(&r, &pendientes::RevisionPendientes::terminado, &app, &QCoreApplication::quit);
        r.iniciar();
        return app.exec();
    }
    return 2;
}
