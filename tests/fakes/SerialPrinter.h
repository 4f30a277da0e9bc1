#pragma once

// Reading what the terminal printed on a serial port whose other end is a pseudo-terminal. The terminal's
// serial writes leave while the event loop runs, so the reading keeps the loop going until the bytes are in.

#include "platform/print/PseudoTerminal.h"
#include "platform/print/SerialSpool.h"

#include <QtTest>

namespace vexa::fakes {

// The first `count` bytes that arrive on `pty` (fewer when none come for `timeoutMs`).
inline QByteArray readPrinted(PseudoTerminal& pty, int count, int timeoutMs = 5000) {
    QByteArray out;
    (void)QTest::qWaitFor( // a timeout leaves what arrived to the caller
        [&] {
            out += pty.readAvailable();
            return out.size() >= count;
        },
        timeoutMs);
    return out;
}

// Everything the terminal's serial spool has written to `pty`, once the spool has nothing left to send.
inline QByteArray readAllPrinted(PseudoTerminal& pty, int timeoutMs = 5000) {
    QByteArray out;
    (void)QTest::qWaitFor( // a timeout leaves what arrived to the caller
        [&] {
            out += pty.readAvailable();
            return SerialSpool::process().idle();
        },
        timeoutMs);
    return out + pty.read(1 << 24, 200); // what the kernel still carries to the master side
}

} // namespace vexa::fakes
