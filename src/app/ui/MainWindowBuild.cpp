// The main window's parts: the menus, the product band, the tabs (the information browser, the server's
// messages, the two sales logs), the foot buttons and the status bar.
#include "app/ui/Bitacoras.h"
#include "app/ui/MainWindow.h"

#include "core/main/MainFormat.h"
#include "platform/WorkFolder.h"
#include "platform/ui/BrowserPane.h"
#include "platform/ui/FlowLayout.h"

#include <QAction>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexa::ui {

using principal::ControlKind;
using principal::MainControl;
using principal::Opening;
using principal::Refresh;
using principal::sinBlancosFinales;
namespace control = principal::control;

namespace {

// VerArchivo hands this filter to the file chooser through fromLatin1, so the text behind it has
// to stay within Latin-1.
constexpr const char* FiltroArchivos = FiltroVerArchivo;

// The browser bar: control name, caption, tip and the pane's command.
struct BrowserCommand {
    // The name becomes the button's object name and is read as Latin-1, while the caption is read
    // as UTF-8 and serves as both the button's text and its tip. The command is a pointer to a
    // BrowserPane method, called on the pane that browser_ holds at the moment of the click.
    const char* name;
    const char* caption;
    void (BrowserPane::*command)();
};
// The order of the rows is the order of the buttons on the bar, and construirNavegador makes and
// connects one button per row, so a new command needs just a new row. The captions must be UTF-8
// in the compiled program: "Atrás" has to arrive at fromUtf8 as six bytes, two of them for the
// accented letter.
const BrowserCommand kBrowserCommands[] = {
    {"HTMLBACKBUTTON", "Atr\u00e1s", &BrowserPane::back},
    {"HTMLFORWARDBUTTON", "Adelante", &BrowserPane::forward},
    {"HTMLREFRESHBUTTON", "Recargar", &BrowserPane::reload},
    {"HTMLSTOPBUTTON", "Detener", &BrowserPane::stop},
    {"HTMLSAVEASBUTTON", "Guardar como", &BrowserPane::saveAs},
    {"HTMLPRINTBUTTON", "Imprimir", &BrowserPane::print},
    {"HTMLPRINTPREVIEWBUTTON", "Vista previa", &BrowserPane::printPreview},
    {"HTMLPAGESETUPBUTTON", "Configurar p\u00e1gina", &BrowserPane::pageSetup},
    {"HTMLCUTBUTTON", "Cortar", &BrowserPane::cut},
    {"HTMLCOPYBUTTON", "Copiar", &BrowserPane::copy},
    {"HTMLUNDOBUTTON", "Deshacer", &BrowserPane::undo},
    {"HTMLREDOBUTTON", "Rehacer", &BrowserPane::redo},
    {"HTMLSELECTALLBUTTON", "Seleccionar todo", &BrowserPane::selectAll},
    {"HTMLCLEARSELECTIONBUTTON", "Quitar selecci\u00f3n", &BrowserPane::clearSelection},
    {"HTMLFINDBUTTON", "Buscar", &BrowserPane::find},
    {"HTMLDELETEBUTTON", "Borrar", &BrowserPane::deleteSelection},
};

} // namespace

