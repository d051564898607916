// Stand-in until the codec tables are read: no input codec is ever missing.
#pragma once

#include <QStringList>

// The input codecs still to be downloaded for `files`, as four parallel
// lists (display names, program names, download addresses, unavailable-codec
// messages); "dummy.ext" and "*.ext" stand for the extension. True when a
// download is needed. This stand-in empties the lists and answers false.
bool NecessaryDownloadingCodecsIn(QStringList& Names, QStringList& Programs, QStringList& URLs,
                                  QStringList& Messages, const QStringList& Files);
