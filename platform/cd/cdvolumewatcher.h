#pragma once

#include <QSemaphore>
#include <QThread>

// Keeps the CD volume folders (cdvolumes.h) in line with the drives while
// the program runs: RefreshCDVolumes at once and then every `intervalMs`,
// in a thread of its own, so that a disc put in gets its folder (and its
// tracks can be added) and a disc taken out loses it. The folders of a
// drive being ripped are left alone by RefreshCDVolumes itself.
class CdVolumeWatcher : public QThread
{
public:
    explicit CdVolumeWatcher(int intervalMs = 2000);
    // Stops and waits for the thread.
    ~CdVolumeWatcher() override;

    void Stop();

protected:
    void run() override;

private:
    int mIntervalMs;
    QSemaphore mStop;
};
