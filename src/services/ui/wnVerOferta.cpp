/*
 * Shows one Yuplon offer in tabs: its texts, its picture and the map of its coordinates. The
 * constructor copies the current offer, builds the controls and works out both web addresses, but
 * loads no page. The first showing queues navegar(), which sends each pane to its address a single
 * time. After that the clerk steers a pane through its path line or the file chooser, and the line
 * follows the pane's address. Both panes must exist before navegar() or closeEvent() runs, so the
 * map's tab is built even for an offer without coordinates.
 */
#include "services/ui/wnVerOferta.h"

#include "platform/WorkFolder.h"
#include "platform/ui/Boton.h"
#include "platform/ui/BrowserPane.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vexa::ui {

namespace {
// Cuts trailing spaces only: "AB  " gives "AB", while leading spaces and tabs stay. A text of
// nothing but spaces becomes empty, which the coordinate tests below rely on.
QString sinBlancosFinales(const QString& s) {
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}
// The offer's text goes in as plain text, so any markup in it is displayed literally, and with
// setOpenLinks(false) the browser follows no link by itself.
QTextBrowser* texto(const char* nombre, const QString& contenido, QWidget* parent) {
    auto* t = new QTextBrowser(parent);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setOpenLinks(false);
    t->setPlainText(contenido);
    return t;
}
} // namespace

// The coordinates are encoded because a "&" or "#" in them would otherwise end the q value early.
// For example "9.93,-84.08  " loses its trailing spaces and is sent as "9.93%2C-84.08". StrictMode
// makes a malformed address invalid instead of having Qt repair it.
QUrl urlMapaOferta(const QString& servidorMapas, const QString& coordenadas) {
    const QByteArray q = sinBlancosFinales(coordenadas).toUtf8().toPercentEncoding();
    return QUrl(QStringLiteral("http://") + servidorMapas.trimmed() + QStringLiteral("/maps?q=") +
                    QString::fromLatin1(q),
                QUrl::StrictMode);
}

