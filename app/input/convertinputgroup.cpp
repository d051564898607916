/*
 * Turns the listed inputs into files that can be converted one by one, in a thread of its own.
 * Create() stores the request, and run() then sends cue sheets through CutCueFile() and the rest
 * through CutOtherFile(), gathering files, their original inputs and their track records in step.
 * The lists go out in one signal, followed by StartConvert. Terminate() may come from another
 * thread; it passes the stop on to the splitter and waits for run() to end. mGroupDirName carries
 * the latest temporary folder name from GetTempGroupDirName() to the code that looks for the
 * extracted sheet.
 */
#include "app/input/convertinputgroup.h"

#include "app/codecs/codectables.h"
#include "app/codecs/tconvertfile.h"
#include "app/input/siso.h"
#include "containers/filework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

namespace {

// The part of a file name before its first " - " (the whole name without
// one).
QString NumberPart(const QString& fileName)
{
    const qsizetype dash = fileName.indexOf(QStringLiteral(" - "));
    // Only the first separator counts: "03 - A - B.dsf" gives "03".
    return dash < 0 ? fileName : fileName.left(dash);
}

} // namespace

ConvertInputGroup::ConvertInputGroup(QObject* parent)
    : TStoppableThread(parent)
{
    // The splitter emits while run() works, but this object belongs to the thread that created it,
    // so the default connection queues the message to that thread's event loop.
    connect(&mCueToMultipleFiles, &TCueToMultipleFiles::sigLogMessage, this, &ConvertInputGroup::onLogMessage);
}

ConvertInputGroup::~ConvertInputGroup()
{
    // Terminate() returns early when AskStop() says no, so StopAndWait() follows in either case:
    // the members run() works with must outlive it.
    Terminate();
    StopAndWait();
}

bool ConvertInputGroup::Create(TParams* params)
{
    // The null test comes first, so that a call without parameters does not begin a request.
    if (!params || !BeginRequest())
        return false;
    // A copy, so the caller's structure may change or go away while the thread works.
    mParams = *params;
    return true;
}

void ConvertInputGroup::Terminate()
{
    if (!AskStop(false))
        return;
    // The splitter has a stop flag of its own and would otherwise go on cutting the current sheet.
    mCueToMultipleFiles.Terminate();
    emit sigTerminate();
    {
        // run() holds this mutex from start to end, so getting it means that run() has returned,
        // even where it was called directly and wait() has no thread to wait for. Terminate() must
        // therefore not be called from inside run().
        QMutexLocker runEnded(&mRunMutex);
    }
    wait();
}

void ConvertInputGroup::onLogMessage(QString Message, QDateTime DateTime)
{
    emit LogMessage(Message, DateTime);
}

void ConvertInputGroup::SendLogMessage(const QString& text)
{
    emit LogMessage(text, QDateTime::currentDateTime());
}

void ConvertInputGroup::run()
{
    QMutexLocker running(&mRunMutex);
    QStringList files;
    QStringList originals;
    QList<TCuttedFiles> records;
    for (const QString& input : std::as_const(mParams.InFiles)) {
        // A request that brings prepared files skips the loop entirely. A stop is noticed here
        // between two inputs; within one input the splitter or the converter has to react.
        if (StopRequested() || !mParams.PreparedFiles.isEmpty())
            break;
        const QString suffix = QFileInfo(input).suffix().toLower();
        QList<TCuttedFiles> cutted;
        QList<QString> result;
        const bool logged = suffix == QLatin1String("cue") || suffix == QLatin1String("iso");
        if (logged)
            SendLogMessage(QStringLiteral("Begin prepare '") + input + QStringLiteral("'"));
        // Plain audio files take the second way too and come back unchanged as their own single
        // result.
        result = suffix == QLatin1String("cue") ? CutCueFile(input, cutted) : CutOtherFile(input, cutted);
        if (logged)
            SendLogMessage(QStringLiteral("End prepare (") + QString::number(result.size()) + QStringLiteral(") '")
                           + input + QStringLiteral("'"));
        files += result;
        records += cutted;
        // One entry per resulting file: a sheet cut into 12 pieces adds its own name 12 times, so
        // that an index into the files also finds the source.
        for (qsizetype i = 0; i < result.size(); ++i)
            originals << input;
    }
    // Called before the last stop test, so a stop asked for in here still holds back the lists and
    // StartConvert.
    if (mBeforeHandOver)
        mBeforeHandOver();
    if (StopRequested())
        return;
    // Queued to the window: the thread goes on without waiting for it, and
    // StartConvert arrives after the lists.
    if (!mParams.PreparedFiles.isEmpty())
        emit AppendToInputFilesList(mParams.PreparedFiles, mParams.PreparedOriginalFilesNames,
                                    mParams.PreparedCuttedFiles);
    else if (!files.isEmpty())
        emit AppendToInputFilesList(files, originals, records);
    // Sent even when no file came out and no list was emitted; the receiver cannot count on a list
    // before it.
    emit StartConvert();
}

