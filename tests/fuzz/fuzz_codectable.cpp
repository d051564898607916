// The codec table files as a person may have edited them, through both
// readers, then saved and read again.
//
// Beyond the sanitizers it checks what the readers promise: at most 14
// output entries, each with its texts set, its rates allowed and ascending,
// its labels unique, every code list as long as its value list; and the
// entries read come back unchanged from a save (they are in the readers'
// normal form).

#include "app/codecs/codectables.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// A file name of its own for every run: the settings class keeps parsed
// files by name and compares only size and time stamp.
QString FuzzTableFile(const char* kind)
{
    static quint64 counter = 0;
    return QDir::tempPath() + QStringLiteral("/fuzz_codectable_%1_%2_%3.ini")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QLatin1String(kind))
                                  .arg(++counter);
}

bool SameEntry(const TAdditionalExtensions& a, const TAdditionalExtensions& b)
{
    return a.GroupName == b.GroupName && a.NameExtension == b.NameExtension
           && a.NameExtensionDisplayed == b.NameExtensionDisplayed && a.UnavailableCodecMess == b.UnavailableCodecMess
           && a.DownloadURL == b.DownloadURL && a.DownloadSHA256 == b.DownloadSHA256 && a.ExeName == b.ExeName
           && a.Params == b.Params && a.AllowedSampleRates_Hz == b.AllowedSampleRates_Hz
           && a.AllowedSampleRatesCodes == b.AllowedSampleRatesCodes && a.AllowedBitDepth == b.AllowedBitDepth
           && a.AllowedBitDepthCodes == b.AllowedBitDepthCodes
           && a.Decompressor.DecompressorExeName == b.Decompressor.DecompressorExeName
           && a.Decompressor.DecompressorParams == b.Decompressor.DecompressorParams
           && a.PlayerExePath == b.PlayerExePath && a.PlayerExeParams == b.PlayerExeParams
           && a.EditorExePath == b.EditorExePath && a.EditorExeParams == b.EditorExeParams
           && a.MetaWriterUnavailableMess == b.MetaWriterUnavailableMess
           && a.MetaWriterDownloadURL == b.MetaWriterDownloadURL
           && a.MetaWriterDownloadSHA256 == b.MetaWriterDownloadSHA256 && a.MetaWriterExeName == b.MetaWriterExeName
           && a.MetaWriterParams == b.MetaWriterParams;
}

bool SameTable(const QList<TAdditionalExtensions>& a, const QList<TAdditionalExtensions>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SameEntry(a.at(i), b.at(i)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_codectable";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QString source = FuzzTableFile("in");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly))
            abort();
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    QList<TAdditionalExtensions> out;
    ReadOutputCodecTable(source, QStringLiteral("as input "), out);
    const QList<TAdditionalExtensions> in = ReadInputCodecTable(source);
    QFile::remove(source);

    if (out.size() > 14)
        abort();
    for (const TAdditionalExtensions& e : out) {
        if (e.NameExtension.isEmpty() || e.NameExtensionDisplayed.isEmpty() || e.ExeName.isEmpty()
            || e.Params.isEmpty() || e.AllowedSampleRates_Hz.isEmpty() || e.AllowedBitDepth.isEmpty())
            abort();
        if (e.AllowedSampleRatesCodes.size() != e.AllowedSampleRates_Hz.size()
            || e.AllowedBitDepthCodes.size() != e.AllowedBitDepth.size())
            abort();
        for (qsizetype i = 0; i < e.AllowedSampleRates_Hz.size(); ++i)
            if (!CodecTableSampleRates().contains(e.AllowedSampleRates_Hz.at(i))
                || (i > 0 && e.AllowedSampleRates_Hz.at(i - 1) >= e.AllowedSampleRates_Hz.at(i)))
                abort();
        if (QSet<QString>(e.AllowedBitDepth.cbegin(), e.AllowedBitDepth.cend()).size() != e.AllowedBitDepth.size())
            abort();
        if (!e.MetaWriterExeName.isEmpty() && e.MetaWriterParams.isEmpty())
            abort();
    }
    for (const TAdditionalExtensions& e : in)
        if (e.ExeName.isEmpty() || e.Params.isEmpty())
            abort();

    // Group names that nest ("a/b") are no groups of their own after a
    // save; the round trip holds for the others.
    bool plainGroups = true;
    for (const QList<TAdditionalExtensions>* table : {&std::as_const(out), &in})
        for (const TAdditionalExtensions& e : *table)
            plainGroups = plainGroups && !e.GroupName.contains(QLatin1Char('/')) && !e.GroupName.isEmpty();
    if (!plainGroups)
        return 0;
    const QString saved = FuzzTableFile("out");
    if (SaveOutputCodecTable(saved, out)) {
        QList<TAdditionalExtensions> back;
        ReadOutputCodecTable(saved, QStringLiteral("as input "), back);
        QFile::remove(saved);
        if (!SameTable(back, out))
            abort();
    }
    if (SaveInputCodecTable(saved, in)) {
        const QList<TAdditionalExtensions> back = ReadInputCodecTable(saved);
        QFile::remove(saved);
        if (!SameTable(back, in))
            abort();
    }
    return 0;
}
