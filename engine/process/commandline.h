#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Command-line templates of the codec tables and tools ("program" params
// with %name% macros), turned into a program and an argument list without
// any shell: the template is split into arguments once, before any value
// goes in, and each argument is then filled in one pass. A value is put in
// as it is and never read again, so no tag text or file name can add,
// split, join or drop an argument, or bring in another macro.
//
// Splitting: a blank (U+0020) separates arguments; double quotes group
// (blanks inside stay), two double quotes give one double quote; a
// backslash is an ordinary character. An argument that holds nothing after
// splitting ("" standing alone) is no argument.

// The values of the macros of one run. Names are written with their percent
// signs ("%inputfile%"); a name that is not set stays in the argument as
// written ("100%", "%someothertool%").
class TCommandMacros
{
public:
    // A text value. Inside an argument it replaces the name; standing alone
    // it is one argument. Standing alone and empty it gives no argument, and
    // a switch of the template ("-x") directly before it goes with it;
    // written in double quotes ("%palbum%" in quotes) it gives an empty
    // argument instead. A field of a tag writer's switch, "KEY=" and macros
    // only after the "=" ("-c" "COMPOSER=%pcomposer%"), whose macros are all
    // empty gives no argument either and takes its switch along: encoders
    // would write the field with an empty value.
    void Set(const QString& name, const QString& value);
    // A composite value: standing alone it expands to these arguments (none
    // when empty, taking a switch directly before it along as above); inside
    // a longer argument it is the list joined with blanks.
    void SetList(const QString& name, const QStringList& arguments);
    bool Contains(const QString& name) const { return mEntries.contains(name); }
    QString Text(const QString& name) const;

    struct TEntry
    {
        QString Text;
        QStringList List;
        bool IsList = false;
    };
    const TEntry* Find(const QString& name) const;

private:
    QHash<QString, TEntry> mEntries;
};

// The arguments of a template, split as above; no macro is filled.
QStringList CmdLineToArgs(const QString& commandLine);

// The arguments of a template with its macros filled.
QStringList FillCommandTemplate(const QString& templateText, const TCommandMacros& macros);

// A whole command line, "program" params: the first argument is the program
// (its macros filled, then resolved by ResolveProgramPath against appDir),
// the rest its arguments. False, with program and arguments empty, when the
// line names no program.
bool BuildCommand(const QString& commandLine, const TCommandMacros& macros, const QString& appDir, QString& program,
                  QStringList& arguments);

// The picture and web-address macros of an encoder or tag writer: the
// artwork file (PNG) and the web-address data file, each empty when there
// is none, which leaves every form of its macros empty (and a composite
// standing alone gives no argument, nor does a switch just before it).
//   %pmetadataartworkfile%, %metadataartworkfile%  the picture's path
//   %metadataartworkfilef%   ffmpeg: the picture as a second input, copied as the attached cover
//                            (-i <path> -map 0:a -map 1 -vcodec copy -disposition:v attached_pic ...)
//   %metadataartworkfilea%   --artwork <path>
//   %metadataartworkfilewp%  --write-binary-tag "Cover Art (Front)=@<path>"
//   %urlwp%                  --write-binary-tag "Related=@<data file>"
void SetPictureAndAddressMacros(TCommandMacros& macros, const QString& artworkFile, const QString& addressFile);
