/*
 * Gathers the tags of a job into mMetadata and derives the output names from them.
 * CollectTagsBeforeOpen resets the state and reads the tag straight from the file;
 * CollectTagsAfterOpen needs job.In and merges in the frames of the opened input.
 * ProcessDomainAlbum finds the CD track in the album data, and NameOutput uses its index, adds
 * tags from the other sources, settles the final and the written file name and, for merged output,
 * has the cue sheet written. Album data is read under mDomainAlbumDataMutex, while mFileOutMutex
 * guards the merged and written names.
 */
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/tracktotal.h"
#include "containers/twavwork.h"
#include "engine/logsafetext.h"
#include "engine/tconvjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstring>

namespace {

const QString kQuote = QStringLiteral("\"");

// The text passes through CueSafeText before the quotes are added, so the enclosing pair is not
// subject to that treatment.
QString Quoted(const QString& text)
{
    return kQuote + TConvThread::CueSafeText(text) + kQuote;
}

} // namespace

// First step of the tag path. It uses a reader of its own, since job.In comes into play in
// CollectTagsAfterOpen. Finding no tag is no error: the message is logged and the job goes on.
void TConvThread::CollectTagsBeforeOpen(TConvJob& job)
{
    // NameOutput falls back on these CD fields and builds on mMetadata, so values left from an
    // earlier job would end up in the tags and file name of this one.
    mCDDiscName.clear();
    mCDTrackName.clear();
    mCDTrackNum.clear();
    mCDTracksCount.clear();
    mMetadata.clear();
    mProcessing = true;
    Log(LogSafeText(QStringLiteral("Get metadata 1 '") + job.P.FileIn + QStringLiteral("'")));
    GetMatatagsFromInFile();
    // The clock starts after GetMatatagsFromInFile, so the time spent in that call is not part of
    // the job's elapsed time.
    job.Elapsed.start();

    Log(LogSafeText(QStringLiteral("Get metadata 2 '") + job.P.FileIn + QStringLiteral("'")));
    TWavWork reader(job.P.FileIn);
    QByteArray tag;
    QString message;
    if (reader.GetID3TagFromFile(tag, job.P.FileIn, message)) {
        Log(LogSafeText(QStringLiteral("Get metadata from file res [") + message + QStringLiteral("] '")
                        + job.P.FileIn + QStringLiteral("'")));
        StepPause(job);
        // The raw tag bytes are decoded straight into mMetadata, which CollectTagsAfterOpen later
        // syncs with the frames of the opened input.
        reader.DecodeId3Tag(mMetadata, reinterpret_cast<const unsigned char*>(tag.constData()),
                            static_cast<unsigned int>(tag.size()), message);
        Log(LogSafeText(QStringLiteral("Decode metadata [") + message + QStringLiteral("] '") + job.P.FileIn
                        + QStringLiteral("'")));
    } else {
        Log(LogSafeText(QStringLiteral("Can't get metadata from file [") + message + QStringLiteral("] '")
                        + job.P.FileIn + QStringLiteral("'")));
    }
}

