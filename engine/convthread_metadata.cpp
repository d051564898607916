// Tag collection of the worker that the metadata subsystem owns: the CD
// path tags, the input decoder's tag file and picture, merging, cover
// pictures beside the source, the tag dump; and the output naming template.
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/tmetadataaccess.h"
#include "engine/decodertagfile.h"
#include "engine/logsafetext.h"
#include "platform/iscdfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMutexLocker>

namespace {

// Formats a picture frame can name (MIME type) and Qt can encode keep
// their form; any other picture (BMP, and GIF where Qt has no GIF writer)
// is stored as PNG, so a frame never ends up without its bytes.
QString StoredPictureFormat(const QString& extension)
{
    const QString ext = extension.toLower();
    static const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    const bool named = ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png")
                       || ext == QLatin1String("gif") || ext == QLatin1String("tiff");
    // The result is in lower case, so "JPG" gives "jpg", while "bmp" fails the name test and gives
    // "png". SetPictureTag compares it with the format it had to log a change of form.
    return named && writable.contains(ext.toLatin1()) ? ext : QStringLiteral("png");
}

// The language bytes of a dump line: each as the character of its code,
// then "(H" and each as "%02x" of the signed byte with a bar, then ")".
QString DumpLanguage(const char (&language)[3])
{
    QString text;
    for (char c : language)
        text += QChar(static_cast<unsigned char>(c));
    text += QStringLiteral("(H");
    // Going through signed char extends the sign: byte 0xE9 prints as "ffffffe9", while "eng"
    // comes out whole as "eng(H65|6e|67|)".
    for (char c : language)
        text += QString::asprintf("%02x", static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(c))))
                + QLatin1Char('|');
    return text + QLatin1Char(')');
}

} // namespace

// Fills the mCD fields from the path alone: the folder name is the disc, the file name holds
// number and title. A false result leaves the fields as they were. MetadataFromFileNameToID3 later
// turns them into frames.
bool TConvThread::GetMatatagsFromInFile()
{
    QString fileIn;
    {
        // The lock covers just the copy, so the folder search below does not hold up other users
        // of mParams.
        QMutexLocker lock(&mParamsMutex);
        fileIn = mParams.FileIn;
    }
    // The tracks of a disc are the files of a CD volume folder (no deeper).
    if (!IsFileFromCD(fileIn))
        return false;
    const QFileInfo info(fileIn);
    if (info.suffix().compare(QLatin1String("aiff"), Qt::CaseInsensitive) != 0)
        return false;
    mCDDiscName = QFileInfo(info.absolutePath()).fileName();
    QString name = info.fileName();
    name.remove(QStringLiteral(".aiff"));
    // "12 Blue Sky.aiff" gives the words "12", "Blue", "Sky": number "12", title "Blue Sky".
    // split() returns at least one word, so first() has something to return even for an empty
    // name.
    const QStringList words = name.split(QLatin1Char(' '));
    mCDTrackNum = words.first().left(2);
    QString title;
    // While the title is still empty the next word replaces it, so extra blanks after the number
    // add nothing in front. A name without a blank leaves the title empty, and
    // MetadataFromFileNameToID3 then writes no frames.
    for (qsizetype i = 1; i < words.size(); ++i)
        title = title.isEmpty() ? words.at(i) : title + QLatin1Char(' ') + words.at(i);
    mCDTrackName = title;
    QList<QString> tracks;
    FindFiles(tracks, info.absolutePath(), QStringLiteral("*.aiff"));
    // The number of .aiff files found in the folder stands for the disc's track total, the part
    // after the slash in TRCK.
    mCDTracksCount = QString::number(tracks.size());
    return true;
}

bool TConvThread::MetadataFromFileNameToID3(QList<TAudioFileWork::TId3FrameDecoded>& frames)
{
    // Disc, title and number are needed together; with one of them missing, no frame is touched.
    if (mStop || mCDDiscName.isEmpty() || mCDTrackName.isEmpty() || mCDTrackNum.isEmpty())
        return false;
    SetStringTag(frames, QStringLiteral("TALB"), mCDDiscName, QString(), 3, true);
    SetStringTag(frames, QStringLiteral("TIT2"), mCDTrackName, QString(), 3, true);
    QString track = mCDTrackNum;
    // The total is added only when known: "03" with 12 files gives "03/12", without a total just
    // "03".
    if (!mCDTracksCount.isEmpty() && mCDTracksCount != QLatin1String("0"))
        track += QLatin1Char('/') + mCDTracksCount;
    SetStringTag(frames, QStringLiteral("TRCK"), track, QString(), 3, true);
    return true;
}

