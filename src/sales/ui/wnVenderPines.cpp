/*
 * Shows the PIN sale as two lists, products on the left and their types on the right, above a row
 * of pictures and the sell button. A chosen row goes to the controller as its index, and the
 * controller's view comes back through mostrarVista, which redraws the lists, pictures and buttons
 * from it. The rules of the sale stay in the controller; the window keeps just its widgets and
 * mostrando_, the flag that tells a redraw apart from a choice by the clerk. The controller has to
 * exist before the widgets are built, because their signals are connected to it.
 */
#include "sales/ui/wnVenderPines.h"

#include "platform/Scrambler.h"
#include "platform/TextForms.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosVenderPines.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "wnVenderPines";
constexpr const char* Titulo = "Venta de Pines";

// The pictures: (object name, picture or, without one, the company's name on its colour).
struct Imagen {
    const char* nombre;
    // Null when there is no picture; construir then shows texto in the colours of estilo.
    const char* recurso;
    // The tooltip of a label with a picture, or the visible text of one without.
    const char* texto;
    const char* estilo;
};
// The position matters: entry i becomes imagenes_[i], which mostrarVista shows or hides by
// v.imagenes[i]. Moving an entry here without moving its flag in the view would show the wrong
// picture.
constexpr std::array<Imagen, pines::NumeroImagenes> imagenes = {{
    {"IMAGE2", ":/main/titi_online.png", "TITI Online", ""},
    {"IMAGE3", nullptr, "Mudis", "background:#e0007a;color:white;font-weight:bold;padding:12px;"},
    {"IMAGE6", ":/main/bolsazun.png", "PINES", ""},
    {"IMAGE1", nullptr, "Consulta Legal", "background:#1d4f91;color:white;font-weight:bold;padding:12px;"},
}};

// Builds a flat, single-selection list. The parent widget owns it.
QTreeWidget* lista(const QString& name, const QStringList& columnas, QWidget* parent) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setColumnCount(columnas.size());
    l->setHeaderLabels(columnas);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row numbers are handed to the controller as indexes into its own lists, so the rows must
    // stay in the order in which they were added. Sorting by a column would make a click choose
    // another product.
    l->setSortingEnabled(false);
    return l;
}
} // namespace

wnVenderPines::wnVenderPines(ProcessState& glo, const DeploymentSettings& deployment, const QString& modo,
                             EntornoVentanaVenderPines entorno, QWidget* parent)
    : VentanaPines(glo, deployment, std::move(entorno), AperturaVentanaPines{Area, Area, Titulo, false}, parent) {
    // Created before construir, which connects the sell button straight to this object and would
    // otherwise pass a null receiver.
    controller_ = new pines::VenderPinesController(glo_, deployment_, modo,
                                                   entornoControlador<pines::EntornoVenderPines>(), this);

    construir();
    enlazar();
}

// The factory keeps a reference to glo, which must outlive it, but its own copies of deployment
// and entorno. The entorno is copied again for each window, so one factory can open several.
std::function<QWidget*(QWidget*, const QString&)>
wnVenderPines::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVenderPines entorno) {
    return fabricaVentana<wnVenderPines>([&glo, deployment, entorno](QWidget* parent, const QString& modo) {
        return new wnVenderPines(glo, deployment, modo, entorno, parent);
    });
}