// Needs job.In to be set, and mMetadata as CollectTagsBeforeOpen left it. The frame list is logged
// three times, as FRAME_1 when read, FRAME_2 after MetadataFileToID3 and FRAME_3 after the merge,
// so a lost or changed tag can be traced to the step that did it.
void TConvThread::CollectTagsAfterOpen(TConvJob& job)
{
    const QString& prepared = job.PreparedInFile;
    Log(LogSafeText(QStringLiteral("Sync metadata '") + prepared + QStringLiteral("'")));
    StepPause(job);
    QList<TAudioFileWork::TId3FrameDecoded> frames = job.In->GetID3Frames();
    Log(LogSafeText(QStringLiteral("Sour file metadata 1 (") + QString::number(frames.size()) + QStringLiteral(") '")
                    + prepared + QStringLiteral("'")));
    LogDisplayMetadata(frames, QStringLiteral("FRAME_1"), prepared);
    Log(LogSafeText(QStringLiteral("Get Metadata from sour '") + prepared + QStringLiteral("'")));
    StepPause(job);
    MetadataFileToID3(frames);
    Log(LogSafeText(QStringLiteral("Sour file metadata 2 (") + QString::number(frames.size()) + QStringLiteral(") '")
                    + prepared + QStringLiteral("'")));
    LogDisplayMetadata(frames, QStringLiteral("FRAME_2"), prepared);
    Log(LogSafeText(QStringLiteral("Metadata to ID3 '") + prepared + QStringLiteral("'")));
    StepPause(job);
    // From here on mMetadata is the job's tag list; the local frames list was a working copy and
    // ends with this method.
    SyncMetadataID3(mMetadata, frames);
    // Whichever reader gave the track count apart from the number, the job
    // carries both as TRCK "n/m".
    FoldTrackTotal(mMetadata);
    Log(LogSafeText(QStringLiteral("Sour file metadata 3 (") + QString::number(mMetadata.size()) + QStringLiteral(") '")
        + prepared + QStringLiteral("'")));
    LogDisplayMetadata(mMetadata, QStringLiteral("FRAME_3"), prepared);
}

// Looks up the job's CD track in the album data and leaves its title, performer and index in the
// job for NameOutput. Without a match the index stays -1 and the two names keep what they held.
void TConvThread::ProcessDomainAlbum(TConvJob& job)
{
    Log(LogSafeText(QStringLiteral("Process dom album '") + job.PreparedInFile + QStringLiteral("'")));
    StepPause(job);
    QString text;
    QString found;
    {
        // Log texts are gathered under the lock and written after it is released, so other users
        // of the album data do not wait for the log.
        QMutexLocker lock(&mDomainAlbumDataMutex);
        job.AlbumTrackIndex = -1;
        const QList<TAudioMetatags>& tracks = mDomainAlbumData.Tracks;
        for (int i = 0; i < tracks.size(); ++i) {
            text += QStringLiteral("\nTracks=") + QString::number(tracks.size()) + QStringLiteral(" / TrackName=")
                    + tracks.at(i).Title;
            // The number must match and the title must not be empty; an untitled entry is passed
            // over and the search goes on. For tracks numbered 1, 2 and 3 and CD track 2 the index
            // becomes 1, and the log lists two titles because the loop ends at the match.
            if (tracks.at(i).GetTrackNum() == job.CDTrackNumber && !tracks.at(i).Title.isEmpty()) {
                job.NamingTrackName = tracks.at(i).Title;
                job.NamingTrackPerformer = tracks.at(i).Performer;
                job.AlbumTrackIndex = i;
                found = QStringLiteral("This CD track num=") + QString::number(job.CDTrackNumber)
                        + QStringLiteral(" Idx=") + QString::number(i) + QStringLiteral(" Track Performer='")
                        + tracks.at(i).Performer + QStringLiteral("' Name='") + tracks.at(i).Title
                        + QStringLiteral("' (") + job.P.FileIn + QStringLiteral(")");
                break;
            }
        }
    }
    if (!found.isEmpty())
        Log(LogSafeText(found));
    Log(LogSafeText(text));
}

