#pragma once

// Which codec programs are missing, and which of them a set of new inputs
// needs. The window keeps the list of missing decoders and the queue of
// codecs to offer; these functions only decide.

#include "engine/records/tadditionalextensions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

using TCodecLog = std::function<void(const QString&)>;

// True when `program` names an existing file: "\" read as "/", a leading
// "../" or "./" taken from `appDir`, and a bare name (no "/") looked up on
// PATH.
bool CodecProgramExists(const QString& program, const QString& appDir);

// The extensions (lower case, trimmed, each once without regard to case) of
// the input entries whose program is missing, in table order, with a log
// line per finding.
QStringList MissingDecoders(const QList<TAdditionalExtensions>& table, const QString& appDir, const TCodecLog& log);

// The codecs still to be fetched for `files`, as four parallel lists
// (display names, programs, download addresses, unavailable-codec messages;
// emptied first). `missing` is the window's list of missing decoders: each
// extension found in it is taken out, so it is asked for once until the list
// is rebuilt. A missing "dff" decoder without a missing "iso" one is asked
// for with any inputs; "cda" is never examined; one program serving several
// extensions is listed once. True when a codec must be fetched.
bool NecessaryDownloadingCodecsIn(QStringList& Names, QStringList& Programs, QStringList& URLs,
                                  QStringList& Messages, const QStringList& Files, QStringList& missing,
                                  const QList<TAdditionalExtensions>& table, const TCodecLog& log);

// True for a text of exactly 64 hexadecimal digits.
bool IsSha256Text(const QString& text);
