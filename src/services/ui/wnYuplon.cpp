/*
 * Lists the offers held in glo.QMO and opens the viewing and buying windows over the chosen one
 * through callbacks. The controller does the fetching and keeps the selection; its cambio signal
 * leads to mostrarVista(), which brings rows, buttons and cursor into line with the controller and
 * glo. The constructor depends on its order: message sink, controller, widgets, then the first
 * search. The controller is told of the end both when the window closes and when it is destroyed.
 */
#include "services/ui/wnYuplon.h"

#include "platform/ui/ClerkDialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexa::ui {

namespace {

// The range is tested before narrowing to 16 bits; otherwise 70000 would wrap to 4464. A missing,
// non-numeric, negative, zero or too large value gives the fallback, and " 8080 " gives 8080.
quint16 puerto(const DeploymentSettings& deployment, const QString& key, quint16 fallback) {
    bool ok = false;
    const uint port = deployment.value(key).trimmed().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : fallback;
}

// The list's columns: code, title and price shown, the other ten fields carried hidden.
QStringList columnas(const OfertaYuplon& o) {
    // The order must match the header labels in construir(), which also hides the columns from
    // index 3 on. A field inserted here shifts both.
    return {o.CODIGO,       o.TITULO,       o.PRECIO,       o.IMAGENURL,  o.DESCRIPCION,
            o.DIRECCIONES,  o.COORDENADAS,  QString::number(o.DESCUENTO), o.EXPIRACION,
            o.YOUMUSTKNOW1, o.YOUMUSTKNOW2, o.HIGHLIGHTS1,  o.HIGHLIGHTS2};
}

} // namespace

wnYuplon::wnYuplon(ProcessState& glo, const DeploymentSettings& deployment, EntornoYuplon entorno, QWidget* parent)
    : QWidget(parent), glo_(glo), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("wnYuplon"));
    setWindowTitle(QStringLiteral("Yuplon"));
    if (!entorno_.mostrar) {
        // The sink is copied into the controller's environment, so it holds a guarded pointer:
        // once the window is gone, the message box simply has no parent.
        QPointer<QWidget> self(this);
        entorno_.mostrar = [self](const link::LinkMessage& m) {
            clerk::MessageBoxSink sink(self.data());
            sink.show(m.text, m.title, m.icon);
        };
    }
    yuplon::EntornoOfertas e;
    e.mostrar = entorno_.mostrar;
    e.host = deployment.value(QStringLiteral("ServidorOfertasYuplon"));
    e.port = puerto(deployment, QStringLiteral("PuertoOfertasYuplon"), yuplon::PuertoOfertasPredeterminado);
    e.proxyServidor = deployment.value(QStringLiteral("ProxyServidor"));
    e.openTimeoutMs = entorno_.openTimeoutMs;
    e.inactivityTimeoutMs = entorno_.inactivityTimeoutMs;
    // Created before construir(), which connects buttons to it. mostrarVista() uses the widgets,
    // so nothing may make the controller emit cambio until construir() has run.
    controller_ = new yuplon::OfertasController(glo_, e, this);
    connect(controller_, &yuplon::OfertasController::cambio, this, &wnYuplon::mostrarVista);

    construir();
    buscar_->click(); // the list is fetched as soon as the window opens
}

// Covers a window destroyed without being closed; after a normal close this is a second call to
// cerrando(). The controller is a child object, so Qt deletes it only after this body has run.
wnYuplon::~wnYuplon() {
    if (controller_)
        controller_->cerrando();
}

// glo is held by reference and must outlive the factory and its windows, while the settings are
// copied. The text argument is ignored.
std::function<QWidget*(QWidget*, const QString&)>
wnYuplon::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoYuplon entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        return new wnYuplon(glo, deployment, entorno, parent);
    };
}

