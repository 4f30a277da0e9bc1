/*
 * Copies four port lists from the process state into side-by-side columns and lets a typed service
 * name be run through the port picker. The columns are filled once, in the constructor, while each
 * try reads the state again, so a later change of the pools affects the picked port but not the
 * lists shown. The state is held by reference and must outlive the dialog.
 */
#include "sales/ui/wnIPyPuestos.h"

#include "sales/link/Hosts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include "platform/ui/ClerkDialogs.h"
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexa {
namespace {

QTreeWidget* poolList(const QString& name, const QStringList& ports, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("Puerto")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each row shows at most the first 20 characters of its port; the stored string is untouched.
    for (const QString& port : ports)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{port.left(20)}));
    return list;
}

} // namespace

wnIPyPuestos::wnIPyPuestos(const ProcessState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("wnIPyPuestos"));
    setWindowTitle(QStringLiteral("Caption"));
    setModal(true);

    auto* pools = new QGridLayout;
    // One row per pool: object name, caption and a reference to the list in the state. The
    // references are used only while the constructor runs, as poolList copies the texts into its
    // items.
    const struct {
        const char* list;
        const char* prompt;
        const QStringList& ports;
    } columns[] = {{"LIST1", "Kolbi", state.QKP},
                   {"LIST2", "Pines y Saldo", state.QPSP},
                   {"LIST3", "Fullmovil", state.QFP},
                   {"LIST4", "Tuyo", state.QTP}};
    int column = 0;
    for (const auto& c : columns) {
        auto* prompt = new QLabel(QString::fromUtf8(c.prompt), this);
        QTreeWidget* list = poolList(QString::fromLatin1(c.list), c.ports, this);
        prompt->setBuddy(list);
        pools->addWidget(prompt, 0, column);
        pools->addWidget(list, 1, column);
        ++column;
    }

    servicio_ = new QLineEdit(this);
    servicio_->setObjectName(QStringLiteral("LOC:SERVICIO"));
    servicio_->setMaxLength(20);
    auto* probar = new QPushButton(QStringLiteral("Button 1"), this);
    probar->setObjectName(QStringLiteral("BUTTON1"));
    connect(probar, &QPushButton::clicked, this, &wnIPyPuestos::probarServicio);
    connect(servicio_, &QLineEdit::returnPressed, probar, &QPushButton::click);

    auto* entry = new QHBoxLayout;
    entry->addWidget(servicio_);
    entry->addWidget(probar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pools);
    layout->addLayout(entry);
}

void wnIPyPuestos::probarServicio() {
    // The picker gets the typed text after link::clipped, and its result is shown as it comes,
    // with no separate message for an unknown name.
    const QString puerto = link::BuscarPuertoServicio(state_, link::clipped(servicio_->text()));
    if (sink_) {
        sink_({QString(), puerto, link::LinkMessage::Icon::Information});
        return;
    }
    clerk::MessageBoxSink(this).show(puerto, QString(), clerk::Icon::None);
}

} // namespace vexa
