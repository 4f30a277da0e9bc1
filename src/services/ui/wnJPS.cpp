/*
 * Puts the lottery form on screen and keeps it in step with jps::JpsController, which holds the
 * state and takes the decisions. Input travels from widget signals into controller calls; the
 * answer returns through the cambio signal, on which mostrarVista repaints the widgets from the
 * controller's VistaJps. Repainting touches the same widgets that report input, so the lists that
 * could echo are refreshed with their signals blocked. The constructor makes the controller first,
 * then the widgets that connect to it, and abrir() has to succeed before the window is used.
 * Closing and changing tab both ask the controller first and are undone when it refuses.
 */
#include "services/ui/wnJPS.h"

#include "platform/Clerk.h"
#include "platform/login/Login.h"
#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/Teclado.h"
#include "sales/ui/VentanaPines.h"
#include "services/jps/JpsSolicitudes.h"
#include "services/ui/JpsVoucher.h"
#include "services/ui/RegistroUnicoJps.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "wnJPS";
constexpr const char* Titulo = "Registro Unico";
// Runs parallel to tabs_: tabCambiado finds the page at index i and reports entry i of this table.
// Page 3, for instance, is TAB_PEGA6 and entry 3 is Pega6. Reordering one without the other would
// make the controller work on the wrong game.
constexpr jps::TabJps TabsLoteria[5] = {jps::TabJps::ProGol, jps::TabJps::Tiempos, jps::TabJps::Pega1,
                                        jps::TabJps::Pega6, jps::TabJps::CambioPremio};

using ui::boton;

// Some fields made here, such as LOC:VALORAPUESTA, are not kept in a member, so the object name is
// what identifies them afterwards. The length limit is 20 characters unless the caller gives
// another.
QLineEdit* entrada(const QString& name, QWidget* parent, int largo = 20) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(largo);
    return e;
}

// The pattern accepts an empty box, "7" and "07" alike, so whoever reads the text has to deal with
// a missing number and with a leading zero. The validator is a child of the field and goes with
// it.
QLineEdit* numero99(const QString& name, QWidget* parent) {
    QLineEdit* e = entrada(name, parent, 2);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), e));
    e->setMaximumWidth(50);
    return e;
}

// The table starts with no rows; mostrarVista sizes and fills it. Whole-row, single selection
// suits the match list, where a button acts on one row at a time.
QTableWidget* lista(const QString& name, const QStringList& columnas, QWidget* parent) {
    auto* t = new QTableWidget(0, columnas.size(), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(columnas);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Reuses the item already in the cell and makes one when there is none, which is the case in rows
// just added by setRowCount. setItem gives the new item to the table, which deletes it along with
// its row.
void ponerCelda(QTableWidget* t, int fila, int columna, const QString& texto, bool editable) {
    QTableWidgetItem* item = t->item(fila, columna);
    if (!item) {
        item = new QTableWidgetItem;
        t->setItem(fila, columna, item);
    }
    // The flags are built from nothing instead of being added to the present ones: a new
    // QTableWidgetItem is editable by default, so a read-only cell has to have that flag left out.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        f |= Qt::ItemIsEditable;
    // Setting flags can raise itemChanged even when the text stays the same. A caller whose table
    // has a handler on that signal must block it, as mostrarVista does for marcadores_.
    item->setFlags(f);
    if (item->text() != texto)
        item->setText(texto);
}
// The score cells: two digits; Enter, Tab, Shift+Tab or an arrow stores the score and moves on.
class EditorMarcador : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class picks the editor from the cell's value, and for text that is a QLineEdit; the
    // cast leaves another kind of editor untouched. An empty text passes the validator, so a score
    // can also be wiped out.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setMaxLength(2);
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), e));
        }
        return w;
    }

  protected:
    // The base delegate already handles Enter, Tab and Shift+Tab, so just the arrows are treated
    // here. With "2" typed in row 0, Down stores the 2, closes the editor and moves to row 1,
    // where the table's edit triggers open the next editor.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* editor = qobject_cast<QWidget*>(object);
            // An item editor is a child of the view's viewport, and the viewport is a child of the
            // view, hence the two steps up. If a step finds no parent, vista stays null and the
            // key goes to the base class.
            auto* vista = editor ? qobject_cast<QAbstractItemView*>(editor->parentWidget()
                                                                         ? editor->parentWidget()->parentWidget()
                                                                         : nullptr)
                                 : nullptr;
            // Left and Right are taken as well, so inside the editor they change cell instead of
            // moving the caret.
            if (vista && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
                // The commit has to come before the close, because it reads the score from the
                // editor that closeEditor gives up.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Posted, not sent: the view gets the key from the event loop, after this filter
                // has returned and the editor has been told to close. The event queue owns the new
                // event and deletes it.
                QCoreApplication::postEvent(vista, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};
} // namespace

