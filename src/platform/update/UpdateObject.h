#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vexa::update {

// The update kit's numbered options. The numbers are the kit's own and are what the windows pass around.
enum Option : int {
    ASKBEFOREINSTALL = 1, // 1: ask before installing a downloaded version
    ASKUSER = 2,          // 1: ask before downloading a newer version
    AUTOUPDATE = 3,       // 1: the main window starts the auto-update window
    NEWVERSIONFOUND = 4,  // 1: the last look found a newer verified version
    SAFESERVICE = 5,
    LASTCHECK = 6,        // day number of the last look
    LASTUPDATE = 7,       // day number of the last automatic look
    LOGERRORS = 8,
    NOTIFIED = 9,
    PROGRAMNAME = 10,     // "VEXA"
    PROGRAMVERSION = 11,  // the installed version
    RANDOMEND = 12,
    RANDOMSTART = 13,
    REGISTRYFOLDER = 14,  // kept for completeness; nothing reads it here
    SAVE = 15,            // bit value 4: the [SafeUpdate] keys have been read
    SAVENAME = 16,        // the file of the [SafeUpdate] keys
    MAINTHREAD = 18,      // the main window (non-zero while it is open)
    AUTOTHREAD = 19,      // the auto-update window (0 when closed)
    DOWNTHREAD = 20,      // the download window (0 when closed)
    UPDATEFREQ = 21,      // days between automatic looks; 0 or less: look once
    NEWVERSION = 51,      // the newer version the last look found
    OFFERVERSION = 55,    // the version to offer
    NOTIFYVERSION = 56,   // the version the 3586 notification passes
    OFFERNOW = 57,        // 1: offer option 55 at once
};

// The notifications the kit posts to the main window.
enum Notification : int {
    NewVersionFound = 3584,   // a look found a newer verified version
    StartDownload = 3586,     // start the download window for option 56
    InstallerStarted = 3587,  // the installer runs: the program must end
};

// The update kit's object: its numbered options and its log. One per process, touched on the GUI thread.
// Options 18, 19 and 20 name windows: they read 1 while that window is alive and 0 otherwise.
class UpdateObject {
  public:
    void set(int option, const QString& value);
    void set(int option, qint64 value);
    QString text(int option) const;
    qint64 number(int option) const; // a text that is no whole number reads 0

    // The windows of options 18-20.
    void setWindow(int option, QObject* window); // nullptr clears it
    QObject* window(int option) const;
    // Tests the option and, when no window holds it, gives it to this one, in one step.
    bool claimWindow(int option, QObject* window);

    // The kit's log: lines kept in memory and written to the program's log (category vexa.update).
    void log(const QString& line);
    const QStringList& logLines() const { return logLines_; }

    // The options the program gives the kit at start-up, in their order.
    void setStartupOptions(const QString& installedVersion);

    // Files of the installation found at this start of another version than the program (the web-engine
    // module), each with the version it gives itself: a look that finds the installed version offers to
    // install them again.
    void setOtherVersion(const QString& file, const QString& version) {
        otherVersions_.insert(file, version);
    }
    const QMap<QString, QString>& otherVersions() const { return otherVersions_; }
    // The version an update failed to install before this start: not offered again in this run.
    void setFailedVersion(const QString& version) { failedVersion_ = version; }
    const QString& failedVersion() const { return failedVersion_; }

  private:
    QHash<int, QString> values_;
    QHash<int, QPointer<QObject>> windows_;
    QStringList logLines_;
    QMap<QString, QString> otherVersions_;
    QString failedVersion_;
};

} // namespace vexa::update
