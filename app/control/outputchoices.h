#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the output choices offer per format, without widgets. Any thread.

enum class TOutFormatKind
{
    Dsd,       // "dsf"
    Flac,      // "flac"
    Pcm,       // "wav", "rf64", "aiff", "aif"
    External,  // any other: an external encoder's entry decides
};

// The kind of a format combo text, compared lower-cased and trimmed.
TOutFormatKind OutFormatKindOf(const QString& formatText);

// The rates (Hz) and bit-depth captions a built-in format offers, in combo
// order, without the trailing "as input " item; empty for External.
QList<int> NativeOutRates(TOutFormatKind kind);
QStringList NativeOutBitDepths(TOutFormatKind kind);

// A codec program path resolved against the application folder: one that
// begins with "../" (or "..\") gets appDir + "/" (or "\") in front; one that
// begins with "./" has its dot replaced by appDir. Other paths are returned
// as they are.
QString ResolveCodecProgramPath(QString exe, const QString& appDir);

// The position a combo takes after a refill: the remembered one when it is
// still inside the new list of `count` items, else 0.
int CarriedPosition(int remembered, int count);