// Builds up mMetadata in layers, and the order matters: CD album data may replace the whole list,
// then come the disc's table of contents, the cue piece's tags and the artwork. After that the
// naming values are read from the finished list, the output names are settled, and the cue sheet
// and mWrittenFileName follow from them. SetUpOutput relies on that last name.
void TConvThread::NameOutput(TConvJob& job)
{
    TConvThread::TParams& p = job.P;
    const char enc = static_cast<char>(p.MetadataTextEncoding);
    const QString comm = QStringLiteral("Catalog Number");

    if (p.ApplyCDAlbumData && job.InIsCDTrack) {
        Log(LogSafeText(QStringLiteral("CD Metadata (") + p.FileIn + QStringLiteral(")")));
        job.NamingAlbum = mCDDiscName.trimmed();
        // The title found by ProcessDomainAlbum goes before the one in mCDTrackName. If both are
        // empty the name stays empty, and the TIT2 tag can fill it further down.
        if (!job.NamingTrackName.isEmpty())
            job.NamingTrackName = TAudioFileWork::NormalizeForFileName(job.NamingTrackName).trimmed();
        else if (!mCDTrackName.isEmpty())
            job.NamingTrackName = TAudioFileWork::NormalizeForFileName(mCDTrackName).trimmed();
        QString text;
        {
            QMutexLocker lock(&mDomainAlbumDataMutex);
            const TDomainAlbumData& album = mDomainAlbumData;
            // The lock was released after ProcessDomainAlbum chose the index and the list may have
            // changed since, so the range is tested again. The same test turns away -1, the value
            // for no match.
            const bool validTrack = job.AlbumTrackIndex >= 0 && job.AlbumTrackIndex < album.Tracks.size();
            // With a parent folder and a valid track the album data replaces the tags read from
            // the input completely, as the list is cleared first. Otherwise those tags stay.
            if (!album.ParentFolder.isEmpty() && validTrack) {
                const TAudioMetatags& track = album.Tracks.at(job.AlbumTrackIndex);
                mMetadata.clear();
                SetStringTag(mMetadata, QStringLiteral("TALB"), album.Album, QString(), enc, true);
                SetStringTag(mMetadata, QStringLiteral("COMM"), album.Catalog, comm, enc, true);
                SetStringTag(mMetadata, QStringLiteral("TPE2"), album.Performer, QString(), enc, true);
                SetStringTag(mMetadata, QStringLiteral("TYER"), album.Year, QString(), enc, true);
                SetStringTag(mMetadata, QStringLiteral("TCON"), album.Genre, QString(), enc, true);
                SetStringTag(mMetadata, QStringLiteral("TIT2"), track.Title, QString(), enc, true);
                // A track without a performer of its own takes the album's, as is common on discs
                // by a single artist.
                SetStringTag(mMetadata, QStringLiteral("TPE1"),
                             track.Performer.isEmpty() ? album.Performer : track.Performer, QString(), enc, true);
                SetStringTag(mMetadata, QStringLiteral("TSRC"), track.Isrc, QString(), enc, true);
                SetStringTag(mMetadata, QStringLiteral("TRCK"), track.TrackNumber, QString(), enc, true);
            }
            // These values need no valid track, so a disc whose track was not found still gets its
            // folder and album names. The album title given here replaces the disc name set above.
            if (!album.Performer.isEmpty())
                job.NamingAlbumPerformer = album.Performer;
            if (!album.Year.isEmpty())
                job.NamingYear = album.Year;
            if (!album.Album.isEmpty())
                job.NamingAlbum = album.Album;
            text = QStringLiteral("FileOutNameFromCDMetatags Album='") + job.NamingAlbum + QStringLiteral("' AlbumYear='")
                   + job.NamingYear + QStringLiteral("' AlbumArtist='") + job.NamingAlbumPerformer + QStringLiteral("' ");
            if (validTrack) {
                const TAudioMetatags& track = album.Tracks.at(job.AlbumTrackIndex);
                text += QStringLiteral("TrackNum='") + track.TrackNumber + QStringLiteral("' TrackName='") + track.Title
                        + QStringLiteral("' TrackArtist='") + track.Performer + QStringLiteral("'");
            }
            text += QStringLiteral(" (") + p.FileIn + QStringLiteral(")");
        }
        Log(LogSafeText(text));
        StepPause(job);
        // The new name is picked up from mFileOutName, as the log line and the folder check below
        // do.
        GetTempWavOutFileName(job.NamingAlbumPerformer, job.NamingYear, job.NamingAlbum, job.CDTrackNumber,
                              job.NamingTrackName, QString());
        Log(LogSafeText(QStringLiteral("Replaced FileOutName (") + mFileOutName + QStringLiteral(")")));
        const QString folder = QFileInfo(mFileOutName).absolutePath();
        // The conditions are tested from left to right, so the folder is made just when it is
        // missing, the run writes output and the input is no SACD image. A failure is logged and
        // the job goes on.
        if (!QFileInfo::exists(folder) && !p.OnlyMeasure && !job.InFromSACDImage && !MakeOutputFolder(folder))
            Log(LogSafeText(QStringLiteral("Cant create out file dir 2 '") + folder + QStringLiteral("'")));
        // These files share the base name of the prepared input: for track01.wav they are
        // track01.inf, track01.cddb, track01.cdindex and track01.cdtext. They are deleted after
        // the CD values have been put to use.
        for (const char* ext : {"inf", "cddb", "cdindex", "cdtext"})
            SafeDeleteFile(p.CachePath, ChangeFileExt(job.PreparedInFile, QLatin1String(ext)));
    }
    // The ripped disc's table of contents goes with the track, as read.
    if (!mCDRawTOC.isEmpty()) {
        // MCDI frames already in the list are taken out first, so that the disc's own data does
        // not stand beside an older copy. The loop runs backwards because removeAt shifts the
        // later entries down; going forwards, it would skip the one after each removal.
        for (qsizetype i = mMetadata.size() - 1; i >= 0; --i)
            if (mMetadata.at(i).Id == QLatin1String("MCDI"))
                mMetadata.removeAt(i);
        TAudioFileWork::TId3FrameDecoded toc;
        toc.Id = QStringLiteral("MCDI");
        // CreateBinBuff provides the buffer that memcpy fills, so the copy and the append wait for
        // its success. If it fails, the list ends up without an MCDI frame.
        if (toc.CreateBinBuff(static_cast<int>(mCDRawTOC.size()))) {
            std::memcpy(toc.Data, mCDRawTOC.constData(), static_cast<size_t>(mCDRawTOC.size()));
            mMetadata.append(toc);
        }
    }

    // T8: the cue piece's tags.
    Log(LogSafeText(QStringLiteral("Metadata processed 1 (") + p.FileIn + QStringLiteral(")")));
    const TCuttedFiles& piece = p.CuttedFile;
    SetStringTag(mMetadata, QStringLiteral("TALB"), piece.Album, QString(), enc, true);
    SetStringTag(mMetadata, QStringLiteral("COMM"), piece.Catalog, comm, enc, true);
    SetStringTag(mMetadata, QStringLiteral("TPE2"), piece.AlbumPerformer, QString(), enc, true);
    SetStringTag(mMetadata, QStringLiteral("TYER"), piece.Year, QString(), enc, true);
    SetStringTag(mMetadata, QStringLiteral("TIT2"), piece.Title, QString(), enc, true);
    SetStringTag(mMetadata, QStringLiteral("TSRC"), piece.ISRC, QString(), enc, true);
    // A negative number means that the piece has none, while 0 is a valid track. Track 3 with a
    // total of 12 gives 3/12; with a negative total it gives plain 3.
    if (piece.TrackNum >= 0) {
        QString track = QString::number(piece.TrackNum);
        if (piece.TrackTotal >= 0)
            track += QLatin1Char('/') + QString::number(piece.TrackTotal);
        SetStringTag(mMetadata, QStringLiteral("TRCK"), track, QString(), enc, true);
    }
    // The performer of the piece is preferred, with the album performer as a fallback, the same
    // choice as for the CD data above.
    SetStringTag(mMetadata, QStringLiteral("TPE1"), piece.Performer.isEmpty() ? piece.AlbumPerformer : piece.Performer,
                 QString(), enc, true);

    // T9: artwork.
    Log(LogSafeText(QStringLiteral("Metadata processed 2 (") + p.FileIn + QStringLiteral(")")));
    StepPause(job);
    // Artwork set for the job takes precedence over a picture looked up through the original
    // input. The choice is made on the settings alone: if SetPixmap fails, the lookup is not
    // tried.
    if (p.ArtworkPictureType > 0 && !p.Artwork.isNull()) {
        Log(LogSafeText(QStringLiteral("Metadata art process (") + p.FileIn + QStringLiteral(")")));
        TAudioFileWork::TId3FrameDecoded frame;
        if (frame.SetPixmap(&p.Artwork, QStringLiteral("jpg"), static_cast<char>(p.ArtworkPictureType)))
            mMetadata.append(frame);
    } else {
        SetPictureTag(mMetadata, p.FileInOriginal, 3);
    }
    Log(LogSafeText(QStringLiteral("MetaData: Performer='") + piece.Performer + QStringLiteral("' Year='") + piece.Year
        + QStringLiteral("' Album='") + piece.Album + QStringLiteral("' Track Num=") + QString::number(piece.TrackNum)
        + QStringLiteral(" Track Name='") + piece.Title + QStringLiteral("' first file=")
        + QString::number(piece.Marked ? 1 : 0)));

    // T10: naming values from the tags, first frame of each kind wins.
    for (const TAudioFileWork::TId3FrameDecoded& frame : mMetadata) {
        QString* target = nullptr;
        if (frame.Id == QLatin1String("TIT2"))
            target = &job.NamingTrackName;
        else if (frame.Id == QLatin1String("TRCK"))
            target = &job.NamingTrackNum;
        else if (frame.Id == QLatin1String("TPE2"))
            target = &job.NamingAlbumPerformer;
        else if (frame.Id == QLatin1String("TPE1"))
            target = &job.NamingTrackPerformer;
        else if (frame.Id == QLatin1String("TALB"))
            target = &job.NamingAlbum;
        else if (frame.Id == QLatin1String("TDRC") || frame.Id == QLatin1String("TYER"))
            target = &job.NamingYear;
        else if (frame.Id == QLatin1String("TSRC"))
            target = &job.NamingISRC;
        // Testing for an empty target also protects values set in the CD branch above, so album
        // data outranks tags in names. A frame with empty text leaves the place free for the next
        // one. TDRC and TYER share one target, and whichever comes first with text supplies the
        // year.
        if (target && target->isEmpty())
            *target = frame.Text;
    }

    // T11
    if (job.InFromSACDImage || job.InIsCuePiece)
        GetTempWavOutFileName(piece.AlbumPerformer.isEmpty() ? piece.Performer : piece.AlbumPerformer, piece.Year,
                              piece.Album, piece.TrackNum, piece.Title, job.NamingTrackPerformer);
    Log(LogSafeText(QStringLiteral("File output name '") + mFileOutName + QStringLiteral("'")));

    // T12: output names. The template gets the tags as read; it shapes them
    // into names itself and keeps the result below the output folder.
    const bool templateApplies = !p.FileNameTemplate.isEmpty() && p.ReNameLastDirsArtistAlbum && !job.InIsCDTrack
                                 && !job.InFromSACDImage && !job.InIsCuePiece;
    // Replaces mFileOutName with the path built from the template, or does nothing where no
    // template applies. CD tracks, SACD images and cue pieces are left out because their names
    // were already formed from disc or cue data above.
    const auto applyTemplate = [&]() {
        if (!templateApplies)
            return;
        TMetadataKit kit;
        kit.Album = job.NamingAlbum;
        kit.Performer = job.NamingAlbumPerformer;
        kit.Year = job.NamingYear;
        kit.TrackName = job.NamingTrackName;
        // A merged file holds many tracks, so the number of its first track would mislead in the
        // name.
        kit.TrackNum = p.Merge ? QString() : job.NamingTrackNum;
        kit.TrackPerformer = job.NamingTrackPerformer.isEmpty() ? job.NamingAlbumPerformer : job.NamingTrackPerformer;
        kit.DontLimitPathLen = p.DontLimitPathLen;
        kit.MaxNameLen = 255;
        kit.MaxPathLen = 1024;
        kit.SourceFileName = p.FileIn;
        QString refusal;
        // A refusal is logged, but the returned path is used either way, so the code relies on
        // SetPathByTemplate to return a usable name then too.
        const QString path = SetPathByTemplate(p.FileNameTemplate, mFileOutName, kit, &refusal);
        if (!refusal.isEmpty())
            Log(LogSafeText(QStringLiteral("Output name kept: ") + refusal + QStringLiteral(" (") + p.FileIn
                            + QStringLiteral(")")));
        MakeOutputFolder(QFileInfo(path).absolutePath());
        mFileOutName = path;
    };
    // Another job of the run (a same-named input from another folder or of
    // another format) may already write this name, or an input of the run
    // may bear it.
    const auto reserveOutput = [&]() {
        // Measuring runs claim no name, and without a shared reservation object the name stands as
        // it is.
        if (!p.OutputReservations || p.OnlyMeasure)
            return;
        // This must come after the template, because the name claimed has to be the one finally
        // used. If Reserve answers with a different name, the job takes that one.
        const QString reserved = p.OutputReservations->Reserve(mFileOutName);
        if (reserved != mFileOutName) {
            Log(LogSafeText(QStringLiteral("Output name '") + mFileOutName
                + QStringLiteral("' is taken in this run (by another output or an input); written as '") + reserved
                + QStringLiteral("' (") + p.FileInOriginal + QStringLiteral(")")));
            mFileOutName = reserved;
        }
    };
    // The type is read once, before the template or a reservation changes the name, and decides
    // which of two paths follows.
    const int outType = GetFileType(mFileOutName);
    QString written;
    if (outType == 0 || outType == 2 || outType == 3 || outType == 6) {
        // For these types the samples go straight into the final file. A later merge piece reuses
        // the name the first piece settled on and skips both helpers: a second reservation would
        // find that name taken by its own run.
        if (p.Merge && !p.FirstMergedOutFile.isEmpty()) {
            mFileOutName = p.FirstMergedOutFile;
        } else {
            applyTemplate();
            reserveOutput();
        }
        written = mFileOutName;
        QMutexLocker lock(&mFileOutMutex);
        // Stored before WriteMergedCueSheet runs, which names the cue sheet after it. The lock
        // ends with this block, as that method and the last step below take the same mutex again.
        mMergedOutFileName = mFileOutName;
    } else {
        if (p.Merge && !p.FirstMergedOutFile.isEmpty()) {
            mFileOutName = p.FirstMergedOutFile;
            // For the other types the data is written under mTempOutFileName. A later merge piece
            // adds to the file of the first piece, while MergedOutFileName supplies the separate
            // name that the cue sheet follows.
            mTempOutFileName = p.FirstMergedOutFile;
            QMutexLocker lock(&mFileOutMutex);
            mMergedOutFileName = p.MergedOutFileName;
        } else {
            applyTemplate();
            reserveOutput();
            QMutexLocker lock(&mFileOutMutex);
            mMergedOutFileName = mFileOutName;
        }
        written = mTempOutFileName;
    }

    // T13
    const bool transposed = p.FilterBandType == TConverter1Ch::KindFPtrans;
    // Transposing raises the rate by 440/432, and the cast drops the fraction: 44100 becomes 44916
    // and 48000 becomes 48888. Without it the rate is OutFreq itself.
    job.EffectiveOutRate = static_cast<int>(p.OutFreq * (transposed ? 440.0 / 432.0 : 1.0));
    if (p.Merge)
        WriteMergedCueSheet(job);

    // T15
    {
        // Published last, once the name is final; SetUpOutput reads it under the same mutex and
        // opens that path.
        QMutexLocker lock(&mFileOutMutex);
        mWrittenFileName = written;
    }
    Log(LogSafeText(QStringLiteral("File output name temp '") + written + QStringLiteral("'")));
}

