#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace vexa {

class DeploymentSettings;

// Starts an outside program without waiting for it: the program's absolute path and an argument list,
// never a command line through a shell.
class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    // True when the program was started; otherwise *error holds a Spanish text for the clerk.
    virtual bool startDetached(const QString& program, const QStringList& arguments, QString* error) = 0;
};

// The launcher of the running terminal: QProcess::startDetached.
class DetachedProcessLauncher final : public ProgramLauncher {
  public:
    bool startDetached(const QString& program, const QStringList& arguments, QString* error) override;
};

// A launcher that only records what it was asked to start (tests, demo).
class RecordingLauncher final : public ProgramLauncher {
  public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    QVector<Start> starts;
    bool fail = false; // answer every start with an error

    bool startDetached(const QString& program, const QStringList& arguments, QString* error) override;
};

// The cash drawer attached to the voucher printer. It is opened by the deployment's drawer program
// (setting "ProgramaGaveta", an absolute path), started with the printer's device name as its one argument.
class CashDrawer {
  public:
    static constexpr const char* SettingKey = "ProgramaGaveta";

    CashDrawer(const QString& program, ProgramLauncher& launcher);
    static CashDrawer fromSettings(const DeploymentSettings& settings, ProgramLauncher& launcher);

    // The program as it will be started: backslashes read as folder separators.
    const QString& program() const { return program_; }
    // Starts the program for the printer and returns at once; false with a Spanish *error when the program
    // is not configured, not an absolute path, or could not be started.
    bool open(const QString& printerName, QString* error = nullptr) const;

  private:
    QString program_;
    ProgramLauncher* launcher_;
};

} // namespace vexa
