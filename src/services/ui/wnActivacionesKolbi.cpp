/*
 * Lets a clerk file SIM activations and look up past ones, with a controller object holding the
 * network work and the state. The constructor fills in default dialogs, hands the controller its
 * requester data and location checks, builds the controls and then asks for the assigned SIMs.
 * Button clicks pass the form or the filters to the controller, and its change signal leads back
 * to one routine that redraws the buttons, SIM drop-down, list and status light from the
 * controller's current state. The three location codes depend on each other: a canton is resolved
 * with the province on screen, a district with both. Two flags guard against handlers running at
 * the wrong moment: one while the SIM rows are refilled, the other the "modified" mark of a code
 * entry.
 */
#include "services/ui/wnActivacionesKolbi.h"

#include "platform/TerminalIdentity.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Boton.h"
#include "platform/ui/CalendarDialog.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/Teclado.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexa::ui {

using activacion::Luz;
using Nivel = BuscarSector::Nivel;

namespace {

// Cuts trailing white space only; leading blanks stay, so "  12  " becomes "  12". A text of
// blanks alone comes out empty, which is how the callers test for "nothing typed".
QString clip(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Collects the data that identify this terminal and shop to the controller. It is called once,
// from the constructor, so detallista must have been read from the configuration before that.
activacion::Solicitante solicitante(const ProcessState& glo, const DeploymentSettings& deployment,
                                    const QString& detallista) {
    activacion::Solicitante s;
    s.host = glo.ServidorPredeterminado;
    bool ok = false;
    const uint port = deployment.value(QStringLiteral("PuertoActivacion")).toUInt(&ok);
    // The range is checked before the cast because quint16 would wrap: 70000 would turn into port
    // 4464. A missing, non-numeric, zero or too large setting gives 11058 instead.
    s.port = ok && port > 0 && port <= 65535 ? quint16(port) : quint16(11058);
    s.detallista = detallista;
    s.ip = glo.IP_PUBLICA;
    s.usuario = login::ds_CurrentName(glo.APPNUM);
    s.hdd = TerminalIdentity::serial(workfolder::get(), deployment.value(QStringLiteral("IdentidadTerminal")));
    return s;
}

} // namespace

// The order of the steps matters: dialogs first, since a missing configuration already shows a
// message; then the controller, which receives those dialogs; then the controls; and only then the
// first redraw and the SIM request, which need both.
wnActivacionesKolbi::wnActivacionesKolbi(ProcessState& glo, const DeploymentSettings& deployment,
                                         EntornoActivaciones entorno, QWidget* parent)
    : QWidget(parent), glo_(glo), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("wnActivacionesKolbi"));
    setWindowTitle(QStringLiteral("Activaciones Kolbi"));
    // A default is created only when the caller supplied none. The unique_ptr owns it while
    // entorno_ keeps a plain pointer, so one pointer serves both cases. Objects supplied by the
    // caller are not owned here and must outlive the window.
    if (!entorno_.mensajes) {
        mensajesPropios_ = std::make_unique<clerk::MessageBoxSink>(this);
        entorno_.mensajes = mensajesPropios_.get();
    }
    if (!entorno_.pregunta) {
        preguntaPropia_ = std::make_unique<clerk::MessageBoxQuestion>(this);
        entorno_.pregunta = preguntaPropia_.get();
    }
    if (!entorno_.buscar)
        entorno_.buscar = &BuscarSector::elegir;
    if (!entorno_.calendario)
        entorno_.calendario = [](QWidget* p, const QDate& d) {
            return elegirFecha(p, QStringLiteral("Seleccione Fecha"), d);
        };

    // Record 1 of the configuration; without it the window still opens.
    QString detallista;
    // A table that does not open and a record that is not found end the same way: con stays empty,
    // the message appears and detallista goes on as an empty string.
    storage::TypedTable<storage::Configuracion> config;
    std::optional<storage::Configuracion> con;
    if (config.open())
        con = config.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (con)
        detallista = con->NUMERODETALLISTA;
    else
        mostrar(QStringLiteral("Archivo de configuracion esta vacio!"), QStringLiteral("Error"),
                clerk::Icon::Exclamation);

    activacion::ActivacionController::Entorno e;
    e.mensajes = entorno_.mensajes;
    e.pregunta = entorno_.pregunta;
    // The controller gets the location checks as functions, so it can test a code without knowing
    // the window. A canton counts as existing only within the given province, and a district only
    // within the given province and canton.
    e.ubicaciones.cantonExiste = [](const QString& p, const QString& c) {
        return activacion::ubicacion::nombreCanton(p, c).has_value();
    };
    e.ubicaciones.distritoExiste = [](const QString& p, const QString& c, const QString& d) {
        return activacion::ubicacion::nombreDistrito(p, c, d).has_value();
    };
    e.openTimeoutMs = entorno_.openTimeoutMs;
    e.inactivityTimeoutMs = entorno_.inactivityTimeoutMs;
    controller_ = new activacion::ActivacionController(solicitante(glo_, deployment, detallista), e, this);
    // Both slots use controls that are null until construir() has run, so nothing between these
    // connections and that call may make the controller emit.
    connect(controller_, &activacion::ActivacionController::cambio, this, &wnActivacionesKolbi::mostrarVista);
    connect(controller_, &activacion::ActivacionController::limpiar, this, &wnActivacionesKolbi::limpiar);

    construir();
    teclado::formulario(this); // Enter moves on from field to field
    filtroFecha_->setDate(QDate::currentDate());
    for (Nivel n : {Nivel::Provincia, Nivel::Canton, Nivel::Distrito})
        descripcion(n)->setText(nombre(n, entrada(n)->text()).value_or(QString()));
    mostrarVista();
    // click() also works on a hidden button, provided it is enabled, and runs the connected
    // handler before it returns.
    traerSims_->click(); // the SIM list
}

