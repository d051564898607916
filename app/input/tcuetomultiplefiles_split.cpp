// TCueToMultipleFiles: finding and preparing the base file, and cutting it
// into one file per track.
#include "app/input/tcuetomultiplefiles.h"

#include "app/codecs/tconvertfile.h"
#include "containers/filework.h"
#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/tflacdecoder.h"
#include "containers/twavwork.h"

#include "tsmartpointerarr2d.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QStringList kNativeMasks = {QStringLiteral("*.wav"), QStringLiteral("*.flac"), QStringLiteral("*.aiff"),
                                  QStringLiteral("*.aif"), QStringLiteral("*.dsf"), QStringLiteral("*.dff")};

const unsigned kPcmBlocksPerRead = 32;

// Start of a position in seconds in the single precision of ToSamples.
float CueSeconds(const TCueTime& t)
{
    const double frameSeconds = static_cast<double>(static_cast<float>(t.Frames)) / 75.0;
    return static_cast<float>(frameSeconds + (t.Min * 60.0 + t.Sec));
}

// A file's duration as a cue position, truncated to whole frames.
TCueTime DurationAsCueTime(quint64 frames, unsigned rate)
{
    TCueTime t;
    if (rate == 0)
        return t;
    const float d = static_cast<float>(frames) / static_cast<float>(rate);
    t.Min = static_cast<qint32>(d / 60.0f);
    const float s = d - static_cast<float>(t.Min) * 60.0f;
    t.Sec = static_cast<qint32>(s);
    t.Frames = static_cast<qint32>((s - static_cast<float>(t.Sec)) / (1.0f / 75.0f));
    return t;
}

// The samples of one base file that are read but not yet written or passed:
// a planar buffer whose first sample lies at input position Pos. Dropping
// moves the rest to the front, so writes always start at row 0.
struct TCarry
{
    TSmartPointerArr2D<double> Buffer;
    unsigned Channels = 0;
    quint64 Count = 0;   // samples held per channel
    qint64 Pos = 0;      // input position of the first held sample

    void Reset()
    {
        Count = 0;
        Pos = 0;
    }
    void Drop(quint64 n)
    {
        n = std::min(n, Count);
        if (n == 0)
            return;
        for (unsigned c = 0; c < Channels; ++c)
            std::memmove(Buffer.Data[c], Buffer.Data[c] + n, (Count - n) * sizeof(double));
        Count -= n;
        Pos += qint64(n);
    }
    // Appends n samples per channel; false when the buffer cannot grow.
    bool Append(double* const* rows, unsigned n)
    {
        const quint64 need = Count + n;
        if (need > Buffer.Columns) {
            if (need * 2 > 0xFFFFFFFFu || Buffer.ReCreateSaveData(Channels, std::uint32_t(need * 2)) == nullptr)
                return false;
        }
        for (unsigned c = 0; c < Channels; ++c)
            std::memcpy(Buffer.Data[c] + Count, rows[c], n * sizeof(double));
        Count = need;
        return true;
    }
};

} // namespace

void TCueToMultipleFiles::RemoveInstance(TAudioFileWork* file)
{
    delete file;
}

void TCueToMultipleFiles::NormalizeCueIndexes()
{
    if (mCreated)
        intNormalizeCueIndexes();
}

void TCueToMultipleFiles::intNormalizeCueIndexes()
{
    if (mCuttedFiles.size() < 2)
        return;
    for (qsizetype i = 0; i < mCuttedFiles.size();) {
        if (!mCuttedFiles.at(i).Index01.IsValid()) {
            mCuttedFiles.removeAt(i);
            continue;
        }
        if (i + 1 < mCuttedFiles.size()) {
            const TCuttedFiles& next = mCuttedFiles.at(i + 1);
            if (mCuttedFiles.at(i).BaseFileName == next.BaseFileName)
                mCuttedFiles[i].End = next.Index00.IsValid() ? next.Index00 : next.Index01;
        }
        ++i;
    }
}

float TCueToMultipleFiles::GetLastSongBegin_sec()
{
    if (mCuttedFiles.isEmpty())
        return -1.0f;
    return CueSeconds(mCuttedFiles.last().Index01);
}

