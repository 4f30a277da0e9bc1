// A stand-in for the web-engine module: its panes note what they are asked and show the address as their
// text. Built once with the program's version and once with another.
#include "platform/ui/BrowserModule.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {

// Serves as a loadable module whose panes answer at once, with no engine and no network. A pane's
// navigate() keeps the address and sends the load signals itself, and pageText() builds its text
// from that address and the last proxy given. showFile() goes through navigate() too, after noting
// the file's folder.
class TestModulePane : public vexa::ui::BrowserPane {
    Q_OBJECT
  public:
    using BrowserPane::BrowserPane;

    bool navigate(const QUrl& url) override {
        url_ = url;
        // All three signals go out before navigate() returns, so a caller can count them without
        // waiting. The address is already kept by then, so a slot that calls url() gets the new
        // one.
        emit loadStarted();
        emit urlChanged(url);
        emit loadFinished(true);
        return true;
    }
    bool showFile(const QString& path) override {
        lastFolder_ = QFileInfo(path).absolutePath();
        return navigate(QUrl::fromLocalFile(path));
    }
    QUrl url() const override { return url_; }
    bool isLoading() const override { return false; }
    QString pageText() const override {
        return QStringLiteral("pagina del modulo: %1 (proxy %2:%3)").arg(url_.toString(), proxy_.host).arg(proxy_.port);
    }
    void setProxy(const vexa::net::ProxySettings& proxy) override { proxy_ = proxy; }
    void back() override {}
    void forward() override {}
    void reload() override {}
    void stop() override {}
    void saveAs() override {}
    void print() override {}
    void printPreview() override {}
    void pageSetup() override {}
    void cut() override {}
    void copy() override {}
    void undo() override {}
    void redo() override {}
    void selectAll() override {}
    void clearSelection() override {}
    void find() override {}
    void deleteSelection() override {}
    void windowClosing() override {}

  private:
    QUrl url_;
    vexa::net::ProxySettings proxy_;
};

// The plugin's root object. Qt makes it when the module is loaded, and makePane() then hands out a
// new pane under the given parent.
class TestModule : public QObject, public vexa::ui::BrowserPaneModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VexaBrowserPaneModule_iid FILE "vexa-webengine.json")
    Q_INTERFACES(vexa::ui::BrowserPaneModule)
  public:
    vexa::ui::BrowserPane* makePane(QWidget* parent) override { return new TestModulePane(parent); }
};

} // namespace

#include "TestBrowserModule.moc"
