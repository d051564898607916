/*
 * Builds file names from a track number and title, derives a track title from a file name, and
 * judges whether a rename may go ahead. Both name builders take the suffix from the old name,
 * assemble a base in their own way and hand it to OneComponent, which cleans it, cuts it to length
 * and puts the suffix back. The old name travels along as the fallback, so getting it back means
 * no new name was made. Only RenameRefusal looks at the disk.
 */
#include "app/metadata/namederivation.h"

#include <QFile>
#include <QFileInfo>

namespace NameDerivation {

namespace {

// The name part of a typed text: what follows its last "/".
QString NamePart(const QString& text)
{
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QString SuffixOf(const QString& text)
{
    // Only the name part is searched, so a dot in a folder does not count: "/a.b/song" has no
    // suffix. "song." gives an empty one too.
    const QString name = NamePart(text);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Drops the last code point (both halves of a surrogate pair).
void ChopCodePoint(QString& text)
{
    if (text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate())
        text.chop(2);
    else
        text.chop(1);
}

} // namespace

QString OneComponent(const QString& base, const QString& suffix, const QString& fallback)
{
    QString clean;
    clean.reserve(base.size());
    for (const QChar c : base) {
        if (c == QLatin1Char('/'))
            clean.append(QLatin1Char('-'));
        else if (c.category() != QChar::Other_Control)
            clean.append(c);
    }
    const QString tail = QLatin1Char('.') + suffix;
    // At least one byte must stay for the base, so a tail of 255 already fails; ".flac" takes 5
    // and leaves 250.
    if (QFile::encodeName(tail).size() >= NameMax_bytes)
        return fallback;
    // Cut whole code points from the end of the base until the name fits.
    while (!clean.isEmpty() && QFile::encodeName(clean + tail).size() > NameMax_bytes)
        ChopCodePoint(clean);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return fallback;
    return clean + tail;
}

QString FileNameFromPanel(const QString& fileName, const QString& number, const QString& title)
{
    const QString suffix = SuffixOf(fileName);
    if (suffix.isEmpty())
        return fileName;
    QString base;
    if (!number.isEmpty()) {
        bool ok = false;
        const int value = number.toInt(&ok, 10);
        // "7" becomes "07" and "A1" becomes "0A1", while "12" stays as typed.
        base = (!ok || value <= 9 ? QStringLiteral("0") + number : number) + QStringLiteral(" - ") + title;
    } else {
        if (title.isEmpty())
            return fileName;
        base = title;
        base.remove(QLatin1Char('"'));
        base.remove(QLatin1Char('\\'));
        // Gone before OneComponent could turn it into "-": "AC/DC" gives "ACDC" here, but "AC-DC"
        // after a number.
        base.remove(QLatin1Char('/'));
        base.remove(QLatin1Char('*'));
    }
    return OneComponent(base, suffix, fileName);
}

QString FileNameFromModel(const QString& fileName, int number, const QString& title)
{
    if (fileName.isEmpty())
        return fileName;
    const QString suffix = SuffixOf(fileName);
    if (suffix.isEmpty())
        return fileName;
    QString base;
    // Zero counts as a number and is written "00".
    if (number < 0) {
        if (title.isEmpty())
            return fileName;
        base = title;
    } else {
        base = QString::asprintf("%02d", number);
        if (!title.isEmpty())
            base += QStringLiteral(" - ") + title;
    }
    return OneComponent(base, suffix, fileName);
}

QString TrackNameFromFileName(const QString& fileName)
{
    const QString name = NamePart(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

TRenameRefusal RenameRefusal(const QString& folder, const QString& currentName, const QString& newName)
{
    // Must come before the disk lookup: an existing file would otherwise find itself and be
    // reported as Taken.
    if (newName == currentName)
        return TRenameRefusal::None;
    if (newName.contains(QLatin1Char('/')) || newName.contains(QChar(0)))
        return TRenameRefusal::Separator;
    if (newName.isEmpty())
        return TRenameRefusal::Empty;
    if (newName == QLatin1String(".") || newName == QLatin1String(".."))
        return TRenameRefusal::DotName;
    if (QFile::encodeName(newName).size() > NameMax_bytes)
        return TRenameRefusal::TooLong;
    // A dangling link is a name too: the rename would replace it.
    const QFileInfo target(folder + QLatin1Char('/') + newName);
    if (target.exists() || target.isSymLink())
        return TRenameRefusal::Taken;
    return TRenameRefusal::None;
}

} // namespace NameDerivation