// Without a decoder tag file the CD path tags are used instead, and mArtworkFile is not looked at.
// Once a tag file is named the result is true, even if that file does not open or the picture
// cannot be added.
bool TConvThread::MetadataFileToID3(QList<TAudioFileWork::TId3FrameDecoded>& frames)
{
    if (mStop || mMetadataFile.isEmpty())
        return MetadataFromFileNameToID3(frames);
    QFile file(mMetadataFile);
    if (file.open(QIODevice::ReadOnly)) {
        // read(n) sets n bytes aside first: ask only for what the file holds.
        const QByteArray bytes = file.read(qBound(qint64(0), file.size(), kDecoderTagFileMaxBytes));
        // Bytes left over mean the file is larger than the limit or grew after its size was taken;
        // what was read is still used.
        if (!file.atEnd())
            Log(QStringLiteral("Decoder metadata file read in part, ") + QString::number(bytes.size())
                + QStringLiteral(" bytes (") + LogSafeText(mMetadataFile) + QStringLiteral(")"));
        // Overwriting lets the decoder's text replace a frame of the same id already in the list.
        // SetStringTag skips empty text, so an empty decoder value does not wipe an existing one.
        for (const TDecoderFrameText& tag : DecoderTagFrames(ReadDecoderTagFile(bytes), mCDDiscName))
            SetStringTag(frames, tag.FrameId, tag.Text, QString(), 3, true);
    }
    if (!mArtworkFile.isEmpty() && QFileInfo(mArtworkFile).isFile()) {
        // The decoder copies the picture's bytes as they are, whatever
        // the file's extension says.
        QImage picture;
        for (const char* format : {"JPG", "JPEG", "BMP", "PNG"})
            if (picture.load(mArtworkFile, format))
                break;
        // `same` points into `frames` or mMetadata, so it must be used before either list changes.
        // The branch that appends runs only when it is null.
        TAudioFileWork::TId3FrameDecoded* same = nullptr;
        if (!picture.isNull())
            same = SamePicture(frames, mArtworkFile, picture);
        if (same == nullptr && !picture.isNull())
            same = SamePicture(mMetadata, mArtworkFile, picture);
        if (picture.isNull()) {
            Log(QStringLiteral("Decoder picture not added: no picture format loads it (")
                + LogSafeText(mArtworkFile) + QStringLiteral(")"));
        } else if (same != nullptr) {
            // The decoder's picture is one the input's own tags already
            // gave: kept once, as it was stored. The decoder offers it as
            // the cover, so with no front cover among the job's pictures it
            // becomes that.
            const auto hasFront = [](const QList<TAudioFileWork::TId3FrameDecoded>& list) {
                for (const TAudioFileWork::TId3FrameDecoded& f : list)
                    if (f.Id == QLatin1String("APIC") && f.PictureType == 3)
                        return true;
                return false;
            };
            // Type 3 is the front cover in ID3. Both lists are asked, because promoting this
            // picture while the other list holds a front cover would give the job two.
            if (!hasFront(frames) && !hasFront(mMetadata))
                same->PictureType = 3;
            Log(QStringLiteral("Decoder picture is the input's own, kept once (") + LogSafeText(mArtworkFile)
                + QStringLiteral(")"));
        } else {
            TAudioFileWork::TId3FrameDecoded frame;
            if (frame.SetPixmap(&picture, StoredPictureFormat(QFileInfo(mArtworkFile).suffix()), 3))
                frames.append(frame);
            else
                Log(QStringLiteral("Decoder picture not added: it cannot be encoded (")
                    + LogSafeText(mArtworkFile) + QStringLiteral(")"));
        }
    }
    return true;
}

