// app/ui: the application's windows: the main window with its tabs, logs and menus, the configuration window,
// the start that opens them (Arranque) and the registration of every window the main window opens (App).
// May use every layer and every window library below; their logic without Widgets lives in app/main and below.
#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"

namespace vexa::ui {
class MainWindow;
}

namespace vexa::app {
// Runs the terminal: start-up, the main window, shut-down. Returns the process exit code.
int run(int argc, char** argv);
// The application's name and version (the build's) as the running application gives them.
void nombrarAplicacion();
// Registers on the main window every window it opens through its table of actions.
void registerWindows(ui::MainWindow& main, ProcessState& glo, const DeploymentSettings& deployment);
} // namespace vexa::app
