// The page cutter of the web services on any page: the clean-up keeps the size and leaves no "," "(" ")",
// and the cut is empty or runs from "<?xml" through the closing tag, inside the page.
#include "platform/xml/ReplyDocument.h"
#include "sales/link/WebLink.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray page(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray clean = vexa::link::cleanPage(page);
    if (clean.size() != page.size() || clean.contains(',') || clean.contains('(') || clean.contains(')'))
        __builtin_trap();
    for (const QByteArray& tag : {QByteArray("</raiz>"), QByteArray("</respuesta>")}) {
        const QByteArray cut = vexa::link::cutReply(clean, tag);
        if (!cut.isEmpty() && (!cut.startsWith("<?xml") || !cut.endsWith(tag) || !clean.contains(cut)))
            __builtin_trap();
        vexa::xml::ReplyDocument doc;
        doc.load(cut);
    }
    return 0;
}
