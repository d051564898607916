/*
 * Goes once through a list of input files before a conversion, noting which kinds occur and how
 * much temporary space they may take. Create stores the request, run passes it to Check in the
 * worker thread, and a finished result leaves in one signal. Check keeps its state in locals and
 * the caller's result, so it also works without the thread.
 */
#include "app/input/tcheckbeforeconvert.h"

#include "app/control/outputpaths.h"
#include "platform/iscdfile.h"

#include <QFileInfo>

#include <algorithm>

TCheckBeforeConvert::TCheckBeforeConvert(QObject* parent)
    : TStoppableThread(parent)
{
}

TCheckBeforeConvert::~TCheckBeforeConvert()
{
    // run reads mParams, so the thread must be over before this class's members are destroyed; a
    // wait in the base destructor would come too late.
    Destroy();
    StopAndWait();
}

bool TCheckBeforeConvert::Create(TParams& params)
{
    if (!BeginRequest())
        return false;
    // Stored only after the request is granted, so a refused call leaves the current parameters
    // alone.
    mParams = params;
    return true;
}

bool TCheckBeforeConvert::Destroy()
{
    EndRequest();
    return true;
}

void TCheckBeforeConvert::Terminate(bool wait)
{
    AskStop(wait);
}

bool TCheckBeforeConvert::Check(const TParams& params, TResult& result, const std::function<bool()>& stopRequested,
                                const std::function<void(int)>& progress)
{
    result = TResult();
    result.Files = params.InFiles;
    RemoveOutputsOfInputs(result.Files, params.OutDir, params.SaveStructDir, params.SaveNameDir, params.OutExt);
    // Counted after the removal; with no entries left the loop, and its division by n, is skipped.
    const qsizetype n = result.Files.size();
    qint64 isoTemp = 0;
    qint64 fileTemp = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (stopRequested && stopRequested())
            return false;
        const QString& entry = result.Files.at(i);
        const QFileInfo info(entry);
        result.MaxFilePathLength = std::max<qint64>(result.MaxFilePathLength, info.absolutePath().size());
        const QString suffix = info.suffix().toLower();
        // A CD track is what the platform presents as one; the file itself
        // need not exist.
        const bool cd = suffix == QLatin1String("aiff") && IsFileFromCD(entry);
        const bool dsd = suffix == QLatin1String("dsf") || suffix == QLatin1String("dff");
        const bool iso = suffix == QLatin1String("iso") || entry == QLatin1String("<stream>iso</stream>");
        if (i % 10 != 0 && progress)
            progress(static_cast<int>(static_cast<double>(i) / static_cast<double>(n) * 100.0 + 0.5));
        // A missing file counts with size 0.
        const qint64 size = info.exists() ? info.size() : 0;
        // Images add up, other files compete for one maximum: FLAC of 100 MB and WAV of 300 MB
        // give max(400, 600) = 600 MB.
        if (iso) {
            isoTemp += 3 * size;
        } else if (suffix == QLatin1String("cue")) {
            isoTemp += kCueSheetTempSize_bytes;
        } else {
            qint64 factor = 10;
            if (suffix == QLatin1String("flac") || suffix == QLatin1String("ape") || suffix == QLatin1String("wv"))
                factor = 4;
            else if (suffix == QLatin1String("wav") || suffix == QLatin1String("aif") || suffix == QLatin1String("aiff")
                     || dsd)
                factor = 2;
            fileTemp = std::max(fileTemp, factor * size);
        }
        result.HasCD = result.HasCD || cd;
        result.HasDsfDff = result.HasDsfDff || dsd;
        result.HasISO = result.HasISO || iso;
        // A cue sheet is none of the three kinds, so it sets this flag too.
        result.NotCD_ISO_DSD = result.NotCD_ISO_DSD || (!cd && !dsd && !iso);
    }
    // Multiplied before dividing, since 1200 / 1000 alone is 1 in integers; one cue sheet gives
    // 12,192,768,000.
    result.ISOTempSize_bytes = isoTemp * 1200 / 1000;
    result.FileTempSize_bytes = fileTemp * 1200 / 1000;
    return true;
}

void TCheckBeforeConvert::run()
{
    TResult result;
    if (!Check(
            mParams, result, [this] { return StopRequested(); }, [this](int percent) { emit Processing(percent); }))
        return;
    // Catches a stop raised after the last poll, or with an empty list, where Check polls nothing.
    if (StopRequested())
        return;
    emit FilesPreProcessed(result.Files, result.NotCD_ISO_DSD, result.HasCD, result.HasDsfDff, result.HasISO,
                           result.ISOTempSize_bytes, result.FileTempSize_bytes, result.MaxFilePathLength);
}
