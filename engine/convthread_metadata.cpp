// Tag collection and naming helpers of the worker that the metadata
// subsystem owns: the parts the conversion needs now, the rest (decoder
// metadata files, naming templates) when that subsystem arrives.
#include "engine/tconvthread.h"

#include "containers/filework.h"

#include <QDir>
#include <QFile>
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

namespace {

// Path pieces taken as plain text: tag text may hold any code, which the
// file-info classes refuse.
QString NamingFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString NamingFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString NamingSuffix(const QString& path)
{
    const QString name = NamingFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString NamingCompleteBaseName(const QString& path)
{
    const QString name = NamingFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Name lengths are limited in bytes of the name as the file system gets it.
int NamingByteLen(const QString& s)
{
    return static_cast<int>(QFile::encodeName(s).size());
}

// The longest head of `s` within `maxBytes`, never splitting a code point.
QString NamingCutToBytes(const QString& s, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    if (NamingByteLen(s) <= maxBytes)
        return s;
    int bytes = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype step = (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const int len = NamingByteLen(s.mid(i, step));
        if (bytes + len > maxBytes)
            break;
        bytes += len;
        i += step;
    }
    return s.left(i);
}

// A file name cut to `maxBytes` with its extension kept.
QString NamingCutFileName(const QString& name, int maxBytes)
{
    if (NamingByteLen(name) <= maxBytes)
        return name;
    const QString ext = NamingSuffix(name);
    const QString stem = NamingCompleteBaseName(name);
    if (ext.isEmpty() || stem.isEmpty())
        return NamingCutToBytes(name, maxBytes);
    return NamingCutToBytes(stem, maxBytes - NamingByteLen(ext) - 1).trimmed()
           + QLatin1Char('.') + ext;
}

// Linux refuses longer names outright, whatever the path budget says.
constexpr int NamingNameMax = 255;

const char* const NamingMacros[] = {"%trackperformer%", "%performer%", "%year%",         "%album%",
                                    "%tracknum%",       "%tracknumm%", "%trackname%",   "%sourfilename%",
                                    "%tracknumsourfilename%"};

} // namespace

void TConvThread::SetParamInPathByTemplate(QString& path, QString macro, QString value, QString emptyWord,
                                           QString suffix)
{
    if (!path.contains(macro))
        return;
    if (value.isEmpty()) {
        path.replace(macro, emptyWord);
        return;
    }
    value = TAudioFileWork::NormalizeForFileName(value);
    if (suffix.isEmpty())
        value = value.trimmed();
    path.replace(macro, value + suffix);
}

QString TConvThread::SetPathByTemplate(QString templ, QString path, TMetadataKit kit, QString* refusal)
{
    if (templ.isEmpty())
        return path;
    for (QString* v : {&kit.Performer, &kit.Year, &kit.Album, &kit.TrackNum, &kit.TrackName, &kit.TrackPerformer})
        *v = TAudioFileWork::RemoveLastDotAndTrim(*v);

    if (kit.Year.size() >= 5) {
        const QStringList parts = kit.Year.split(QLatin1Char('-'));
        for (const QString& part : parts) {
            if (part.size() != 4)
                continue;
            bool ok = false;
            part.toInt(&ok, 10);
            if (ok)
                kit.Year = part;
            break;
        }
    }
    QString track = kit.TrackNum;
    if (track.contains(QLatin1Char('/')))
        track = track.section(QLatin1Char('/'), 0, 0).trimmed();
    track = track.trimmed();
    if (track.size() == 1)
        track.prepend(QLatin1Char('0'));

    QString root = NamingFolder(path);
    if (!QDir::isAbsolutePath(root))
        root = QDir::current().absoluteFilePath(root);
    if (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QString ext = NamingSuffix(path);
    // The base name is one word here: its backslashes are no folder marks.
    QString baseWord = NamingCompleteBaseName(path);
    baseWord.replace(QLatin1Char('\\'), QLatin1Char('-'));
    const QString source = NamingCompleteBaseName(kit.SourceFileName);

    // Each macro's text is made once, then the template is read in one pass,
    // so text a tag brings in is never taken for a macro.
    const auto shaped = [](const char* macro, const QString& value, const QString& emptyWord, const QString& suffix) {
        QString text = QLatin1String(macro);
        SetParamInPathByTemplate(text, text, value, emptyWord, suffix);
        return text;
    };
    const QString values[] = {
        shaped(NamingMacros[0], kit.TrackPerformer, QStringLiteral("trackperformer"), QString()),
        shaped(NamingMacros[1], kit.Performer, QStringLiteral("performer"), QString()),
        shaped(NamingMacros[2], kit.Year, QStringLiteral("year"), QString()),
        shaped(NamingMacros[3], kit.Album, QStringLiteral("album"), QString()),
        shaped(NamingMacros[4], track, QString(), QString()),
        track.isEmpty() ? QString() : shaped(NamingMacros[5], track + QStringLiteral(" - "), QString(), QStringLiteral(" ")),
        shaped(NamingMacros[6], kit.TrackName, baseWord, QString()),
        shaped(NamingMacros[7], source, QStringLiteral("_"), QString()),
        shaped(NamingMacros[8], track.isEmpty() ? source : track + QStringLiteral(" - ") + source, QStringLiteral("_"),
               QString()),
    };
    QString filled;
    for (qsizetype i = 0; i < templ.size();) {
        bool matched = false;
        if (templ.at(i) == QLatin1Char('%')) {
            for (int m = 0; m < 9; ++m) {
                const QLatin1String macro(NamingMacros[m]);
                if (QStringView(templ).mid(i).startsWith(macro)) {
                    filled += values[m];
                    i += macro.size();
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        // Only the template's own backslashes separate folders.
        filled += templ.at(i) == QLatin1Char('\\') ? QLatin1Char('/') : templ.at(i);
        ++i;
    }

    const QString composed = root + QLatin1Char('/') + filled + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
    const int n = kit.MaxNameLen;
    const int budget = kit.MaxPathLen - kit.MaxNameLen;
    const QString name = NamingFileName(composed);
    QString result = composed;
    if (!kit.DontLimitPathLen && (NamingByteLen(name) >= n || NamingByteLen(composed) >= budget)) {
        QString newName = NamingCompleteBaseName(composed);
        if (NamingByteLen(name) >= n)
            newName = NamingCutToBytes(newName, n - NamingByteLen(ext) - 2);
        newName = newName.trimmed() + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        if (NamingByteLen(composed) < budget) {
            result = NamingFolder(composed) + QLatin1Char('/') + newName;
        } else {
            const int room = budget - NamingByteLen(root) - 2;
            if (room >= 3) {
                QStringList parts = filled.split(QLatin1Char('/'));
                parts.removeLast();
                QString rebuilt;
                for (QString part : parts) {
                    if (NamingByteLen(part) >= n)
                        part = NamingCutToBytes(part, n - 1);
                    part = part.trimmed();
                    if (!rebuilt.isEmpty())
                        rebuilt += QLatin1Char('/');
                    rebuilt += part;
                }
                if (NamingByteLen(rebuilt) > room)
                    rebuilt = NamingCutToBytes(rebuilt, room);
                if (rebuilt.endsWith(QLatin1Char('/')))
                    rebuilt.chop(1);
                rebuilt = rebuilt.trimmed();
                result = root + QLatin1Char('/') + rebuilt + QLatin1Char('/') + newName;
            }
        }
    }

    // What the template made stays below the root: no empty, "." or ".."
    // component, and none longer than the system allows.
    const QString prefix = root + QLatin1Char('/');
    if (!result.startsWith(prefix)) {
        if (refusal)
            *refusal = QStringLiteral("template result '") + result + QStringLiteral("' is not below '") + root
                       + QStringLiteral("'");
        return path;
    }
    QStringList parts = result.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString& part = parts[i];
        if (NamingByteLen(part) > NamingNameMax)
            part = i + 1 == parts.size() ? NamingCutFileName(part, NamingNameMax)
                                         : NamingCutToBytes(part, NamingNameMax).trimmed();
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            part = QStringLiteral("_");
    }
    if (parts.isEmpty()) {
        if (refusal)
            *refusal = QStringLiteral("template '") + templ + QStringLiteral("' gives no file name");
        return path;
    }
    return prefix + parts.join(QLatin1Char('/'));
}

QString TConvThread::GetTempWavOutFileName(QString albumPerformer, QString year, QString album, int trackNum,
                                           QString trackName, QString trackPerformer)
{
    QMutexLocker lock(&mParamsMutex);
    if (mParams.Merge && !album.isEmpty())
        trackName = TAudioFileWork::RemoveLastDotAndTrim(album);
    trackName = TAudioFileWork::NormalizeForFileName(trackName).trimmed();
    const QString originalExt = QFileInfo(mParams.FileInOriginal).suffix().toLower().trimmed();
    const bool fromImage = originalExt == QLatin1String("iso");
    const bool fromCue = originalExt == QLatin1String("cue");
    if (mParams.ExtractFileToISODir && fromImage)
        mFileOutName = QFileInfo(mParams.FileInOriginal).absolutePath() + QLatin1Char('/')
                       + QFileInfo(mFileOutName).fileName();
    const bool merge = mParams.Merge;
    const bool apply = mParams.ReNameLastDirsArtistAlbum;
    const bool dontLimit = mParams.DontLimitPathLen;
    const QString templ = mParams.FileNameTemplate;
    const QString source = (fromImage || fromCue) ? mParams.FileInOriginal : mParams.FileIn;
    lock.unlock();
    if (templ.isEmpty() || !apply)
        return mFileOutName;

    TMetadataKit kit;
    kit.Album = album;
    kit.Performer = albumPerformer;
    kit.Year = year;
    kit.TrackNum = merge ? QString() : QString::number(trackNum);
    kit.TrackName = trackName;
    kit.TrackPerformer = trackPerformer.isEmpty() ? albumPerformer : trackPerformer;
    kit.DontLimitPathLen = dontLimit;
    kit.MaxNameLen = 255;
    kit.MaxPathLen = 1024;
    kit.SourceFileName = source;
    QString refusal;
    mFileOutName = SetPathByTemplate(templ, mFileOutName, kit, &refusal);
    if (!refusal.isEmpty())
        Log(QStringLiteral("Output name kept: ") + refusal);
    QDir().mkpath(QFileInfo(mFileOutName).absolutePath());
    return mFileOutName;
}