// Creates the widgets, connects them and lays them out. What they show and whether they are
// enabled is left to mostrarVista.
void wnVenderPines::construir() {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SHEET1"));
    auto* hoja = new QWidget(tabs);
    hoja->setObjectName(QStringLiteral("TAB1"));
    tabs->addTab(hoja, QStringLiteral("Ventas de productos PINES"));

    promptEmpresas_ = new QLabel(QStringLiteral("Producto:"), hoja);
    promptEmpresas_->setObjectName(QStringLiteral("PROMPT1"));
    empresas_ = lista(QStringLiteral("LIST1"), {QStringLiteral("Nombre")}, hoja);
    auto* promptTipos = new QLabel(QStringLiteral("Tipos de productos"), hoja);
    promptTipos->setObjectName(QStringLiteral("PROMPT2"));
    tipos_ = lista(QStringLiteral("LIST2"), {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Valor")},
                   hoja);
    tipos_->header()->setDefaultAlignment(Qt::AlignLeft);
    tipos_->setColumnWidth(0, 90);
    tipos_->setColumnWidth(1, 220);
    // A row is chosen when the clerk selects it (a click or the arrow keys), not when the list takes focus.
    connect(empresas_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> elegidas = empresas_->selectedItems();
        if (!mostrando_ && !elegidas.isEmpty())
            controller_->elegirEmpresa(empresas_->indexOfTopLevelItem(elegidas.first()));
    });
    // Same guard as for the products; the index sent is the row within the types now listed.
    connect(tipos_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> elegidas = tipos_->selectedItems();
        if (!mostrando_ && !elegidas.isEmpty())
            controller_->elegirTipo(tipos_->indexOfTopLevelItem(elegidas.first()));
    });

    auto* fotos = new QHBoxLayout;
    for (int i = 0; i < pines::NumeroImagenes; ++i) {
        auto* l = new QLabel(hoja);
        l->setObjectName(QString::fromLatin1(imagenes[i].nombre));
        // With a picture the text becomes the tooltip; without one the label itself carries the
        // text and its colours.
        if (imagenes[i].recurso) {
            l->setPixmap(QPixmap(QString::fromLatin1(imagenes[i].recurso)));
            l->setToolTip(QString::fromLatin1(imagenes[i].texto));
        } else {
            l->setText(QString::fromLatin1(imagenes[i].texto));
            l->setStyleSheet(QString::fromLatin1(imagenes[i].estilo));
        }
        l->setAlignment(Qt::AlignCenter);
        fotos->addWidget(l);
        imagenes_[i] = l;
    }
    fotos->addStretch();

    vender_ = ui::boton(QStringLiteral("BUTTON1"), QStringLiteral("Vender"), this);
    // Goes directly to the controller, which works from the rows already reported to it; the
    // window passes no selection along.
    connect(vender_, &QPushButton::clicked, controller_, &pines::VenderPinesController::vender);
    QPushButton* cerrar = ui::boton(QStringLiteral("CLOSE"), QStringLiteral("Cerrar"), this);
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);

    crearAtajoAcceso();

    auto* grid = new QGridLayout(hoja);
    grid->addLayout(fotos, 0, 0, 1, 2);
    grid->addWidget(promptEmpresas_, 1, 0);
    grid->addWidget(promptTipos, 1, 1);
    grid->addWidget(empresas_, 2, 0);
    grid->addWidget(tipos_, 2, 1);
    grid->setColumnStretch(1, 2);

    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(vender_);
    pie->addWidget(cerrar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(pie);
    resize(720, 480);
}

// Brings the widgets in line with the controller's view. The order matters: rows first, then the
// selection, which needs the rows to exist, and all of it between setting and clearing mostrando_.
void wnVenderPines::mostrarVista() {
    const pines::VistaVenderPines& v = controller_->vista();
    mostrando_ = true;
    // The lists are filled again only when their rows changed, so a chosen row stays chosen.
    QStringList filasEmpresas;
    for (const pines::EmpresaPin& e : v.empresas)
        filasEmpresas << e.nombre;
    // The rows on screen are read back as text and compared with the wanted ones, so no second
    // copy of the list has to be kept in step.
    QStringList actuales;
    for (int i = 0; i < empresas_->topLevelItemCount(); ++i)
        actuales << empresas_->topLevelItem(i)->text(0);
    if (actuales != filasEmpresas) {
        empresas_->clear();
        for (const QString& n : filasEmpresas)
            empresas_->addTopLevelItem(new QTreeWidgetItem(QStringList{n}));
    }
    QList<QStringList> filasTipos;
    // The value is padded on the left to 10 characters: a text of 6 characters gets 4 blanks in
    // front, a longer one than 10 stays whole. The padded text is also what the comparison below
    // reads back, so both sides must be formed alike.
    for (const pines::TipoPinVenta& t : v.tipos)
        filasTipos << QStringList{t.codigo, t.nombre,
                                  textforms::groupedNumber(t.valor).rightJustified(10, QLatin1Char(' '))};
    QList<QStringList> tiposActuales;
    for (int i = 0; i < tipos_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = tipos_->topLevelItem(i);
        tiposActuales << QStringList{it->text(0), it->text(1), it->text(2)};
    }
    // A change in a code, a name or a value, or in the order, rebuilds the whole list. That drops
    // the selection, which is set again below.
    if (tiposActuales != filasTipos) {
        tipos_->clear();
        for (const QStringList& f : filasTipos) {
            auto* it = new QTreeWidgetItem(f);
            it->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            tipos_->addTopLevelItem(it);
        }
    }
    // The view's index decides the selection. One outside the rows, such as -1, or 3 with three
    // rows, selects nothing.
    if (v.empresa >= 0 && v.empresa < empresas_->topLevelItemCount())
        empresas_->setCurrentItem(empresas_->topLevelItem(v.empresa));
    else
        empresas_->clearSelection();
    if (v.tipo >= 0 && v.tipo < tipos_->topLevelItemCount())
        tipos_->setCurrentItem(tipos_->topLevelItem(v.tipo));
    else
        tipos_->clearSelection();
    // From here on a change of selection counts as the clerk's again.
    mostrando_ = false;

    empresas_->setVisible(v.listaEmpresas);
    promptEmpresas_->setVisible(v.listaEmpresas);
    for (int i = 0; i < pines::NumeroImagenes; ++i)
        imagenes_[i]->setVisible(v.imagenes[i]);
    // While the view is busy neither list takes a choice and the sale cannot be started, whatever
    // v.vender says.
    empresas_->setEnabled(!v.ocupada);
    tipos_->setEnabled(!v.ocupada);
    vender_->setEnabled(v.vender && !v.ocupada);
    setCursor(controller_->ventaPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