void wnYuplon::construir() {
    auto boton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("IMAGE1"));
    logo->setPixmap(QPixmap(QStringLiteral(":/yuplon.png")));
    engranajes_ = new QLabel(QStringLiteral("Buscando ofertas..."), this);
    engranajes_->setObjectName(QStringLiteral("IMAGE2"));

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("LIST1"));
    lista_->setRootIsDecorated(false);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Titulo"), QStringLiteral("Precio"),
                             QStringLiteral("Imagen"), QStringLiteral("Descripcion"), QStringLiteral("Direcciones"),
                             QStringLiteral("Coordenadas"), QStringLiteral("Descuento"),
                             QStringLiteral("Expiracion"), QStringLiteral("Lo que hay que saber 1"),
                             QStringLiteral("Lo que hay que saber 2"), QStringLiteral("Destacado 1"),
                             QStringLiteral("Destacado 2")});
    // Widths in window units of the list definition, about two pixels each.
    lista_->setColumnWidth(0, 90);
    lista_->setColumnWidth(1, 554);
    lista_->setColumnWidth(2, 120);
    for (int c = 3; c < 13; ++c)
        lista_->setColumnHidden(c, true);
    lista_->setMinimumHeight(300);
    // The row number serves as the offer's index, because mostrarVista() adds the rows in the
    // order of glo.QMO; sorting the widget would break that link. With no current row the
    // controller's choice is left as it is, but the buttons are still brought up to date.
    connect(lista_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            controller_->seleccionar(lista_->indexOfTopLevelItem(item));
        mostrarVista();
    });

    buscar_ = boton("BUTTON2", QStringLiteral("Buscar Oferta"));
    ver_ = boton("BUTTON3", QStringLiteral("Ver Oferta"));
    comprar_ = boton("BUTTON4", QStringLiteral("Comprar"));
    cerrar_ = boton("CLOSE", QStringLiteral("Cerrar"));
    connect(buscar_, &QPushButton::clicked, controller_, &yuplon::OfertasController::BuscarOferta);
    connect(ver_, &QPushButton::clicked, this, [this] { abrirSobreOferta(entorno_.verOferta); });
    connect(comprar_, &QPushButton::clicked, this, [this] { abrirSobreOferta(entorno_.comprar); });
    connect(cerrar_, &QPushButton::clicked, this, &QWidget::close);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(logo);
    arriba->addStretch(1);
    arriba->addWidget(engranajes_);
    auto* botones = new QHBoxLayout;
    botones->addWidget(buscar_);
    botones->addWidget(ver_);
    botones->addWidget(comprar_);
    botones->addStretch(1);
    botones->addWidget(cerrar_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addWidget(lista_, 1);
    layout->addLayout(botones);
    resize(820, 520);
}

// Brings the whole window into line with the controller and may be called at any time after
// construir().
void wnYuplon::mostrarVista() {
    const bool buscando = controller_->buscando();
    engranajes_->setVisible(buscando);
    // Rows are rebuilt only when their number differs from glo.QMO or the controller has no chosen
    // row. With 12 rows, 12 offers and row 3 chosen, the list stays, so the clerk's highlight and
    // scroll position survive.
    if (lista_->topLevelItemCount() != glo_.QMO.size() || controller_->filaActual() < 0) {
        // Without the blocker, clearing the list could emit currentItemChanged, whose handler
        // calls this method again in the middle of the rebuild.
        const QSignalBlocker block(lista_);
        lista_->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(glo_.QMO.size());
        for (const OfertaYuplon& o : glo_.QMO) {
            auto* item = new QTreeWidgetItem(columnas(o));
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        lista_->addTopLevelItems(items);
    }
    // Viewing and buying are held back during a search, since glo.QMO and the current offer may be
    // about to change.
    const bool hayOferta = controller_->hayOfertaActual() && !buscando;
    ver_->setEnabled(hayOferta && bool(entorno_.verOferta));
    comprar_->setEnabled(hayOferta && bool(entorno_.comprar));
    setCursor(buscando ? Qt::WaitCursor : Qt::ArrowCursor);
}

// The callback may run other code that destroys this window, so the guarded pointer is checked
// before any member is used again. The view is then refreshed, as the callback may have changed
// the state it shows.
void wnYuplon::abrirSobreOferta(const std::function<void(QWidget*)>& abrir) {
    if (!abrir || !controller_->hayOfertaActual())
        return;
    QPointer<wnYuplon> self(this);
    abrir(this);
    if (self)
        mostrarVista();
}

// The controller is told here as well because closing may only hide the window, leaving the
// destructor for much later. The close itself is never refused.
void wnYuplon::closeEvent(QCloseEvent* event) {
    controller_->cerrando();
    event->accept();
}

} // namespace vexa::ui
