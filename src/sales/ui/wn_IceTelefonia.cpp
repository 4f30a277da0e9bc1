/*
 * Sets the name, title, icon and starting size of an otherwise empty window; it connects no
 * signals.
 */
#include "sales/ui/wn_IceTelefonia.h"

#include <QIcon>

namespace vexa {

wn_IceTelefonia::wn_IceTelefonia(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wn_IceTelefonia"));
    setWindowTitle(QStringLiteral("ICE Telefonia - cobro de Recibos"));
    setWindowIcon(QIcon(QStringLiteral(":/main/b2b.png")));
    resize(480, 320);
}

} // namespace vexa
