// TCueToMultipleFiles: life cycle and the reading of the sheet
// (tcuetomultiplefiles_split.cpp cuts the audio).
#include "app/input/tcuetomultiplefiles.h"

#include "app/codecs/tconvertfile.h"
#include "app/input/cueaudiopairing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextDecoder>

#include <memory>
#include <new>

namespace {

// Group 1 is the word right before the opening quote, group 3 everything up to the last quote of
// the line. The pattern is not anchored: FILE "a.wav" WAVE gives FILE and a.wav, while REM COMMENT
// "x" gives COMMENT.
const QRegularExpression& QuotedValuePattern()
{
    static const QRegularExpression re(QStringLiteral("(\\S*)(\\s)[\"](.*)[\"]"));
    return re;
}

// Groups 1, 3 and 5 are the tokens. Each gap is exactly one whitespace character, so a leading
// blank makes group 1 empty, and a line with fewer than two blanks does not match at all.
const QRegularExpression& ThreeTokenPattern()
{
    static const QRegularExpression re(QStringLiteral("(\\S*)(\\s)(\\S*)(\\s)(\\S*)"));
    return re;
}

// A decimal number of 32 bits, 0 for anything else.
int DecimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Text after a keyword of `skip` characters, trimmed, one leading and one
// trailing quotation mark removed.
QString TrackText(const QString& line, int skip)
{
    // Trimmed first so that the quotes really stand at the ends. Only the outer pair goes: "A "B"
    // C" becomes A "B" C, whereas album lines lose every quote.
    QString value = line.mid(skip).trimmed();
    if (value.startsWith(QLatin1Char('"')))
        value.remove(0, 1);
    if (value.endsWith(QLatin1Char('"')))
        value.chop(1);
    return value;
}

} // namespace

TCueToMultipleFiles::TCueToMultipleFiles(QObject* parent)
    : QObject(parent)
{
    RegisterCuttedFilesMetaTypes();
}

TCueToMultipleFiles::~TCueToMultipleFiles()
{
    Destroy();
}

bool TCueToMultipleFiles::Create(TParams& params)
{
    if (mCreated)
        return false;
    // Allocated before any member changes, so running out of memory leaves the object as it was.
    TConvertFile* convert = new (std::nothrow) TConvertFile(nullptr);
    if (convert == nullptr)
        return false;
    mParams = params;
    // Lowered for the new sheet; a Terminate that came before this point has no effect on it.
    mStop = false;
    {
        QMutexLocker lock(&mConvertFileMutex);
        mConvertFile = convert;
    }
    mBaseFiles.clear();
    mPreparedCopies.clear();
    connect(mConvertFile, &TConvertFile::ProgressClbk, this, &TCueToMultipleFiles::onProgressClbk);
    connect(mConvertFile, &TConvertFile::sigLogMessage, this, &TCueToMultipleFiles::onLogMessage);
    Log(QStringLiteral("Decode CUE: [") + mParams.CueFileName + QStringLiteral("]"));
    // The result is ignored on purpose: an unreadable sheet just leaves mCuttedFiles empty. The
    // list passed is the member itself, which DecodeIndexFile allows for.
    DecodeIndexFile(mCuttedFiles, mParams.CueFileName);
    mCreated = true;
    return true;
}

bool TCueToMultipleFiles::Destroy()
{
    // Makes a second call harmless, including the one from the destructor. The album texts are not
    // cleared here and stay readable until the next sheet is read.
    if (!mCreated)
        return true;
    mCreated = false;
    mStop = true;
    mCuttedFiles.clear();
    mBaseFiles.clear();
    // Held across the delete, so a Terminate from another thread finds either a live object or a
    // null pointer.
    QMutexLocker lock(&mConvertFileMutex);
    if (mConvertFile != nullptr) {
        mConvertFile->Terminate();
        delete mConvertFile;
        mConvertFile = nullptr;
    }
    return true;
}

void TCueToMultipleFiles::Terminate()
{
    intTerminate();
}

void TCueToMultipleFiles::intTerminate()
{
    // Raised before the lock is taken, so that the splitting loops, which poll only this flag, see
    // the stop even while the lock is busy.
    mStop = true;
    QMutexLocker lock(&mConvertFileMutex);
    if (mConvertFile != nullptr)
        mConvertFile->Terminate();
}

bool TCueToMultipleFiles::GetCuttedFilesList(QList<TCuttedFiles>& list)
{
    // False has two meanings: not created, with the caller's list untouched, or created but
    // without records, with the list emptied.
    if (!mCreated)
        return false;
    list = mCuttedFiles;
    return !list.isEmpty();
}

QString TCueToMultipleFiles::GetBaseFileName(QString& dummy)
{
    dummy.clear();
    return mCreated ? mBaseFileName : QString();
}

