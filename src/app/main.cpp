// app: the top of the program, above every other layer. main.cpp starts the terminal; ui/ holds the windows
// that compose the others (the main window with its tabs, logs and menus, the configuration window, the start
// that opens them, the registration of every window), main/ the main window's logic without Widgets.
// May use every layer below: platform, core, sales, receipts, services.
#include "app/ui/App.h"
#include "platform/ui/StartProbe.h"
#include "platform/update/InstallJournal.h"

#ifdef VEXA_WEBENGINE
#include "platform/ui/BrowserModule.h"
#endif

int main(int argc, char** argv) {
    // An update a crash left half done is ended first (the old version or the new, whole), before anything of
    // the program is loaded: its web-engine module is of one version with it.
    vexa::update::recoverAtProgramStart(argv);
#ifdef VEXA_WEBENGINE
    vexa::ui::browsermodule::install(); // the panes show their pages on the web engine, loaded with the first page
#endif
    vexa::ui::installStartProbe();
    return vexa::app::run(argc, argv);
}