// The entries' handlers are lambdas with this window as their context object, so disconnect(this)
// removes them as well. It has to happen here because the child controls are deleted later, in the
// QWidget base destructor.
wnActivacionesKolbi::~wnActivacionesKolbi() {
    // A code entry that loses its focus while the window is torn down emits editingFinished: by then this
    // object is no longer a wnActivacionesKolbi, so nothing of it may run.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->disconnect(this);
}

std::function<QWidget*(QWidget*, const QString&)>
wnActivacionesKolbi::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoActivaciones entorno) {
    // glo is captured by reference and must outlive the returned factory and its windows; the
    // deployment settings and entorno are copied. Dialog pointers inside entorno are copied as
    // pointers, so windows from one factory share the same objects.
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        return new wnActivacionesKolbi(glo, deployment, entorno, parent);
    };
}

void wnActivacionesKolbi::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) {
    entorno_.mensajes->show(texto, titulo, icono);
}

// Creates the controls the other methods use without null checks, so it must run once and before
// them. The controls start as children of the window and move to their tab page when the layouts
// are installed; findChildren in the destructor still reaches them because it searches
// recursively.
void wnActivacionesKolbi::construir() {
    auto* sheet = new QTabWidget(this);
    sheet->setObjectName(QStringLiteral("SHEET1"));
    auto edit = [this](const char* name, int width, const QString& tip = {}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(width);
        e->setToolTip(tip);
        return e;
    };
    auto button = [this](const char* name, const QString& caption) {
        return boton(QString::fromLatin1(name), caption, this);
    };
    auto combo = [this](const char* name, const QStringList& items, const QString& tip) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        c->setToolTip(tip);
        return c;
    };

    // ---- "Activar SIM" ----
    auto* activarTab = new QWidget(sheet);
    activarTab->setObjectName(QStringLiteral("TAB1"));
    auto* grupo = new QGroupBox(QStringLiteral("Identificacion"), activarTab);
    grupo->setObjectName(QStringLiteral("GROUP1"));
    tipoIdentidad_ = combo("LOC:TIPOIDENTIDAD", {"Nacional", "Residencia", "Pasaporte"}, "Tipo de identidad");
    identificacion_ = edit("LOC:IDENTIFICACION:2", 50, QStringLiteral("Numero de Identidad"));
    nombre_ = edit("LOC:NOMBRE", 100, QStringLiteral("Nombre del activante"));
    direccion_ = edit("LOC:DIRECCION", 50, QStringLiteral("Direccion del activante"));
    auto* form = new QFormLayout(grupo);
    form->addRow(QStringLiteral("Tipo:"), tipoIdentidad_);
    form->addRow(QStringLiteral("Id:"), identificacion_);
    form->addRow(QStringLiteral("Nombre:"), nombre_);
    form->addRow(QStringLiteral("Direccion:"), direccion_);

    auto* lugares = new QGridLayout;
    // One row of the table describes one code: its level, its texts and object names, and the
    // addresses of the two members that the loop fills. The order of the rows is also their order
    // in the grid, 0 to 2.
    struct Codigo {
        Nivel nivel;
        const char *caption, *entry, *lookup, *desc;
        QLineEdit** edit;
        QLabel** label;
    };
    const Codigo codigos[] = {
        {Nivel::Provincia, "Provincia:", "LOC:PROVINCIA", "FLDLOOKUP", "FLDDESC", &provincia_, &descProvincia_},
        {Nivel::Canton, "Canton:", "LOC:CANTON", "FLDLOOKUP:2", "FLDDESC:2", &canton_, &descCanton_},
        {Nivel::Distrito, "Distrito:", "LOC:DISTRITO", "FLDLOOKUP:3", "FLDDESC:3", &distrito_, &descDistrito_},
    };
    int row = 0;
    for (const Codigo& c : codigos) {
        *c.edit = edit(c.entry, 3);
        auto* look = button(c.lookup, QStringLiteral("..."));
        *c.label = new QLabel(this);
        (*c.label)->setObjectName(QString::fromLatin1(c.desc));
        lugares->addWidget(new QLabel(QString::fromLatin1(c.caption), this), row, 0);
        lugares->addWidget(*c.edit, row, 1);
        lugares->addWidget(look, row, 2);
        lugares->addWidget(*c.label, row, 3);
        // The lambdas outlive codigos, which is local to this method, so they take a copy of the
        // level and not the reference c.
        const Nivel nivel = c.nivel;
        connect(*c.edit, &QLineEdit::editingFinished, this, [this, nivel] { aceptarCodigo(nivel); });
        connect(look, &QPushButton::clicked, this, [this, nivel] { buscarCodigo(nivel); });
        ++row;
    }
    lugares->setColumnStretch(3, 1);

    sims_ = new QComboBox(this);
    sims_->setObjectName(QStringLiteral("LOC:IMSI:2"));
    // Four columns are stored but only SERIE and PLAN are shown. The combo displays column 0, its
    // default, so the serial has to stay first.
    simsModel_ = new QStandardItemModel(0, 4, this);
    simsModel_->setHorizontalHeaderLabels({"SERIE", "Id", "EMEI", "PLAN"});
    sims_->setModel(simsModel_);
    auto* simsView = new QTableView(sims_);
    simsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    simsView->verticalHeader()->hide();
    // setView gives the table the combo's model. Hiding and sizing columns must follow it, since
    // before that the header has no sections to work on.
    sims_->setView(simsView);
    simsView->setColumnHidden(1, true);
    simsView->setColumnHidden(2, true);
    // The 19-digit serials differ only at the end: shown whole, the plan in the room left.
    simsView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    simsView->horizontalHeader()->setStretchLastSection(true);
    // activated comes only from a choice by the user, not from setCurrentIndex, so resetting the
    // combo during a redraw does not count as choosing a SIM.
    connect(sims_, qOverload<int>(&QComboBox::activated), this, &wnActivacionesKolbi::elegirSim);
    imsi_ = edit("LOC:IMSI", 50, QStringLiteral("Numero de tarjeta SIM"));
    // Covers a serial typed by hand. A blank serial, or one for which no plan is returned, leaves
    // the plan field as it is.
    connect(imsi_, &QLineEdit::editingFinished, this, [this] {
        if (!clip(imsi_->text()).isEmpty())
            if (auto plan = controller_->MostrarPlanSIM(imsi_->text()))
                imei_->setText(plan->left(100));
    });
    // Holds the plan text in spite of its name: it stands beside the "PLAN:" label and is filled
    // by code only, and formulario() passes it on as IMEI.
    imei_ = edit("LOC:IMEI", 100);
    imei_->setReadOnly(true);
    tipoLinea_ = combo("LOC:TIPOLINEA", {"PUBLICA", "PRIVADA"}, "Tipo de linea");
    auto* simForm = new QFormLayout;
    auto* simRow = new QHBoxLayout;
    simRow->addWidget(sims_, 1);
    simRow->addWidget(imsi_, 1);
    simForm->addRow(QStringLiteral("SIM:"), simRow);
    simForm->addRow(QStringLiteral("PLAN:"), imei_);
    simForm->addRow(QStringLiteral("Tipo:"), tipoLinea_);

    activar_ = button("BUTTON1", QStringLiteral("Solicitar Activar"));
    ocupado_ = new QLabel(QStringLiteral("Procesando..."), this);
    ocupado_->setObjectName(QStringLiteral("IMAGE2"));
    // Never shown; the constructor clicks it to start the SIM request.
    traerSims_ = button("BUTTON6", QString());
    traerSims_->hide();
    cerrar_ = button("CLOSE", QStringLiteral("Cerrar"));
    connect(activar_, &QPushButton::clicked, this, [this] { controller_->solicitarActivar(formulario()); });
    connect(traerSims_, &QPushButton::clicked, this, [this] {
        // The redraw is called directly, so the window shows the new state even if the request
        // emitted no change signal.
        controller_->traerSims();
        mostrarVista();
    });
    connect(cerrar_, &QPushButton::clicked, this, &QWidget::close);
    auto* acciones = new QHBoxLayout;
    acciones->addWidget(activar_);
    acciones->addWidget(ocupado_);
    acciones->addStretch();
    acciones->addWidget(cerrar_);
    auto* activarLayout = new QVBoxLayout(activarTab);
    activarLayout->addWidget(grupo);
    activarLayout->addLayout(lugares);
    activarLayout->addLayout(simForm);
    activarLayout->addLayout(acciones);
    sheet->addTab(activarTab, QStringLiteral("Activar SIM"));

    // ---- "Listado de Activaciones" ----
    auto* listadoTab = new QWidget(sheet);
    listadoTab->setObjectName(QStringLiteral("TAB2"));
    // The item texts are more than captions: the selected one is passed to traerListado as the
    // filter, so rewording an item changes what the controller receives.
    filtroEstado_ = combo("FILTROESTADO", {"No Activados", "Activados", "Todos"}, QString());
    filtroEstado_->setCurrentText(QStringLiteral("Todos"));
    traerDatos_ = button("BUTTON7", QStringLiteral("Traer Datos"));
    filtroFecha_ = new QDateEdit(this);
    filtroFecha_->setObjectName(QStringLiteral("FILTROFECHA"));
    filtroFecha_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* calendario = button("CALENDAR", QStringLiteral("..."));
    connect(calendario, &QPushButton::clicked, this, [this] {
        // A cancelled calendar returns no date and leaves the filter unchanged.
        if (auto d = entorno_.calendario(this, filtroFecha_->date()))
            filtroFecha_->setDate(*d);
    });
    connect(traerDatos_, &QPushButton::clicked, this, [this] {
        controller_->traerListado(filtroEstado_->currentText(), filtroFecha_->date());
        mostrarVista();
    });
    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("LIST1"));
    lista_->setRootIsDecorated(false);
    // The order of these headings must match the strings that mostrarVista puts in each row; the
    // id is carried in hidden column 0.
    lista_->setHeaderLabels({"id", "Serie", "Identificacion", "Nombre", "Telefono", "Fecha"});
    lista_->setColumnHidden(0, true);
    luz_ = new QLabel(this);
    luz_->setObjectName(QStringLiteral("ELLIPSE1"));
    luz_->setFixedSize(18, 18);
    estado_ = new QLabel(this);
    estado_->setObjectName(QStringLiteral("LOC:STATSTRING"));
    estado_->setWordWrap(true);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(filtroEstado_);
    filtros->addWidget(traerDatos_);
    filtros->addWidget(filtroFecha_);
    filtros->addWidget(calendario);
    filtros->addStretch();
    auto* pie = new QHBoxLayout;
    pie->addWidget(luz_);
    pie->addWidget(estado_, 1);
    auto* listadoLayout = new QVBoxLayout(listadoTab);
    listadoLayout->addLayout(filtros);
    listadoLayout->addWidget(lista_, 1);
    listadoLayout->addLayout(pie);
    sheet->addTab(listadoTab, QStringLiteral("Listado de Activaciones"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet);
    resize(760, 520);
}

