// Command-line templates with values from outside (tags, file names): the
// input is split at its first zero byte into a template and a value. The
// template is filled twice, once with the value in every macro and once
// with a plain word; beyond the sanitizers it checks that a value never
// splits, joins or drops an argument: the two lists have the same length,
// every argument that holds no macro comes out as written, and the value
// never reaches the program's place.

#include "engine/process/commandline.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

TCommandMacros Macros(const QString& value)
{
    TCommandMacros macros;
    for (const char* name : {"%inputfile%", "%outputfile%", "%tracktitle%", "%ptracktitle%", "%album%"})
        macros.Set(QString::fromLatin1(name), value);
    SetPictureAndAddressMacros(macros, value, value);
    return macros;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QString templateText = QString::fromUtf8(zero < 0 ? input : input.left(zero));
    const QString value = zero < 0 ? QString() : QString::fromUtf8(input.mid(zero + 1));
    if (value.isEmpty())
        return 0;   // an empty value drops its argument by design
    const QStringList plain = FillCommandTemplate(templateText, Macros(QStringLiteral("word")));
    const QStringList filled = FillCommandTemplate(templateText, Macros(value));
    if (plain.size() != filled.size())
        abort();
    const QStringList bare = CmdLineToArgs(templateText);
    for (const QString& arg : bare)
        if (!arg.contains(QLatin1Char('%')) && !plain.contains(arg))
            abort();
    QString program;
    QStringList arguments;
    if (!BuildCommand(QStringLiteral("./prog ") + templateText, Macros(value), QStringLiteral("/app"), program,
                      arguments)
        || program != QStringLiteral("/app/prog") || arguments != filled)
        abort();
    return 0;
}
