/*
 * Shows the state of a SafeDownloadController and passes the clerk's clicks back to it. abrir
 * claims the single download slot in the update object, creates the controller, connects both
 * directions and starts the look. From then on each cambio signal makes mostrar redraw from the
 * controller's vista, and cerrarVentana closes the window. An automatic look stays hidden until
 * mostrar finds something to show. The slot is given back on close, or in the destructor if no
 * close came.
 */
#include "core/ui/SafeDownload.h"

#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::ui {

// The window is built first because the claim stores its address, and the controller is created
// only after the claim succeeds, so a refused call starts no look. The window deletes itself on
// close, so the caller does not own the pointer returned.
SafeDownload* SafeDownload::abrir(update::UpdateObject& object, update::KitEnvironment environment,
                                  const QString& feedUrl, const QString& programUrl, const QString& p1,
                                  const QString& p2, const QString& p3, std::function<void(int)> postToMain,
                                  QWidget* parent) {
    auto* w = new SafeDownload(object, parent);
    // When the slot is taken, the destructor run by this delete finds another window in it and
    // leaves that claim alone.
    if (!object.claimWindow(update::DOWNTHREAD, w)) {
        delete w;
        return nullptr;
    }
    object.set(update::SAFESERVICE, qint64(0));
    w->controller_ = new update::SafeDownloadController(object, std::move(environment), feedUrl, programUrl, p1, p2,
                                                        p3, std::move(postToMain), w);
    connect(w->controller_, &update::SafeDownloadController::cambio, w, &SafeDownload::mostrar);
    // Here the controller has already ended its own work, so cerrando_ tells closeEvent not to
    // call cerrar on it.
    connect(w->controller_, &update::SafeDownloadController::cerrarVentana, w, [w] {
        w->cerrando_ = true;
        w->close();
    });
    // The check box is read at the moment of the click, not when the connection is made.
    connect(w->yes_, &QPushButton::clicked, w->controller_, [w] { w->controller_->si(w->noUpgrade_->isChecked()); });
    connect(w->no_, &QPushButton::clicked, w->controller_, [w] { w->controller_->no(w->noUpgrade_->isChecked()); });
    connect(w->ok_, &QPushButton::clicked, w->controller_, &update::SafeDownloadController::ok);
    connect(w->cancel_, &QPushButton::clicked, w->controller_, &update::SafeDownloadController::cancelar);
    connect(w->install_, &QPushButton::clicked, w->controller_, &update::SafeDownloadController::instalar);
    connect(w->cancel2_, &QPushButton::clicked, w->controller_,
            &update::SafeDownloadController::cancelarInstalacion);
    // Last on purpose: iniciar emits cambio before it returns, and mostrar needs controller_ and
    // the connections in place.
    w->controller_->iniciar();
    return w;
}

