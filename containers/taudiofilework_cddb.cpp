// Companion CDDB text files (xmcd form, as the CD metadata tool saves the
// body of each database "read" reply) and the mapping of a track tag record
// to ID3 frames.
//
// A reply looks like:
//   # xmcd
//   # Track frame offsets:
//   #       150
//   #       15000
//   # Disc length: 400 seconds
//   DISCID=1a02b403
//   DTITLE=Artist / Album
//   DYEAR=1999
//   DGENRE=Rock
//   TTITLE0=First
//   TTITLE1=Second

#include "containers/taudiofilework.h"

#include "containers/filework.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <limits>


namespace {

// Turns companion text files of KEY=value lines into album records, and a tag record into ID3
// frames. ReadMultiCDDB finds the files of a folder and passes each to ReadCDDBMetatags, which
// cuts keys from values with the two ParseFileInfo helpers and appends an album to
// mDomainAlbumData, the list that GetDomainAlbumData copies out. While reading it also adds
// album-level frames to mId3Frames, but only for ids not there yet, so earlier values win. These
// steps do nothing until mCreated is set. CopyChunkListDataToID3 stands apart and writes only to
// the caller's list.
bool HasFrame(const QList<TId3FrameDecoded>& frames, const QString& id)
{
    for (const TId3FrameDecoded& frame : frames)
        if (frame.Id == id)
            return true;
    return false;
}

// Appends without looking for a frame of the same id, so callers ask HasFrame first to keep one
// frame per id.
void AppendTextFrame(QList<TId3FrameDecoded>& frames, const QString& id, const QString& text)
{
    TId3FrameDecoded frame;
    frame.Id = id;
    frame.Text = text;
    frames.append(frame);
}

QString StripQuotes(QString value)
{
    // Trimming comes first, or a blank before the quote would hide it. At most one quote goes from
    // each end, and blanks inside the quotes stay. A lone quote gives an empty string.
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('\'')))
        value.remove(0, 1);
    if (value.endsWith(QLatin1Char('\'')))
        value.chop(1);
    return value;
}

} // namespace

bool TAudioFileWork::CopyChunkListDataToID3(QList<TId3FrameDecoded>& frames, TAudioMetatags tags)
{
    // The result replaces whatever the caller's list held.
    frames.clear();
    // The entries refer to fields of the by-value parameter, which outlives the table, so no
    // string is copied to build it.
    const struct {
        const char* id;
        const QString& text;
    } map[] = {
        {"TALB", tags.Album},          {"TPE1", tags.Performer},     {"TIT2", tags.Title},
        {"TSRC", tags.Isrc},           {"TRCK", tags.TrackNumber},   {"TYER", tags.Year},
        {"TCON", tags.Genre},          {"TCOP", tags.Rights},        {"TIT3", tags.Subtitle},
        {"TPE2", tags.AlbumPerformer}, {"TPUB", tags.Publisher},     {"TCOM", tags.Composer},
        {"TPE3", tags.Conductor},      {"TIT1", tags.ContentGroup},  {"TPOS", tags.PartOfSet},
        {"TKEY", tags.InitialKey},     {"TBPM", tags.Bpm},           {"TLAN", tags.Language},
        {"TSSE", tags.EncoderSettings}, {"TENC", tags.EncodedBy},
    };
    for (const auto& entry : map) {
        if (entry.text.isEmpty())
            continue;
        TId3FrameDecoded frame;
        frame.Id = QLatin1String(entry.id);
        frame.Text = entry.text.trimmed();
        // Encoding 3 is UTF-8, which ID3v2.4 allows. EncodeId3Tag changes it to 1 when it writes
        // the iTunes-compatible form.
        frame.TextEncoding = 3;
        frames.append(frame);
    }
    return true;
}

bool TAudioFileWork::ReadMultiCDDB(QString audioFile, QString cddbFile)
{
    // Only the folder of this path is used: the file named here need not exist or match the
    // pattern below.
    const QString reference = cddbFile.isEmpty() ? ChangeFileExt(audioFile, QStringLiteral("cddb")) : cddbFile;
    const QString folder = QFileInfo(reference).absolutePath();
    QList<QString> names;
    FindFiles(names, folder, QStringLiteral("audio*.cddb"));
    // Each file gets its own album record, but all share mId3Frames, so the first file that
    // supplies a year, genre or album title decides that frame. Finding no file still counts as
    // success.
    for (const QString& name : names)
        ReadCDDBMetatags(folder + QLatin1Char('/') + name);
    return true;
}

