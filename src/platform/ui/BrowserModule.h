#pragma once

#include "platform/ui/BrowserPane.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <optional>

namespace vexa::ui {

// What the web-engine module gives the program: its browser panes. The module is a Qt plugin beside the
// program that the program loads the first time a pane shows a page, so a start that shows no page never
// loads the engine.
class BrowserPaneModule {
  public:
    virtual ~BrowserPaneModule() = default;
    virtual BrowserPane* makePane(QWidget* parent) = 0;
};

namespace browsermodule {

// The module's file name, and the folders it is looked for in, in order: the program's own folder, then
// the installed layout's module folder (relative to the program, then absolute).
QString fileName();
QStringList searchFolders();

// A module file found in those folders and the program's version it says it belongs to (empty: it says none,
// or it is no module).
struct FoundModule {
    QString path;
    QString version;
    bool operator==(const FoundModule&) const = default;
};
// The module the program uses: the first of its own version in the folders' order (a module of another
// version is passed over); when there is none, the first file found, which the program refuses with its
// reason; empty when there is none at all. It is where an update puts the module of the next version.
QString installedPath();
// The module found when none is of the program's version (which version, where): the first in the folders'
// order. Nothing when a module of the program's version is there, or no module at all. Reads the files'
// descriptions only: nothing is loaded.
std::optional<FoundModule> moduleOfAnotherVersion(const QStringList& folders = searchFolders());

// From now on the panes the windows get (makeBrowserPane) load the module with their first page; nothing of
// the engine is loaded or prepared before (see shareDrawingContexts in the .cpp). `path` names the module's
// file; empty: it is looked for.
void install(const QString& path = QString());
// Back to the light pane for every window (the module, once loaded, stays loaded).
void uninstall();

// The module, loaded on the first call; nullptr when it is absent or does not load (logged once, with why).
BrowserPaneModule* module();
bool loaded();        // whether the module has been loaded
QString lastError();  // why the module could not be used; empty when it could or was not tried yet

// The version of moduleOfAnotherVersion(folders), as the clerk reads it ("(ninguna)" for a file that gives
// none); empty when it finds none.
QString otherVersionFound(const QStringList& folders = searchFolders());

} // namespace browsermodule

// The pane the windows get while the module is installed: it stays empty until its first page, then makes
// the module's pane (the light pane when the module cannot be loaded) and passes every command on to it.
class ModuleBrowserPane : public BrowserPane {
    Q_OBJECT
  public:
    explicit ModuleBrowserPane(QWidget* parent = nullptr);

    BrowserPane* pane() const { return pane_; } // nullptr until the first page

    bool navigate(const QUrl& url) override;
    bool showFile(const QString& path) override;
    QUrl url() const override;
    bool isLoading() const override;
    QString pageText() const override;
    void setProxy(const net::ProxySettings& proxy) override;

    void back() override;
    void forward() override;
    void reload() override;
    void stop() override;
    void saveAs() override;
    void print() override;
    void printPreview() override;
    void pageSetup() override;
    void cut() override;
    void copy() override;
    void undo() override;
    void redo() override;
    void selectAll() override;
    void clearSelection() override;
    void find() override;
    void deleteSelection() override;
    void windowClosing() override;

  private:
    BrowserPane& made();
    template <typename Command>
    void pass(Command command) {
        if (pane_)
            (pane_->*command)();
    }

    BrowserPane* pane_ = nullptr;
    net::ProxySettings proxy_;
    bool proxyGiven_ = false;
};

} // namespace vexa::ui

#define VexaBrowserPaneModule_iid "vexa.BrowserPaneModule/1"
Q_DECLARE_INTERFACE(vexa::ui::BrowserPaneModule, VexaBrowserPaneModule_iid)