QList<TCuttedFiles> ConvertInputGroup::ExtractedRecords(const QList<QString>& Files, const QString& Sheet,
                                                        const QString& Encoding)
{
    QList<TCuttedFiles> records;
    // With a sheet the records come from the sheet alone. If it cannot be read the result is empty
    // rather than numbered from the file names, and CutOtherFile() then fills in blank records.
    if (!Sheet.isEmpty()) {
        TCueToMultipleFiles reader;
        TCueToMultipleFiles::TParams request;
        request.CueFileName = Sheet;
        request.Encoding = Encoding;
        if (reader.Create(request)) {
            reader.intNormalizeCueIndexes();
            if (!reader.GetCuttedFilesList(records))
                records.clear();
        }
        return records;
    }
    for (qsizetype i = 0; i < Files.size(); ++i) {
        TCuttedFiles record;
        bool ok = false;
        const int number = NumberPart(QFileInfo(Files.at(i)).fileName()).toInt(&ok, 10);
        // "07 - Title.dsf" becomes track 7. A name that does not begin with a plain number gets
        // its position in the list, counted from 0.
        record.TrackNum = ok ? number : int(i);
        records << record;
    }
    return records;
}

QString ConvertInputGroup::GetTempGroupDirName()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    // Kept in the member because CutOtherFile() needs the bare name later, for the extractor and
    // for finding its sheet.
    mGroupDirName = QStringLiteral("group") + stamp;
    // Two group folders made within one millisecond must not be one.
    for (int n = 1; QFileInfo::exists(mParams.CachePath + QLatin1Char('/') + mGroupDirName); ++n)
        mGroupDirName = QStringLiteral("group") + stamp + QLatin1Char('-') + QString::number(n);
    // The path is only chosen here; the folder itself is not created.
    return mParams.CachePath + QLatin1Char('/') + mGroupDirName;
}

// The result is a set of bits: 1 for a two-channel area, 2 for an area with another channel count.
// An image with a 2-channel and a 6-channel area gives 1 | 2 = 3. -1 means not an iso, not
// readable or without areas.
int ConvertInputGroup::DetectISOChannelNum(QString FileName)
{
    if (QFileInfo(FileName).suffix().toLower() != QLatin1String("iso"))
        return -1;
    TSISOImgInfo info;
    QString error;
    int channels = -1;
    if (GetSISOImgInfo(info, error, FileName) && !info.Areas.isEmpty()) {
        channels = 0;
        for (const TSISOImgArea& area : std::as_const(info.Areas))
            channels |= area.ChannelNumber == 2 ? 1 : 2;
    }
    SendLogMessage(QStringLiteral("ISO desc read performed ") + QString::number(channels) + QStringLiteral(" '")
                   + FileName + QStringLiteral("'"));
    return channels;
}

int ConvertInputGroup::GetIdxExt(QString Suffix)
{
    if (!IsCreated())
        return -1;
    Suffix = Suffix.toLower();
    // The suffix is compared without its dot and regardless of case; the first matching entry
    // wins.
    for (qsizetype i = 0; i < mParams.AdditionalExtentionsIn.size(); ++i)
        if (mParams.AdditionalExtentionsIn.at(i).NameExtension.toLower() == Suffix)
            return int(i);
    return -1;
}