// The window's messages through its sink, for the receipt printing.
struct wnJPS::Mensajes : clerk::MessageSink {
    explicit Mensajes(wnJPS* w) : w_(w) {}
    // The sink receives text before title, while clerk::Message takes the title first; swapping
    // them here keeps the caption and the body in their places.
    void show(const QString& text, const QString& title, clerk::Icon icon) override {
        w_->mostrarMensaje(clerk::Message{title, text, icon});
    }
    // Not owned. The window owns this object through mensajes_, so the pointer holds for as long
    // as the sink exists.
    wnJPS* w_;
};

// The order of the steps matters. The controller comes first because construir() connects widgets
// to it, and the Registro Unico part follows because it is given the window with hoja() already
// made. The callbacks in e capture this, so they may be called just while the window lives; making
// the controller a child of the window ties the two together.
wnJPS::wnJPS(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaJps entorno, QWidget* parent)
    : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)),
      mensajes_(std::make_unique<Mensajes>(this)) {
    setObjectName(QString::fromLatin1(Area));
    setWindowTitle(QString::fromLatin1(Titulo));
    jps::EntornoJps e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    e.hoy = entorno_.hoy;
    e.proxyServidor = deployment_.value(QStringLiteral("ProxyServidor"));
    e.openTimeoutMs = entorno_.openTimeoutMs;
    e.imprimir = [this](const QString& recibo, const QStringList& lineas, bool guardado) {
        imprimir(recibo, lineas, guardado);
    };
    controller_ = new jps::JpsController(glo_, e, this);
    construir();
    new RegistroUnicoJps(*this, glo_, deployment_, entorno_); // the Registro Unico tabs and buttons
    // Connected after the widgets exist, since mostrarVista uses their pointers without testing
    // them for null.
    connect(controller_, &jps::JpsController::cambio, this, &wnJPS::mostrarVista);
    // Queued, so that the close runs from the event loop and not in the middle of the controller's
    // own emit; closeEvent calls back into the controller with puedeCerrar() and cerrando().
    connect(controller_, &jps::JpsController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    ui::teclado::formulario(this);
}

// As a child object the controller is deleted later, by the QWidget base, when the members of this
// class are already gone; this tells it beforehand. After a normal close it is the second call to
// cerrando(), and after a refused abrir() it comes without the controller having been opened, so
// cerrando() has to bear both.
wnJPS::~wnJPS() {
    controller_->cerrando();
}

// The returned function builds and opens a new window at each call and gives null when abrir()
// refuses. It holds glo by reference, so the ProcessState must outlive it, whereas deployment and
// entorno are copied into it. The QString argument is ignored.
std::function<QWidget*(QWidget*, const QString&)> wnJPS::fabrica(ProcessState& glo, const DeploymentSettings& deployment,
                                                                  EntornoVentanaJps entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        auto* w = new wnJPS(glo, deployment, entorno, parent);
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// Messages from the controller and from the Mensajes sink both pass through here, so one
// entorno_.mostrar governs them all.
void wnJPS::mostrarMensaje(const link::LinkMessage& m) {
    mostrarEnVentana(this, entorno_.mostrar, m);
}

// ---- Building ----

void wnJPS::construir() {
    cedula_ = entrada(QStringLiteral("LOC:CEDULA"), this);
    // textChanged also fires when code sets the text, so the controller hears of a cedula filled
    // in by program as well as of one typed.
    connect(cedula_, &QLineEdit::textChanged, controller_, &jps::JpsController::setCedula);
    auto* buscar = boton(QStringLiteral("BUTTON_BUSCAR"), QStringLiteral("Buscar"), this);
    nombre_ = entrada(QStringLiteral("LOC:NOMBRE"), this, 50);
    // Read-only and without focus: the name is for display, and Tab passes over it.
    nombre_->setReadOnly(true);
    nombre_->setFocusPolicy(Qt::NoFocus);

    grupoRU_ = new QGroupBox(QStringLiteral("Registro Unico"), this);
    grupoRU_->setObjectName(QStringLiteral("GRUPO_REGISTROUNICO"));
    promptSorteo_ = new QLabel(QStringLiteral("Informacion de Sorteo:"), grupoRU_);
    promptSorteo_->setObjectName(QStringLiteral("PROMPT_SORTEO"));
    sorteos_ = new QComboBox(grupoRU_);
    sorteos_->setObjectName(QStringLiteral("LISTA_SORTEOS"));
    // The popup shows the three columns with their headings, while the closed box shows column 0,
    // the draw number. mostrarVista relies on this model type and on this column order.
    auto* modelo = new QStandardItemModel(0, 3, sorteos_);
    modelo->setHorizontalHeaderLabels(
        {QStringLiteral("Numero Sorteo"), QStringLiteral("Fecha Sorteo"), QStringLiteral("Fecha Cauduca")});
    auto* vistaSorteos = new QTreeView(sorteos_);
    vistaSorteos->setRootIsDecorated(false);
    sorteos_->setModel(modelo);
    sorteos_->setView(vistaSorteos);
    sorteos_->setMinimumContentsLength(20);
    // activated fires for a choice made by the clerk and not for setCurrentIndex, so the selection
    // restored by mostrarVista is not taken for a new choice.
    connect(sorteos_, &QComboBox::activated, controller_, &jps::JpsController::elegirSorteo);
    promptSorteo_->setBuddy(sorteos_);
    auto* grupoLayout = new QHBoxLayout(grupoRU_);
    grupoLayout->addWidget(promptSorteo_);
    grupoLayout->addWidget(sorteos_, 1);
    // The group and the draw list keep their room while hidden: the tabs below them stay where the clerk's
    // next click goes.
    for (QWidget* w : {static_cast<QWidget*>(grupoRU_), static_cast<QWidget*>(promptSorteo_),
                       static_cast<QWidget*>(sorteos_)}) {
        QSizePolicy sitio = w->sizePolicy();
        sitio.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sitio);
    }

    hoja_ = new QTabWidget(this);
    hoja_->setObjectName(QStringLiteral("SHEET"));
    tabs_[0] = construirProGol();
    hoja_->addTab(tabs_[0], QStringLiteral("ProGol"));
    tabs_[1] = construirNumeros(QStringLiteral("TAB_TIEMPOS"), {QStringLiteral("LOC:T_NUMERO")}, false);
    hoja_->addTab(tabs_[1], QStringLiteral("Tiempos"));
    tabs_[2] = construirNumeros(QStringLiteral("TAB_PEGA1"), {QStringLiteral("LOC:P1_NUMERO")}, false);
    hoja_->addTab(tabs_[2], QStringLiteral("Pega 1"));
    QStringList seis;
    // Gives LOC:P6_NUMEROS_1 to LOC:P6_NUMEROS_6, one box for each number of the bet.
    for (int i = 1; i <= 6; ++i)
        seis << QStringLiteral("LOC:P6_NUMEROS_%1").arg(i);
    tabs_[3] = construirNumeros(QStringLiteral("TAB_PEGA6"), seis, true);
    hoja_->addTab(tabs_[3], QStringLiteral("Pega 6"));
    tabs_[4] = construirCambioPremio();
    hoja_->addTab(tabs_[4], QStringLiteral("Cambio Premio"));
    // Connected after the pages are in, because adding the first tab already raises
    // currentChanged. The controller would otherwise be told of a tab while the window is half
    // built; abrir() reports the first tab when its time comes.
    connect(hoja_, &QTabWidget::currentChanged, this, &wnJPS::tabCambiado);

    auto* promptValor = new QLabel(QStringLiteral("Valor de la Apuesta:"), this);
    auto* valor = entrada(QStringLiteral("LOC:VALORAPUESTA"), this, 9);
    // Whole amounts without decimals, at most 999999999, which still fits in a signed 32-bit
    // integer. The empty text passes too.
    valor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), valor));
    promptValor->setBuddy(valor);
    seguir_ = new QCheckBox(QStringLiteral("Seguir Apostando"), this);
    seguir_->setObjectName(QStringLiteral("LOC:NOCERRARVENTANA"));
    auto* pagar = boton(QStringLiteral("BUTTON_PAGAREVENTO"), QStringLiteral("Pagar Evento"), this);
    auto* cancelar = boton(QStringLiteral("BUTTON_CANCELAR"), QStringLiteral("Cancelar"), this);
    // Cancelar goes through close() and so through closeEvent, which means it is refused as well
    // while a claim waits.
    connect(cancelar, &QPushButton::clicked, this, &QWidget::close);

    estatus_ = new QLabel(this);
    estatus_->setObjectName(QStringLiteral("LOC:ESTATUS"));
    estatus_->setFrameShape(QFrame::StyledPanel);
    barra_ = new QLabel(QStringLiteral("Procesando..."), this);
    barra_->setObjectName(QStringLiteral("IMAGE_BARRA"));
    engranajes_ = new QLabel(QStringLiteral("[*]"), this);
    engranajes_->setObjectName(QStringLiteral("IMAGE_ENGRANAJES"));

    auto* layout = new QVBoxLayout(this);
    auto* fila1 = new QHBoxLayout;
    fila1->addWidget(new QLabel(QStringLiteral("Cedula:"), this));
    fila1->addWidget(cedula_);
    fila1->addWidget(buscar);
    layout->addLayout(fila1);
    layout->addWidget(nombre_);
    layout->addWidget(grupoRU_);
    layout->addWidget(hoja_, 1);
    auto* fila2 = new QHBoxLayout;
    fila2->addWidget(promptValor);
    fila2->addWidget(valor);
    fila2->addWidget(seguir_);
    fila2->addStretch();
    fila2->addWidget(pagar);
    fila2->addWidget(cancelar);
    layout->addLayout(fila2);
    auto* panel = new QHBoxLayout;
    panel->addWidget(estatus_, 1);
    panel->addWidget(barra_);
    panel->addWidget(engranajes_);
    layout->addLayout(panel);
    resize(760, 600);
}

