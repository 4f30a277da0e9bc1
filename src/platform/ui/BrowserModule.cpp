#include "platform/ui/BrowserModule.h"

#include "platform/Clerk.h"
#include "platform/WorkFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <algorithm>

// Qt's own registration of the context every OpenGL context shares (exported by Qt GUI, in no public header).
void qt_gl_set_global_share_context(QOpenGLContext* context);

Q_LOGGING_CATEGORY(lcNavegador, "vexa.navegador")

namespace vexa::ui {

namespace browsermodule {

namespace {
// What the program lends the module (webengine/exports.list; the pane's interface comes with BrowserPane.cpp):
// named here, so every program that can load the module holds them.
[[gnu::used]] const void* const lentToTheModule[] = {
    reinterpret_cast<const void*>(&clerk::defaultSink),
    reinterpret_cast<const void*>(&workfolder::get),
    reinterpret_cast<const void*>(&net::HttpClient::errorText), // with the proxy settings' own code
};

struct State {
    QString path; // given to install(); empty: looked for
    bool tried = false;
    BrowserPaneModule* module = nullptr;
    QString error;
};

State& state() {
    static State s;
    return s;
}

// The version a module file says it is of (its description, read without loading it); empty when the file
// is no module or says none.
QString versionOf(const QString& path) {
    QPluginLoader loader(path);
    return loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("version")).toString();
}

// Every module file in the folders, in the order they are looked in.
QVector<FoundModule> modulesIn(const QStringList& folders) {
    QVector<FoundModule> found;
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(fileName());
        if (QFileInfo::exists(candidate))
            found.append(FoundModule{candidate, versionOf(candidate)});
    }
    return found;
}

// The module of the program's version, the first one found; else the first file found (of another version,
// or no module), so the reason it cannot be used is told; else none.
QString findModule() {
    const QVector<FoundModule> found = modulesIn(searchFolders());
    for (const FoundModule& m : found)
        if (m.version == QStringLiteral(VEXA_VERSION))
            return m.path;
    return found.isEmpty() ? QString() : found.first().path;
}

// The engine draws its pages in drawing (OpenGL) contexts shared with the windows'. Qt makes the context they
// all share as the application starts when asked to (Qt::AA_ShareOpenGLContexts), but that brings the whole
// OpenGL stack into every start, pages or not (on a machine drawing in software, about 60 MB and 24 more
// libraries before the sign-in window). The same context is made here instead, just before the engine is
// loaded, which then finds it as if it had been made at the start.
void shareDrawingContexts() {
    if (QOpenGLContext::globalShareContext())
        return;
    // Every context made from now on shares it. Qt warns that the attribute belongs before the application
    // object: here it comes late on purpose, together with the context it stands for, and that warning alone
    // is left out of the log.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& where, const QString& text) {
        if (!text.contains(QLatin1String("AA_ShareOpenGLContexts")))
            previous(type, where, text);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        // No OpenGL here: the engine draws in software.
        qCInfo(lcNavegador) << "Sin OpenGL: el motor web dibuja las paginas sin aceleracion";
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
}

// Loads the module at `path`; nullptr and `error` set when it cannot be used.
BrowserPaneModule* load(const QString& path, QString* error) {
    if (path.isEmpty()) {
        *error = QStringLiteral("no se encontro %1 en %2").arg(fileName(), searchFolders().join(QStringLiteral(", ")));
        return nullptr;
    }
    // Kept for the whole run: the panes' code lives in it.
    auto* loader = new QPluginLoader(path, QCoreApplication::instance());
    // Every symbol is resolved now: a module that does not fit this program fails here, not in mid-page.
    loader->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // The file's description is read without loading it.
    if (loader->metaData().isEmpty()) {
        *error = QStringLiteral("%1 no es un modulo (%2)").arg(path, loader->errorString());
        return nullptr;
    }
    const QJsonObject meta = loader->metaData().value(QStringLiteral("MetaData")).toObject();
    const QString version = meta.value(QStringLiteral("version")).toString();
    if (version != QStringLiteral(VEXA_VERSION)) {
        *error = QStringLiteral("%1 es de la version %2 y el programa de la %3")
                     .arg(path, version.isEmpty() ? QStringLiteral("(ninguna)") : version, QStringLiteral(VEXA_VERSION));
        return nullptr;
    }
    shareDrawingContexts();
    QObject* root = loader->instance();
    if (!root) {
        *error = loader->errorString();
        return nullptr;
    }
    auto* module = qobject_cast<BrowserPaneModule*>(root);
    if (!module)
        *error = QStringLiteral("%1 no es el modulo del navegador").arg(path);
    return module;
}
} // namespace

QString fileName() {
    return QStringLiteral("libvexa-webengine.so");
}

QStringList searchFolders() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders{programFolder};
#ifdef VEXA_MODULE_RELDIR
    folders << QDir::cleanPath(programFolder + QStringLiteral("/" VEXA_MODULE_RELDIR));
#endif
#ifdef VEXA_MODULE_DIR
    folders << QStringLiteral(VEXA_MODULE_DIR);
