// Tag collection and naming helpers of the worker that the metadata
// subsystem owns: the parts the conversion needs now, the rest (decoder
// metadata files, naming templates) when that subsystem arrives.
#include "engine/tconvthread.h"

#include "containers/filework.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>

bool TConvThread::GetMatatagsFromInFile()
{
    QString fileIn;
    {
        QMutexLocker lock(&mParamsMutex);
        fileIn = mParams.FileIn;
    }
    const QStringList parts = fileIn.split(QLatin1Char('/'));
    if (parts.size() != 4 || parts.at(1) != QLatin1String("Volumes")
        || QFileInfo(parts.at(3)).suffix() != QLatin1String("aiff"))
        return false;
    mCDDiscName = parts.at(2);
    const QString name = parts.at(3);
    mCDTrackNum = name.left(2);
    QStringList words = QFileInfo(name).completeBaseName().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        words.removeFirst();
    mCDTrackName = words.join(QLatin1Char(' '));
    QList<QString> tracks;
    FindFiles(tracks, QFileInfo(fileIn).absolutePath(), QStringLiteral("*.aiff"));
    mCDTracksCount = QString::number(tracks.size());
    return true;
}

void TConvThread::MetadataFileToID3(QList<TAudioFileWork::TId3FrameDecoded>& frames)
{
    if (mStop || !mMetadataFile.isEmpty())
        return;
    if (mCDDiscName.isEmpty() || mCDTrackName.isEmpty() || mCDTrackNum.isEmpty())
        return;
    SetStringTag(frames, QStringLiteral("TALB"), mCDDiscName, QString(), 3, true);
    SetStringTag(frames, QStringLiteral("TIT2"), mCDTrackName, QString(), 3, true);
    QString track = mCDTrackNum;
    if (!mCDTracksCount.isEmpty() && mCDTracksCount != QLatin1String("0"))
        track += QLatin1Char('/') + mCDTracksCount;
    SetStringTag(frames, QStringLiteral("TRCK"), track, QString(), 3, true);
}

void TConvThread::SyncMetadataID3(QList<TAudioFileWork::TId3FrameDecoded>& dst,
                                  QList<TAudioFileWork::TId3FrameDecoded> src)
{
    if (mStop)
        return;
    for (const TAudioFileWork::TId3FrameDecoded& frame : src) {
        const bool picture = frame.Id == QLatin1String("APIC");
        int found = -1;
        for (int i = 0; i < dst.size(); ++i) {
            if (dst.at(i).Id == frame.Id && (!picture || dst.at(i).PictureType == frame.PictureType)) {
                found = i;
                break;
            }
        }
        if (found < 0)
            dst.append(frame);
        else if (picture)
            dst[found] = frame;
        else if (dst.at(found).Text.isEmpty() && dst.at(found).DataSize == 0 && !frame.Text.isEmpty())
            dst[found] = frame;
    }
}

bool TConvThread::SetStringTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString id, QString text,
                               QString description, char encoding, bool overwrite)
{
    if (id.isEmpty() || text.isEmpty())
        return false;
    for (TAudioFileWork::TId3FrameDecoded& frame : frames) {
        if (frame.Id == id) {
            if (overwrite)
                frame.Text = text;
            return true;
        }
    }
    TAudioFileWork::TId3FrameDecoded frame;
    frame.Id = id;
    frame.Text = text;
    frame.Description = description;
    frame.TextEncoding = static_cast<unsigned char>(encoding) == 255 ? 1 : encoding;
    frames.append(frame);
    return true;
}

bool TConvThread::SetPictureTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString sourcePath,
                                char pictureType)
{
    bool pickUp = false;
    {
        QMutexLocker lock(&mParamsMutex);
        Log(QStringLiteral("Metadata art set (") + mParams.FileIn + QStringLiteral(")"));
        pickUp = mParams.PickUpArtworkFile;
    }
    if (!pickUp)
        return false;
    const QDir folder = QFileInfo(sourcePath).absoluteDir();
    for (const char* base : {"folder", "cover", "front"}) {
        for (const char* ext : {".bmp", ".png", ".jpg", ".jpeg"}) {
            const QString path = folder.filePath(QLatin1String(base) + QLatin1String(ext));
            QImage image;
            if (!QFileInfo::exists(path) || !image.load(path))
                continue;
            TAudioFileWork::TId3FrameDecoded frame;
            if (!frame.SetPixmap(&image, QStringLiteral("jpg"), pictureType))
                continue;
            for (const TAudioFileWork::TId3FrameDecoded& existing : frames)
                if (existing.Id == QLatin1String("APIC") && existing.PayloadBytes() == frame.PayloadBytes())
                    return false;
            frames.append(frame);
            return true;
        }
    }
    return false;
}

void TConvThread::LogDisplayMetadata(QList<TAudioFileWork::TId3FrameDecoded> frames, QString label,
                                     QString fileName)
{
    for (const TAudioFileWork::TId3FrameDecoded& frame : frames)
        Log(label + QStringLiteral(" ") + frame.Id + QStringLiteral(" [") + frame.Description
            + QStringLiteral("] '") + frame.Text + QStringLiteral("' size=") + QString::number(frame.DataSize)
            + QStringLiteral(" (") + fileName + QStringLiteral(")"));
}

// Stand-in until the naming templates arrive: the output keeps its path.
QString TConvThread::SetPathByTemplate(QString templ, QString path, TMetadataKit kit)
{
    Q_UNUSED(templ);
    Q_UNUSED(kit);
    return path;
}

QString TConvThread::GetTempWavOutFileName(QString albumPerformer, QString year, QString album, int trackNum,
                                           QString trackName, QString trackPerformer)
{
    QMutexLocker lock(&mParamsMutex);
    if (mParams.Merge && !album.isEmpty())
        trackName = TAudioFileWork::RemoveLastDotAndTrim(album);
    trackName = TAudioFileWork::NormalizeForFileName(trackName).trimmed();
    if (!mParams.FileNameTemplate.isEmpty() && mParams.ReNameLastDirsArtistAlbum) {
        TMetadataKit kit;
        kit.Album = TAudioFileWork::NormalizeForFileName(album);
        kit.Performer = TAudioFileWork::NormalizeForFileName(albumPerformer);
        kit.Year = year;
        kit.TrackName = trackName;
        kit.TrackNum = mParams.Merge ? QString() : QString::number(trackNum);
        kit.TrackPerformer = trackPerformer.isEmpty() ? kit.Performer : trackPerformer;
        kit.DontLimitPathLen = mParams.DontLimitPathLen;
        kit.SourceFileName = mParams.FileIn;
        const QString templ = mParams.FileNameTemplate;
        lock.unlock();
        mFileOutName = SetPathByTemplate(templ, mFileOutName, kit);
        QDir().mkpath(QFileInfo(mFileOutName).absolutePath());
    }
    return mFileOutName;
}