// Rebuilds the whole view from the controller instead of tracking what changed, so it can be
// called at any time after construir(). The cost is that a selection in the list is lost on each
// call.
void wnActivacionesKolbi::mostrarVista() {
    // Both conditions are needed: the controller must allow activation, and no registration may be
    // waiting for its answer, or a second click could send another request.
    activar_->setEnabled(controller_->activarHabilitado() && !controller_->registrando());
    traerDatos_->setEnabled(controller_->traerHabilitado());
    ocupado_->setVisible(controller_->ocupado());
    setCursor(controller_->ocupado() ? Qt::WaitCursor : Qt::ArrowCursor);

    // While the flag is up elegirSim returns at once, so replacing the rows cannot overwrite the
    // serial or the plan. The serial in the entry is saved and put back around the refill.
    llenandoSims_ = true;
    const QString actual = imsi_->text();
    // removeRows keeps the column headings, which clear() on the model would drop.
    simsModel_->removeRows(0, simsModel_->rowCount());
    // Row n of the model is entry n of sims(); elegirSim relies on that when it turns a row index
    // into a serial. Sorting or filtering here would make it pick the wrong SIM.
    for (const activacion::SimAsignado& s : controller_->sims())
        simsModel_->appendRow({new QStandardItem(s.serie), new QStandardItem(s.id), new QStandardItem(s.IMEI),
                               new QStandardItem(s.PLAN)});
    // A combo can select the first row by itself when rows enter an empty model. Index -1 undoes
    // that, so no SIM looks chosen before the clerk picks one.
    sims_->setCurrentIndex(-1);
    imsi_->setText(actual);
    llenandoSims_ = false;

    lista_->clear();
    for (const activacion::Activacion& a : controller_->activaciones())
        lista_->addTopLevelItem(new QTreeWidgetItem(
            QStringList{a.id, a.serie, a.identificacion, a.Nombredelcliente, a.NumeroTelefono, a.FechaActivacion}));
    // Starts at 1 because column 0 is the hidden id.
    for (int columna = 1; columna < lista_->columnCount(); ++columna)
        lista_->resizeColumnToContents(columna); // the serials whole, and every other column too

    estado_->setText(controller_->STATSTRING());
    // Null stands for "no colour" and gives a grey ring without filling. The radius of 9 is half
    // the label's fixed 18 pixels, which makes the square a circle.
    const char* color = nullptr;
    switch (controller_->luz()) {
    case Luz::Verde:
        color = "#2e9d3a";
        break;
    case Luz::Amarilla:
        color = "#e5c100";
        break;
    case Luz::Roja:
        color = "#d12a2a";
        break;
    case Luz::SinColor:
        break;
    }
    // Carries the same colour as plain text, empty when there is none, so it can be read without
    // parsing the style sheet.
    luz_->setProperty("color", color ? QString::fromLatin1(color) : QString());
    luz_->setStyleSheet(color ? QStringLiteral("background:%1;border-radius:9px;").arg(QString::fromLatin1(color))
                              : QStringLiteral("border:1px solid gray;border-radius:9px;"));
}

