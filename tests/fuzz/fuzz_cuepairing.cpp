// A cue sheet (or a file posing as one) listed with the files of its folder,
// through the pairing that decides which listed files the sheet stands for.
// The sheet's FILE lines are read from disk; the folder holds a WAV and a
// FLAC that a sheet may name, a file of another folder and a second sheet.
// Beyond the sanitizers it checks what the pairing promises: it only takes
// entries out and reorders, never adds or doubles one; without PreferAudio
// every sheet stays and a file a sheet names is taken out.

#include "app/input/cueaudiopairing.h"
#include "fuzzinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Touch(const QString& path)
{
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString cue = fuzzinput::AsFile(data, size, QStringLiteral("album.cue"));
    const QString folder = QFileInfo(cue).absolutePath();
    const QString wav = folder + QStringLiteral("/a.wav");
    const QString flac = folder + QStringLiteral("/b.flac");
    const QString other = folder + QStringLiteral("/other/c.wav");
    const QString second = folder + QStringLiteral("/other/named.cue");
    if (!QDir().mkpath(folder + QStringLiteral("/other")))
        abort();
    Touch(wav);
    Touch(flac);
    Touch(other);
    {
        // A sheet of the other folder that names its WAV: that WAV goes
        // with it whatever the fuzzed sheet says.
        QFile sheet(second);
        if (!sheet.exists()) {
            if (!sheet.open(QIODevice::WriteOnly))
                abort();
            sheet.write("FILE \"c.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        }
    }
    const QList<QString> exts{QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("ape")};
    const QList<QString> input{wav, cue, flac, other, second, wav + QStringLiteral(".missing")};
    for (const bool preferAudio : {false, true}) {
        QList<QString> files = input;
        QList<QString> found;
        FixSimulltaneousCUEandAudio(files, exts, found, preferAudio);
        if (files.size() > input.size())
            abort();
        const QSet<QString> distinct(files.begin(), files.end());
        if (distinct.size() != files.size())
            abort();
        for (const QString& f : files)
            if (!input.contains(f))
                abort();
        if (!preferAudio) {
            // Every sheet stays; the other folder's sheet names its WAV, so
            // that WAV is taken out by one sheet or the other.
            if (!files.contains(cue) || !files.contains(second) || files.contains(other))
                abort();
        }
        for (const QString& ext : found)
            if (!exts.contains(ext))
                abort();
    }
    return 0;
}
