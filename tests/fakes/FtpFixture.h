#pragma once

#include <QString>

class QProcess;

namespace vexa::fakes {

// The FTP server double: tests/fakes/ftp_fixture.py (pyftpdlib) run by the system interpreter on 127.0.0.1,
// serving a root folder of the test's choosing, on an ephemeral port.
class FtpFixture {
  public:
    static constexpr const char* User = "vexa";
    static constexpr const char* Password = "clave-ftp";
    static constexpr const char* ReadOnlyUser = "lector";
    static constexpr const char* ReadOnlyPassword = "solo-lectura";
    static constexpr const char* Interpreter = "/usr/bin/python3";

    explicit FtpFixture(const QString& rootFolder);
    ~FtpFixture(); // stops the server
    FtpFixture(const FtpFixture&) = delete;
    FtpFixture& operator=(const FtpFixture&) = delete;

    // Starts the server and reads its port; false (see errorText) when it does not come up in time.
    bool start(int timeoutMs = 10000);
    void stop();
    quint16 port() const { return port_; }
    QString errorText() const { return error_; }

    // True when the system interpreter has pyftpdlib (tests skip otherwise).
    static bool available();

  private:
    QString root_;
    QProcess* process_ = nullptr;
    quint16 port_ = 0;
    QString error_;
};

} // namespace vexa::fakes
