#include "sales/link/LinkTypes.h"

namespace vexa::link {

void showMessage(const MessageSink& sink, const LinkMessage& message) {
    if (sink)
        sink(message);
    else
        clerk::defaultSink().show(message);
}

} // namespace vexa::link
