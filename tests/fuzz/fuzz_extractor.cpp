// What an external decoder brings in, through the code that reads it: the
// codec table's parameter template with the file names filled in, and the
// files and cue sheet an SACD extractor leaves. The input is split at its
// first two zero bytes into a template, a file name and the rest, which is
// the extractor's sheet and, one per line, the names of its files.
//
// Beyond the sanitizers it checks what the readers promise: a template gives
// the same number of arguments whatever the (non-empty) file names are (a
// name never splits, joins or drops an argument), records numbered from file names
// come one per file, and records from a sheet have track numbers from 1.

#include "app/codecs/tconvertfile.h"
#include "app/input/convertinputgroup.h"
#include "fuzzinput.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype first = input.indexOf('\0');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\0', first + 1);
    const QByteArray templateBytes = first < 0 ? input : input.left(first);
    const QByteArray nameBytes = second < 0 ? QByteArray() : input.mid(first + 1, second - first - 1);
    const QByteArray rest = second < 0 ? QByteArray() : input.mid(second + 1);

    TAdditionalExtensions entry;
    entry.NameExtension = QStringLiteral("iso");
    entry.ExeName = QStringLiteral("sacd_extract");
    entry.Params = QString::fromUtf8(templateBytes);
    const QString name = QString::fromUtf8(nameBytes);
    QString program;
    const QStringList plain =
        TConvertFile::DecoderArguments(entry, QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("-2"),
                                       QStringLiteral("/app"), program);
    const QStringList named = TConvertFile::DecoderArguments(entry, QStringLiteral("/m/") + name, name,
                                                             QStringLiteral("-2"), QStringLiteral("/app"), program);
    // An empty name drops its argument by design.
    if (!name.isEmpty() && plain.size() != named.size())
        abort();

    QList<QString> files;
    for (const QByteArray& line : rest.split('\n'))
        if (!line.isEmpty())
            files << QStringLiteral("/cache/group1/") + QString::fromUtf8(line);
    if (ConvertInputGroup::ExtractedRecords(files, QString(), QStringLiteral("UTF-8")).size() != files.size())
        abort();
    const QString sheet = fuzzinput::AsFile(reinterpret_cast<const uint8_t*>(rest.constData()), size_t(rest.size()),
                                            QStringLiteral("group1.cue"));
    for (const char* encoding : {"Local", "UTF-8"})
        for (const TCuttedFiles& record :
             ConvertInputGroup::ExtractedRecords(files, sheet, QString::fromLatin1(encoding)))
            if (record.TrackNum < 1)
                abort();
    return 0;
}
