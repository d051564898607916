// Tag writing into FLAC files: five text tags and a 600 x 600 JPEG front
// cover written into many copies of a 30 s FLAC file, by
// TFLACMetadataFileAccess::WriteMetadata and by metaflac, once into files
// with padding room for the tags (in place) and once into files without
// (libFLAC and metaflac rewrite the file). Wall-clock times of whole runs,
// file I/O included; the copies are made before each timed run.
//
// Usage: bench_flactags [files [seconds]]   (defaults: 200 files of 30 s)
#include "containers/tflacmetadatafileaccess.h"

#include "bench/common/benchargs.h"
#include "bench/common/runtool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using bench::Run;

// Sets only the identifier and the text; the other fields keep what the frame's constructor gave
// them.
TId3FrameDecoded TextFrame(const char* id, const char* text)
{
    TId3FrameDecoded f;
    f.Id = QLatin1String(id);
    f.Text = QString::fromUtf8(text);
    return f;
}

// Copies `source` to count files in `folder`; their paths.
QStringList Copies(const QString& source, const QString& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/f%1.flac").arg(i);
        // QFile::copy does not overwrite, and each later call in the same folder uses the same
        // names again, so the old copy has to go first. On the first call there is nothing to
        // remove and the result is ignored.
        QFile::remove(path);
        // One failed copy gives an empty list, which Timed reports as a failure, so no timing over
        // fewer files gets printed.
        if (!QFile::copy(source, path))
            return {};
        paths << path;
    }
    return paths;
}

// Returns the seconds taken by write over all files. The list is an argument, so the copies are
// finished before the timer starts.
double Timed(const QStringList& files, const std::function<bool(const QString&)>& write, bool& ok)
{
    QElapsedTimer timer;
    timer.start();
    // An empty list counts as failed, which is how an error in Copies reaches the caller.
    ok = !files.isEmpty();
    // write stands before ok in the condition, so each file is still written after an earlier
    // failure, while one failure keeps ok false to the end.
    for (const QString& f : files)
        ok = write(f) && ok;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    int files = 200;
    double seconds = 30.0;
    bench::TArgs args("Five text tags and a 600 x 600 JPEG cover written into copies of a FLAC file by\n"
                      "TFLACMetadataFileAccess and by metaflac, with and without padding room (wall time).");
    args.Count("files", &files, "copies written by each (default 200)");
    args.Number("seconds", &seconds, "length of the FLAC file (default 30)");
    args.Read(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString wav = dir.filePath(QStringLiteral("source.wav"));
    if (!Run(QStringLiteral("sox"), {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"),
                                     QStringLiteral("44100"), QStringLiteral("-b"), QStringLiteral("16"),
                                     QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
                                     QString::number(seconds), QStringLiteral("pinknoise"), QStringLiteral("vol"),
                                     QStringLiteral("0.3")})) {
        std::fprintf(stderr, "sox failed\n");
        return 1;
    }
    // The cover is drawn here, so no image file has to be supplied: 30 stripes, 10 pixels wide and
    // 20 apart, on a plain ground. The remainder keeps colour values within 0 to 255: at i = 260
    // it is 4, giving (4, 128, 251).
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter painter(&image);
    for (int i = 0; i < 600; i += 20)
        painter.fillRect(i, 0, 10, 600, QColor(i % 256, 128, 255 - i % 256));
    // Painting has to end before the image is saved.
    painter.end();
    const QString cover = dir.filePath(QStringLiteral("cover.jpg"));
    if (!image.save(cover, "JPG"))
        return 1;
    QFile coverFile(cover);
    if (!coverFile.open(QIODevice::ReadOnly))
        return 1;
    // metaflac imports the cover by path and our writer gets these bytes from the same file, so
    // both embed the same JPEG.
    const QByteArray coverBytes = coverFile.readAll();

    // These must match the --set-tag values given to metaflac below. The performer goes there
    // under two names, PERFORMER and ARTIST, so six options stand for five frames.
    QList<TId3FrameDecoded> frames{TextFrame("TIT2", "A title of some length"), TextFrame("TALB", "The album"),
                                   TextFrame("TPE1", "The performer"), TextFrame("TCON", "Classical"),
                                   TextFrame("TYER", "2024")};
    TId3FrameDecoded picture;
    picture.Id = QStringLiteral("APIC");
    picture.MIME = QStringLiteral("image/jpeg");
    // 3 is the front cover type, the same number as at the start of metaflac's picture
    // specification.
    picture.PictureType = 3;
    // The buffer must exist, with the size of the cover, before memcpy fills it.
    if (!picture.CreateBinBuff(static_cast<int>(coverBytes.size())))
        return 1;
    std::memcpy(picture.Data, coverBytes.constData(), static_cast<size_t>(coverBytes.size()));
    frames << picture;

    std::printf("%d files of %.0f s, cover %lld bytes\n", files, seconds, static_cast<long long>(coverBytes.size()));
    std::printf("%-16s %12s %12s %8s\n", "padding", "ours [s]", "metaflac [s]", "ratio");
    const struct
    {
        const char* name;
        const char* option;
    } cases[] = {{"room (128 KiB)", "--padding=131072"}, {"none", "--no-padding"}};
    // Each case encodes source.flac again over the previous one, so its copies carry that case's
    // padding. 131072 bytes are 128 x 1024, shared by the text tags and the cover.
    for (const auto& c : cases) {
        const QString flac = dir.filePath(QStringLiteral("source.flac"));
        if (!Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), QLatin1String(c.option), wav,
                                          QStringLiteral("-o"), flac}))
            return 1;
        bool oursOk = false;
        // Every file gets its own access object, so opening and teardown are timed for each file,
        // and WriteMetadata only runs when Create succeeded.
        const double ours = Timed(Copies(flac, dir.path(), files), [&frames](const QString& path) {
            TFLACMetadataFileAccess access;
            TMetadataFileAccess::TParams params;
            params.FileName = path;
            return access.Create(params) && access.WriteMetadata(frames);
        }, oursOk);
        bool metaflacOk = false;
        // Fresh copies replace the files just tagged, so metaflac also starts from files without
        // these tags or a picture. It is started once per file, so 200 files include 200 process
        // starts.
        const double theirs = Timed(Copies(flac, dir.path(), files), [&cover](const QString& path) {
            return Run(QStringLiteral("metaflac"),
                       {QStringLiteral("--set-tag=TITLE=A title of some length"),
                        QStringLiteral("--set-tag=ALBUM=The album"), QStringLiteral("--set-tag=PERFORMER=The performer"),
                        QStringLiteral("--set-tag=ARTIST=The performer"), QStringLiteral("--set-tag=GENRE=Classical"),
                        QStringLiteral("--set-tag=DATE=2024"), QStringLiteral("--import-picture-from=3||||") + cover,
                        path});
        }, metaflacOk);
        // After any failure the two times no longer stand for the same work, so the run ends
        // without printing this case.
        if (!oursOk || !metaflacOk) {
            std::fprintf(stderr, "a write failed (ours %d, metaflac %d)\n", oursOk, metaflacOk);
            return 1;
        }
        // The ratio is metaflac's time over ours: 2.0 s against 0.5 s prints 4.00, and above 1
        // ours was faster.
        std::printf("%-16s %12.3f %12.3f %8.2f\n", c.name, ours, theirs, theirs / ours);
    }
    return 0;
}
