/*
 * Fills two tabs with the sales logs: the local one is a view straight on the model local_, the
 * web one a table widget copied from the rows that web_ holds. Edits to the filters are stored in
 * local_ or web_; refrescarWeb starts a web query, and its rows come back through filasCambiadas
 * into mostrarFilasWeb. Whenever the current row or the content changes, habilitar works out again
 * which buttons apply. Clicks leave through the callbacks of entorno_, each tested for being set
 * before it is called.
 */
#include "app/ui/Bitacoras.h"

#include "platform/TextForms.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace vexa::ui {

namespace {
QPushButton* boton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Today's date is set before a caller connects dateChanged, so building a tab runs no change
// handler.
QDateEdit* fecha(QWidget* parent, const char* name) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setDate(QDate::currentDate());
    return e;
}

// Blocks until the clerk decides. Activating a day in the calendar accepts at once, the same as
// OK; Cancel or closing the dialog gives nullopt, which the callers take as "leave the date
// alone".
std::optional<QDate> dialogoFecha(QWidget* parent, const QString& title, const QDate& start) {
    QDialog d(parent);
    d.setWindowTitle(title);
    auto* calendar = new QCalendarWidget(&d);
    calendar->setSelectedDate(start);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &d, &QDialog::accept);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while d is still alive: the calendar is its child and goes with it on return.
    return calendar->selectedDate();
}

// A sales log keeps room for ten rows under its headings (a horizontal scroll bar included), so the clerk sees
// them at any size of the main window that shows the log at all.
constexpr int FilasALaVista = 10;
void filasALaVista(QTableView* list) {
    // Set first, because the minimum height below reads it back. With a font 16 pixels high a row
    // takes 22 and the ten rows 220, before frame, headings and scroll bar are added.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->setMinimumHeight(2 * list->frameWidth() + list->horizontalHeader()->sizeHint().height() +
                           FilasALaVista * list->verticalHeader()->defaultSectionSize() +
                           list->horizontalScrollBar()->sizeHint().height());
}

// Each column of a sales log as wide as its heading and its cells (a sale's date and time, an eight-digit
// transaction, the longest company code, a serial of 19 digits), the last one taking the room left: no cell is
// cut short, and at 1024 x 768 a row shows whole.
void columnasALaMedida(QTableView* list) {
    QHeaderView* header = list->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
}

// The tab's layout, made when the tab has none.
QVBoxLayout* columna(QWidget* tab) {
    // A layout found here may already hold other controls of the tab. The callers insert from
    // index 0 upward, so the log's rows go above whatever is there.
    if (auto* layout = qobject_cast<QVBoxLayout*>(tab->layout()))
        return layout;
    return new QVBoxLayout(tab);
}
} // namespace

Bitacoras::Bitacoras(ProcessState& glo, EntornoBitacoras entorno, QWidget* tabLocal, QWidget* tabWeb,
                     QObject* parent)
    : QObject(parent), glo_(glo), entorno_(std::move(entorno)) {
    // Both models are children of this object and are deleted with it. They must exist before the
    // two construir methods, which connect widgets to them.
    local_ = new bitacora::RegistroLocal(this);
    web_ = new bitacora::BitacoraWeb(glo_, this);
    web_->setDetallista(entorno_.detallista);
    web_->setLogin(entorno_.login);
    web_->setMessageSink(entorno_.mostrar);
    web_->setProxyServidor(entorno_.proxyServidor);
    construirLocal(tabLocal);
    construirWeb(tabWeb);
    // Connected after construirWeb, which creates status_.
    connect(web_, &bitacora::BitacoraWeb::estatusCambiado, status_, &QLabel::setText);
    connect(web_, &bitacora::BitacoraWeb::filasCambiadas, this, &Bitacoras::mostrarFilasWeb);
    connect(web_, &bitacora::BitacoraWeb::consultarSaldo, this, [this] {
        if (entorno_.saldoSilencioso)
            entorno_.saldoSilencioso();
    });
    // Needs both lists and all three buttons, so it comes last; with no row current the buttons
    // start disabled.
    habilitar();
}