SafeDownload::SafeDownload(update::UpdateObject& object, QWidget* parent)
    : QWidget(parent, Qt::Window), object_(object) {
    setObjectName(QStringLiteral("SafeDownload"));
    setWindowTitle(QStringLiteral("Application Update"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        return l;
    };
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    info_ = label("INFO");
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("IMAGE1"));
    image->setPixmap(QPixmap(QStringLiteral(":/main/logo.png")).scaledToHeight(48, Qt::SmoothTransformation));
    info2_ = label("INFO2");
    info3_ = label("INFO3");
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("PROGRESS"));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GROUP1"));
    info4_ = label("INFO4");
    noUpgrade_ = new QCheckBox(QStringLiteral("Don't ask to upgrade to this version again."), this);
    noUpgrade_->setObjectName(QStringLiteral("NOUPGRADEPROMPT"));
    install_ = button("BUTTONRUNSETUP", QStringLiteral("&Install"));
    cancel2_ = button("BUTTONCANCEL2", QStringLiteral("&Cancel"));
    yes_ = button("BUTTONYES", QStringLiteral("&Yes"));
    ok_ = button("BUTTONOK", QStringLiteral("OK"));
    no_ = button("BUTTONNO", QStringLiteral("&No"));
    cancel_ = button("BUTTONCANCEL", QStringLiteral("&Cancel"));
    status_ = label("STATUS");
    status_->setText(QStringLiteral("Checking for new version...."));

    auto* top = new QHBoxLayout;
    top->addWidget(image);
    auto* texts = new QVBoxLayout;
    texts->addWidget(info_);
    texts->addWidget(info2_);
    texts->addWidget(info3_);
    top->addLayout(texts, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(info4_);
    groupLayout->addWidget(noUpgrade_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Hidden buttons take no room in the layout, so the six share one row and the controller's
    // flags choose which of them appear.
    for (QPushButton* b : {install_, cancel2_, yes_, ok_, no_, cancel_})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(progress_);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    resize(520, 260);
    placement::placeOnOpening(*this, parentWidget(), QStringLiteral("SafeDownload"));
}

// The comparison matters after a normal close: closeEvent has already freed the slot and a newer
// window may hold it by now.
SafeDownload::~SafeDownload() {
    if (object_.window(update::DOWNTHREAD) == this)
        object_.setWindow(update::DOWNTHREAD, nullptr);
}

void SafeDownload::mostrar() {
    const auto& v = controller_->vista();
    info_->setText(v.info.left(80));
    info2_->setText(v.info2.left(80));
    info3_->setText(v.info3.left(80));
    info4_->setText(v.info4.left(80));
    status_->setText(v.status);
    yes_->setVisible(v.yes);
    no_->setVisible(v.no);
    ok_->setVisible(v.ok);
    cancel_->setVisible(v.cancel);
    install_->setVisible(v.install);
    cancel2_->setVisible(v.cancel2);
    noUpgrade_->setVisible(v.noUpgradePrompt);
    progress_->setVisible(v.progress);
    progress_->setRange(0, 1000);
    // Progress is drawn in thousandths, so large byte counts fit the bar's int range: 3,000,000 of
    // 12,000,000 bytes gives 250. An unknown total of 0 gives 0 instead of a division by zero, and
    // receiving more than the announced total stays at 1000.
    progress_->setValue(v.total > 0 ? int(std::min<qint64>(1000, v.received * 1000 / v.total)) : 0);
    // Automatic looks show the window only when there is something to say or to decide, in front of the main
    // window (under a window manager a window that only shows may open behind the one the clerk works in).
    if (!controller_->visible() && !isVisible() &&
        controller_->estado() != update::SafeDownloadController::Estado::Buscando)
        alFrente();
}

// mostrarTodo comes first: it ends the automatic mode, so a look still running ends in a visible
// result instead of closing the window silently. It emits nothing, so the call from mostrar does
// not come back here.
void SafeDownload::alFrente() {
    controller_->mostrarTodo();
    setWindowState(windowState() & ~Qt::WindowMinimized); // put away by the clerk: back
    show();
    // Never over a window that holds the clerk (a sale under way): that one keeps the front and the keyboard.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    raise();
    activateWindow();
}

void SafeDownload::closeEvent(QCloseEvent* event) {
    // A window that never showed (an automatic look with nothing to say) is where it was put, frame and all: its
    // inside's place is no place the clerk chose, and kept it would move the window down at every start.
    if (windowHandle())
        placement::save(*this, QStringLiteral("SafeDownload"));
    // Reached with cerrando_ false when the close comes from outside the controller, such as the
    // title bar button: the running look or download has to be stopped here.
    if (!cerrando_)
        controller_->cerrar();
    // Freed now and not left to the destructor: deletion on close is deferred to the event loop,
    // and a new download window may be asked for before that.
    if (object_.window(update::DOWNTHREAD) == this)
        object_.setWindow(update::DOWNTHREAD, nullptr);
    event->accept();
}

} // namespace vexa::ui