// Builds the window's parts in an order that matters: the sales log tabs have to be in the sheet
// before construirBitacoras looks for them by name, and the tab-change handler is connected after
// the tabs are added.
void MainWindow::construir() {
    construirMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    // The product buttons wrap into as many rows as the width needs: every one stays in sight on a
    // 1024 or 1366 pixel wide screen.
    auto* band = new QWidget(central);
    band->setObjectName(QStringLiteral("BandaProductos"));
    construirProductos(band);
    // With the Ignored policy the band's wish for width does not count, so a long row of buttons
    // cannot force the window wider. Height-for-width makes the layout ask how tall the band gets
    // at the width it was given, which is what makes room for the wrapped rows.
    QSizePolicy bandPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bandPolicy.setHeightForWidth(true);
    band->setSizePolicy(bandPolicy);
    layout->addWidget(band);

    sheet_ = new QTabWidget(central);
    sheet_->setObjectName(QStringLiteral("SHEET1"));
    // construirNavegador also sets browser_ and address_, which mostrarPagina, VerArchivo and the
    // event filter use directly, so none of them may run before this step.
    sheet_->addTab(construirNavegador(), QStringLiteral("&Informaci\u00f3n"));

    auto* tab2 = new QWidget(sheet_);
    tab2->setObjectName(QStringLiteral("TAB2"));
    auto* group = new QGroupBox(QStringLiteral("Mensaje del servidor"), tab2);
    group->setObjectName(QStringLiteral("GrupoMensajeServidor"));
    mensajes_ = new QPlainTextEdit(group);
    mensajes_->setObjectName(QStringLiteral("GLO:MENSAJESERVIDOR"));
    mensajes_->setReadOnly(true);
    (new QVBoxLayout(group))->addWidget(mensajes_);
    (new QVBoxLayout(tab2))->addWidget(group);
    sheet_->addTab(tab2, QStringLiteral("&Bitacora"));

    // The two sales logs.
    for (const char* name : {"TAB3", "TAB6"}) {
        auto* tab = new QWidget(sheet_);
        // construirBitacoras finds the two pages by these names; a name changed here has to change
        // there as well.
        tab->setObjectName(QString::fromLatin1(name));
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->addStretch();
        sheet_->addTab(tab, QStringLiteral("Bitacora"));
    }
    // Has to follow the loop above, because the lookup of TAB3 and TAB6 gives null while the pages
    // do not exist.
    construirBitacoras();
    // A tab widget reports a change of the current tab when its first page is added. Connecting
    // here, after the pages and bitacoras_ exist, keeps that report from reaching a half-built
    // window.
    connect(sheet_, &QTabWidget::currentChanged, this, [this](int) {
        refrescarMensajes();
        // The web log is asked to refresh on a tab change just while abierta_ is set; the messages
        // are refreshed either way.
        if (abierta_)
            emit registroWebRefrescar();
    });
    layout->addWidget(sheet_, 1);
    layout->addWidget(construirPie());
    setCentralWidget(central);

    // Status bar: the user (200 units) and the balance (150 units).
    const int unit = qMax(1, fontMetrics().averageCharWidth());
    zona1_ = new QLabel(this);
    zona1_->setObjectName(QStringLiteral("StatusZona1"));
    // Widths are given in dialog units, each a quarter of the average character width. With
    // 8-pixel characters this is 8 * 200 / 4 = 400 pixels, and the balance zone gets 300.
    // Multiplying first keeps the integer division from losing the remainder early: at 7 pixels
    // the result is 350, while 7 / 4 * 200 would give 200.
    zona1_->setMinimumWidth(unit * 200 / 4);
    zona2_ = new QLabel(this);
    zona2_->setObjectName(QStringLiteral("StatusZona2"));
    zona2_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    zona2_->setMinimumWidth(unit * 150 / 4);
    statusBar()->addWidget(zona1_);
    statusBar()->addWidget(zona2_);

    // F10 is the caption key of "F10 = Salir"; Ctrl+F8 opens the rights window.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // The key goes through trigger with the control's name, the same path as a click on the Salir
    // button.
    connect(f10, &QShortcut::activated, this, [this] { trigger(QString::fromLatin1(control::Salir)); });
    auto* ctrlF8 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    ctrlF8->setObjectName(QStringLiteral("CtrlF8"));
    // The shortcut passes its own object name to trigger, so the string here and the one set above
    // belong together.
    connect(ctrlF8, &QShortcut::activated, this, [this] { trigger(QStringLiteral("CtrlF8")); });
}

void MainWindow::construirMenus() {
    // Walks the catalogue once, so a menu has to stand before its items in it: an item finds its
    // menu in menus_, which holds just the menus already passed.
    for (const MainControl& c : principal::mainControls()) {
        if (c.kind == ControlKind::Menu) {
            QMenu* menu = menuBar()->addMenu(c.caption);
            menu->setObjectName(c.name);
            menus_.insert(c.name, menu);
        } else if (c.kind == ControlKind::MenuItem) {
            // The item's menu field must equal the name of a menu entry, since an unknown name
            // gives a null menu and the next line uses it at once.
            QMenu* menu = menus_.value(c.menu);
            QAction* action = menu->addAction(c.caption);
            action->setObjectName(c.name);
            // The handler keeps its own copy of the name, so it does not depend on the loop's
            // reference to the catalogue entry.
            const QString name = c.name;
            connect(action, &QAction::triggered, this, [this, name] { trigger(name); });
            menuActions_.insert(c.name, action);
        }
    }
}