// Takes the texts exactly as they stand, without trimming or checking, and the two drop-downs by
// their visible text.
activacion::Formulario wnActivacionesKolbi::formulario() const {
    activacion::Formulario f;
    f.TIPOIDENTIDAD = tipoIdentidad_->currentText();
    f.IDENTIFICACION = identificacion_->text();
    f.NOMBRE = nombre_->text();
    f.DIRECCION = direccion_->text();
    f.PROVINCIA = provincia_->text();
    f.CANTON = canton_->text();
    f.DISTRITO = distrito_->text();
    f.IMSI = imsi_->text();
    f.IMEI = imei_->text();
    f.TIPOLINEA = tipoLinea_->currentText();
    return f;
}

// Resets the activation form only; the list and its filters keep their values. The descriptions
// are cleared by hand because clearing an entry from code emits no editingFinished, so
// aceptarCodigo does not run.
void wnActivacionesKolbi::limpiar() {
    for (QLineEdit* e : {imsi_, identificacion_, nombre_, provincia_, canton_, distrito_, direccion_, imei_})
        e->clear();
    // On a combo that cannot be edited this selects the item with exactly this text. If the item
    // were renamed in construir(), the call would do nothing and the old choice would remain.
    tipoIdentidad_->setCurrentText(QStringLiteral("Nacional"));
    tipoLinea_->setCurrentText(QStringLiteral("PUBLICA"));
    for (QLabel* l : {descProvincia_, descCanton_, descDistrito_})
        l->clear();
}

