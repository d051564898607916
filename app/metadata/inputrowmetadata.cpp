/*
 * Turns settings into the request that binds a tag model, and a bound model into the texts of its
 * table row. The functions keep no state and touch no widget: each works from its arguments alone.
 * InputRowFormatTexts gathers the row's texts, with AreaKind naming the areas of an image and
 * InputRowLength formatting the duration.
 */
#include "app/metadata/inputrowmetadata.h"

#include "app/settings/tsettings.h"

#include <QStringList>


TMetaTagEditor::TParams MetaTagParamsFromSettings(const TSettings& settings, const QString& fileName)
{
    TMetaTagEditor::TParams params;
    params.FileName = fileName;
    // The setting is a signed byte; -1 is the model's 255.
    params.MetadataTextEncoding = static_cast<quint8>(settings.MetadataTextEncoding);
    params.EncodeId3iTunesCompatible = settings.EncodeId3iTunesCompatible;
    params.MtDataArtworkMaxWidth = settings.MtDataArtworkMaxWidth;
    params.MtDataArtworkMaxHeight = settings.MtDataArtworkMaxHeight;
    params.ForceNo64bitMarkers = settings.ForceNo64bitMarkers;
    params.ID3PreDataChunk = settings.ID3PreDataChunk;
    return params;
}

namespace {

QString AreaKind(int channels)
{
    switch (channels) {
    case 2:
        return QStringLiteral("stereo");
    case 5:
        return QStringLiteral("5ch");
    case 6:
        return QStringLiteral("6ch");
    default:
        return QStringLiteral("-");
    }
}

} // namespace

// Adds half a second and truncates, then splits the whole seconds. For 161472150 samples at 44100
// Hz, 3661.5 becomes 3662 seconds, which is 61 minutes and so 1 hour, 1 minute and 2 seconds:
// "01:01:02".
QString InputRowLength(qint64 samples, quint32 sampleRate)
{
    if (samples <= 0 || sampleRate == 0)
        return QString();
    const double rounded = static_cast<double>(samples) / sampleRate + 0.5;
    const qint64 seconds = static_cast<qint64>(rounded);
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    return QString::asprintf("%02lld:%02lld:%02lld", hours, minutes - 60 * hours, seconds - 60 * minutes);
}

TInputRowFormatTexts InputRowFormatTexts(const TMetaTagEditor& model)
{
    TInputRowFormatTexts texts;
    const TSISOImgInfo& image = model.ISOImgInfo();
    // Master texts mark the model as a disc image, whose areas are listed instead of a single
    // channel count. An image without areas leaves both the cell and its tooltip empty.
    if (!image.MasterTexts.isEmpty()) {
        QStringList areas;
        for (const TSISOImgArea& area : image.Areas)
            areas << AreaKind(area.ChannelNumber) + QLatin1Char('(') + QString::number(area.Tracks.size())
                         + QLatin1Char(')');
        texts.Channels = areas.join(QLatin1Char('|'));
        if (!texts.Channels.isEmpty())
            texts.ChannelsToolTip = QStringLiteral("channels(tracks)");
    } else if (model.GetChannels() > 0) {
        texts.Channels = QString::number(model.GetChannels());
        texts.ChannelsToolTip = texts.Channels;
    }
    // Fields whose value is not above 0 keep their empty default text; 44100 Hz gives "44.1".
    if (model.GetSampleRate() > 0)
        texts.SampleRate = QString::asprintf("%.1f", model.GetSampleRate() / 1000.0);
    if (model.GetBitDepth() > 0)
        texts.BitDepth = QString::number(model.GetBitDepth())
                         + (model.IsFloatPoint() ? QStringLiteral(" bit float") : QStringLiteral(" bit"));
    texts.Length = InputRowLength(model.GetLength_smpls(), model.GetSampleRate());
    return texts;
}

int FirstM4AEntry(const QList<TAdditionalExtensions>& table)
{
    for (int i = 0; i < table.size(); ++i)
        if (table[i].NameExtension.toLower() == QLatin1String("m4a"))
            return i;
    return -1;
}
