#pragma once

// The search filter from the captions of the Tools dialog's lists.

#include "app/tools/tsearchfilestool.h"

#include <QString>
#include <QStringList>

// "2 822 400 Hz (DSD64)" -> 2822400: the text before the first "Hz" without
// spaces, read as a whole number; 0 when it is none.
qint32 SampleRateFromCaption(const QString& caption);
// "32 bit float" -> 32, float: the number left when " float", " bit" and
// every space are removed (0 when none); float when the text holds "float".
TBitDepth BitDepthFromCaption(const QString& caption);
// Extensions: the selected ones in list order, or all of them when none is
// selected; rates and formats: the selected captions (none accepts all).
TSearchFilesTool::TFilter BuildSearchFilter(const QStringList& extensions, const QStringList& selectedExtensions,
                                            const QStringList& selectedRates, const QStringList& selectedDepths);