bool TCueToMultipleFiles::IsSupportedAudioFile(QString fileName)
{
    // The comparison is case-sensitive, so FLAC is accepted only if the list spells it that way.
    return mParams.InExtsList.contains(QFileInfo(fileName).suffix());
}

bool TCueToMultipleFiles::IsBaseFileExist()
{
    // Goes by the name of the sheet and ignores its FILE lines: for album.cue any accepted album.*
    // in the same folder will do.
    const QFileInfo cue(mParams.CueFileName);
    QString base = cue.completeBaseName();
    base.remove(QStringLiteral("./"));
    // The name as a prefix, not as a mask: a name may hold wildcard characters.
    const QStringList entries = QDir(cue.path()).entryList(QDir::Files);
    // The added dot keeps album2.flac from passing for album. The cue suffix is excluded because
    // the sheet would otherwise find itself.
    for (const QString& entry : entries)
        if (entry.startsWith(base + QLatin1Char('.'), Qt::CaseInsensitive)
            && QFileInfo(entry).suffix().toLower() != QLatin1String("cue") && IsSupportedAudioFile(entry))
            return true;
    return false;
}

void TCueToMultipleFiles::Log(const QString& message)
{
    emit sigLogMessage(message, QDateTime::currentDateTime());
}

void TCueToMultipleFiles::onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm)
{
    QString text = Comm;
    // Also keeps a total of zero out of the division. 512 of 2048 bytes appends [25%].
    if (Total_bytes >= 2) {
        const float percent = static_cast<float>(static_cast<double>(Processed_bytes) / Total_bytes * 100.0);
        text += QString::asprintf("[%.0lf%%]", static_cast<double>(percent));
    }
    Log(text);
}

void TCueToMultipleFiles::onLogMessage(QString Message, QDateTime DateTime)
{
    emit sigLogMessage(Message, DateTime);
}

// ---- reading the sheet ----

QList<QString> TCueToMultipleFiles::SheetLines(const QByteArray& bytes, const QString& encoding)
{
    static const QByteArray kUtf8Bom("\xEF\xBB\xBF");
    QList<QString> lines;
    if (encoding == QLatin1String("Local")) {
        // Whole lines, however long: a line cut at a buffer size would split
        // a UTF-8 character and read its rest as a line of its own.
        qsizetype pos = bytes.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
        while (pos < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', pos);
            if (end < 0)
                end = bytes.size();
            // The line feed is left out here, and trimmed() below takes the carriage return and
            // the indentation. A final line feed adds no empty line, because pos then equals the
            // size.
            QByteArray line = bytes.mid(pos, end - pos);
            const qsizetype zero = line.indexOf('\0');
            if (zero >= 0)
                line.truncate(zero);
            lines.append(QString::fromLocal8Bit(line).trimmed());
            pos = end + 1;
        }
        return lines;
    }
    QTextCodec* codec = QTextCodec::codecForName(encoding.toLocal8Bit());
    // An unknown codec name yields no lines and therefore a sheet without records, not an error.
    if (codec == nullptr)
        return lines;
    // makeDecoder hands over ownership, hence the smart pointer.
    const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    QString text = decoder->toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Trims the text as a whole, so inner lines keep their indentation and DecodeTrack has to trim
    // them itself. An empty text still splits into one empty line.
    text = text.trimmed();
    lines.append(text.split(QLatin1Char('\n'), Qt::KeepEmptyParts));
    return lines;
}

QString TCueToMultipleFiles::PieceFileName(const QString& outPath, int trackNum, const QString& title)
{
    const QString prefix = QString::asprintf("%02d-", trackNum);
    const QString extension = QStringLiteral(".wav");
    QString cleaned = ReplaceForbiddenSymbols(title);
    // Counted in bytes, not characters: for track 7 it is 255 - 3 - 4 = 248, for track 100 one
    // less. A title of 100 three-byte characters is cut to 82 of them, 246 bytes. The length of
    // outPath plays no part.
    const qsizetype budget = MaxFileNameLen - prefix.toUtf8().size() - extension.toUtf8().size();
    if (cleaned.toUtf8().size() > budget) {
        // Whole code points only: a surrogate pair is kept or dropped whole.
        QString cut;
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < cleaned.size();) {
            const qsizetype width = (cleaned.at(i).isHighSurrogate() && i + 1 < cleaned.size()
                                     && cleaned.at(i + 1).isLowSurrogate())
                                        ? 2
                                        : 1;
            const QString piece = cleaned.mid(i, width);
            const qsizetype pieceBytes = piece.toUtf8().size();
            if (bytes + pieceBytes > budget)
                break;
            cut += piece;
            bytes += pieceBytes;
            i += width;
        }
        cleaned = cut;
    }
    return outPath + QLatin1Char('/') + prefix + cleaned + extension;
}