// Writes the cue sheet of a merged file piece by piece, one call for each job. The first call
// starts the sheet with the album lines, the FILE line and its track; later calls append their own
// track block, so the jobs must run in track order. If the sheet cannot be opened the method
// returns without a sheet entry, and the audio is not affected.
void TConvThread::WriteMergedCueSheet(TConvJob& job)
{
    const TConvThread::TParams& p = job.P;
    QString merged;
    {
        QMutexLocker lock(&mFileOutMutex);
        merged = mMergedOutFileName;
    }
    QFile cue(ChangeFileExt(merged, QStringLiteral("cue")));
    // An empty FirstMergedOutFile marks the first piece, as no earlier one has supplied a name.
    // Appending there would add to an old sheet of the same name, and truncating later would lose
    // the tracks written so far.
    const bool first = p.FirstMergedOutFile.isEmpty();
    if (!cue.open(first ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append)))
        return;
    job.MadeCueSheet = first;
    // Lines end in CR LF and are written in the local 8-bit encoding, so characters outside it do
    // not survive there.
    const auto line = [&cue](const QString& text) { cue.write((text + QStringLiteral("\r\n")).toLocal8Bit()); };
    const QString track = QStringLiteral("  TRACK ") + QString::asprintf("%02d", p.MergedTrackNum)
                          + QStringLiteral(" AUDIO");
    // Album tags can be written as they are met, but these four belong below the TRACK line or
    // need a fallback, so they are held until the loop is done. Where a tag occurs twice the later
    // one wins, unlike in NameOutput, where the first wins.
    QString lastTitle, lastPerformer, lastAlbumPerformer, lastIsrc;
    if (first) {
        line(QStringLiteral("REM File created by Tarnwell"));
        for (const TAudioFileWork::TId3FrameDecoded& f : mMetadata) {
            if (f.Id == QLatin1String("COMM"))
                line(QStringLiteral("REM ") + CueSafeText(f.Description) + QStringLiteral(" ") + CueSafeText(f.Text));
            else if (f.Id == QLatin1String("TALB"))
                line(QStringLiteral("TITLE ") + Quoted(f.Text));
            else if (f.Id == QLatin1String("TYER"))
                line(QStringLiteral("REM DATE ") + Quoted(f.Text));
            else if (f.Id == QLatin1String("TCON"))
                line(QStringLiteral("REM GENRE ") + Quoted(f.Text));
            else if (f.Id == QLatin1String("TPUB"))
                line(QStringLiteral("REM PUBLISHER ") + Quoted(f.Text));
            else if (f.Id == QLatin1String("TXXX"))
                line(QStringLiteral("REM ") + Quoted(f.Description) + QStringLiteral(" ") + Quoted(f.Text));
            else if (f.Id == QLatin1String("TIT2"))
                lastTitle = f.Text;
            else if (f.Id == QLatin1String("TPE1"))
                lastPerformer = f.Text;
            else if (f.Id == QLatin1String("TPE2"))
                lastAlbumPerformer = f.Text;
            else if (f.Id == QLatin1String("TSRC"))
                lastIsrc = f.Text;
        }
        // The album and track performer stand in for each other: with TPE1 alone both PERFORMER
        // lines show it, with TPE2 alone likewise. With neither, both lines are left out.
        const QString albumPerformer = lastAlbumPerformer.isEmpty() ? lastPerformer : lastAlbumPerformer;
        if (!albumPerformer.isEmpty())
            line(QStringLiteral("PERFORMER ") + Quoted(albumPerformer));
        // The file is named without its folder, so the pair can be moved together; the sheet lies
        // beside the merged file.
        line(QStringLiteral("FILE ") + Quoted(QFileInfo(merged).fileName()) + QStringLiteral(" WAVE"));
        line(track);
        line(QStringLiteral("    TITLE ") + Quoted(lastTitle));
        const QString performer = lastPerformer.isEmpty() ? lastAlbumPerformer : lastPerformer;
        if (!performer.isEmpty())
            line(QStringLiteral("    PERFORMER ") + Quoted(performer));
        if (!lastIsrc.isEmpty())
            line(QStringLiteral("    ISRC ") + Quoted(lastIsrc));
        line(QStringLiteral("    INDEX 01 00:00:00"));
        return;
    }
    // The album header and the FILE line are in the sheet already, so a later piece adds just its
    // track block.
    line(track);
    for (const TAudioFileWork::TId3FrameDecoded& f : mMetadata) {
        if (f.Id == QLatin1String("TIT2"))
            line(QStringLiteral("    TITLE ") + Quoted(f.Text));
        else if (f.Id == QLatin1String("TPE1"))
            lastPerformer = f.Text;
        else if (f.Id == QLatin1String("TPE2"))
            lastAlbumPerformer = f.Text;
    }
    const qint64 start = qMax<qint64>(0, p.TotalMergedSamplesBeg);
    // The start is a count of the merged file's samples, and the file plays
    // at the rate its header names: OutFreq, also where the chain resamples
    // to 440/432 of it to transpose. Counted at that faster rate, every
    // later track's index would fall early by 1.85 %.
    const double rate = p.OutFreq > 0 ? p.OutFreq : 1;
    // Splits the start into minutes, seconds and frames of 1/75 second, each rounded down. At
    // 44100 Hz a start of 10000000 samples gives 3 minutes (7938000), leaving 2062000; 46 seconds
    // (2028600), leaving 33400; and 33400 / 588 gives 56 frames, so the index is 03:46:56.
    const qint64 minutes = static_cast<qint64>(static_cast<double>(start) / (rate * 60.0));
    const double rest = static_cast<double>(start) - rate * 60.0 * static_cast<double>(minutes);
    const qint64 seconds = static_cast<qint64>(rest / rate);
    const double rest2 = rest - static_cast<double>(seconds) * rate;
    const qint64 frames = static_cast<qint64>(rest2 / (rate / 75.0));
    Log(QStringLiteral("TotalMergedSamplesEnd:") + QString::number(start) + QStringLiteral(" OutputSampleRateHz:")
        + QString::number(rate) + QStringLiteral(" Min:") + QString::number(minutes)
        + QStringLiteral(" Sec:") + QString::number(seconds) + QStringLiteral(" Frm:") + QString::number(frames));
    const QString performer = lastPerformer.isEmpty() ? lastAlbumPerformer : lastPerformer;
    if (!performer.isEmpty())
        line(QStringLiteral("    PERFORMER ") + Quoted(performer));
    if (!job.NamingISRC.isEmpty())
        line(QStringLiteral("    ISRC ") + Quoted(job.NamingISRC));
    // Two digits are the minimum width, not a limit: minutes are not folded into hours, so a start
    // after 100 minutes is written with three digits.
    line(QStringLiteral("    INDEX 01 ")
         + QString::asprintf("%02d:%02d:%02d", static_cast<int>(minutes), static_cast<int>(seconds),
                             static_cast<int>(frames)));
}

// The shared pointer is copied under the lock, which keeps the object alive while the folder is
// made without holding mParamsMutex. Jobs without a MadeFolders object use mkpath, which also
// succeeds when the folder already exists.
bool TConvThread::MakeOutputFolder(const QString& folder)
{
    std::shared_ptr<TMadeFolders> made;
    {
        QMutexLocker lock(&mParamsMutex);
        made = mParams.MadeFolders;
    }
    return made ? made->MakePath(folder) : QDir().mkpath(folder);
}
