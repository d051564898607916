#include "app/input/convertinputgroup.h"

#include <QMutexLocker>

ConvertInputGroup::ConvertInputGroup(QObject* parent)
    : TStoppableThread(parent)
{
}

ConvertInputGroup::~ConvertInputGroup()
{
    Terminate();
    StopAndWait();
}

bool ConvertInputGroup::Create(TParams* params)
{
    if (!params || !BeginRequest())
        return false;
    mParams = *params;
    return true;
}

void ConvertInputGroup::Terminate()
{
    if (!AskStop(false))
        return;
    emit sigTerminate();
    {
        QMutexLocker runEnded(&mRunMutex);
    }
    wait();
}

void ConvertInputGroup::onLogMessage(QString Message, QDateTime DateTime)
{
    emit LogMessage(Message, DateTime);
}

void ConvertInputGroup::run()
{
    QMutexLocker running(&mRunMutex);
    emit LogMessage(QStringLiteral("Input preparation is not available in this build yet (")
                    + QString::number(mParams.InFiles.size()) + QStringLiteral(" inputs)"));
    WaitForStop();
}
