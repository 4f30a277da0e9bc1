/*
 * Decides when a look for a new version is due and asks for it with a signal. abrir loads the
 * options into the shared update object and must run before the first tick. Each tick compares the
 * day of the last look with the frequency, and sets lookNow_ when the time has come. The request
 * stays pending in lookNow_ while a download window holds DOWNTHREAD.
 */
#include "core/update/SafeAutoUpdateController.h"

#include "platform/IniFile.h"

namespace vexa::update {

SafeAutoUpdateController::SafeAutoUpdateController(UpdateObject& object, QString quorest,
                                                   std::function<qint64()> today, QObject* parent)
    : QObject(parent), object_(object), quorest_(std::move(quorest)), today_(std::move(today)) {}

void SafeAutoUpdateController::abrir(QObject* window) {
    object_.log(QStringLiteral("SafeAutoUpdate opened"));
    object_.setWindow(AUTOTHREAD, window);
    // Bit 4 of SAVE marks the keys as read, so opening the window again keeps the values changed
    // in memory since.
    if ((object_.number(SAVE) & 4) == 0) {
        IniFile ini(quorest_);
        ini.load();
        const QString s = QStringLiteral("SafeUpdate");
        auto read = [&](const char* key, int option) {
            object_.set(option, ini.intValue(s, QString::fromLatin1(key), object_.number(option)));
        };
        read("AskBeforeInstall", ASKBEFOREINSTALL);
        read("AskUser", ASKUSER);
        read("AutoUpdate", AUTOUPDATE);
        read("LastCheck", LASTCHECK);
        read("LastUpdate", LASTUPDATE);
        read("UpdateFreq", UPDATEFREQ);
        read("LogErrors", LOGERRORS);
        object_.set(SAVE, object_.number(SAVE) | 4);
    }
    lookNow_ = object_.number(AUTOUPDATE) == 0;
}

void SafeAutoUpdateController::tick() {
    if (!lookNow_) {
        const qint64 freq = object_.number(UPDATEFREQ);
        // Without a positive frequency there is no interval to count, so a look is set at once and
        // the timer is told to stop.
        if (freq <= 0) {
            lookNow_ = true;
            if (timerRunning_) {
                timerRunning_ = false;
                emit detenerTimer();
            }
        } else {
            const qint64 today = today_ ? today_() : 0;
            // With a frequency of 7 and day 100 stored, the look falls due on day 107. Storing 107
            // before asking keeps the next tick from finding it due again.
            if (today - object_.number(LASTUPDATE) >= freq) {
                object_.set(LASTUPDATE, today);
                lookNow_ = true;
            }
        }
    }
    if (lookNow_) {
        if (object_.number(DOWNTHREAD) != 0)
            return; // a download window is open: the look waits for the next tick after it closes
        // Cleared because the download controller's constructor reads it: a 1 left here would turn
        // a silent look into an immediate offer.
        object_.set(OFFERNOW, qint64(0));
        lookNow_ = false;
        emit iniciarDescarga(QStringLiteral("1"), QString(), QStringLiteral("1"));
    }
}

void SafeAutoUpdateController::buscarAhora() {
    lookNow_ = true;
    tick();
}

void SafeAutoUpdateController::cerrar() { object_.setWindow(AUTOTHREAD, nullptr); }

} // namespace vexa::update
