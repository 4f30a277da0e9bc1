#pragma once

#include <QtGlobal>

namespace vexa::fakes {

// A port on 127.0.0.1 where an open never finishes: a listener with a full accept queue that never accepts,
// so the kernel leaves new connection attempts pending. For open time-outs without leaving loopback.
class StalledPort {
  public:
    StalledPort();
    ~StalledPort();
    StalledPort(const StalledPort&) = delete;
    StalledPort& operator=(const StalledPort&) = delete;

    quint16 port() const { return port_; } // 0 when it could not be set up

  private:
    int listener_ = -1;
    int filler_ = -1;
    quint16 port_ = 0;
};

} // namespace vexa::fakes
