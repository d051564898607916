/*
 * Puts the free functions FindFiles, FindDirs and WalkNestedDirs behind an object that can be
 * stopped: Create keeps the request that parameterises the nested walks, and the atomic flag is
 * checked before a plain listing and through a hook during a walk.
 */
#include "app/tools/tsearchfile.h"

#include "containers/filework.h"

TSearchFile::TSearchFile(QObject* parent) : QObject(parent) {}

TSearchFile::~TSearchFile()
{
    mStop = true;
}

bool TSearchFile::Create(TParams params)
{
    mRootDir = params.RootDir;
    mExtensions = params.Extensions;
    mNestedDirs = params.NestedDirs;
    // Drops any stop asked for earlier, so a caller whose stop may come before Create has to check
    // again afterwards.
    mStop = false;
    return true;
}

void TSearchFile::Terminate()
{
    mStop = true;
}

bool TSearchFile::Destroy()
{
    mStop = true;
    return true;
}

bool TSearchFile::FindFiles(QList<QString>& list, QString folder, QString mask)
{
    if (mStop)
        return false;
    // Without the leading :: the call would find this method again and recurse.
    return ::FindFiles(list, folder, mask);
}

bool TSearchFile::FindDirs(QList<QString>& list, QString folder, QString mask)
{
    if (mStop)
        return false;
    return ::FindDirs(list, folder, mask);
}

bool TSearchFile::FindFilesWithNestedDirs(QList<QString>& list, QString folder)
{
    TFindWalkHooks hooks;
    hooks.Stop = [this] { return mStop.load(); };
    hooks.EnterFolder = [this](const QString& dir, qsizetype found) {
        emit ShowCurrentDir(tr("Found files: ") + QString::number(found) + QStringLiteral(" - ") + dir);
    };
    return WalkNestedDirs(list, folder, mExtensions, true, mNestedDirs, hooks);
}

bool TSearchFile::FindFileMaskWithNestedDirs(QList<QString>& list, QString folder, QList<QString> masks)
{
    TFindWalkHooks hooks;
    hooks.Stop = [this] { return mStop.load(); };
    return WalkNestedDirs(list, folder, masks, false, mNestedDirs, hooks);
}
