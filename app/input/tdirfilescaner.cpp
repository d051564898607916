#include "app/input/tdirfilescaner.h"

TDirFileScaner::TDirFileScaner(QObject* parent)
    : TStoppableThread(parent)
{
}

TDirFileScaner::~TDirFileScaner()
{
    Destroy();
    StopAndWait();
}

bool TDirFileScaner::Create(TParams& params)
{
    if (!BeginRequest())
        return false;
    mParams = params;
    return true;
}

bool TDirFileScaner::Destroy()
{
    if (EndRequest() && mParams.ClearFoundOnStop)
        mFoundFiles.clear();
    mRunning = false;
    return true;
}

void TDirFileScaner::Terminate(bool wait)
{
    if (AskStop(wait) && wait && mParams.ClearFoundOnStop)
        mFoundFiles.clear();
}

void TDirFileScaner::run()
{
    mRunning = true;
    emit onLogMessage(QStringLiteral("Folder scanning is not available in this build yet (\"") + mParams.Dir
                      + QStringLiteral("\")"));
    WaitForStop();
    mRunning = false;
}
