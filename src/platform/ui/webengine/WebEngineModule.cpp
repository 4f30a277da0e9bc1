// The web-engine module: the program loads this library the first time a pane shows a page and makes its
// panes here from then on.
#include "platform/ui/BrowserModule.h"
#include "platform/ui/webengine/WebEngineBrowserPane.h"

#include <QObject>

namespace vexa::ui {

class WebEngineModule : public QObject, public BrowserPaneModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VexaBrowserPaneModule_iid FILE "vexa-webengine.json")
    Q_INTERFACES(vexa::ui::BrowserPaneModule)
  public:
    BrowserPane* makePane(QWidget* parent) override { return new WebEngineBrowserPane(parent); }
};

} // namespace vexa::ui

#include "WebEngineModule.moc"