void MainWindow::construirProductos(QWidget* band) {
    auto* layout = new FlowLayout(band);
    layout->setContentsMargins(2, 2, 2, 2);
    for (const MainControl& c : principal::mainControls()) {
        if (c.kind != ControlKind::ProductButton)
            continue;
        auto* button = new QToolButton(band);
        button->setObjectName(c.name);
        button->setText(c.caption);
        button->setToolTip(c.caption);
        // The entry's picture is a file name under the /main/ prefix of the program's resources. A
        // name with no resource behind it gives a button with text and no picture.
        button->setIcon(QIcon(QStringLiteral(":/main/") + c.picture));
        button->setIconSize(QSize(64, 48));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(false);
        const QString name = c.name;
        connect(button, &QToolButton::clicked, this, [this, name] { trigger(name); });
        // The foot buttons are stored in buttons_ too, under their control names, so a name must
        // be unique across both kinds of button.
        buttons_.insert(c.name, button);
        layout->addWidget(button);
    }
}

QWidget* MainWindow::construirNavegador() {
    // Created without a parent: the sheet becomes its owner when construir adds the returned page.
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TAB1"));
    auto* layout = new QVBoxLayout(tab);

    // The browser's commands wrap like the product band, so the tab never widens the window.
    auto* barWidget = new QWidget(tab);
    QSizePolicy barPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barPolicy.setHeightForWidth(true);
    barWidget->setSizePolicy(barPolicy);
    auto* bar = new FlowLayout(barWidget);
    bar->setContentsMargins(0, 0, 0, 0);
    browser_ = makeBrowserPane(tab);
    browser_->setObjectName(QStringLiteral("FECONTROL"));
    for (const BrowserCommand& b : kBrowserCommands) {
        auto* button = new QToolButton(tab);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setToolTip(QString::fromUtf8(b.caption));
        const auto command = b.command;
        // The pane is read from browser_ at each click, and the stored method pointer is called on
        // it, so one handler serves the whole table.
        connect(button, &QToolButton::clicked, this, [this, command] { (browser_->*command)(); });
        bar->addWidget(button);
    }
    layout->addWidget(barWidget);

    auto* line = new QHBoxLayout;
    address_ = new QLineEdit(tab);
    address_->setObjectName(QStringLiteral("FEPATH"));
    auto* lookup = new QPushButton(QStringLiteral("..."), tab);
    lookup->setObjectName(QStringLiteral("FEFILELOOKUP"));
    lookup->setAutoDefault(false);
    connect(lookup, &QPushButton::clicked, this, &MainWindow::VerArchivo);
    line->addWidget(address_, 1);
    line->addWidget(lookup);
    layout->addLayout(line);
    layout->addWidget(browser_, 1);

    // Enter shows the address typed; Ctrl+Enter completes it into a full address first.
    connect(address_, &QLineEdit::returnPressed, this, [this] {
        // typedUrl turns the text into a URL; when it gives an empty one, Enter does nothing and
        // the page shown stays.
        const QUrl url = BrowserPane::typedUrl(address_->text());
        if (!url.isEmpty())
            browser_->navigate(url);
    });
    address_->installEventFilter(this); // Ctrl+Enter
    connect(browser_, &BrowserPane::urlChanged, this, [this](const QUrl& url) {
        address_->setText(url.isLocalFile() ? url.toLocalFile() : url.toString());
    });
    return tab;
}

QWidget* MainWindow::construirPie() {
    auto* foot = new QWidget(this);
    auto* layout = new QHBoxLayout(foot);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const MainControl& c : principal::mainControls()) {
        if (c.kind != ControlKind::Button)
            continue;
        auto* button = new QPushButton(c.caption, foot);
        button->setObjectName(c.name);
        button->setAutoDefault(false);
        const QString name = c.name;
        connect(button, &QPushButton::clicked, this, [this, name] { trigger(name); });
        buttons_.insert(c.name, button);
        // A stretch before each of these two buttons takes the spare width, which sets them apart
        // from the buttons that come earlier in the catalogue.
        if (c.name == QLatin1String(control::Salir) || c.name == QLatin1String(control::Esconder))
            layout->addStretch();
        layout->addWidget(button);
    }
    return foot;
}