// Looks for the picture among the APIC frames, first by stored bytes, then by decoded pixels. The
// returned pointer aims into `frames` and is void once that list is changed; null means no match.
TAudioFileWork::TId3FrameDecoded* TConvThread::SamePicture(QList<TAudioFileWork::TId3FrameDecoded>& frames,
                                                            const QString& pictureFile, const QImage& picture)
{
    QFile file(pictureFile);
    // An unreadable file leaves `bytes` empty. Frames with an empty payload are skipped below, so
    // the two cannot be taken for equal, and the pixel comparison still works.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Both sides are brought to one pixel format, otherwise a palette PNG and a 32-bit copy of the
    // same picture would differ by format alone. This side is converted once, outside the loop.
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    for (TAudioFileWork::TId3FrameDecoded& frame : frames) {
        if (frame.Id != QLatin1String("APIC"))
            continue;
        const QByteArray payload = frame.PayloadBytes();
        if (payload.isEmpty())
            continue;
        if (payload == bytes)
            return &frame;
        // The same picture stored in another form.
        QImage other;
        // The size test comes first and spares the conversion for pictures that cannot match.
        if (other.loadFromData(payload) && other.size() == picture.size()
            && other.convertToFormat(QImage::Format_ARGB32) == pixels)
            return &frame;
    }
    return nullptr;
}

// Merges `src` into `dst` with different winners: a text already in `dst` stays, while a picture
// from `src` replaces the one of the same type. With TIT2 "A" in `dst` and "B" in `src` the result
// is "A"; were the target without text and data, it would be "B". Frames without a counterpart are
// appended, and later `src` frames are matched against those too.
bool TConvThread::SyncMetadataID3(QList<TAudioFileWork::TId3FrameDecoded>& dst,
                                  QList<TAudioFileWork::TId3FrameDecoded> src)
{
    if (mStop)
        return false;
    for (const TAudioFileWork::TId3FrameDecoded& frame : src) {
        bool decided = false;
        for (TAudioFileWork::TId3FrameDecoded& target : dst) {
            if (target.Id != frame.Id)
                continue;
            if (target.Id == QLatin1String("APIC")) {
                // Another picture type is another picture.
                if (target.PictureType != frame.PictureType)
                    continue;
                target.CopyContent(frame);
            } else if (!frame.Text.isEmpty() && target.Text.isEmpty() && target.DataSize == 0) {
                target.CopyContent(frame);
            }
            // Set even when nothing was copied: the counterpart exists, and appending the frame as
            // well would give a second one with the same id.
            decided = true;
            break;
        }
        if (!decided)
            dst.append(frame);
    }
    return true;
}

// Only the first frame with the id is changed, and then only its text; description and encoding
// apply to a new frame. True means a frame with this id is present, even if its old text was kept;
// false means the id or the text was blank after trimming.
bool TConvThread::SetStringTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString id, QString text,
                               QString description, char encoding, bool overwrite)
{
    id = id.trimmed();
    text = text.trimmed();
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
    // The cast makes a passed -1 compare as 255 whether char is signed or not; it is stored as 1.
    frame.TextEncoding = static_cast<unsigned char>(encoding) == 255 ? 1 : encoding;
    frames.append(frame);
    return true;
}

// An absent frame and a frame with empty text both give an empty string, so a caller cannot tell
// them apart by isEmpty().
QString TConvThread::GetStringTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString id)
{
    for (const TAudioFileWork::TId3FrameDecoded& frame : frames)
        if (frame.Id == id)
            return frame.Text;
    return QString();
}

// For "/m/cover.bmp" with base name "cover" it tries "/m/cover.jpg", then "/m/cover.jpeg" and so
// on. The first file that exists ends the search, loadable or not.
bool TConvThread::CheckPicFileWithAllowableExts(QImage& picture, QString& format, QString path, QString baseName)
{
    const QString stem = QFileInfo(path).absolutePath() + QLatin1Char('/') + baseName + QLatin1Char('.');
    for (const char* ext : {"jpg", "jpeg", "png", "gif", "tiff"}) {
        const QString candidate = stem + QLatin1String(ext);
        if (!QFileInfo(candidate).isFile())
            continue;
        const QImage image(candidate);
        // A file that does not load leaves `picture` as the caller passed it while the result is
        // still true, which is why SetPictureTag also tests isNull().
        if (!image.isNull())
            picture = image;
        format = QLatin1String(ext);
        return true;
    }
    return false;
}

