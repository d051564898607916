// The tag models of an input list of tagged files (FLAC with a 300 KB cover,
// WAV and DSF with ID3 tags), from the window's rebuild of the list
// (CreateMetaTagEditorList) to the table filled from the scanned models,
// side by side with a loop of Debian's Python and mutagen that reads the
// same tags and pictures, in the same run. The files are made (ffmpeg, flac,
// our DSF writer, tags by mutagen) into a temporary folder removed at the
// end, or into a cache folder given, where they are kept for later runs.
// Wall-clock times; the page cache holds the files after the first pass,
// which is not counted. The Python loop's time includes the interpreter's
// start (about 0.1 s).
//
// Usage: bench_tagscan [files [cache folder]]
#include "app/window/mainwindow.h"
#include "dsffixture.h"
#include "ui_mainwindow.h"

#include "bench/common/benchargs.h"
#include "bench/common/runtool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using bench::Run;

const char kPython[] = "/usr/bin/python3";

const char kTagger[] = R"(
import sys, mutagen.flac, mutagen.wave, mutagen.dsf, mutagen.id3
path, cover = sys.argv[1], open(sys.argv[2], 'rb').read()
if path.endswith('.flac'):
    f = mutagen.flac.FLAC(path)
    f['TITLE'], f['ALBUM'], f['ARTIST'] = 'Title', 'Album', 'Artist'
    p = mutagen.flac.Picture()
    p.type, p.mime, p.data = 3, 'image/png', cover
    f.add_picture(p)
else:
    f = mutagen.wave.WAVE(path) if path.endswith('.wav') else mutagen.dsf.DSF(path)
    f.add_tags()
    for frame in (mutagen.id3.TIT2, mutagen.id3.TALB, mutagen.id3.TPE1):
        f.tags.add(frame(encoding=3, text='Text'))
f.save()
)";

// Reads what the scan reads: the text tags and the picture bytes.
const char kReader[] = R"(
import sys, mutagen
n = 0
for path in open(sys.argv[1]).read().split('\n'):
    if not path:
        continue
    f = mutagen.File(path)
    info = f.info
    n += int(info.sample_rate) + int(info.channels)
    if hasattr(f, 'pictures'):
        for p in f.pictures:
            n += len(p.data)
    if f.tags is not None:
        for key in f.tags.keys():
            n += len(str(f.tags[key]))
print(n)
)";

bool WriteDsf(const QString& path)
{
    return dsffixture::WriteConstant(path, 282240 / 4);
}

// A cover of about 300 KB: noise does not compress.
bool WriteCover(const QString& path)
{
    QImage image(320, 320, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random->generate() | 0xff000000u);
    return image.save(path, "PNG");
}

bool MakeSources(const QDir& dir)
{
    const QString cover = dir.filePath("cover.png");
    const QString wav = dir.filePath("src.wav");
    const QString flac = dir.filePath("src.flac");
    const QString dsf = dir.filePath("src.dsf");
    if (QFile::exists(flac) && QFile::exists(wav) && QFile::exists(dsf))
        return true;
    return WriteCover(cover)
           && Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=0.2", "-ac",
                             "2", "-c:a", "pcm_s16le", wav})
           && Run("flac", {"-s", "-f", "-o", flac, wav}) && WriteDsf(dsf)
           && Run(kPython, {"-c", kTagger, flac, cover}) && Run(kPython, {"-c", kTagger, wav, cover})
           && Run(kPython, {"-c", kTagger, dsf, cover});
}

} // namespace

int main(int argc, char** argv)
{
    int count = 2000;
    std::string cacheFolder;
    bench::TArgs args("The input list's tag models rebuilt, scanned and shown in an offscreen window's table,\n"
                      "against a loop of /usr/bin/python3 and mutagen reading the same tags and pictures\n"
                      "(wall time).");
    args.Count("files", &count, "files listed, FLAC, WAV and DSF by turns (default 2000)");
    args.Path("cache", &cacheFolder, "a folder that keeps the files for later runs (made where\n"
                                     "missing; default: a temporary folder removed at the end)");
    args.Read(argc, argv);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home: the window reads and writes its settings there.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path()));
    // The runtime folders too, which would otherwise stay in the session's
    // or the temporary folder.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QApplication app(argc, argv);
    QString cacheRoot = QString::fromLocal8Bit(cacheFolder.c_str());
    if (cacheRoot.isEmpty())
        cacheRoot = home.filePath(QStringLiteral("files"));
    QDir dir(cacheRoot);
    if (!dir.mkpath(".") || !MakeSources(dir)) {
        std::fprintf(stderr, "cannot make the files in %s\n", qPrintable(cacheRoot));
        return 1;
    }
    const char* kinds[] = {"flac", "wav", "dsf"};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString kind = QString::fromLatin1(kinds[i % 3]);
        const QString path = dir.filePath(QStringLiteral("f%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(kind));
        if (!QFile::exists(path) && !QFile::copy(dir.filePath("src." + kind), path)) {
            std::fprintf(stderr, "cannot copy to %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }
    const QString list = dir.filePath("list.txt");
    {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(paths.join('\n').toUtf8());
    }

    MainWindow window;
    window.mSettings.CheckInfo = 1;
    window.InFilesListInsertRows(paths);
    const auto scan = [&window] {
        QElapsedTimer clock;
        clock.start();
        window.CreateMetaTagEditorList();
        while (window.ui->ProgressDescLb->text() != QStringLiteral("Scan metadata finished"))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return clock.nsecsElapsed() / 1e9;
    };
    const auto python = [&list] {
        QElapsedTimer clock;
        clock.start();
        if (!Run(kPython, {"-c", kReader, list}))
            return -1.0;
        return clock.nsecsElapsed() / 1e9;
    };
    // A first pass of each fills the page cache.
    scan();
    python();
    const double ours = scan();
    const double theirs = python();
    const QTableWidgetItem* last = window.ui->InFilesList->item(count - 1, 1);
    std::printf("files %d (FLAC with a %lld KB cover, WAV, DSF)\n", count,
                QFileInfo(dir.filePath("cover.png")).size() / 1024);
    std::printf("rebuild, scan and table  %8.3f s   (last row's title: %s)\n", ours,
                last ? qPrintable(last->text()) : "none");
    std::printf("python3 + mutagen loop   %8.3f s\n", theirs);
    std::printf("ratio ours / mutagen     %8.2f\n", theirs > 0 ? ours / theirs : 0.0);
    return theirs > 0 ? 0 : 1;
}
