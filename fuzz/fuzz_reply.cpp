// The reply reader on any bytes: it never crashes, and a reply that loads is never held back by the watcher
// that decides when a gathered reply is parsed (fed whole, or packet by packet).
#include "platform/xml/ReplyDocument.h"
#include "platform/xml/ReplyEnd.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vexa::xml::ReplyDocument doc;
    const bool ok = doc.load(bytes);
    if (ok) {
        (void)doc.rootTag();
        (void)doc.text(QStringLiteral("operacion"));
        (void)doc.attribute(QStringLiteral("raiz"), QStringLiteral("tasa"));
        (void)doc.count(QStringLiteral("a"));
        for (const auto& r : doc.records(QStringLiteral("registro"))) {
            (void)r.text(QStringLiteral("valor"));
            (void)r.ownText();
            (void)r.child(QStringLiteral("datos")).text(QStringLiteral("valor"));
            // The checked numbers: a value is within its limit, or there is none (never a wrapped one).
            const std::optional<qint64> v = r.checkedScaled(QStringLiteral("valor"), 2, vexa::xml::decimalLimit(7));
            if (v && (*v > vexa::xml::decimalLimit(7) || *v < -vexa::xml::decimalLimit(7)))
                __builtin_trap();
            if (v)
                (void)vexa::xml::checkedRoundedProduct(*v, doc.scaled(QStringLiteral("tasa"), 4), 1000000);
        }
        (void)doc.checkedInteger(QStringLiteral("valor"));
    }
    vexa::xml::ReplyEnd whole;
    if (ok && !whole.mayBeComplete(bytes))
        __builtin_trap(); // a well-formed reply would never be dispatched
    if (ok && size <= 4096) {
        // In packets of 7 bytes: some allowed parse must load (the link dispatches the first that does).
        vexa::xml::ReplyEnd end;
        QByteArray gathered;
        bool loaded = false;
        for (qsizetype i = 0; i < bytes.size() && !loaded; i += 7) {
            gathered += bytes.mid(i, 7);
            if (end.mayBeComplete(gathered))
                loaded = vexa::xml::ReplyDocument().load(gathered);
        }
        if (!loaded)
            __builtin_trap();
    }
    return 0;
}
