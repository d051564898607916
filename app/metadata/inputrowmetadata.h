#pragma once

#include "app/metadata/tmetatageditor.h"
#include "engine/records/tadditionalextensions.h"

#include <QList>
#include <QString>

class TSettings;

// The rules between the input list and its tag models, without widgets:
// how a model is bound from the settings, what the format columns of its
// row show, which codec entry reads M4A pictures. Any thread.

// The request that binds a model to `fileName` with the user's tag
// settings: text encoding (a stored -1 keeps each frame's own, 255),
// ID3v2.3 form, picture limits and the WAV saving choices. The rebuild of
// the list, a row bound on demand and the editor's row switch all use it,
// so saved tags follow the settings whichever way a model was bound.
TMetaTagEditor::TParams MetaTagParamsFromSettings(const TSettings& settings, const QString& fileName);

// The texts of the input table's format columns (5 to 8) for one model;
// an empty text means the value is missing and the cell is emptied.
struct TInputRowFormatTexts
{
    QString SampleRate;       // kHz, "%.1f"
    QString BitDepth;         // "24 bit", "32 bit float"
    QString Channels;         // the count, or an image's areas "stereo(5)|6ch(5)"
    QString ChannelsToolTip;  // "channels(tracks)" for an image, else the cell text
    QString Length;           // "hh:mm:ss", rounded to the nearest second, a half up
};
TInputRowFormatTexts InputRowFormatTexts(const TMetaTagEditor& model);

// "hh:mm:ss" of `samples` at `sampleRate` Hz rounded to the nearest second
// (a half second up); hours take as many digits as they need. Empty when
// either is not above 0.
QString InputRowLength(qint64 samples, quint32 sampleRate);

// The index of the first entry whose extension, lower-cased, is "m4a";
// -1 when there is none.
int FirstM4AEntry(const QList<TAdditionalExtensions>& table);