// The offer is copied from glo, so a later change of the current offer does not alter an open
// window. Neither glo nor deployment is kept after construction.
wnVerOferta::wnVerOferta(const ProcessState& glo, const DeploymentSettings& deployment, EntornoVerOferta entorno,
                         QWidget* parent)
    : QWidget(parent), oferta_(glo.QMOActual), entorno_(std::move(entorno)) {
    // Filled in only when the caller gave no chooser, so VerArchivo() can call it without a test.
    if (!entorno_.elegirArchivo)
        entorno_.elegirArchivo = [](QWidget* p, const QString& title, const QString& folder, const QString& filter) {
            return QFileDialog::getOpenFileName(p, title, folder, filter);
        };
    setObjectName(QStringLiteral("wnVerOferta"));
    setWindowTitle(QStringLiteral("Oferta Yuplon: (") + sinBlancosFinales(oferta_.CODIGO) + QStringLiteral(")   ") +
                   sinBlancosFinales(oferta_.TITULO));
    urlMapa_ = urlMapaOferta(deployment.value(QStringLiteral("ServidorMapas")), oferta_.COORDENADAS);
    // The address is cut to 255 characters after the trailing spaces are removed. navegar()
    // applies the same cut to the path line, so the line and the page requested agree.
    urlImagen_ = QUrl(sinBlancosFinales(oferta_.IMAGENURL).left(255));

    hoja_ = new QTabWidget(this);
    hoja_->setObjectName(QStringLiteral("SHEET1"));

    // "Descripcion": the offer and what to know about it.
    auto* descripcion = new QWidget(hoja_);
    descripcion->setObjectName(QStringLiteral("TAB1"));
    auto* hoja2 = new QTabWidget(descripcion);
    hoja2->setObjectName(QStringLiteral("SHEET2"));
    hoja2->addTab(texto("QMO:DESCRIPCION", oferta_.DESCRIPCION, hoja2), QStringLiteral("Oferta"));
    auto* saber = new QWidget(hoja2);
    auto* saberLayout = new QVBoxLayout(saber);
    saberLayout->addWidget(texto("QMO:YOUMUSTKNOW1", oferta_.YOUMUSTKNOW1, saber));
    saberLayout->addWidget(texto("QMO:YOUMUSTKNOW2", oferta_.YOUMUSTKNOW2, saber));
    hoja2->addTab(saber, QStringLiteral("Lo que hay que saber"));
    auto* descripcionLayout = new QVBoxLayout(descripcion);
    descripcionLayout->addWidget(hoja2);
    hoja_->addTab(descripcion, QStringLiteral("Descripcion"));

    // "Imagen de la promocion": the picture's address and its page.
    auto* url = new QLabel(sinBlancosFinales(oferta_.IMAGENURL), this);
    url->setObjectName(QStringLiteral("QMO:IMAGENURL"));
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The call sets imagen_ and pathImagen_ through its reference parameters and moves the label
    // into the new tab. The ":2" suffix keeps these object names distinct from the map's, which
    // have none.
    QWidget* tabImagen = pestanaPagina(imagen_, pathImagen_, QStringLiteral(":2"), url);
    tabImagen->setObjectName(QStringLiteral("TAB3"));
    hoja_->addTab(tabImagen, QStringLiteral("Imagen de la promocion"));

    // "Direccion de la promocion": the address, the map and its "Print".
    auto* extra = new QWidget(this);
    auto* extraLayout = new QHBoxLayout(extra);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    auto* direccion = new QLabel(sinBlancosFinales(oferta_.DIRECCIONES), extra);
    direccion->setObjectName(QStringLiteral("QMO:DIRECCIONES"));
    auto* imprimir = boton(QStringLiteral("BUTTON_PRINT"), QStringLiteral("Print"), extra);
    extraLayout->addWidget(new QLabel(QStringLiteral("Direccion:"), extra));
    extraLayout->addWidget(direccion, 1);
    extraLayout->addWidget(imprimir);
    QWidget* tabMapa = pestanaPagina(mapa_, pathMapa_, QString(), extra);
    tabMapa->setObjectName(QStringLiteral("TAB2"));
    const int indiceMapa = hoja_->addTab(tabMapa, QStringLiteral("Direccion de la promocion"));
    connect(imprimir, &QPushButton::clicked, this, [this] { mapa_->print(); });
    // The tab is hidden, not left out, so mapa_ and pathMapa_ stay valid for the other methods.
    // navegar() makes the same test and loads no map in this case.
    if (sinBlancosFinales(oferta_.COORDENADAS).isEmpty())
        hoja_->setTabVisible(indiceMapa, false);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("IMAGE1"));
    logo->setPixmap(QPixmap(QStringLiteral(":/yuplon.png")));
    auto* cerrar = boton(QStringLiteral("CLOSE"), QStringLiteral("Cerrar"), this);
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);
    auto* pie = new QHBoxLayout;
    pie->addWidget(logo);
    pie->addStretch(1);
    pie->addWidget(cerrar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hoja_, 1);
    layout->addLayout(pie);
    resize(900, 680);
}