bool TCueToMultipleFiles::DecodeIndexFile(QList<TCuttedFiles>& list, QString cueFileName)
{
    // Everything from an earlier sheet is cleared before the file is opened, so a failed open
    // cannot leave old values behind.
    list.clear();
    mAlbumTitle.clear();
    mCatalog.clear();
    mAlbumPerformer.clear();
    mGenre.clear();
    mYear.clear();
    mBaseFileName.clear();

    QFile file(cueFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QString> lines = SheetLines(file.readAll(), mParams.Encoding);
    file.close();

    QString content = QStringLiteral("CUE content begin *******\n");
    for (const QString& line : lines)
        content += line + QLatin1Char('\n');
    content += QStringLiteral("CUE content end *******\n");
    Log(content);

    // Records are built into mCuttedFiles by DecodeTrack; `list` may be it.
    QList<TCuttedFiles> saved;
    // Empties mCuttedFiles for DecodeTrack to append to; the old content returns after the loop.
    // When `list` is mCuttedFiles itself, it was cleared above and receives the records in the
    // final assignment.
    saved.swap(mCuttedFiles);
    mCueFolder = QFileInfo(cueFileName).path();
    while (!lines.isEmpty()) {
        // Each step looks at the first line only and removes what it takes. DecodeTrack must come
        // last: it accepts any line once a track has begun, while a TITLE or PERFORMER ahead of
        // the first TRACK belongs to the album.
        const bool consumed = DecodeBaseFileName(lines) || DecodeAlbumYear(lines) || DecodeAlbumPerformer(lines)
                              || DecodeGenre(lines) || DecodeAlbumTitle(lines) || DecodeCatalog(lines)
                              || DecodeTrack(lines);
        // A line nobody wants is dropped, which guarantees that the loop ends.
        if (!consumed && !lines.isEmpty())
            lines.removeFirst();
    }
    QList<TCuttedFiles> records;
    records.swap(mCuttedFiles);
    mCuttedFiles.swap(saved);

    for (TCuttedFiles& r : records) {
        // The total is filled in only where it is not smaller than the number: three records
        // numbered 5 to 7 stay without one, since "5 of 3" would make no sense.
        if (r.TrackTotal == -1 && r.TrackNum != -1 && records.size() >= r.TrackNum)
            r.TrackTotal = int(records.size());
        // Album values only fill gaps, so a track's own performer wins over the album's.
        if (r.Album.isEmpty())
            r.Album = mAlbumTitle;
        if (r.Catalog.isEmpty())
            r.Catalog = mCatalog;
        if (r.Performer.isEmpty())
            r.Performer = mAlbumPerformer;
        if (r.AlbumPerformer.isEmpty())
            r.AlbumPerformer = mAlbumPerformer;
        if (r.Year.isEmpty())
            r.Year = mYear;
        if (r.Genre.isEmpty())
            r.Genre = mGenre;
    }
    list = records;
    return !list.isEmpty();
}

bool TCueToMultipleFiles::DecodeBaseFileName(QList<QString>& lines)
{
    QString name;
    if (!TakeQuotedAlbumLine(lines, QStringLiteral("FILE"), name))
        return false;
    // The name is taken relative to the sheet's folder. Records copy this member when DecodeTrack
    // starts, so a FILE line has to be consumed before its tracks; after reading, it holds the
    // last FILE of the sheet.
    mBaseFileName = mCueFolder + QLatin1Char('/') + name;
    mBaseFiles.append(mBaseFileName);
    return true;
}

bool TCueToMultipleFiles::DecodeAlbumYear(QList<QString>& lines)
{
    return TakeRemAlbumLine(lines, QStringLiteral("DATE"), mYear, false);
}

bool TCueToMultipleFiles::DecodeAlbumPerformer(QList<QString>& lines)
{
    return TakeQuotedAlbumLine(lines, QStringLiteral("PERFORMER"), mAlbumPerformer);
}

bool TCueToMultipleFiles::DecodeGenre(QList<QString>& lines)
{
    return TakeRemAlbumLine(lines, QStringLiteral("GENRE"), mGenre, true);
}

bool TCueToMultipleFiles::DecodeAlbumTitle(QList<QString>& lines)
{
    return TakeQuotedAlbumLine(lines, QStringLiteral("TITLE"), mAlbumTitle);
}

bool TCueToMultipleFiles::DecodeCatalog(QList<QString>& lines)
{
    static const QRegularExpression re(QStringLiteral("(\\S*)(\\s)(.*)"));
    if (lines.isEmpty())
        return false;
    const QRegularExpressionMatch m = re.match(lines.first());
    if (!m.hasMatch() || m.captured(1).toUpper() != QLatin1String("CATALOG"))
        return false;
    mCatalog = m.captured(3).remove(QLatin1Char('"'));
    lines.removeFirst();
    return true;
}

bool TCueToMultipleFiles::TakeQuotedAlbumLine(QList<QString>& lines, const QString& keyword, QString& value)
{
    if (lines.isEmpty())
        return false;
    const QRegularExpressionMatch m = QuotedValuePattern().match(lines.first());
    // The captured word is upper-cased, so `keyword` must be given in capitals. On a mismatch
    // neither `value` nor the lines change.
    if (!m.hasMatch() || m.captured(1).toUpper() != keyword)
        return false;
    value = m.captured(3).remove(QLatin1Char('"'));
    lines.removeFirst();
    return true;
}

bool TCueToMultipleFiles::TakeRemAlbumLine(QList<QString>& lines, const QString& keyword, QString& value,
                                           bool cleaned)
{
    if (lines.isEmpty())
        return false;
    const QRegularExpressionMatch m = ThreeTokenPattern().match(lines.first());
    if (!m.hasMatch() || m.captured(1).toUpper() != QLatin1String("REM") || m.captured(3).toUpper() != keyword)
        return false;
    value = cleaned ? m.captured(5).trimmed().remove(QLatin1Char('"')) : m.captured(5);
    lines.removeFirst();
    return true;
}

bool TCueToMultipleFiles::DecodeTrack(QList<QString>& lines)
{
    if (lines.isEmpty())
        return false;
    // Collects one record up to the next TRACK or FILE line. The base file is fixed here, at the
    // start.
    TCuttedFiles record;
    record.BaseFileName = mBaseFileName;
    bool consumed = false;
    while (!lines.isEmpty()) {
        // Without this an indented line would have an empty first token and no TRACK or INDEX
        // would be recognised.
        lines.first() = lines.first().trimmed();
        const QString line = lines.first();
        const QRegularExpressionMatch m = ThreeTokenPattern().match(line);
        if (m.hasMatch()
            && ((m.captured(1).toUpper() == QLatin1String("TRACK") && m.captured(5).toUpper() == QLatin1String("AUDIO"))
                || line.startsWith(QLatin1String("FILE "), Qt::CaseInsensitive))) {
            // The line stays in the list: a TRACK opens the next record, and a FILE goes to
            // DecodeBaseFileName first.
            if (record.TrackNum > 0)
                break;
            record.TrackNum = DecimalOrZero(m.captured(3));
            lines.removeFirst();
            consumed = true;
            continue;
        }
        if (m.hasMatch()) {
            // INDEX 02 and higher match neither key and are passed over further down.
            const QString key = (m.captured(1) + m.captured(2) + m.captured(3)).toUpper();
            if (key == QLatin1String("INDEX 01") || key == QLatin1String("INDEX 00")) {
                DecodeTime(key.endsWith(QLatin1String("01")) ? record.Index01 : record.Index00, m.captured(5));
                lines.removeFirst();
                consumed = true;
                continue;
            }
        }
        // No track has begun, so the line is a header line; false makes DecodeIndexFile drop it.
        if (record.TrackNum < 0)
            return false;
        if (line.startsWith(QLatin1String("TITLE "), Qt::CaseInsensitive))
            record.Title = TrackText(line, 6);
        else if (line.startsWith(QLatin1String("PERFORMER "), Qt::CaseInsensitive))
            record.Performer = TrackText(line, 10);
        else if (line.startsWith(QLatin1String("ISRC "), Qt::CaseInsensitive))
            record.ISRC = line.mid(5).trimmed();
        lines.removeFirst();
        consumed = true;
    }
    if (record.TrackNum > 0) {
        // Built only now because the title may stand anywhere within the track's lines.
        record.FileName = PieceFileName(mParams.OutPath, record.TrackNum, record.Title);
        // A piece starts at INDEX 01, so a track without a valid one cannot be cut and is not
        // listed.
        if (record.Index01.IsValid())
            mCuttedFiles.append(record);
    }
    return consumed;
}

void TCueToMultipleFiles::DecodeTime(TCueTime& time, QString text)
{
    static const QRegularExpression re(QStringLiteral("(\\d*)[:](\\d*)[:](\\d*)"));
    const QRegularExpressionMatch m = re.match(text);
    // On a mismatch `time` keeps its previous value, so a malformed INDEX 01 counts as absent.
    if (!m.hasMatch())
        return;
    // Minutes, seconds and frames of 1/75 second: 03:25:40 is 205 + 40/75, about 205.53 seconds.
    // Minutes are not folded into hours, and an empty field reads as 0.
    time.Min = DecimalOrZero(m.captured(1));
    time.Sec = DecimalOrZero(m.captured(2));
    time.Frames = DecimalOrZero(m.captured(3));
}