void wnActivacionesKolbi::elegirSim(int index) {
    // Besides the refill flag, the index is checked against the controller's current list, which
    // may be shorter than the row number passed in.
    if (llenandoSims_ || index < 0 || index >= controller_->sims().size())
        return;
    const QString serie = controller_->sims()[index].serie;
    imsi_->setText(serie);
    // setText emits no editingFinished, so the handler on the serial entry does not run and the
    // plan has to be looked up here too. The cut to 100 characters matches the field's maximum
    // length: a plan of 120 loses its last 20.
    if (auto plan = controller_->MostrarPlanSIM(serie))
        imei_->setText(plan->left(100));
}

QLineEdit* wnActivacionesKolbi::entrada(Nivel nivel) const {
    return nivel == Nivel::Provincia ? provincia_ : nivel == Nivel::Canton ? canton_ : distrito_;
}

QLabel* wnActivacionesKolbi::descripcion(Nivel nivel) const {
    return nivel == Nivel::Provincia ? descProvincia_ : nivel == Nivel::Canton ? descCanton_ : descDistrito_;
}

// A canton is looked up with the window's province, a district with its province and canton.
std::optional<QString> wnActivacionesKolbi::nombre(Nivel nivel, const QString& codigo) const {
    switch (nivel) {
    case Nivel::Provincia:
        return activacion::ubicacion::nombreProvincia(codigo);
    case Nivel::Canton:
        return activacion::ubicacion::nombreCanton(provincia_->text(), codigo);
    case Nivel::Distrito:
        return activacion::ubicacion::nombreDistrito(provincia_->text(), canton_->text(), codigo);
    }
    return std::nullopt;
}