// Builds a page tab: path line with its "..." button, then the caller's extra widget, then the
// pane. pane and path are outputs bound to the caller's members. The tab takes over extra,
// whatever parent it had before.
QWidget* wnVerOferta::pestanaPagina(BrowserPane*& pane, QLineEdit*& path, const QString& sufijo, QWidget* extra) {
    auto* tab = new QWidget(hoja_);
    pane = makeBrowserPane(tab);
    pane->setObjectName(QStringLiteral("FECONTROL") + sufijo);
    path = new QLineEdit(tab);
    path->setObjectName(QStringLiteral("FEPATH") + sufijo);
    auto* buscar = boton(QStringLiteral("FEFILELOOKUP") + sufijo, QStringLiteral("..."), tab);
    auto* linea = new QHBoxLayout;
    linea->addWidget(new QLabel(QStringLiteral("Path:"), tab));
    linea->addWidget(path, 1);
    linea->addWidget(buscar);
    auto* l = new QVBoxLayout(tab);
    l->addLayout(linea);
    extra->setParent(tab);
    l->addWidget(extra);
    l->addWidget(pane, 1);

    // Plain copies of the pointers for the lambdas, since pane and path are references that belong
    // to this call. Each tab's handlers thus keep to their own pane and line.
    BrowserPane* p = pane;
    QLineEdit* e = path;
    connect(e, &QLineEdit::returnPressed, this, [p, e] {
        const QUrl url = BrowserPane::typedUrl(e->text());
        if (!url.isEmpty())
            p->navigate(url);
    });
    connect(buscar, &QPushButton::clicked, this, [this, p, e] { VerArchivo(p, e); });
    // Keeps the line in step when the pane changes address by itself. A local file is shown as a
    // path instead of a file: address. With the line as the receiver, the connection ends when the
    // line is destroyed.
    connect(p, &BrowserPane::urlChanged, e, [e](const QUrl& url) {
        e->setText(url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
    });
    return tab;
}

// Starts in the pane's last folder, or in the work folder when there is none yet. Cancelling puts
// back the text the line had before the dialog and leaves the pane alone.
void wnVerOferta::VerArchivo(BrowserPane* pane, QLineEdit* path) {
    const QString antes = path->text();
    QString carpeta = pane->lastFolder();
    if (carpeta.isEmpty())
        carpeta = workfolder::get();
    const QString archivo = entorno_.elegirArchivo(this, QStringLiteral("Choose File to View"), carpeta,
                                                   QString::fromLatin1(FiltroVerArchivo));
    if (archivo.isEmpty()) {
        path->setText(antes);
        return;
    }
    pane->showFile(archivo);
    // Set after showFile(), so the line ends with the chosen name even if the pane rewrites it
    // while loading.
    path->setText(archivo);
}

// The flag is set before any navigation, so a repeated call returns at once and cannot throw away
// a page the clerk has since moved to. An offer with no picture address leaves the picture pane
// where it is.
void wnVerOferta::navegar() {
    if (navegado_)
        return;
    navegado_ = true;
    // Only web addresses are fetched; the panes refuse anything else with a note of their own.
    if (!sinBlancosFinales(oferta_.COORDENADAS).isEmpty()) {
        pathMapa_->setText(urlMapa_.toString(QUrl::FullyEncoded));
        mapa_->navigate(urlMapa_);
    }
    pathImagen_->setText(sinBlancosFinales(oferta_.IMAGENURL).left(255));
    if (!urlImagen_.isEmpty())
        imagen_->navigate(urlImagen_);
}

// Queued, so the pages start loading from the event loop once the show event has been dealt with.
// Qt sends this event again whenever the window is shown anew; navegado_ absorbs the repeats.
void wnVerOferta::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QMetaObject::invokeMethod(this, &wnVerOferta::navegar, Qt::QueuedConnection);
}

// Both panes are told before the close is accepted, while they still exist: with WA_DeleteOnClose
// the window and its children are destroyed afterwards.
void wnVerOferta::closeEvent(QCloseEvent* event) {
    mapa_->windowClosing();
    imagen_->windowClosing();
    event->accept();
}

// The returned function holds glo by reference, so glo must outlive it; deployment and entorno are
// copied. Each call creates a new window and reads the offer that is current at that moment.
std::function<void(QWidget*)> wnVerOferta::abrirModal(const ProcessState& glo, const DeploymentSettings& deployment,
                                                      EntornoVerOferta entorno) {
    return [&glo, deployment, entorno](QWidget* parent) {
        QPointer<wnVerOferta> w = new wnVerOferta(glo, deployment, entorno, parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // A widget with a parent would otherwise be drawn inside it. The flag and the modality are
        // set before show(), because Qt does not apply a change of modality to a window already
        // visible.
        w->setWindowFlag(Qt::Window, true);
        w->setWindowModality(Qt::ApplicationModal);
        // Application-modal: the offer list stays below it, untouchable, until it closes.
        placement::placeOnOpening(*w, parent);
        w->show();
    };
}

} // namespace vexa::ui