// Both lists live on this page, and mostrarVista shows or hides each by its own flag. The scores
// reach the controller as they are edited, the match results through the three buttons.
QWidget* wnJPS::construirProGol() {
    auto* tab = new QWidget(hoja_);
    tab->setObjectName(QStringLiteral("TAB_PROGOL"));
    marcadores_ = lista(QStringLiteral("LISTA_MARCADORES"),
                        {QStringLiteral("LOCAL"), QStringLiteral("Marcador"), QStringLiteral("VISITA"),
                         QStringLiteral("Marcador"), QStringLiteral("Total")},
                        tab);
    // Total is hidden but still filled by mostrarVista, so the column positions stay as they are
    // there.
    marcadores_->setColumnHidden(4, true);
    marcadores_->setItemDelegate(new EditorMarcador(marcadores_));
    // These triggers include the change of current cell, so a score opens for typing as soon as
    // the clerk arrives at it. EditorMarcador's arrow keys count on this.
    marcadores_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Columns 1 and 3 are the two scores; a change in another column is not the clerk's and is
    // dropped. Refreshes do not arrive here, because mostrarVista blocks the table's signals.
    connect(marcadores_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1 || item->column() == 3)
            controller_->ponerMarcador(item->row(), item->column(), item->text());
    });
    partidos_ = lista(QStringLiteral("LISTA_PARTIDOS"),
                      {QStringLiteral("Local"), QStringLiteral("Resultado"), QStringLiteral("Visita")}, tab);
    partidos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The caption is more than a label: the click handler passes it to marcarResultado as the
    // chosen result. The two arrays go together by index.
    const char* captions[3] = {jps::EmpataCon, jps::GanaCon, jps::PierdeCon};
    const char* nombres[3] = {"BUTTON_EMPATA", "BUTTON_GANA", "BUTTON_PIERDE"};
    auto* botones = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        const QString caption = QString::fromLatin1(captions[i]);
        resultado_[i] = boton(QString::fromLatin1(nombres[i]), caption, tab);
        // The row is read at the moment of the click. With no current row currentRow() gives -1,
        // and the controller receives that value.
        connect(resultado_[i], &QPushButton::clicked, this,
                [this, caption] { controller_->marcarResultado(partidos_->currentRow(), caption); });
        botones->addWidget(resultado_[i]);
    }
    auto* l = new QVBoxLayout(tab);
    l->addWidget(marcadores_);
    l->addWidget(partidos_);
    l->addLayout(botones);
    return tab;
}

