#include "app/App.h"

#ifdef VEXA_WEBENGINE
#include "platform/ui/webengine/WebEngineBrowserPane.h"
#endif

int main(int argc, char** argv) {
#ifdef VEXA_WEBENGINE
    vexa::ui::WebEngineBrowserPane::install(); // the windows show their pages on the web engine
#endif
    return vexa::app::run(argc, argv);
}
