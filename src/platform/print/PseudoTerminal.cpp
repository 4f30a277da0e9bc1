/*
 * Creates a pseudo-terminal pair and reads on its master side what a program writes to the slave.
 * The constructor does the whole set-up; if the master cannot be prepared, master_ stays -1 and
 * reads return nothing. The master is non-blocking, so readAvailable can drain it and stop, and
 * read adds the waiting with poll.
 */
#include "platform/print/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace vexa {

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
        return;
    }
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        termios t{};
        if (tcgetattr(slave_, &t) == 0) {
            // Without raw mode the terminal would alter the stream, for instance by sending a line
            // feed as CR LF, and would echo input.
            cfmakeraw(&t);
            tcsetattr(slave_, TCSANOW, &t);
        }
    }
    const int flags = fcntl(master_, F_GETFL);
    // readAvailable loops until a read brings nothing; on a blocking master that last read would
    // hang.
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

QByteArray PseudoTerminal::readAvailable() {
    QByteArray out;
    if (master_ < 0)
        return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: nothing more for now
    }
    return out;
}

// Asks through the pair's own slave handle, which shares its settings with the program's handle.
// B19200 with CS8, no PARENB and no CSTOPB gives "19200 8N1". A speed not listed, or a size other
// than 7 or 8 bits, shows as 0.
QString PseudoTerminal::lineSettings() const {
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0)
        return {};
    int speed = 0;
    switch (cfgetospeed(&t)) {
    case B1200:
        speed = 1200;
        break;
    case B2400:
        speed = 2400;
        break;
    case B4800:
        speed = 4800;
        break;
    case B9600:
        speed = 9600;
        break;
    case B19200:
        speed = 19200;
        break;
    case B38400:
        speed = 38400;
        break;
    case B57600:
        speed = 57600;
        break;
    case B115200:
        speed = 115200;
        break;
    default:
        break;
    }
    const int bits = (t.c_cflag & CSIZE) == CS7 ? 7 : (t.c_cflag & CSIZE) == CS8 ? 8 : 0;
    const char parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    return QStringLiteral("%1 %2%3%4")
        .arg(speed)
        .arg(bits)
        .arg(QLatin1Char(parity))
        .arg(t.c_cflag & CSTOPB ? 2 : 1);
}

void PseudoTerminal::hangUp() {
    if (master_ >= 0)
        ::close(master_);
    // Marks the pair as closed, so the destructor does not close the same descriptor twice.
    master_ = -1;
}

// May return more than count, because each pass takes everything waiting: with 8 bytes there,
// read(5) returns 8. The time-out starts afresh after each arrival, so the total wait can be
// longer than timeoutMs.
QByteArray PseudoTerminal::read(int count, int timeoutMs) {
    QByteArray out = readAvailable();
    while (out.size() < count && master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break; // no new bytes within the time-out
        const QByteArray more = readAvailable();
        // poll also wakes for a hang-up or an error without data; leaving here keeps the loop from
        // spinning.
        if (more.isEmpty())
            break;
        out += more;
    }
    return out;
}

} // namespace vexa