// One builder for the three number games: one name in campos gives one box, six names give six
// boxes in a row, and alAzar adds the random button below them.
QWidget* wnJPS::construirNumeros(const QString& nombre, const QStringList& campos, bool alAzar) {
    auto* tab = new QWidget(hoja_);
    tab->setObjectName(nombre);
    auto* l = new QVBoxLayout(tab);
    // Pega 1 also has a single field, so the number of fields alone does not tell the two pages
    // apart; the page name decides who gets this heading.
    if (campos.size() == 1 && nombre == QLatin1String("TAB_TIEMPOS"))
        l->addWidget(new QLabel(QStringLiteral("Datos de la Apuesta:"), tab));
    l->addWidget(new QLabel(QStringLiteral("Digite un numero del 0 al 99"), tab));
    auto* fila = new QHBoxLayout;
    for (const QString& campo : campos)
        fila->addWidget(numero99(campo, tab));
    fila->addStretch();
    l->addLayout(fila);
    if (alAzar)
        l->addWidget(boton(QStringLiteral("BUTTON_ALAZAR"), QStringLiteral("Al Azar"), tab), 0, Qt::AlignLeft);
    l->addStretch();
    return tab;
}

QWidget* wnJPS::construirCambioPremio() {
    auto* tab = new QWidget(hoja_);
    tab->setObjectName(QStringLiteral("TAB_CAMBIOPREMIO"));
    grupoCambio_ = new QGroupBox(QStringLiteral("Cambio Premio"), tab);
    grupoCambio_->setObjectName(QStringLiteral("GRUPO_CAMBIOPREMIO"));
    auto* promptTipo = new QLabel(QStringLiteral("Tipo Sorteo:"), grupoCambio_);
    tipos_ = new QComboBox(grupoCambio_);
    tipos_->setObjectName(QStringLiteral("LISTA_TIPOSORTEO"));
    promptTipo->setBuddy(tipos_);
    connect(tipos_, &QComboBox::activated, controller_, &jps::JpsController::elegirTipo);
    auto* promptComprobante = new QLabel(QStringLiteral("Comprobante:"), grupoCambio_);
    comprobante_ = entrada(QStringLiteral("LOC:NUMERORECIBO"), grupoCambio_);
    promptComprobante->setBuddy(comprobante_);
    connect(comprobante_, &QLineEdit::textChanged, controller_, &jps::JpsController::setComprobante);
    cambioPremio_ = boton(QStringLiteral("BUTTON_CAMBIOPREMIO"), QStringLiteral("Cambio de Premio"), grupoCambio_);
    // cambioDePremio() takes no arguments and works from what the controller holds, so both fields
    // are handed over again just before it and the claim uses what is on screen.
    connect(cambioPremio_, &QPushButton::clicked, this, [this] {
        controller_->setCedula(cedula_->text());
        controller_->setComprobante(comprobante_->text());
        controller_->cambioDePremio();
    });
    auto* g = new QGridLayout(grupoCambio_);
    g->addWidget(promptTipo, 0, 0);
    g->addWidget(tipos_, 0, 1);
    g->addWidget(promptComprobante, 1, 0);
    g->addWidget(comprobante_, 1, 1);
    g->addWidget(cambioPremio_, 2, 1);
    auto* l = new QVBoxLayout(tab);
    l->addWidget(grupoCambio_);
    l->addStretch();
    return tab;
}