float TCueToMultipleFiles::GetFileSize_sec(QString fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    std::unique_ptr<TAudioFileWork> work;
    if (suffix == QLatin1String("wav"))
        work = std::make_unique<TWavWork>();
    else if (suffix == QLatin1String("aiff"))
        work = std::make_unique<TAiffWork>();
    else if (suffix == QLatin1String("dsf"))
        work = std::make_unique<TDSFFileWork>();
    if (work) {
        TWavWork::TParams params;
        params.FileName = fileName;
        QList<QString> errs;
        if (!work->Create(&params, &errs) || !work->OpenFile(false, false, &errs) || work->GetSampleRate() == 0) {
            work->Destroy();
            return -1.0f;
        }
        const float d = static_cast<float>(static_cast<double>(work->GetDataLen_smpls()) / work->GetSampleRate());
        work->Destroy();
        return d;
    }
    if (suffix == QLatin1String("flac")) {
        TFlacDecoder decoder(QString{});
        if (!decoder.is_valid())
            return -1.0f;
        decoder.set_md5_checking(true);
        if (decoder.init(QFile::encodeName(fileName).constData()) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return 1e-5f;
        decoder.process_until_end_of_metadata();
        decoder.finish();
        if (decoder.mSampleRate == 0)
            return -1.0f;
        return static_cast<float>(static_cast<double>(decoder.mTotalSamples) / decoder.mSampleRate);
    }
    return -1.0f;
}

QString TCueToMultipleFiles::ConvertInBaseFileToWAV()
{
    TConvertFile* convert = nullptr;
    {
        QMutexLocker lock(&mConvertFileMutex);
        convert = mConvertFile;
    }
    if (convert == nullptr || mStop)
        return QString();
    // The prepared copy's folder may not exist yet; failing to make it shows
    // as a failed preparation.
    QDir().mkpath(mParams.TempPath);
    TConvertFile::TParams request;
    request.InFileName = mBaseFileName;
    // Two preparations within one millisecond must not share a file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    request.OutFileName = mParams.TempPath + QStringLiteral("/in") + stamp + QStringLiteral(".wav");
    for (int n = 1; QFileInfo::exists(request.OutFileName); ++n)
        request.OutFileName = mParams.TempPath + QStringLiteral("/in") + stamp + QLatin1Char('-')
                              + QString::number(n) + QStringLiteral(".wav");
    request.TempPath = mParams.TempPath;
    request.AdditionalExtentionsIn = mParams.AdditionalExtentionsIn;
    if (!convert->Create(request))
        return QString();
    // A stop that came before Create reached no TConvertFile.
    if (mStop)
        convert->Terminate();
    const QString prepared = convert->InFileConvertToWAV();
    convert->Destroy();
    return prepared;
}

QString TCueToMultipleFiles::PrepareBaseFile()
{
    const QString source = mBaseFileName;
    const QString prepared = ConvertInBaseFileToWAV();
    if (!prepared.isEmpty() && prepared != source && !mPreparedCopies.contains(prepared))
        mPreparedCopies.append(prepared);
    return prepared;
}

QString TCueToMultipleFiles::SearchConvertInBaseFile()
{
    if (QFileInfo::exists(mBaseFileName))
        return PrepareBaseFile();
    QStringList masks = kNativeMasks;
    for (const TAdditionalExtensions& entry : mParams.AdditionalExtentionsIn)
        masks.append(QStringLiteral("*.") + entry.NameExtension.toLower());
    QList<QString> candidates;
    // A sheet without a usable FILE line has no base file name: its folder
    // is the sheet's, never the process's working folder.
    const QString folder =
        mBaseFileName.isEmpty() ? QFileInfo(mParams.CueFileName).path() : QFileInfo(mBaseFileName).path();
    FindFileMaskWithNestedDirs(candidates, folder, masks, 0);
    if (candidates.isEmpty())
        return QString();
    const float lastStart = GetLastSongBegin_sec();
    for (const QString& candidate : candidates) {
        if (mStop)
            return QString();
        const float d = GetFileSize_sec(candidate);
        Log(QStringLiteral("File size, sec [") + candidate + QStringLiteral("] ") + QString::number(d, 'g', 6)
            + QStringLiteral(" Last song beg: ") + QString::number(lastStart, 'g', 6));
        const QString previous = mBaseFileName;
        mBaseFileName = candidate;
        if (d > 0 && lastStart > 0 && d > lastStart)
            return PrepareBaseFile();
        const QString prepared = PrepareBaseFile();
        if (!prepared.isEmpty())
            return prepared;
        mBaseFileName = previous;
    }
    return QString();
}

QList<QString> TCueToMultipleFiles::CutFileToFiles()
{
    QList<QString> pieces;
    mPreparedCopies.clear();
    if (mCuttedFiles.isEmpty())
        return pieces;
    if (!QDir().mkpath(QFileInfo(mCuttedFiles.first().FileName).path())) {
        Log(QStringLiteral("ERROR: cannot create the folder of ") + mCuttedFiles.first().FileName);
        return pieces;
    }
    mBaseFileName = mCuttedFiles.first().BaseFileName;
    intNormalizeCueIndexes();
    Log(QStringLiteral("Search input base file"));
    const QString firstPrepared = SearchConvertInBaseFile();
    Log(QStringLiteral("Input base file: ") + firstPrepared);
    if (firstPrepared.isEmpty() || mCuttedFiles.isEmpty()) {
        for (const QString& copy : mPreparedCopies)
            SafeDeleteFile(mParams.TempPath, copy);
        mPreparedCopies.clear();
        return pieces;
    }

    const QString firstKey = mCuttedFiles.first().BaseFileName;
    const bool oneBase = std::all_of(mCuttedFiles.cbegin(), mCuttedFiles.cend(),
                                     [&](const TCuttedFiles& r) { return r.BaseFileName == firstKey; });
    if (oneBase)
        for (TCuttedFiles& r : mCuttedFiles)
            r.BaseFileName = firstPrepared;
    const QString firstBase = mCuttedFiles.first().BaseFileName;

    std::unique_ptr<TAudioFileWork> reader;
    std::unique_ptr<TAudioFileWork> writer;
    const int type = GetFileType(firstPrepared);
    const bool dsd = type == 3;
    if (type == 2) {
        reader = std::make_unique<TAiffWork>();
        writer = std::make_unique<TWavWork>();
    } else if (dsd) {
        reader = std::make_unique<TDSFFileWork>();
        writer = std::make_unique<TDSFFileWork>();
    } else {
        reader = std::make_unique<TWavWork>();
        writer = std::make_unique<TWavWork>();
    }

    QList<TId3FrameDecoded> inputFrames;
    bool framesKept = false;
    TSmartPointerArr2D<double> readBuffer;
    TCarry carry;
    unsigned block = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    qint64 dsdRemainder = -1;
    bool readerOpen = false;
    QString openBase;
    QList<QString> errs;

    const qsizetype count = mCuttedFiles.size();
    for (qsizetype i = 0; i < count && !mStop; ++i) {
        TCuttedFiles& record = mCuttedFiles[i];
        QList<TId3FrameDecoded> tags;
        const auto addFrame = [&tags](const char* id, const QString& text, const QString& description = QString()) {
            TId3FrameDecoded frame;
            frame.Id = QString::fromLatin1(id);
            frame.Text = text;
            frame.Description = description;
            tags.append(frame);
        };
        addFrame("TALB", mAlbumTitle);
        addFrame("COMM", mCatalog, QStringLiteral("Catalog Number"));
        addFrame("TPE2", mAlbumPerformer);
        addFrame("TYER", mYear);
        addFrame("TCON", mGenre);
        Log(QStringLiteral("Splitting (") + QString::number(i) + QStringLiteral("): ") + record.FileName
            + QStringLiteral(" [") + record.BaseFileName + QStringLiteral("]"));

        if (!readerOpen || record.BaseFileName != openBase) {
            openBase = record.BaseFileName;
            QString prepared;
            if (openBase == firstBase) {
                prepared = firstPrepared;
            } else {
                mBaseFileName = openBase;
                prepared = PrepareBaseFile();
            }
            reader->Destroy();
            readerOpen = false;
            TWavWork::TParams readParams;
            readParams.FileName = prepared;
            if (prepared.isEmpty() || !reader->Create(&readParams, &errs) || !reader->OpenFile(false, false, &errs)) {
                Log(QStringLiteral("ERROR: cannot open input base file [") + prepared + QStringLiteral("]"));
                break;
            }
            readerOpen = true;
            if (!framesKept) {
                inputFrames = reader->GetID3Frames();
                framesKept = !inputFrames.isEmpty();
            }
            qsizetype last = count - 1;
            if (!oneBase) {
                last = i;
                while (last + 1 < count && mCuttedFiles.at(last + 1).BaseFileName == openBase)
                    ++last;
            }
            rate = reader->GetSampleRate();
            mCuttedFiles[last].End = DurationAsCueTime(reader->GetDataLen_smpls(), rate);
            block = reader->GetBlockForRead_smpls();
            // PCM is read many native blocks at a time (a 304-frame read costs
            // more in calls than in copying); DSD pieces are aligned to one
            // native block, so DSD reads stay one block long.
            if (!dsd)
                block *= kPcmBlocksPerRead;
            channels = reader->GetChannels();
            carry.Channels = channels;
            if (block == 0 || channels == 0 || readBuffer.Create(channels, block) == nullptr
                || carry.Buffer.Create(channels, block * 4) == nullptr) {
                Log(QStringLiteral("ERROR: not enough memory to split [") + prepared + QStringLiteral("]"));
                break;
            }
            carry.Reset();
            dsdRemainder = -1;
        }

        writer->Destroy();
        qint64 start = record.Index01.ToSamples(int(rate));
        qint64 end = 0;
        const bool lastOfList = i == count - 1;
        if (lastOfList) {
            end = qint64(reader->GetDataLen_smpls());
        } else {
            end = record.End.ToSamples(int(rate));
            if (end > start)
                end -= 1;
        }
        if (end < 0)
            continue;
        if (dsd) {
            start -= std::max<qint64>(0, dsdRemainder);
            if (end > 0) {
                dsdRemainder = (end - start + 1) % qint64(block);
                if (dsdRemainder < 0)
                    dsdRemainder = 0;
                if (!lastOfList)
                    end -= dsdRemainder;
            }
        }

        addFrame("TIT2", record.Title);
        addFrame("TRCK", QString::number(record.TrackNum) + QLatin1Char('/') + QString::number(count));
        addFrame("TPE1", record.Performer);
        addFrame("TSRC", record.ISRC);
        static const QStringList kOwnIds = {QStringLiteral("talb"), QStringLiteral("comm"), QStringLiteral("tpe2"),
                                            QStringLiteral("tyer"), QStringLiteral("tcon"), QStringLiteral("tit2"),
                                            QStringLiteral("trck"), QStringLiteral("tpe1"), QStringLiteral("tsrc")};
        for (const TId3FrameDecoded& frame : inputFrames)
            if (!kOwnIds.contains(frame.Id.toLower()))
                tags.append(frame);
        if (dsd)
            record.FileName = ChangeFileExt(record.FileName, QStringLiteral("dsf"));

        TWavWork::TParams writeParams;
        writeParams.FileName = record.FileName;
        writeParams.ForceUnknownChunks = mParams.ForceUnknownChunks;
        writeParams.ForceNoId3 = mParams.ForceNoId3;
        writeParams.Force32bitFormat = mParams.Force32bitFormat;
        writeParams.ForceNo64bitMarkers = mParams.ForceNo64bitMarkers;
        writeParams.DirectCopy = dsd;
        if (!writer->Create(&writeParams, &errs) || !writer->OpenFile(true, false, &errs)) {
            writer->Destroy();
            Log(QStringLiteral("ERROR: cannot create the track file [") + record.FileName + QStringLiteral("] ")
                + errs.join(QLatin1Char(' ')));
            continue;
        }
        // A piece that cannot be written whole is removed, never listed.
        const auto abandon = [&](const QString& why) {
            writer->CloseFile();
            writer->Destroy();
            QFile::remove(record.FileName);
            Log(QStringLiteral("ERROR: ") + why + QStringLiteral(" [") + record.FileName + QStringLiteral("] ")
                + writer->IoErrorText());
        };
        writer->CopyChunksFromAnotherFile(reader.get());
        writer->SetId3Tags(tags, true);
        if (!writer->SaveAllChunksNoData(&errs) || writer->HasIoError()) {
            abandon(QStringLiteral("cannot write the track file"));
            continue;
        }
        if (mStop) {
            abandon(QStringLiteral("stopped, track file removed"));
            break;
        }

        bool failed = false;
        bool stopped = false;
        for (;;) {
            // What the carry holds before the start is passed over; what it
            // holds up to the end is written.
            if (carry.Pos < start)
                carry.Drop(quint64(start - carry.Pos));
            if (carry.Count > 0 && carry.Pos <= end) {
                const quint64 n = std::min<quint64>(carry.Count, quint64(end - carry.Pos + 1));
                const unsigned written = writer->WriteData(carry.Buffer.Data, static_cast<unsigned short>(channels),
                                                           unsigned(n), &errs);
                if (writer->HasIoError() || (!dsd && written != n)) {
                    failed = true;
                    break;
                }
                carry.Drop(n);
            }
            if (carry.Count > 0 || carry.Pos > end)
                break;   // the piece is complete
            const unsigned got = reader->ReadData(readBuffer.Data, static_cast<unsigned short>(channels), block, &errs);
            if (got == 0)
                break;   // end of input
            if (!carry.Append(readBuffer.Data, got)) {
                failed = true;
                break;
            }
            if (mStop) {
                stopped = true;
                break;
            }
        }
        if (failed) {
            abandon(QStringLiteral("cannot write the track file, left out"));
            continue;
        }
        if (stopped) {
            abandon(QStringLiteral("stopped, track file removed"));
            break;
        }
        const bool closed = writer->CloseFile() && !writer->HasIoError();
        if (!closed) {
            abandon(QStringLiteral("cannot complete the track file, left out"));
            continue;
        }
        writer->Destroy();
        pieces.append(record.FileName);
        if (mStop)
            break;
        Log(QStringLiteral("Splitted (") + QString::number(i) + QStringLiteral("): ") + record.FileName
            + QStringLiteral(" [") + QLocale::system().toString(QFileInfo(record.FileName).size())
            + QStringLiteral(" bytes]\n"));
    }

    writer->Destroy();
    reader->Destroy();
    writer.reset();
    reader.reset();
    for (const QString& copy : mPreparedCopies)
        SafeDeleteFile(mParams.TempPath, copy);
    mPreparedCopies.clear();
    return pieces;
}
