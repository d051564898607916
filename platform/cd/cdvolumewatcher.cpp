/*
 * Refreshes the CD volume folders at once and then after each interval until Stop().
 */
#include "platform/cd/cdvolumewatcher.h"

#include "platform/cd/cdvolumes.h"

CdVolumeWatcher::CdVolumeWatcher(int intervalMs)
    : mIntervalMs(intervalMs)
{
}

CdVolumeWatcher::~CdVolumeWatcher()
{
    Stop();
}

void CdVolumeWatcher::Stop()
{
    if (isRunning()) {
        mStop.release();
        wait();
    }
    // A permit left over would end the next run early.
    mStop.tryAcquire(mStop.available());
}

void CdVolumeWatcher::run()
{
    for (;;) {
        RefreshCDVolumes();
        if (mStop.tryAcquire(1, mIntervalMs))
            return;
    }
}