// Cuts out the key and the first equals sign and returns what is left, so "DYEAR=1999" becomes
// "=1999" and then "1999". A missing key, a missing equals sign and an empty value all come back
// as an empty string, which callers take as "not this key".
QString TAudioFileWork::ParseFileInfoStr(QString line, QString key)
{
    const qsizetype at = line.indexOf(key);
    if (key.isEmpty() || at < 0)
        return QString();
    line.remove(at, key.size());
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    line.remove(equals, 1);
    return StripQuotes(line);
}

// Splits a numbered title line: "TTITLE12=Name" loses its first six characters, the equals sign is
// then at 2, the index is 12 and the value "Name". The index is -1 whenever the line cannot be
// parsed. A line with a number but no title still sets the index, so the caller must check the
// value too.
QString TAudioFileWork::ParseFileInfoTTitleStr(QString line, int& index)
{
    index = -1;
    const qsizetype at = line.indexOf(QLatin1String("TTITLE"));
    if (at < 0)
        return QString();
    line.remove(at, 6);
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Zero means that no digits stand between the key and the equals sign.
    if (equals <= 0)
        return QString();
    bool ok = false;
    const int number = line.left(equals).toInt(&ok, 10);
    if (!ok)
        return QString();
    index = number;
    return StripQuotes(line.mid(equals + 1));
}

bool TAudioFileWork::GetDomainAlbumData(QList<TDomainAlbumData>& list)
{
    if (!mCreated)
        return false;
    // On failure the caller's list stays as it was; on success it gets a copy that later reads do
    // not change.
    list = mDomainAlbumData;
    return true;
}

