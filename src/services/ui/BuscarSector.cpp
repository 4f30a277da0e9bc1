/*
 * A modal list from which the user picks a province, canton or district. The constructor fills the
 * table and places the selection at or near the given code; double click, Enter and the Select
 * button all end in seleccionar(), which keeps the chosen entry and accepts. elegir() wraps the
 * whole exchange and returns the entry, or nothing when the dialog is dismissed. Table rows and
 * filas_ share their index, so the table must not be sorted on its own.
 */
#include "services/ui/BuscarSector.h"

#include "platform/ui/Boton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::ui {

BuscarSector::BuscarSector(Nivel nivel, const QVector<activacion::Lugar>& filas, const QString& codigo,
                           QWidget* parent)
    : QDialog(parent), filas_(filas) {
    const char* nombre = nivel == Nivel::Provincia ? "BuscarProvincia"
                         : nivel == Nivel::Canton  ? "LookUpCanton"
                                                   : "LooUpDistrito";
    setObjectName(QString::fromLatin1(nombre));
    setWindowTitle(nivel == Nivel::Provincia ? QStringLiteral("Buscar Provincia")
                   : nivel == Nivel::Canton  ? QStringLiteral("Buscar Canton")
                                             : QStringLiteral("Buscar Distrito"));
    lista_ = new QTableWidget(int(filas.size()), 2, this);
    lista_->setObjectName(QStringLiteral("LIST"));
    lista_->setHorizontalHeaderLabels({nivel == Nivel::Canton ? QStringLiteral("Codigo Sector 2")
                                                              : QStringLiteral("Codigo"),
                                       QStringLiteral("Nombre")});
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->verticalHeader()->hide();
    lista_->setTabKeyNavigation(false); // Tab leaves the list for the buttons; the arrows move in it
    lista_->installEventFilter(this);   // Enter picks the row, as "&Select" does
    lista_->horizontalHeader()->setStretchLastSection(true);
    // -1 stands for an empty list, where there is no row to select.
    int posicion = filas.isEmpty() ? -1 : 0;
    const QString buscado = codigo.trimmed();
    for (int i = 0; i < filas.size(); ++i) {
        lista_->setItem(i, 0, new QTableWidgetItem(filas[i].codigo));
        lista_->setItem(i, 1, new QTableWidgetItem(filas[i].nombre));
        // With the rows in ascending order, this lands on the first code not below the one sought:
        // for "3" among "1", "2", "4" it ends on "4". For "9" all are below, and the limit keeps
        // it on the last row. The comparison is by text, where "10" comes before "2", so codes
        // need equal width to follow numeric order. A blank code leaves the first row selected.
        if (!buscado.isEmpty() && filas[i].codigo < buscado)
            posicion = std::min(i + 1, int(filas.size()) - 1);
    }
    if (posicion >= 0)
        lista_->selectRow(posicion);
    lista_->setFocus(); // the browse opens on its list
    connect(lista_, &QTableWidget::cellDoubleClicked, this, [this] { seleccionar(); });

    auto button = [this](const char* name, const QString& caption) {
        return boton(QString::fromLatin1(name), caption, this);
    };
    auto* select = button("Select", QStringLiteral("&Select"));
    auto* insert = button("Insert", QStringLiteral("&Insert"));
    auto* change = button("Change", QStringLiteral("&Change"));
    auto* remove = button("Delete", QStringLiteral("&Delete"));
    auto* close = button("Close", QStringLiteral("Close"));
    connect(select, &QPushButton::clicked, this, [this] { seleccionar(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {select, insert, change, remove})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lista_);
    layout->addLayout(buttons);
    resize(420, 360);
}

bool BuscarSector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lista_ && event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, so that one is masked out and both
        // keys work alike. With Ctrl, Shift or Alt held, the key goes on to the normal handling.
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            seleccionar();
            // True ends the event here, so neither the table nor the dialog's default button acts
            // on the same key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BuscarSector::seleccionar() {
    // currentRow() is -1 when nothing is current, as in an empty list; the dialog then stays open.
    const int row = lista_->currentRow();
    if (row < 0 || row >= filas_.size())
        return;
    elegido_ = filas_[row];
    accept();
}

std::optional<activacion::Lugar> BuscarSector::elegir(QWidget* parent, Nivel nivel,
                                                      const QVector<activacion::Lugar>& filas,
                                                      const QString& codigo) {
    // exec() blocks until the dialog is closed. The result is copied into the returned optional
    // before the local dialog is destroyed.
    BuscarSector dialog(nivel, filas, codigo, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.elegido();
}

} // namespace vexa::ui