// ---- Opening and closing ----

bool wnJPS::abrir() {
    // Sign-in comes first: when it is refused, neither the controller nor a draw request has been
    // started and the caller just deletes the window.
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true);
    if (!s.opened)
        return false;
    // Kept in the window because the session has to last until closeEvent ends it.
    signIn_ = std::move(s.signIn);
    abierta_ = true;
    controller_->abrir();
    // The window opens on its first tab (ProGol) as if the clerk had chosen it: its draws are asked for, so the
    // draw list shows at once, not only after a trip to another tab and back. A terminal without the lottery
    // service (Registro Unico only) is not told at every opening that it has none.
    if (jps::IdentidadJps::from(glo_).configurada())
        tabCambiado(hoja_->currentIndex());
    // Paints once in any case, so the first view does not depend on cambio having been raised
    // during the steps above.
    mostrarVista();
    return true;
}

void wnJPS::closeEvent(QCloseEvent* event) {
    if (!controller_->puedeCerrar()) {
        event->ignore(); // a prize claim waits for its reply
        return;
    }
    // The controller is told before the sign-in ends. A refused close returns above this point and
    // leaves the session and the controller as they were.
    controller_->cerrando();
    signIn_.end();
    abierta_ = false;
    event->accept();
}

// Looks the page up by its pointer and not by its position, so pages inserted by other services do
// not shift the result. A page that is not in tabs_ is reported as Otra.
void wnJPS::tabCambiado(int indice) {
    QWidget* w = hoja_->widget(indice);
    jps::TabJps tab = jps::TabJps::Otra;
    for (int i = 0; i < 5; ++i)
        if (tabs_[i] == w)
            tab = TabsLoteria[i];
    if (!controller_->seleccionarTab(tab)) {
        // Going back raises currentChanged again and would re-enter this method. With the claim on
        // page 4 and a click on page 1, the sheet silently returns to 4 and tabActual_ stays 4.
        const QSignalBlocker bloqueo(hoja_);
        hoja_->setCurrentIndex(tabActual_); // the claim under way keeps its tab
        return;
    }
    // Moves on just after the controller has accepted, so it names the last accepted page, the one
    // to return to.
    tabActual_ = indice;
}

