/*
 * Lists the stored favourites and runs the clerk's actions on them. filas_ holds the rows as read
 * and lista_ one item per row at the same index; highlighting and locating depend on that match,
 * and mostrarFilas is the one place that fills both. Typing in a locator only moves the highlight,
 * while changing the tab or finishing an action reads the table again. The constructor reads
 * nothing, so the owner must call refrescar to fill the list.
 */
#include "sales/ui/FavoritosPanel.h"

#include "platform/ui/Boton.h"
#include "sales/ui/FavoritosForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexa {

using ui::boton;

FavoritosPanel::FavoritosPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Favoritos"));
    sheet_ = new QTabWidget(this);
    sheet_->setObjectName(QStringLiteral("SHEET3"));
    auto pagina = [this](const char* tab, const char* entry, const char* tip, int width, QLineEdit** out) {
        auto* page = new QWidget(sheet_);
        page->setObjectName(QString::fromLatin1(tab));
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(entry));
        e->setToolTip(QString::fromLatin1(tip));
        e->setMaxLength(width);
        auto* l = new QHBoxLayout(page);
        l->addWidget(e);
        // textEdited fires for the user's typing only, not for text set by the program.
        connect(e, &QLineEdit::textEdited, this, &FavoritosPanel::localizar);
        *out = e;
        return page;
    };
    sheet_->addTab(pagina("TAB6", "NUNF:NUMERO", "Numero de telefono a recargar", 20, &porNumero_),
                   QStringLiteral("Numero"));
    sheet_->addTab(pagina("TAB7", "NUNF:NOMBRE", "Nombre quien le pertenece el telefono", 50, &porNombre_),
                   QStringLiteral("Nombre"));
    // Connected after both addTab calls on purpose: adding the first tab already emits
    // currentChanged, and refrescar would then use lista_ before it exists.
    connect(sheet_, &QTabWidget::currentChanged, this, [this] { refrescar(); });

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("LIST"));
    lista_->setColumnCount(2);
    lista_->setHeaderLabels({QStringLiteral("Numero"), QStringLiteral("Nombre")});
    lista_->setRootIsDecorated(false);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->header()->setStretchLastSection(true);

    auto* insertar = boton(QStringLiteral("INSERT"), QStringLiteral("Insertar"), this);
    auto* cambiar = boton(QStringLiteral("CHANGE"), QStringLiteral("Cambiar"), this);
    auto* borrar = boton(QStringLiteral("DELETE"), QStringLiteral("Borrar"), this);
    auto* seleccionar = boton(QStringLiteral("BUTTON15"), QStringLiteral("Seleccionar"), this);
    connect(insertar, &QPushButton::clicked, this, [this] { actualizar(telemas::Solicitud::Insertar); });
    connect(cambiar, &QPushButton::clicked, this, [this] { actualizar(telemas::Solicitud::Cambiar); });
    connect(borrar, &QPushButton::clicked, this, [this] { actualizar(telemas::Solicitud::Borrar); });
    // The signal carries a reference into filas_, so a slot that needs the row after the next read
    // must copy it.
    connect(seleccionar, &QPushButton::clicked, this, [this] {
        if (const storage::NumeroFavorito* f = resaltado())
            emit seleccionado(*f);
    });
    // Going through the button gives a double click the same check for a highlighted row.
    connect(lista_, &QTreeWidget::itemDoubleClicked, seleccionar, &QPushButton::click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(insertar);
    buttons->addWidget(cambiar);
    buttons->addWidget(borrar);
    buttons->addStretch();
    buttons->addWidget(seleccionar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet_);
    layout->addWidget(lista_, 1);
    layout->addLayout(buttons);
}

telemas::OrdenFavoritos FavoritosPanel::orden() const {
    // Index 1 is the name tab because it was added second; any other index means order by number.
    return sheet_->currentIndex() == 1 ? telemas::OrdenFavoritos::PorNombre
                                       : telemas::OrdenFavoritos::PorNumero;
}

// The pointer leads into filas_ and is good only until mostrarFilas replaces the rows.
const storage::NumeroFavorito* FavoritosPanel::resaltado() const {
    const int i = lista_->currentItem() ? lista_->indexOfTopLevelItem(lista_->currentItem()) : -1;
    return i >= 0 && i < filas_.size() ? &filas_[i] : nullptr;
}

void FavoritosPanel::refrescar() {
    const storage::NumeroFavorito* actual = resaltado();
    // The conditional yields a copy of the number, which must outlive the replacement of filas_
    // while the new rows are compared with it.
    mostrarFilas(actual ? actual->NUMERO : QString());
}

void FavoritosPanel::mostrarFilas(const QString& numeroResaltado) {
    QString error;
    QVector<storage::NumeroFavorito> filas;
    // The read stands left of && so that it runs even without a sink. After a failure the list
    // shows what `filas` holds, not the old rows.
    if (!telemas::listarFavoritos(orden(), &filas, &error) && sink_)
        sink_({QStringLiteral("Error"), error, link::LinkMessage::Icon::Exclamation});
    filas_ = filas;
    lista_->clear();
    // The first row is the fallback. With three rows and the wanted number at index 2, resaltar
    // ends at 2; if that number is gone it stays 0, and with no rows it is -1 and nothing is
    // highlighted.
    int resaltar = filas_.isEmpty() ? -1 : 0;
    for (int i = 0; i < filas_.size(); ++i) {
        lista_->addTopLevelItem(new QTreeWidgetItem(QStringList{filas_[i].NUMERO, filas_[i].NOMBRE}));
        if (!numeroResaltado.isEmpty() && filas_[i].NUMERO == numeroResaltado)
            resaltar = i;
    }
    if (resaltar >= 0)
        lista_->setCurrentItem(lista_->topLevelItem(resaltar));
}

void FavoritosPanel::localizar(const QString& texto) {
    // The search gets the order the rows were read in, and its index fits the list directly. With
    // no match the highlight stays where it was.
    const int i = telemas::localizar(filas_, orden(), texto);
    if (i >= 0) {
        lista_->setCurrentItem(lista_->topLevelItem(i));
        lista_->scrollToItem(lista_->topLevelItem(i));
    }
}

void FavoritosPanel::actualizar(telemas::Solicitud solicitud) {
    const storage::NumeroFavorito* actual = resaltado();
    // Insert is the only request that works without a highlighted row, as in an empty list.
    if (!actual && solicitud != telemas::Solicitud::Insertar)
        return;
    // Copied because the rows behind `actual` are replaced when the list is read again.
    const storage::NumeroFavorito fila = actual ? *actual : storage::NumeroFavorito{};
    if (solicitud == telemas::Solicitud::Borrar) {
        // The deleted number cannot be highlighted again, so an empty one is passed and the first
        // row is chosen.
        if (actFavoritos::ejecutar(solicitud, fila, this, sink_, confirmarBorrar_))
            mostrarFilas(QString());
        else
            refrescar();
        return;
    }
    // The form is built here, not through ejecutar, because the saved row is needed afterwards:
    // when number 100 is changed to 200, the highlight must look for 200.
    actFavoritos form(solicitud, fila, this);
    form.setMessageSink(sink_);
    if (form.exec() == QDialog::Accepted)
        mostrarFilas(form.fila().NUMERO);
    else
        refrescar();
}

} // namespace vexa