QList<QString> ConvertInputGroup::CutCueFile(QString FileName, QList<TCuttedFiles>& CuttedFiles)
{
    CuttedFiles.clear();
    TCueToMultipleFiles::TParams request;
    request.CueFileName = FileName;
    request.TempPath = mParams.CachePath;
    request.OutPath = GetTempGroupDirName();
    request.AdditionalExtentionsIn = mParams.AdditionalExtentionsIn;
    request.InExtsList = mParams.InExtsList;
    request.ForceUnknownChunks = mParams.ForceUnknownChunks;
    request.ForceNoId3 = mParams.ForceNoId3;
    request.Force32bitFormat = mParams.Force32bitFormat;
    request.ForceNo64bitMarkers = mParams.ForceNo64bitMarkers;
    request.Encoding = mParams.Encoding;
    SendLogMessage(QStringLiteral("Cut create '") + FileName + QStringLiteral("'"));
    QList<QString> pieces;
    // A sheet the splitter does not accept yields no files, and the sheet itself is not passed on
    // in their place.
    if (!mCueToMultipleFiles.Create(request))
        return pieces;
    // Create clears the splitter's stop flag: a stop that came just before
    // would be lost and the whole sheet cut.
    if (StopRequested())
        mCueToMultipleFiles.Terminate();
    SendLogMessage(QStringLiteral("Cut '") + FileName + QStringLiteral("'"));
    pieces = mCueToMultipleFiles.CutFileToFiles();
    QList<TCuttedFiles> records;
    // Fetched before Destroy(), while the splitter is still set up; the pairing below works on
    // this copy.
    mCueToMultipleFiles.GetCuttedFilesList(records);
    SendLogMessage(QStringLiteral("Cuted '") + FileName + QStringLiteral("'"));
    mCueToMultipleFiles.Destroy();
    SendLogMessage(QStringLiteral("Cut end '") + FileName + QStringLiteral("'"));
    // A piece left out (it could not be written) has no file: records pair
    // with the pieces by their file names.
    for (const QString& piece : std::as_const(pieces))
        for (const TCuttedFiles& record : std::as_const(records))
            if (record.FileName == piece) {
                CuttedFiles << record;
                // At most one record per piece, so equal sizes below mean that each piece found
                // its own.
                break;
            }
    // If even one piece found no record by name, the partial pairing is thrown away and records
    // are taken by position, up to the shorter of the two lists.
    if (CuttedFiles.size() != pieces.size()) {
        CuttedFiles.clear();
        for (qsizetype i = 0; i < pieces.size() && i < records.size(); ++i)
            CuttedFiles << records.at(i);
    }
    return pieces;
}

