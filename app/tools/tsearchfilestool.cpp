#include "app/tools/tsearchfilestool.h"

TSearchFilesTool::TSearchFilesTool(QObject* parent) : QThread(parent), mSearchFile(new TSearchFile())
{
    connect(mSearchFile, &TSearchFile::ShowCurrentDir, this, &TSearchFilesTool::OnShowCurrentDir);
}

TSearchFilesTool::~TSearchFilesTool()
{
    Destroy();
    delete mSearchFile;
}

bool TSearchFilesTool::Create(TParams& params)
{
    if (mRunning)
        return false;
    mRootDir = params.RootDir;
    mNestedDirs = params.NestedDirs;
    mFilter = params.Filter;
    mRunning = true;
    start(InheritPriority);
    return true;
}

bool TSearchFilesTool::Destroy()
{
    if (mRunning) {
        mRunning = false;
        mSearchFile->Terminate();
        wait();
    }
    return true;
}

void TSearchFilesTool::Terminate()
{
    if (mRunning)
        intTerminate();
}

void TSearchFilesTool::intTerminate()
{
    mSearchFile->Terminate();
    wait();
}

void TSearchFilesTool::OnShowCurrentDir(QString Dir)
{
    emit ShowCurrentDir(Dir);
}

bool TSearchFilesTool::FilePassFilter(const TFilter& filter, const QString& fileName)
{
    TFileDesc desc;
    const bool read = ReadDescForTest ? ReadDescForTest(desc, fileName) : GetFileDesc(desc, fileName);
    if (!read)
        return false;
    const bool rateOk = filter.SampleRates.isEmpty() || filter.SampleRates.contains(desc.SampleRate);
    const bool formatOk = filter.BitDepths.isEmpty() || filter.BitDepths.contains(TBitDepth{desc.BitDepth, desc.FloatPoint});
    return rateOk && formatOk;
}

void TSearchFilesTool::run()
{
    if (!mRunning)
        return;
    TSearchFile::TParams params;
    params.Extensions = mFilter.Extensions;
    params.NestedDirs = mNestedDirs;
    mSearchFile->Create(params);
    // A stop that came before the walk began still ends it.
    if (!mRunning)
        mSearchFile->Terminate();
    QList<QString> found;
    mSearchFile->FindFilesWithNestedDirs(found, mRootDir);
    // A stop also ends the reading: each candidate is opened, so tens of
    // thousands of them, or a slow network folder, would hold the window.
    // What passed before the stop is delivered.
    QStringList passed;
    for (const QString& path : found) {
        if (mSearchFile->IsStopped())
            break;
        if (FilePassFilter(mFilter, path))
            passed.append(path);
    }
    emit EndOfProcessing(passed);
}