#endif
    folders.removeDuplicates();
    return folders;
}

QString installedPath() {
    return findModule();
}

std::optional<FoundModule> moduleOfAnotherVersion(const QStringList& folders) {
    const QVector<FoundModule> found = modulesIn(folders);
    if (found.isEmpty() || std::any_of(found.cbegin(), found.cend(), [](const FoundModule& m) {
            return m.version == QStringLiteral(VEXA_VERSION);
        }))
        return std::nullopt;
    return found.first();
}

void install(const QString& path) {
    State& s = state();
    s.path = path;
    if (!s.module) { // a module that could not be loaded is looked for again (a loaded one stays)
        s.tried = false;
        s.error.clear();
    }
    setBrowserPaneMaker([](QWidget* parent) -> BrowserPane* { return new ModuleBrowserPane(parent); });
}

void uninstall() {
    setBrowserPaneMaker({});
}

BrowserPaneModule* module() {
    State& s = state();
    if (s.tried)
        return s.module;
    s.tried = true;
    const QString path = s.path.isEmpty() ? findModule() : s.path;
    s.module = load(path, &s.error);
    if (s.module)
        qCInfo(lcNavegador).noquote() << "Modulo del navegador cargado:" << path;
    else
        qCWarning(lcNavegador).noquote() << "Las paginas se muestran sin el motor web (visor sencillo):" << s.error;
    return s.module;
}

bool loaded() {
    return state().module != nullptr;
}

QString lastError() {
    return state().error;
}

QString otherVersionFound(const QStringList& folders) {
    const std::optional<FoundModule> other = moduleOfAnotherVersion(folders);
    if (!other)
        return {};
    return other->version.isEmpty() ? QStringLiteral("(ninguna)") : other->version;
}

} // namespace browsermodule

ModuleBrowserPane::ModuleBrowserPane(QWidget* parent) : BrowserPane(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

BrowserPane& ModuleBrowserPane::made() {
    if (pane_)
        return *pane_;
    if (BrowserPaneModule* module = browsermodule::module())
        pane_ = module->makePane(this);
    if (!pane_)
        pane_ = new LightBrowserPane(this);
    pane_->setObjectName(objectName() + QStringLiteral("_pagina"));
    layout()->addWidget(pane_);
    setFocusProxy(pane_);
    if (proxyGiven_)
        pane_->setProxy(proxy_);
    pane_->setLastFolder(lastFolder_);
    connect(pane_, &BrowserPane::urlChanged, this, &BrowserPane::urlChanged);
    connect(pane_, &BrowserPane::loadStarted, this, &BrowserPane::loadStarted);
    connect(pane_, &BrowserPane::loadFinished, this, &BrowserPane::loadFinished);
    return *pane_;
}

bool ModuleBrowserPane::navigate(const QUrl& url) {
    return made().navigate(url);
}

bool ModuleBrowserPane::showFile(const QString& path) {
    const bool shown = made().showFile(path);
    lastFolder_ = pane_->lastFolder();
    return shown;
}

QUrl ModuleBrowserPane::url() const {
    return pane_ ? pane_->url() : QUrl();
}

bool ModuleBrowserPane::isLoading() const {
    return pane_ && pane_->isLoading();
}

QString ModuleBrowserPane::pageText() const {
    return pane_ ? pane_->pageText() : QString();
}

void ModuleBrowserPane::setProxy(const net::ProxySettings& proxy) {
    proxy_ = proxy;
    proxyGiven_ = true;
    if (pane_)
        pane_->setProxy(proxy);
}

void ModuleBrowserPane::back() { pass(&BrowserPane::back); }
void ModuleBrowserPane::forward() { pass(&BrowserPane::forward); }
void ModuleBrowserPane::reload() { pass(&BrowserPane::reload); }
void ModuleBrowserPane::stop() { pass(&BrowserPane::stop); }
void ModuleBrowserPane::saveAs() { pass(&BrowserPane::saveAs); }
void ModuleBrowserPane::print() { pass(&BrowserPane::print); }
void ModuleBrowserPane::printPreview() { pass(&BrowserPane::printPreview); }
// The page's set-up is chosen before a page as well.
void ModuleBrowserPane::pageSetup() { made().pageSetup(); }
void ModuleBrowserPane::cut() { pass(&BrowserPane::cut); }
void ModuleBrowserPane::copy() { pass(&BrowserPane::copy); }
void ModuleBrowserPane::undo() { pass(&BrowserPane::undo); }
void ModuleBrowserPane::redo() { pass(&BrowserPane::redo); }
void ModuleBrowserPane::selectAll() { pass(&BrowserPane::selectAll); }
void ModuleBrowserPane::clearSelection() { pass(&BrowserPane::clearSelection); }
void ModuleBrowserPane::find() { pass(&BrowserPane::find); }
void ModuleBrowserPane::deleteSelection() { pass(&BrowserPane::deleteSelection); }
void ModuleBrowserPane::windowClosing() { pass(&BrowserPane::windowClosing); }

} // namespace vexa::ui