// The callback, when set, replaces the modal calendar altogether and has to keep its contract:
// nullopt when no day was chosen.
std::optional<QDate> Bitacoras::elegir(QWidget* parent, const QString& title, const QDate& start) {
    return entorno_.elegirFecha ? entorno_.elegirFecha(parent, title, start) : dialogoFecha(parent, title, start);
}

void Bitacoras::construirLocal(QWidget* tab) {
    auto* layout = columna(tab);
    auto* filtro = new QHBoxLayout;
    auto* prompt = new QLabel(QStringLiteral("Fecha:"), tab);
    fechaFiltro_ = fecha(tab, "LOC:FECHAFILTRO");
    prompt->setBuddy(fechaFiltro_);
    auto* calendar = boton(tab, "CALENDAR", QStringLiteral("..."));
    button27_ = boton(tab, "BUTTON27", QStringLiteral("Revisar Recarga"));
    filtro->addWidget(prompt);
    filtro->addWidget(fechaFiltro_);
    filtro->addWidget(calendar);
    filtro->addStretch();
    filtro->addWidget(button27_);

    // These tabs choose the order of the log rather than show different pages of it: the list
    // stands below them and serves both. The first page is empty, the second holds the serial
    // locator.
    sheet2_ = new QTabWidget(tab);
    sheet2_->setObjectName(QStringLiteral("SHEET2"));
    auto* tab4 = new QWidget(sheet2_);
    tab4->setObjectName(QStringLiteral("TAB4"));
    auto* tab5 = new QWidget(sheet2_);
    tab5->setObjectName(QStringLiteral("TAB5"));
    auto* locator = new QHBoxLayout(tab5);
    auto* locPrompt = new QLabel(QStringLiteral("Numero de Serie de la Tarjeta"), tab5);
    localizador_ = new QLineEdit(tab5);
    localizador_->setObjectName(QStringLiteral("VENT:NUMEROSERIETARJETA"));
    locPrompt->setBuddy(localizador_);
    locator->addWidget(locPrompt);
    locator->addWidget(localizador_, 1);
    sheet2_->addTab(tab4, QStringLiteral("Fecha"));
    sheet2_->addTab(tab5, QStringLiteral("Numero Serie"));
    // Keeps the tabs from growing past their size hint, so spare height goes to the list.
    sheet2_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    list_ = new QTableView(tab);
    list_->setObjectName(QStringLiteral("LIST"));
    list_->setModel(local_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->setVisible(false);
    filasALaVista(list_);
    columnasALaMedida(list_);
    // Measured over the rows around those in sight, one window of the table's reading at most.
    list_->horizontalHeader()->setResizeContentsPrecision(bitacora::RegistroLocal::Ventana);

    int at = 0;
    layout->insertLayout(at++, filtro);
    layout->insertWidget(at++, sheet2_);
    layout->insertWidget(at++, list_, 1);

    // Does nothing when the model already filters by that day, which spares it a needless change.
    connect(fechaFiltro_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (day != local_->FechaFiltro())
            local_->setFechaFiltro(day);
    });
    connect(calendar, &QPushButton::clicked, this, [this, tab] {
        if (const auto day = elegir(tab, QStringLiteral("Seleccione Fecha"), local_->FechaFiltro())) {
            // setDate emits dateChanged just when the day differs, and that moves the model's
            // filter. The refresh follows in either case, so picking the day already shown still
            // refreshes the log.
            fechaFiltro_->setDate(*day);
            refrescarLocal();
        }
    });
    // Index 1 is the serial page because it was added second; swapping the addTab calls would swap
    // the orders.
    connect(sheet2_, &QTabWidget::currentChanged, this, [this](int index) {
        local_->setOrden(index == 1 ? bitacora::RegistroLocal::Orden::PorSerie
                                    : bitacora::RegistroLocal::Orden::PorFecha);
    });
    // textEdited fires for typing, not for text set by code. When localizar finds nothing the
    // current row stays; a row found is scrolled to the top, so those after it are in sight.
    connect(localizador_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int row = local_->localizar(text);
        if (row < 0)
            return;
        const QModelIndex index = local_->index(row, 0);
        list_->setCurrentIndex(index);
        list_->scrollTo(index, QAbstractItemView::PositionAtTop);
    });
    // Must come after setModel, which gives the view a new selection model; a connection to an
    // earlier one would go unheard.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { habilitar(); });
    // A model reset drops the current row without emitting currentChanged, so the buttons need
    // their own update here.
    connect(local_, &QAbstractItemModel::modelReset, this, [this] { habilitar(); });
    connect(button27_, &QPushButton::clicked, this, [this] {
        // With nothing current the row is -1, and venta has to answer that with an empty result.
        const auto v = local_->venta(list_->currentIndex().row());
        if (v && entorno_.consultarLocal)
            entorno_.consultarLocal(*v);
    });
}