// A file that is not a group file is returned as it is. A group file is unpacked into a temporary
// folder and the files found there are returned; an empty list means that it was skipped or could
// not be unpacked. For an iso the files are also renamed and given track records.
QList<QString> ConvertInputGroup::CutOtherFile(QString FileName, QList<TCuttedFiles>& CuttedFiles)
{
    CuttedFiles.clear();
    QList<QString> result;
    const QFileInfo info(FileName);
    const QString suffix = info.suffix().toLower();
    const bool image = suffix == QLatin1String("iso");
    if (!IsGroupFile(mParams.AdditionalExtentionsIn, FileName)) {
        result << FileName;
    } else {
        SendLogMessage(QStringLiteral("Is group file '") + FileName + QStringLiteral("'"));
        const int index = GetIdxExt(suffix);
        SendLogMessage(QStringLiteral("Group file idx '") + QString::number(index) + QStringLiteral("'"));
        if (index < 0)
            return result;
        SendLogMessage(QStringLiteral("Sour file '") + FileName + QStringLiteral("' (")
                       + QLocale().toString(info.size()) + QStringLiteral(" Bytes)"));
        const int channels = DetectISOChannelNum(FileName);
        // An image whose areas could not be read has -1 here and is still tried. With stereo
        // wanted (1), an image reporting 2 gives 2 & 1 = 0 and is left out before the costly
        // extraction.
        if (channels > 0 && mParams.ISO1bitOnlySelectedChNum) {
            const int wanted = mParams.ISO1bitForceReadStereo ? 1 : 2;
            if ((channels & wanted) == 0)
                return result;
        }
        TConvertFile::TParams request;
        // A copy, because the iso entry may be changed below; mParams has to stay intact for the
        // next input.
        request.AdditionalExtensionsIn = mParams.AdditionalExtentionsIn;
        if (!mParams.ISOThruDff)
            for (TAdditionalExtensions& entry : request.AdditionalExtensionsIn)
                if (entry.NameExtension == QLatin1String("iso")) {
                    entry.Params.replace(QStringLiteral(" -p "), QStringLiteral(" -s "));
                    break;
                }
        request.FileIn = FileName;
        request.FileOut = GetTempGroupDirName();
        const int entry = TConvertFile::GetIndexOfAdditionalExtension(FileName, mParams.AdditionalExtentionsIn);
        const bool extractor =
            entry >= 0 && mParams.AdditionalExtentionsIn.at(entry).ExeName.contains(QStringLiteral("sacd_extract"));
        // This extractor gets the bare folder name instead of the full path. It relies on
        // GetTempGroupDirName() having set the member just above.
        if (extractor)
            request.FileOut = mGroupDirName;
        request.CachePath = mParams.CachePath;
        // Shares this thread's stop flag, so that a stop can reach the converter in the middle of
        // an extraction.
        request.OwnerStopFlag = StopFlag();
        request.MultiChannel = !mParams.ISO1bitForceReadStereo;
        request.MultiChannelParam = mParams.ISO1bitForceMltChKey;
        request.StereoParam = mParams.ISO1bitForceStereoKey;
        request.LowDiskSpaceTempFolder = true;
        TConvertFile convert;
        connect(&convert, &TConvertFile::sigLogMessage, this, &ConvertInputGroup::onLogMessage);
        connect(&convert, &TConvertFile::sigLowDiskSpace, this, &ConvertInputGroup::sigLowDiskSpace);
        SendLogMessage(QStringLiteral("Group file create '") + FileName + QStringLiteral("' '") + FileName
                       + QStringLiteral("'"));
        if (!convert.Create(request))
            return result;
        SendLogMessage(QStringLiteral("Group file convert to wav from '") + FileName + QStringLiteral("' '")
                       + FileName + QStringLiteral("'"));
        const QString folder = convert.InFileConvertToWAV();
        if (!folder.isEmpty()) {
            SendLogMessage(QStringLiteral("File search path ") + (extractor ? QStringLiteral("3 '") : QStringLiteral("4 '"))
                           + folder + QStringLiteral("' '") + FileName + QStringLiteral("'"));
            FindFileMaskWithNestedDirs(result, folder, {QStringLiteral("*.*")}, 1000);
            // Sheets are not audio and must not be converted; the group's own sheet is looked up
            // separately below.
            result.removeIf([](const QString& f) { return QFileInfo(f).suffix().toLower() == QLatin1String("cue"); });
        }
        convert.Destroy();
        if (image && !folder.isEmpty()) {
            // Follows the same option that decided about the switch in the iso entry above, so
            // both places must change together.
            const QString ext = mParams.ISOThruDff ? QStringLiteral(".dff") : QStringLiteral(".dsf");
            for (QString& file : result) {
                const QFileInfo extracted(file);
                // "01 - Title.dsf" becomes "01 - group.dsf". The part before the separator
                // survives, so ExtractedRecords() can still read the track number after the
                // renaming.
                const QString renamed = extracted.path() + QLatin1Char('/') + NumberPart(extracted.fileName())
                                        + QStringLiteral(" - group") + ext;
                // A failed rename (two names sharing the number) keeps the
                // old name, so that every listed file exists.
                if (renamed == file || QFile::rename(file, renamed))
                    file = renamed;
                else
                    SendLogMessage(QStringLiteral("Cannot rename '") + file + QStringLiteral("' to '") + renamed
                                   + QStringLiteral("'"));
            }
            // The extractor writes its sheet where it runs.
            const QString sheetFolder = extractor ? mParams.CachePath : folder;
            QList<QString> sheets;
            // The sheet carries the name of the group folder, which keeps sheets of other groups
            // in the same folder out.
            FindFiles(sheets, sheetFolder, mGroupDirName + QStringLiteral(".cue"));
            CuttedFiles = ExtractedRecords(
                result, sheets.isEmpty() ? QString() : sheetFolder + QLatin1Char('/') + sheets.first(),
                mParams.Encoding);
            // Deleted only after ExtractedRecords() has read the first one.
            for (const QString& name : std::as_const(sheets))
                SafeDeleteFile(mParams.CachePath, sheetFolder + QLatin1Char('/') + name);
        }
        disconnect(&convert, nullptr, this, nullptr);
    }
    // Files and records are paired by index, so a list of another length is useless: 12 records
    // for 11 files are replaced by 11 blank ones. Plain files and groups other than iso get their
    // blank records here too.
    if (CuttedFiles.isEmpty() || CuttedFiles.size() != result.size()) {
        CuttedFiles.clear();
        for (qsizetype i = 0; i < result.size(); ++i)
            CuttedFiles << TCuttedFiles();
    }
    return result;
}