void MainWindow::construirBitacoras() {
    EntornoBitacoras e;
    // The functions given to the logs read the controller, the requests and the rights when they
    // are called, so a later change of user or shop number is seen. requests_ has to be set by the
    // time one of them is used, not yet here.
    e.login = [this] { return controller_.UsuarioActual(); };
    e.detallista = [this] { return controller_.configuracion().NUMERODETALLISTA; };
    // Unlike the functions around it, this value is copied once, when the window is built.
    e.proxyServidor = deployment_.value(QStringLiteral("ProxyServidor"));
    e.mostrar = [this](const link::LinkMessage& m) { entorno_.mostrar(m); };
    // The logs get a pointer to the controller's own date, the same one the web refresh below
    // reads, so both sides work with a single date. The controller must outlive bitacoras_.
    e.fechaBitacora = &controller_.FechaBitacora;
    e.consultarLocal = [this](const storage::Ventas& v) { requests_->ConsultarUltimaRecargaIce(v); };
    e.consultarWeb = [this](const principal::RegistroBitacoraWeb& r, const QDate& day) {
        requests_->ConsultarRecargaWeb(r, day);
    };
    e.saldoSilencioso = [this] { requests_->EnviarConsultaSaldo(true); };
    e.puedeReimprimir = [this] { return hasAction(QStringLiteral("wnReimprimirUltimoBoleto")); };
    e.reimprimir = [this](const QString& numero) {
        // Takes the first catalogue entry with this action as a template and stops there; with no
        // such entry the call does nothing.
        for (const MainControl& c : principal::mainControls()) {
            if (c.action != QLatin1String("wnReimprimirUltimoBoleto"))
                continue;
            // Works on a copy, so the ticket number, the modal opening and the missing refresh
            // hold for this one call and the catalogue entry keeps its own values.
            MainControl reimpresion = c;
            reimpresion.parameter = numero;
            reimpresion.opening = Opening::Modal;
            reimpresion.refresh = Refresh::None; // the logs refresh the local log themselves
            abrirVentana(reimpresion);
            return;
        }
    };
    // The environment is moved away here, so each of its fields has to be filled before this line.
    // findChild searches all levels below the sheet, which is needed because the tab widget keeps
    // its pages inside an inner container.
    bitacoras_ = new Bitacoras(glo_, std::move(e), sheet_->findChild<QWidget*>(QStringLiteral("TAB3")),
                               sheet_->findChild<QWidget*>(QStringLiteral("TAB6")), this);
    connect(this, &MainWindow::registroLocalRefrescar, bitacoras_, &Bitacoras::refrescarLocal);
    connect(this, &MainWindow::registroWebRefrescar, bitacoras_,
            [this] { bitacoras_->refrescarWeb(controller_.FechaBitacora, false); });
}

void MainWindow::mostrarPagina(const QString& address) {
    // An address of blanks alone ends up empty: the box is cleared and the page already shown
    // stays.
    const QString text = sinBlancosFinales(address).trimmed();
    address_->setText(text);
    if (text.isEmpty())
        return;
    // The text goes to QUrl as it is, without the completion that typed addresses get, so the
    // address has to carry its scheme.
    browser_->navigate(QUrl(text));
}

void MainWindow::VerArchivo() {
    const QString before = address_->text();
    // The chooser starts in the folder the pane used last and falls back to the work folder when
    // there is none yet.
    QString folder = browser_->lastFolder();
    if (folder.isEmpty())
        folder = workfolder::get();
    const QString file = entorno_.elegirArchivo(this, QStringLiteral("Choose File to View"), folder,
                                                QString::fromLatin1(FiltroArchivos));
    // An empty name means that nothing was chosen: the box gets back the text it had before the
    // chooser opened, and the page does not change.
    if (file.isEmpty()) {
        address_->setText(before);
        return;
    }
    browser_->showFile(file);
    address_->setText(file);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == address_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return is the key of the main block and Enter the one of the number pad; both count,
        // provided Ctrl is held.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            const QString full = BrowserPane::completeAddress(address_->text());
            address_->setText(full);
            address_->selectAll();
            browser_->navigate(QUrl(full));
            // Consuming the key keeps the line edit from also emitting returnPressed, which would
            // navigate a second time through the plain Enter handler.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace vexa::ui
