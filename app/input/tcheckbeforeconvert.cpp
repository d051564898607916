#include "app/input/tcheckbeforeconvert.h"

TCheckBeforeConvert::TCheckBeforeConvert(QObject* parent)
    : TStoppableThread(parent)
{
}

TCheckBeforeConvert::~TCheckBeforeConvert()
{
    Destroy();
    StopAndWait();
}

bool TCheckBeforeConvert::Create(TParams& params)
{
    if (!BeginRequest())
        return false;
    mParams = params;
    return true;
}

bool TCheckBeforeConvert::Destroy()
{
    EndRequest();
    return true;
}

void TCheckBeforeConvert::Terminate(bool wait)
{
    AskStop(wait);
}

void TCheckBeforeConvert::run()
{
    WaitForStop();
}