void Bitacoras::construirWeb(QWidget* tab) {
    auto* layout = columna(tab);
    auto* filtros = new QHBoxLayout;
    auto* prompt = new QLabel(QStringLiteral("Fecha:"), tab);
    fechaBitacora_ = fecha(tab, "LOC:FECHABITACORA");
    prompt->setBuddy(fechaBitacora_);
    auto* calendar = boton(tab, "CALENDAR:2", QStringLiteral("..."));
    auto* numPrompt = new QLabel(QStringLiteral("Buscar Numero:"), tab);
    numeroBusqueda_ = new QLineEdit(tab);
    numeroBusqueda_->setObjectName(QStringLiteral("LOC:NUMEROBUSQUEDA"));
    numPrompt->setBuddy(numeroBusqueda_);
    filtroUsuario_ = new QCheckBox(QStringLiteral("Usuario Actual"), tab);
    filtroUsuario_->setObjectName(QStringLiteral("LOC:FILTROUSUARIOBITACORA"));
    auto* actualizar = boton(tab, "BUTTON29", QStringLiteral("Actualizar"));
    auto* limpiar = boton(tab, "BUTTON33", QStringLiteral("Limpiar Numero"));
    filtros->addWidget(prompt);
    filtros->addWidget(fechaBitacora_);
    filtros->addWidget(calendar);
    filtros->addWidget(numPrompt);
    filtros->addWidget(numeroBusqueda_);
    filtros->addWidget(limpiar);
    filtros->addWidget(filtroUsuario_);
    filtros->addStretch();
    filtros->addWidget(actualizar);

    list2_ = new QTableWidget(0, 7, tab);
    list2_->setObjectName(QStringLiteral("LIST2"));
    // The order of these headings must match the column numbers mostrarFilasWeb writes to.
    list2_->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Trx"), QStringLiteral("Tipo"),
                                       QStringLiteral("Serie"), QStringLiteral("Usuario"), QStringLiteral("Valor"),
                                       QStringLiteral("Rev")});
    list2_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list2_->setSelectionMode(QAbstractItemView::SingleSelection);
    list2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list2_->verticalHeader()->setVisible(false);
    filasALaVista(list2_);
    columnasALaMedida(list2_);

    auto* pie = new QHBoxLayout;
    auto* statusPrompt = new QLabel(QStringLiteral("Estatus Bitacora:"), tab);
    status_ = new QLabel(tab);
    status_->setObjectName(QStringLiteral("STATUS"));
    button32_ = boton(tab, "BUTTON32", QStringLiteral("Revisar Recarga"));
    button42_ = boton(tab, "BUTTON42", QStringLiteral("Re-Imprimir"));
    pie->addWidget(statusPrompt);
    pie->addWidget(status_, 1);
    pie->addWidget(button32_);
    pie->addWidget(button42_);

    int at = 0;
    layout->insertLayout(at++, filtros);
    layout->insertWidget(at++, list2_, 1);
    layout->insertLayout(at++, pie);

    // The day goes to web_ and, when the pointer is set, to a date held outside this class, which
    // must outlive these widgets.
    connect(fechaBitacora_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        web_->FechaBitacora = day;
        if (entorno_.fechaBitacora)
            *entorno_.fechaBitacora = day;
    });
    // textChanged, unlike textEdited, also fires for clear(), so "Limpiar Numero" empties the
    // search number in web_ too.
    connect(numeroBusqueda_, &QLineEdit::textChanged, this, [this](const QString& t) { web_->NumeroBusqueda = t; });
    connect(filtroUsuario_, &QCheckBox::toggled, this, [this](bool on) { web_->FiltroUsuarioBitacora = on; });
    // Picking a day here just stores it; unlike the local calendar it starts no refresh, which
    // waits for "Actualizar".
    connect(calendar, &QPushButton::clicked, this, [this, tab] {
        if (const auto day = elegir(tab, QStringLiteral("Seleccione Fecha"), web_->FechaBitacora))
            fechaBitacora_->setDate(*day);
    });
    connect(actualizar, &QPushButton::clicked, this, [this] { refrescarWeb(web_->FechaBitacora, true); });
    connect(limpiar, &QPushButton::clicked, numeroBusqueda_, &QLineEdit::clear);
    connect(list2_, &QTableWidget::currentCellChanged, this, [this] { habilitar(); });
    connect(button32_, &QPushButton::clicked, this, [this] {
        if (const auto r = filaWeb(); r && entorno_.consultarWeb)
            entorno_.consultarWeb(*r, web_->FechaBitacora);
    });
    connect(button42_, &QPushButton::clicked, this, [this] {
        const auto r = filaWeb();
        // The right is asked for again at the click, since it may have changed after habilitar
        // last set the button. A missing puedeReimprimir counts as a refusal.
        if (!r || !entorno_.reimprimir || !(entorno_.puedeReimprimir && entorno_.puedeReimprimir()))
            return;
        entorno_.reimprimir(QString::number(r->pinvouchernumber));
        refrescarLocal();
    });
}

