#include "app/ui/App.h"
#include "platform/ui/StartProbe.h"

#ifdef VEXA_WEBENGINE
#include "platform/ui/BrowserModule.h"
#endif

int main(int argc, char** argv) {
#ifdef VEXA_WEBENGINE
    vexa::ui::browsermodule::install(); // the panes show their pages on the web engine, loaded with the first page
#endif
    vexa::ui::installStartProbe();
    return vexa::app::run(argc, argv);
}
