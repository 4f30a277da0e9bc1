#include "sales/link/LinkTypes.h"

#include <QDebug>

namespace vexa::link {
namespace {
MessageSink& defaultSink() {
    static MessageSink sink;
    return sink;
}
} // namespace

void setDefaultMessageSink(MessageSink sink) {
    defaultSink() = std::move(sink);
}

void showMessage(const MessageSink& sink, const LinkMessage& message) {
    if (sink)
        sink(message);
    else if (defaultSink())
        defaultSink()(message);
    else
        qWarning().noquote() << message.title << ":" << message.text;
}

} // namespace vexa::link
