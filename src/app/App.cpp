/*
 * Starts the terminal: it creates the Qt application and the process state, installs the message
 * sink and the sign-in windows, and gives Inicio its hooks before iniciar() runs.
 */
#include "app/App.h"

#include "core/Inicio.h"
#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "core/config/ConfiguracionInicial.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/LoginWindows.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace vexa::app {

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("vexa");
    QApplication::setApplicationVersion("1.28.8");
    // The desktop session may end at any moment: the terminal always lets it (nothing is left unsaved).
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager&) {});

    ProcessState glo;
    clerk::MessageBoxSink messageBoxes;
    // The sink is a local passed by address: it is declared before inicio, so it is destroyed
    // after it.
    clerk::setDefaultSink(&messageBoxes);
    login::installLoginWindows();
    Inicio inicio(glo);
    inicio.setLoginHooks(signInKitHooks());
    inicio.setProvisionConfig(&config::ProvisionarConfiguracion);
    QString error;
    if (!inicio.iniciar(QDir::currentPath(), QApplication::arguments().mid(1), &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), error);
        // A failed start is still followed by terminar(), as on the normal path.
        inicio.terminar();
        return 1;
    }
    inicio.terminar();
    return 0;
}

} // namespace vexa::app
