#include "platform/Clerk.h"

#include <QDebug>

namespace vexa::clerk {
namespace {
class LogSink : public MessageSink {
  public:
    void show(const QString& text, const QString& title, Icon) override {
        qWarning().noquote() << title << ":" << text;
    }
};
MessageSink* gDefault = nullptr;
} // namespace

void setDefaultSink(MessageSink* sink) { gDefault = sink; }

MessageSink& defaultSink() {
    static LogSink log;
    return gDefault ? *gDefault : log;
}
} // namespace vexa::clerk
