/*
 * Builds the full accept queue out of plain sockets: bind to a port the kernel picks, listen, then
 * connect once to itself and never accept.
 */
#include "fakes/StalledPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa::fakes {

StalledPort::StalledPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // getsockname writes the chosen port into `address`, which the connect below and port_ both
    // rely on.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    // A backlog of 0 holds one connection: fill it, and wait until the kernel has queued it.
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return;
    // Set last, so port() stays 0 after any earlier failure.
    port_ = ntohs(address.sin_port);
}

StalledPort::~StalledPort() {
    if (filler_ >= 0)
        ::close(filler_);
    if (listener_ >= 0)
        ::close(listener_);
}

} // namespace vexa::fakes