bool TConvThread::SetPictureTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString sourcePath,
                                char pictureType)
{
    bool pickUp = false;
    QString fileIn;
    {
        QMutexLocker lock(&mParamsMutex);
        pickUp = mParams.PickUpArtworkFile;
        // This copy is already made fit for the log and serves only the messages, not file access.
        fileIn = LogSafeText(mParams.FileIn);
    }
    const QString tail = QStringLiteral(" (") + fileIn + QStringLiteral(")");
    Log(QStringLiteral("Metadata art set") + tail);
    if (pickUp) {
        static const QList<QString> names{"folder.bmp", "folder.png", "folder.jpg", "folder.jpeg",
                                          "cover.bmp",  "cover.png",  "cover.jpg",  "cover.jpeg",
                                          "front.bmp",  "front.png",  "front.jpg",  "front.jpeg"};
        QList<QString> found;
        if (FindFileMaskWithNestedDirs(found, QFileInfo(sourcePath).absolutePath(), names, 1))
            return false;
        Log(QStringLiteral("Metdata arts 1") + tail);
        // With pick-up on and no file found the method ends here, without asking `frames` for a
        // picture it already holds.
        if (found.isEmpty())
            return false;
        Log(QStringLiteral("Metdata arts 2") + tail);
        // Each found name in turn: its base name with the picture
        // extensions first, then the found file itself; the first picture
        // that loads is the cover.
        for (const QString& path : found) {
            QImage picture;
            QString format;
            if (!CheckPicFileWithAllowableExts(picture, format, path, QFileInfo(path).completeBaseName())
                || picture.isNull()) {
                // This is how "folder.bmp" with no sibling such as "folder.jpg" gets loaded, since
                // CheckPicFileWithAllowableExts does not try bmp. The suffix is put in lower case
                // so that it can be compared with the stored format.
                picture = QImage(path);
                format = QFileInfo(path).suffix().toLower();
            }
            if (picture.isNull()) {
                Log(QStringLiteral("Cover picture does not load '") + LogSafeText(path) + QStringLiteral("'"));
                continue;
            }
            Log(QStringLiteral("Metdata arts 3") + tail);
            Log(QStringLiteral("Metdata arts 4") + tail);
            const QString stored = StoredPictureFormat(format);
            if (stored != format)
                Log(QStringLiteral("Cover picture '") + LogSafeText(path) + QStringLiteral("' stored as ")
                    + stored.toUpper());
            TAudioFileWork::TId3FrameDecoded frame;
            if (!frame.SetPixmap(&picture, stored, pictureType)) {
                Log(QStringLiteral("Cover picture cannot be encoded '") + LogSafeText(path) + QStringLiteral("'"));
                continue;
            }
            // A picture already in the list is not added again, but the result is still true
            // because the cover is there.
            if (!TMetadataFileAccess::PresentDuplicatedMetadata(frames, frame))
                frames.append(frame);
            return true;
        }
    }
    // Reached with pick-up off, or when none of the found files gave a picture that loads and
    // encodes. A picture of the wanted type already in the tags then counts as success.
    for (TAudioFileWork::TId3FrameDecoded& frame : frames) {
        if (frame.Id != QLatin1String("APIC") || frame.PictureType != pictureType)
            continue;
        Log(QStringLiteral("Metdata arts 5") + tail);
        if (frame.DataSize == 0) {
            const QImage none;
            frame.SetPixmap(&none, QStringLiteral("jpg"), 0);
        }
        return true;
    }
    return false;
}

// Writes one line per frame, with tag text passed through LogSafeText. A picture shows up as its
// address and size, not its content. The single-byte numbers go through signed char, so 255 is
// printed as -1 on each platform.
void TConvThread::LogDisplayMetadata(QList<TAudioFileWork::TId3FrameDecoded> frames, QString label,
                                     QString fileName)
{
    const QString file = LogSafeText(fileName);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const TAudioFileWork::TId3FrameDecoded& frame = frames.at(i);
        const QString body =
            QStringLiteral("FN=") + LogSafeText(frame.Id) + QStringLiteral(" FV=") + LogSafeText(frame.Text)
            + QStringLiteral(" D=") + LogSafeText(frame.Description) + QStringLiteral(" LG=")
            + LogSafeText(DumpLanguage(frame.Language)) + QStringLiteral(" ENC=")
            + QString::number(static_cast<int>(static_cast<signed char>(frame.TextEncoding)))
            + QStringLiteral(" PICT=") + QString::number(static_cast<int>(static_cast<signed char>(frame.PictureType)))
            + QStringLiteral(" BUF=") + QString::number(reinterpret_cast<quintptr>(frame.Data))
            + QStringLiteral(" BUFS=") + QString::number(static_cast<unsigned int>(frame.DataSize))
            + QStringLiteral(" MIME=") + LogSafeText(frame.MIME) + QStringLiteral(" H=")
            + QString::number(static_cast<unsigned int>(frame.PictureHeight)) + QStringLiteral(" W=")
            + QString::number(static_cast<unsigned int>(frame.PictureWidth));
        Log(label + QLatin1Char('(') + QString::number(i) + QStringLiteral(") [") + body + QStringLiteral("] '")
            + file + QLatin1Char('\''));
    }
}

