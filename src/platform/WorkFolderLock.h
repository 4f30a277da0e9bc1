#pragma once

#include <QString>
#include <QtGlobal>

namespace vexa {

// One terminal per working folder. The lock is the operating system's lock on the file vexa.lock (mode 0600)
// of the folder: it is held while this object holds it and the system lets it go when the process ends,
// however it ends (a kill, a crash, a power cut), so there is nothing to clean up and no stale owner to guess
// about. The file itself stays and says nothing; only its lock counts. Programs the terminal starts do not
// inherit it. A second take in the same folder is refused, by another process as by another object of this
// one.
class WorkFolderLock {
  public:
    static constexpr const char* FileName = "vexa.lock";

    enum class Result {
        Taken,
        HeldElsewhere, // another terminal holds the folder
        Failed,        // the lock file cannot be opened or locked (the reason in `why`)
    };

    WorkFolderLock() = default;
    ~WorkFolderLock();
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;

    // Takes the lock of `folder` without waiting; a lock already held by this object is let go first.
    Result take(const QString& folder, QString* why = nullptr);
    void release();
    bool held() const;

  private:
#ifdef _WIN32
    void* handle_ = nullptr; // HANDLE
#else
    int fd_ = -1;
#endif
};

} // namespace vexa