// Gives the browse its rows, narrowed by the codes above the level in the same way as nombre(), so
// a picked row belongs to the province and canton on screen.
QVector<activacion::Lugar> wnActivacionesKolbi::filas(Nivel nivel) const {
    switch (nivel) {
    case Nivel::Provincia:
        return activacion::ubicacion::provincias();
    case Nivel::Canton:
        return activacion::ubicacion::cantones(provincia_->text());
    case Nivel::Distrito:
        return activacion::ubicacion::distritos(provincia_->text(), canton_->text());
    }
    return {};
}

// Runs when a code entry is left or Enter is pressed. A known code shows its name, a blank one
// clears the description, and an unknown one opens the browse with the typed text.
void wnActivacionesKolbi::aceptarCodigo(Nivel nivel) {
    QLineEdit* e = entrada(nivel);
    // editingFinished also fires when the clerk merely passes through the field. Only typing sets
    // the modified mark and setText resets it, so codes filled in by the program are not checked
    // again.
    if (!e->isModified())
        return;
    // Lowered before the browse can open: Enter and the following loss of focus each emit
    // editingFinished, and the second must find nothing to do, or the browse could open twice.
    e->setModified(false);
    if (clip(e->text()).isEmpty()) {
        descripcion(nivel)->clear();
        return;
    }
    if (auto n = nombre(nivel, e->text())) {
        descripcion(nivel)->setText(*n);
        return;
    }
    if (auto picked = entorno_.buscar(this, nivel, filas(nivel), e->text())) {
        e->setText(picked->codigo);
        descripcion(nivel)->setText(picked->nombre);
        return;
    }
    // Reached when the browse was cancelled: the typed code stays, its description goes blank and
    // the focus returns to the entry.
    descripcion(nivel)->clear();
    e->setFocus();
}

// The "..." path opens the browse even if the code is already valid. Cancelling changes neither
// the code nor its description.
void wnActivacionesKolbi::buscarCodigo(Nivel nivel) {
    QLineEdit* e = entrada(nivel);
    if (auto picked = entorno_.buscar(this, nivel, filas(nivel), e->text())) {
        e->setText(picked->codigo);
        e->setModified(false);
        descripcion(nivel)->setText(picked->nombre);
        // The focus moves on only after a pick, as it would after an accepted entry.
        focusNextChild();
    }
}

void wnActivacionesKolbi::closeEvent(QCloseEvent* event) {
    // The Cerrar button calls close() and so passes through here as well. Only a pending
    // registration holds the window; other requests in progress do not prevent closing.
    if (controller_->registrando()) {
        mostrar(QStringLiteral("Espere la respuesta de la solicitud de registro del SIM."), QStringLiteral("Aviso"),
                clerk::Icon::Exclamation);
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace vexa::ui