// With guardado true the voucher is produced from the receipt number alone and lineas is not used;
// otherwise the lines themselves go to the printing.
void wnJPS::imprimir(const QString& recibo, const QStringList& lineas, bool guardado) {
    jps::EntornoVoucherJps e{glo_, deployment_};
    e.impresora = entorno_.impresora;
    e.salida = entorno_.salida;
    e.mensajes = mensajes_.get();
    e.padre = this;
    if (guardado)
        jps::JPS_Voucher(recibo, e);
    else
        jps::ImprimirVoucherJPS(recibo, lineas, e);
}

// ---- Showing ----

void wnJPS::mostrarVista() {
    // Repaints from the whole view each time instead of tracking what changed, so it can be called
    // at any moment once the widgets exist.
    const jps::VistaJps& v = controller_->vista();
    estatus_->setText(v.estatus);
    barra_->setVisible(v.ocupado);
    engranajes_->setVisible(v.ocupado);
    setCursor(v.ocupado ? Qt::WaitCursor : Qt::ArrowCursor);
    grupoRU_->setVisible(v.grupoRegistroUnico);
    promptSorteo_->setVisible(v.listaSorteos);
    sorteos_->setVisible(v.listaSorteos);
    grupoCambio_->setVisible(v.grupoCambioPremio);
    seguir_->setVisible(v.seguirApostando);
    cambioPremio_->setEnabled(v.cambioPremioHabilitado);
    for (QPushButton* b : resultado_)
        b->setEnabled(v.botonesResultado);
    // Pages 1 to 3 are Tiempos, Pega 1 and Pega 6. ProGol and Cambio Premio are not governed by
    // this flag.
    for (int i = 1; i <= 3; ++i)
        hoja_->setTabEnabled(hoja_->indexOf(tabs_[i]), v.tabsApuesta);

    {
        const QSignalBlocker bloqueo(sorteos_);
        auto* modelo = static_cast<QStandardItemModel*>(sorteos_->model());
        // The list is rebuilt just when a row differs, so a repaint for another reason does not
        // disturb it while the clerk has it open. The row counts are compared first: with 3 rows
        // against 4 the loop never runs, and with equal counts item(i, ...) finds its row.
        bool igual = modelo->rowCount() == v.sorteos.size();
        for (int i = 0; igual && i < v.sorteos.size(); ++i)
            igual = modelo->item(i, 0)->text() == v.sorteos.at(i).NUMEROSORTEO &&
                    modelo->item(i, 1)->text() == v.sorteos.at(i).FECHASORTEO &&
                    modelo->item(i, 2)->text() == v.sorteos.at(i).FECHACAUDUCA;
        if (!igual) {
            modelo->removeRows(0, modelo->rowCount());
            for (const jps::Sorteo& s : v.sorteos)
                modelo->appendRow({new QStandardItem(s.NUMEROSORTEO), new QStandardItem(s.FECHASORTEO),
                                   new QStandardItem(s.FECHACAUDUCA)});
        }
        // Comes after the refill, since QComboBox may select row 0 by itself when rows enter an
        // empty list. An index of -1 leaves nothing selected.
        if (sorteos_->currentIndex() != v.sorteoActual)
            sorteos_->setCurrentIndex(v.sorteoActual);
    }
    {
        const QSignalBlocker bloqueo(tipos_);
        if (tipos_->count() != v.tipos.size()) {
            tipos_->clear();
            // The clerk sees NOMBRE and CODIGO travels as the item's data; elegirTipo is given the
            // position in the list.
            for (const jps::TipoSorteo& t : v.tipos)
                tipos_->addItem(t.NOMBRE, t.CODIGO);
        }
        if (tipos_->currentIndex() != v.tipoActual)
            tipos_->setCurrentIndex(v.tipoActual);
    }
    marcadores_->setVisible(v.listaMarcadores);
    partidos_->setVisible(v.listaPartidos);
    {
        // Without this each refreshed cell would come back through itemChanged as a score typed by
        // the clerk. The block is on the widget, not on its model, so the view still redraws.
        const QSignalBlocker bloqueo(marcadores_);
        marcadores_->setRowCount(v.marcadores.size());
        for (int i = 0; i < v.marcadores.size(); ++i) {
            const jps::Marcador& m = v.marcadores.at(i);
            ponerCelda(marcadores_, i, 0, m.DESCRIPTION, false);
            ponerCelda(marcadores_, i, 1, m.FIELD1, true);
            ponerCelda(marcadores_, i, 2, m.FIELD2, false);
            ponerCelda(marcadores_, i, 3, m.FIELD3, true);
            ponerCelda(marcadores_, i, 4, QString::number(m.FIELD4), false);
        }
        // Places the cursor on the first local score when there is no current cell. Later repaints
        // find a current row and leave the clerk where he is.
        if (marcadores_->rowCount() > 0 && marcadores_->currentRow() < 0)
            marcadores_->setCurrentCell(0, 1);
    }
    {
        // The row is noted before the resize and selected again afterwards if it still exists: row
        // 4 of 6 is not reselected when the new list has 3. No block is needed, because no handler
        // listens to changes in this table.
        const int actual = partidos_->currentRow();
        partidos_->setRowCount(v.partidos.size());
        for (int i = 0; i < v.partidos.size(); ++i) {
            ponerCelda(partidos_, i, 0, v.partidos.at(i).LOCAL, false);
            ponerCelda(partidos_, i, 1, v.partidos.at(i).RESULTADO, false);
            ponerCelda(partidos_, i, 2, v.partidos.at(i).VISITA, false);
        }
        if (actual >= 0 && actual < v.partidos.size())
            partidos_->selectRow(actual);
    }
}

} // namespace vexa