// Reads one file in a single pass and collects everything in a local record. The performer split,
// the sorting and the final track numbers wait until the last line, because titles may be
// continued and tracks may come in any order.
void TAudioFileWork::ReadCDDBMetatags(QString path)
{
    if (!mCreated)
        return;
    if (path.isEmpty())
        path = mParams.CDDBFile.isEmpty() ? ChangeFileExt(mParams.FileName, QStringLiteral("cddb")) : mParams.CDDBFile;
    Log(QStringLiteral("Read .CDDB '") + path + QStringLiteral("' (") + mParams.CDDBFile + QLatin1Char(')'));
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;

    TDomainAlbumData entry;
    // Offsets are in CD frames, 75 to the second; lengths are in seconds, and entry i belongs to
    // track index i.
    QList<int> offsets;
    QList<float> lengths;
    // Track index -> its place in entry.Tracks: a file of many TTITLE lines
    // (a hostile one beside a folder of audio files) is read in linear time.
    QHash<int, qsizetype> trackPlaces;
    bool offsetsMode = false;
    bool titleSeen = false;

    // Lines longer than 4,095 bytes arrive in pieces, as the reply format
    // allows continued keys anyway.
    char buffer[4096];
    for (;;) {
        const qint64 got = file.readLine(buffer, sizeof(buffer));
        if (got < 0)
            break;
        // The text ends at the first zero byte, and the search for it never goes beyond the bytes
        // just read.
        QString line = QString::fromUtf8(buffer, static_cast<qsizetype>(qstrnlen(buffer, static_cast<size_t>(got))));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        line = line.trimmed();
        Log(path + QStringLiteral(" > ") + line);

        if (line == QLatin1String("# Track frame offsets:")) {
            offsetsMode = true;
            continue;
        }
        if (line.startsWith(QLatin1String("# Disc length:"))) {
            QString rest = line;
            rest.remove(QLatin1String("# Disc length:"));
            rest.remove(QLatin1String("seconds"));
            bool ok = false;
            const int discLength = rest.trimmed().toInt(&ok, 10);
            // The disc length line ends the offset list even when its number cannot be read.
            offsetsMode = false;
            // Only the first disc length counts: each further one would
            // append every length again.
            if (ok && !offsets.isEmpty() && lengths.isEmpty()) {
                // In 64 bits: the difference of two hostile offsets overflows int.
                for (qsizetype i = 1; i < offsets.size(); ++i)
                    lengths.append(static_cast<float>(qint64(offsets[i]) - offsets[i - 1]) / 75.0f);
                lengths.append(static_cast<float>(discLength) - static_cast<float>(offsets.last()) / 75.0f);
            }
            continue;
        }
        if (offsetsMode) {
            line.remove(QLatin1Char('#'));
            line = line.trimmed();
            bool ok = false;
            const int offset = line.toInt(&ok, 10);
            // Lines of the block that hold no number, such as a bare "#", add nothing, so they do
            // not shift the track indexes.
            if (ok)
                offsets.append(offset);
        }

        QString value = ParseFileInfoStr(line, QStringLiteral("DTITLE"));
        if (!value.isEmpty()) {
            // A long title may continue over several DTITLE lines: "Artist / Al" and "bum" join to
            // "Artist / Album". The split at the slash therefore has to wait for the end of the
            // file.
            if (titleSeen)
                entry.Album += value;
            else if (entry.Album.isEmpty())
                entry.Album = value;
            titleSeen = true;
            continue;
        }
        value = ParseFileInfoStr(line, QStringLiteral("DISCID"));
        if (!value.isEmpty()) {
            if (entry.DiscId.isEmpty())
                entry.DiscId = value;
            continue;
        }
        value = ParseFileInfoStr(line, QStringLiteral("DYEAR"));
        if (!value.isEmpty()) {
            if (entry.Year.isEmpty())
                entry.Year = value;
            // The record keeps this file's own year, while the frame list may already hold one
            // from elsewhere, which then stays.
            if (!HasFrame(mId3Frames, QStringLiteral("TYER")))
                AppendTextFrame(mId3Frames, QStringLiteral("TYER"), value);
            continue;
        }
        value = ParseFileInfoStr(line, QStringLiteral("DGENRE"));
        if (!value.isEmpty()) {
            if (entry.Genre.isEmpty())
                entry.Genre = value;
            if (!HasFrame(mId3Frames, QStringLiteral("TCON")))
                AppendTextFrame(mId3Frames, QStringLiteral("TCON"), value);
            continue;
        }
        if (line.left(6) == QLatin1String("TTITLE")) {
            int index = -1;
            value = ParseFileInfoTTitleStr(line, index);
            // The track number is index + 1 and must stay an int.
            if (value.isEmpty() || index < 0 || index == std::numeric_limits<int>::max())
                continue;
            // Place 0 is a real track, so -1 stands for an index not seen yet.
            const qsizetype existing = trackPlaces.value(index, -1);
            if (existing >= 0) {
                entry.Tracks[existing].Title += value;
                // The piece, not the whole title: a title continued over
                // many lines would make the log grow with their square.
                Log(QStringLiteral("Read AUDIO.CDDB '") + path + QStringLiteral("' TrackNum=")
                    + QString::number(existing) + QStringLiteral(" '") + value + QStringLiteral("' Appended=0"));
            } else {
                // The current size is the place the new track will take, so it must be read before
                // the append.
                trackPlaces.insert(index, entry.Tracks.size());
                TAudioMetatags track;
                track.TrackNumber = QString::number(index + 1);
                track.Title = value;
                // Looked up by track index, not by place in the list. The duration is -1 when no
                // length is known, as when the title comes before the disc length line.
                track.Duration = index < lengths.size() ? lengths[index] : -1.0f;
                entry.Tracks.append(track);
                Log(QStringLiteral("Read AUDIO.CDDB '") + path + QStringLiteral("' TrackNum=") + track.TrackNumber
                    + QStringLiteral(" '") + value + QStringLiteral("' Appended=1"));
            }
        }
    }
    file.close();

    bool split = false;
    if (entry.Performer.isEmpty() && entry.Album.contains(QLatin1Char('/'))) {
        const QStringList parts = entry.Album.split(QLatin1Char('/'));
        if (parts.size() >= 2) {
            const QString performer = parts[0].trimmed();
            QString album = parts[1];
            while (album.startsWith(QLatin1Char(' ')))
                album.remove(0, 1);
            // Both sides must hold text, or the title stays whole: "/ Album" is not split.
            if (!performer.isEmpty() && !album.isEmpty()) {
                for (qsizetype i = 2; i < parts.size(); ++i)
                    album += parts[i];
                entry.Performer = performer;
                entry.Album = album;
                split = true;
            }
        }
    }
    // Runs after the split, so the frame holds the album title without the performer.
    if (!entry.Album.isEmpty() && !HasFrame(mId3Frames, QStringLiteral("TALB")))
        AppendTextFrame(mId3Frames, QStringLiteral("TALB"), entry.Album);
    if (split && !HasFrame(mId3Frames, QStringLiteral("TPE2")))
        AppendTextFrame(mId3Frames, QStringLiteral("TPE2"), entry.Performer);

    // Sorting makes the places in trackPlaces stale, so it must follow the last title line.
    entry.SortTracks();
    const QString total = QString::number(entry.Tracks.size());
    for (TAudioMetatags& track : entry.Tracks) {
        // The total is known only now; the first of two tracks becomes "1/2".
        track.TrackNumber = QString::number(track.GetTrackNum()) + QLatin1Char('/') + total;
        Log(QStringLiteral("Tracks from AUDIO.CDDB TrackNum='") + track.TrackNumber + QStringLiteral("' TrackName='")
            + track.Title + QStringLiteral("' Album=") + entry.Album + QStringLiteral(" Album performer=")
            + entry.Performer);
    }
    // Without an album title the record and its tracks are dropped, but year and genre frames
    // added above remain.
    if (!entry.Album.isEmpty())
        mDomainAlbumData.append(entry);
}
