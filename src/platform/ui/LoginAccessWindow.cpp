/*
 * Edits the access rights of one area as a grid of check boxes, users down and items across. The
 * constructor loads table_, copies its marks into the grid and only then listens for changes. From
 * there each tick goes straight into table_ through itemChanged(), so save() has nothing to
 * collect from the grid and only asks table_ to write. Grid rows and columns are the same indexes
 * as in table_'s users and columns, and that match must hold.
 */
#include "platform/ui/LoginAccessWindow.h"

#include "platform/ui/LoginDialogBase.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::login {

namespace {
// The tick cells: a click anywhere on the cell ticks or clears it, not only on its small box. The keys (Space)
// stay the view's own.
class CeldaMarca : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // Presses are only accepted here; the mark changes on the left button's release. A double
    // click therefore has two releases and leaves the mark as it was. Cells that are disabled or
    // not checkable keep the standard handling.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const Qt::ItemFlags flags = model->flags(index);
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // a double click is two clicks: each ticks or clears once
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Dragging out of the cell before letting go cancels the click.
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
                return false;
            // Whatever is not fully checked becomes checked. The write goes through the model, so
            // the grid reports it as itemChanged just like a change made with the keyboard.
            const bool marcada = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, marcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        default:
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        }
    }
};
} // namespace

LoginAccessWindow::LoginAccessWindow(LoginKit& kit, const QString& area, const QStringList& items,
                                     qint64 handle, QWidget* parent)
    : QDialog(parent), table_(kit, area, items, handle) {
    setWindowTitle(QStringLiteral("Derechos de acceso: %1").arg(area.trimmed()));
    setModal(true);
    LoginDialogBase::applyKitFont(this, kit.defaultFont());

    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("LoginAccessTable"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is made the parent because setItemDelegate() does not take ownership.
    grid_->setItemDelegate(new CeldaMarca(grid_));
    layout->addWidget(grid_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LoginMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(message_);

    auto* buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    save_->setObjectName(QStringLiteral("LoginSave"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("LoginCancel"));
    connect(save_, &QPushButton::clicked, this, &LoginAccessWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Loading comes before the grid is sized, since the columns and users are read from table_.
    // After a refusal the window still opens, to show the reason, but with nothing to save.
    const QString refused = table_.load();
    if (!refused.isEmpty()) {
        message_->setText(refused);
        save_->setEnabled(false);
    }
    const auto& columns = table_.columns();
    const auto& users = table_.users();
    grid_->setColumnCount(int(columns.size()));
    grid_->setRowCount(int(users.size()));
    QStringList header;
    for (const auto& c : columns)
        header << c.item;
    grid_->setHorizontalHeaderLabels(header);
    QStringList rows;
    for (const UserInfo& u : users)
        rows << QStringLiteral("%1  %2").arg(u.login, u.name);
    grid_->setVerticalHeaderLabels(rows);
    for (int row = 0; row < users.size(); ++row)
        for (int col = 0; col < columns.size(); ++col) {
            auto* cell = new QTableWidgetItem;
            // Without the editable and selectable flags the mark is the only thing the user can
            // change in a cell.
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            cell->setCheckState(table_.isSet(row, col) ? Qt::Checked : Qt::Unchecked);
            grid_->setItem(row, col, cell);
        }
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Connected after the filling loop, as setItem() also raises itemChanged and would send every
    // loaded mark back into table_.
    connect(grid_, &QTableWidget::itemChanged, this, &LoginAccessWindow::itemChanged);
    resize(640, 360);
}

QString LoginAccessWindow::message() const {
    return message_->text();
}

void LoginAccessWindow::itemChanged(QTableWidgetItem* item) {
    table_.set(item->row(), item->column(), item->checkState() == Qt::Checked);
}

// An empty answer means the rights were written and closes the window as accepted. After a refusal
// the ticks stay as they are, so the user can try again without redoing them.
void LoginAccessWindow::save() {
    const QString refused = table_.save();
    if (!refused.isEmpty()) {
        message_->setText(refused);
        return;
    }
    accept();
}

} // namespace vexa::login