namespace {

// Path pieces taken as plain text: tag text may hold any code, which the
// file-info classes refuse.
QString NamingFileName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString NamingFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/m/a.wav" gives "/m", "/a.wav" keeps the root "/", and a bare "a.wav" gives an empty
    // folder.
    return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString NamingSuffix(const QString& path)
{
    const QString name = NamingFileName(path);
    // The last dot divides the name, here and in NamingCompleteBaseName: "a.b.flac" is "a.b" plus
    // "flac", and ".flac" is an empty base plus "flac".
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
    // Callers subtract the extension's length from their limit, so the number can arrive at zero
    // or below.
    if (maxBytes <= 0)
        return QString();
    if (NamingByteLen(s) <= maxBytes)
        return s;
    int bytes = 0;
    qsizetype i = 0;
    // With a limit of 2 bytes in UTF-8, "aéb" gives "a": the "é" needs two more bytes and would
    // make 3.
    while (i < s.size()) {
        // A surrogate pair is measured and taken as one step, since half of it does not encode to
        // a valid name.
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
    // With no extension, or nothing in front of the dot, there is no stem to shorten, so the name
    // is cut as a whole.
    if (ext.isEmpty() || stem.isEmpty())
        return NamingCutToBytes(name, maxBytes);
    // The 1 is the dot: a 256-byte stem with ".wav" and a limit of 255 is cut to 251, which makes
    // 255 in all.
    return NamingCutToBytes(stem, maxBytes - NamingByteLen(ext) - 1).trimmed()
           + QLatin1Char('.') + ext;
}

// Linux refuses longer names outright, whatever the path budget says.
constexpr int NamingNameMax = 255;

// The order is shared with values[] in SetPathByTemplate, and the loop there counts to 9, so a new
// macro has to go into all three. The closing "%" keeps one macro from being the start of another,
// so "%tracknum%" does not match inside "%tracknumm%".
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
    // A caller that passes a suffix sets its own spacing; this trim would take the last blank from
    // a value such as "03 - ".
    if (suffix.isEmpty())
        value = value.trimmed();
    path.replace(macro, value + suffix);
}

// Builds the output path below the folder of `path` and keeps that path's extension. An empty
// template or a refusal returns `path` unchanged; on a refusal the reason goes to `refusal`, which
// may be null. `kit` is a copy, so the changes made to it stay here.
QString TConvThread::SetPathByTemplate(QString templ, QString path, TMetadataKit kit, QString* refusal)
{
    if (templ.isEmpty())
        return path;
    for (QString* v : {&kit.Performer, &kit.Year, &kit.Album, &kit.TrackNum, &kit.TrackName, &kit.TrackPerformer})
        *v = TAudioFileWork::RemoveLastDotAndTrim(*v);

    // Takes the year out of a full date: "2004-05-17" and "17-05-2004" both give "2004". The first
    // part of four characters decides; if it is no number, the text stays as it was.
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
    // "3/12" becomes "3" and then "03", while "12" stays. An empty number stays empty, so
    // "%tracknum%" vanishes from the name.
    if (track.contains(QLatin1Char('/')))
        track = track.section(QLatin1Char('/'), 0, 0).trimmed();
    track = track.trimmed();
    if (track.size() == 1)
        track.prepend(QLatin1Char('0'));

    QString root = NamingFolder(path);
    if (!QDir::isAbsolutePath(root))
        root = QDir::current().absoluteFilePath(root);
    // The joins below add their own slash, so a trailing one is dropped, except where the root is
    // "/" itself.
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
    // Entry m belongs to NamingMacros[m]. A missing performer, year or album leaves a plain word,
    // a missing title the output's base name, a missing source name "_". The two entries that join
    // " - " to the number test `track` first, because the joined text is never empty.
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
    // With album "Blue", track 3 and title "Sky", "%album%\%tracknum% %trackname%" becomes
    // "Blue/03 Sky". A "%" that starts no known macro is copied as it is.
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
    // With the limits 255 and 1024 this is 769: the bytes left for root and folders once a
    // full-length name is set aside.
    const int budget = kit.MaxPathLen - kit.MaxNameLen;
    const QString name = NamingFileName(composed);
    QString result = composed;
    if (!kit.DontLimitPathLen && (NamingByteLen(name) >= n || NamingByteLen(composed) >= budget)) {
        QString newName = NamingCompleteBaseName(composed);
        // For n = 255 and "flac" the stem is cut to 249; with the dot and extension the name has
        // 254 bytes, just under the limit tested above.
        if (NamingByteLen(name) >= n)
            newName = NamingCutToBytes(newName, n - NamingByteLen(ext) - 2);
        newName = newName.trimmed() + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        // Only the name was too long here, so the folders stay whole.
        if (NamingByteLen(composed) < budget) {
            result = NamingFolder(composed) + QLatin1Char('/') + newName;
        } else {
            // The 2 stands for the slashes around the rebuilt folders. A 100-byte root leaves 667:
            // at most 769 bytes up to the name, 1023 with a 254-byte name. With room below 3 the
            // composed path goes on unshortened.
            const int room = budget - NamingByteLen(root) - 2;
            if (room >= 3) {
                QStringList parts = filled.split(QLatin1Char('/'));
                // The last part is the file name, which `newName` replaces.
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
                // The cut above counts bytes of the joined folders and can end right behind a
                // slash.
                if (rebuilt.endsWith(QLatin1Char('/')))
                    rebuilt.chop(1);
                rebuilt = rebuilt.trimmed();
                // A template without folders leaves `rebuilt` empty and two slashes in a row here;
                // SkipEmptyParts below drops the empty piece.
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
        // This limit holds even with DontLimitPathLen set. The last part is the file name and
        // keeps its extension; folder names are simply cut.
        if (NamingByteLen(part) > NamingNameMax)
            part = i + 1 == parts.size() ? NamingCutFileName(part, NamingNameMax)
                                         : NamingCutToBytes(part, NamingNameMax).trimmed();
        // Tested after the cut, because cutting and trimming can leave nothing. A template such as
        // "..\x" ends as "_/x" below the root instead of climbing out of it.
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

// Settles mFileOutName and returns it. The template takes the folder of the current mFileOutName
// as its root, so a second call builds on the first: "%album%\%trackname%" turns "/out/a.wav" into
// "/out/Blue/Sky.wav", and once more into "/out/Blue/Blue/Sky.wav".
QString TConvThread::GetTempWavOutFileName(QString albumPerformer, QString year, QString album, int trackNum,
                                           QString trackName, QString trackPerformer)
{
    QMutexLocker lock(&mParamsMutex);
    // A merged file holds the whole album, so the album title takes the place of the track name,
    // and the number is left empty further down.
    if (mParams.Merge && !album.isEmpty())
        trackName = TAudioFileWork::RemoveLastDotAndTrim(album);
    trackName = TAudioFileWork::NormalizeForFileName(trackName).trimmed();
    const QString originalExt = QFileInfo(mParams.FileInOriginal).suffix().toLower().trimmed();
    const bool fromImage = originalExt == QLatin1String("iso");
    const bool fromCue = originalExt == QLatin1String("cue");
    // Moves the output beside the disc image under the same file name. This comes before the
    // template, which then builds its folders there, and it applies even when no template is used.
    if (mParams.ExtractFileToISODir && fromImage)
        mFileOutName = QFileInfo(mParams.FileInOriginal).absolutePath() + QLatin1Char('/')
                       + QFileInfo(mFileOutName).fileName();
    const bool merge = mParams.Merge;
    const bool apply = mParams.ReNameLastDirsArtistAlbum;
    const bool dontLimit = mParams.DontLimitPathLen;
    const QString templ = mParams.FileNameTemplate;
    // For an image or a cue sheet, "%sourfilename%" gives the name of that original, not of the
    // piece being converted.
    const QString source = (fromImage || fromCue) ? mParams.FileInOriginal : mParams.FileIn;
    // What is needed from mParams has been copied by now, so naming, logging and folder making run
    // without the lock.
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
    // On a refusal the call returns the name it was given, so mFileOutName stays usable and only
    // the log tells of it.
    mFileOutName = SetPathByTemplate(templ, mFileOutName, kit, &refusal);
    if (!refusal.isEmpty())
        Log(QStringLiteral("Output name kept: ") + refusal);
    // The template may have added folders, which must exist before a file can be created in them.
    MakeOutputFolder(QFileInfo(mFileOutName).absolutePath());
    return mFileOutName;
}