void Bitacoras::refrescarLocal() { local_->refrescar(); }

void Bitacoras::refrescarWeb(const QDate& day, bool porClerk) {
    if (fechaBitacora_->date() != day)
        fechaBitacora_->setDate(day);
    // Not redundant with the dateChanged handler: when the editor already shows this day no signal
    // comes, and web_ could still hold another one.
    web_->FechaBitacora = day;
    web_->Actualizar(porClerk);
}

// Rebuilds the whole table, with painting held back until it is full. Table row i must stay the
// record filas().at(i), since filaWeb goes back from row to record by that number; sorting the
// widget would break this.
void Bitacoras::mostrarFilasWeb() {
    const auto& filas = web_->filas();
    list2_->setUpdatesEnabled(false);
    list2_->clearContents();
    list2_->setRowCount(int(filas.size()));
    auto celda = [](const QString& text, bool right = false) {
        auto* item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int i = 0; i < filas.size(); ++i) {
        const auto& r = filas.at(i);
        list2_->setItem(i, 0, celda(r.fecha));
        list2_->setItem(i, 1, celda(QString::number(r.pinvouchernumber), true));
        list2_->setItem(i, 2, celda(r.typepin));
        list2_->setItem(i, 3, celda(r.serialnumber));
        list2_->setItem(i, 4, celda(r.salesperson));
        list2_->setItem(i, 5, celda(textforms::groupedNumber(r.facevalue), true));
        list2_->setItem(i, 6, celda(r.reversed));
    }
    list2_->setUpdatesEnabled(true);
    // The rows can be replaced without currentCellChanged being emitted, so the buttons would
    // otherwise reflect the earlier content.
    habilitar();
}

std::optional<principal::RegistroBitacoraWeb> Bitacoras::filaWeb() const {
    const int row = list2_->currentRow();
    // Covers no current row (-1) and a table that still shows more rows than web_ now holds: with
    // 5 records, row 4 is the last that gives one. The record is returned as a copy, so a handler
    // can go on using it if the rows are replaced meanwhile.
    if (row < 0 || row >= web_->filas().size())
        return std::nullopt;
    return web_->filas().at(row);
}

// "Revisar Recarga" needs a sale whose code is exactly ICETA or FMOVIL, read from CodigoCompania
// in the local log and from typepin in the web log. "Re-Imprimir" takes a web row of any type but
// needs the right: an ICETA row without that right enables BUTTON32 and leaves BUTTON42 disabled.
void Bitacoras::habilitar() {
    auto icetaOFmovil = [](const QString& code) {
        return code == QLatin1String("ICETA") || code == QLatin1String("FMOVIL");
    };
    const auto v = local_->venta(list_->currentIndex().row());
    button27_->setEnabled(v && icetaOFmovil(v->CodigoCompania));
    const auto r = filaWeb();
    button42_->setEnabled(r && entorno_.puedeReimprimir && entorno_.puedeReimprimir());
    button32_->setEnabled(r && icetaOFmovil(r->typepin));
}

} // namespace vexa::ui
