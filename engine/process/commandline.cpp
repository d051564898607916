#include "engine/process/commandline.h"

#include "engine/process/programpath.h"

namespace {

// One argument of a template as the splitter leaves it.
struct TTemplateArgument
{
    QString Text;
    bool Quoted = false;   // a double quote grouped some of it
};

QList<TTemplateArgument> SplitTemplate(const QString& line)
{
    QList<TTemplateArgument> list;
    TTemplateArgument current;
    bool inArgument = false;
    bool inQuotes = false;
    const auto finish = [&] {
        list.append(current);
        current = TTemplateArgument();
        inArgument = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            if ((inArgument || inQuotes) && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current.Text += c;
                ++i;
                continue;
            }
            inQuotes = !inQuotes;
            inArgument = true;
            current.Quoted = true;
            continue;
        }
        if (c == QLatin1Char(' ') && !inQuotes) {
            if (inArgument)
                finish();
            continue;
        }
        current.Text += c;
        inArgument = true;
    }
    if (inArgument)
        finish();
    return list;
}

// The argument's text with every set macro filled, in one pass from left to
// right: text a value brings in is never looked at again.
QString FillText(const QString& text, const TCommandMacros& macros, bool* anyMacro)
{
    QString filled;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype close = text.at(at) == QLatin1Char('%') ? text.indexOf(QLatin1Char('%'), at + 1) : -1;
        if (close > at) {
            const QString name = text.mid(at, close - at + 1);
            if (macros.Contains(name)) {
                filled += macros.Text(name);
                *anyMacro = true;
                at = close + 1;
                continue;
            }
        }
        filled += text.at(at);
        ++at;
    }
    return filled;
}

} // namespace

void TCommandMacros::Set(const QString& name, const QString& value)
{
    TEntry& e = mEntries[name];
    e.Text = value;
    e.List.clear();
    e.IsList = false;
}

void TCommandMacros::SetList(const QString& name, const QStringList& arguments)
{
    TEntry& e = mEntries[name];
    e.List = arguments;
    e.Text = arguments.join(QLatin1Char(' '));
    e.IsList = true;
}

QString TCommandMacros::Text(const QString& name) const
{
    const TEntry* e = Find(name);
    return e == nullptr ? QString() : e->Text;
}

const TCommandMacros::TEntry* TCommandMacros::Find(const QString& name) const
{
    const auto it = mEntries.constFind(name);
    return it == mEntries.constEnd() ? nullptr : &it.value();
}

QStringList CmdLineToArgs(const QString& commandLine)
{
    QStringList args;
    for (const TTemplateArgument& a : SplitTemplate(commandLine))
        if (!a.Text.isEmpty())
            args << a.Text;
    return args;
}

namespace {

QStringList FillArguments(const QList<TTemplateArgument>& list, const TCommandMacros& macros)
{
    QStringList args;
    // Index in args of the template's own switch written just before the
    // argument being filled; -1 when the previous argument was none.
    qsizetype switchBefore = -1;
    for (const TTemplateArgument& a : list) {
        const qsizetype previousSwitch = switchBefore;
        switchBefore = -1;
        const TCommandMacros::TEntry* alone = macros.Find(a.Text);
        if (alone != nullptr) {
            if (alone->IsList && !a.Quoted && !alone->List.isEmpty()) {
                args += alone->List;
            } else if (!alone->Text.isEmpty() || a.Quoted) {
                args << alone->Text;
            } else if (previousSwitch >= 0) {
                // An option without its value would take the next argument.
                args.removeAt(previousSwitch);
            }
            continue;
        }
        bool anyMacro = false;
        const QString filled = FillText(a.Text, macros, &anyMacro);
        if (filled.isEmpty() && !(anyMacro && a.Quoted))
            continue;
        // "KEY=%value%" after a switch with the value left empty: encoders
        // would write the field empty ("-c COMPOSER="), so the pair goes,
        // and the switch with it.
        const qsizetype eq = a.Text.indexOf(QLatin1Char('='));
        if (anyMacro && previousSwitch >= 0 && eq > 0 && !a.Text.startsWith(QLatin1Char('-'))
            && !a.Text.left(eq).contains(QLatin1Char('%')) && filled.size() == eq + 1) {
            args.removeAt(previousSwitch);
            continue;
        }
        if (!anyMacro && filled.startsWith(QLatin1Char('-')))
            switchBefore = args.size();
        args << filled;
    }
    return args;
}

} // namespace

QStringList FillCommandTemplate(const QString& templateText, const TCommandMacros& macros)
{
    return FillArguments(SplitTemplate(templateText), macros);
}

bool BuildCommand(const QString& commandLine, const TCommandMacros& macros, const QString& appDir, QString& program,
                  QStringList& arguments)
{
    program.clear();
    arguments.clear();
    QList<TTemplateArgument> list = SplitTemplate(commandLine);
    // The program is the template's first argument whatever its macros
    // give: a value that stays empty never promotes a parameter to program.
    while (!list.isEmpty() && list.first().Text.isEmpty())
        list.removeFirst();
    if (list.isEmpty())
        return false;
    bool anyMacro = false;
    const QString name = FillText(list.takeFirst().Text, macros, &anyMacro);
    if (name.isEmpty())
        return false;
    program = ResolveProgramPath(name, appDir);
    arguments = FillArguments(list, macros);
    return true;
}

void SetPictureAndAddressMacros(TCommandMacros& macros, const QString& artworkFile, const QString& addressFile)
{
    const bool art = !artworkFile.isEmpty();
    macros.Set(QStringLiteral("%pmetadataartworkfile%"), artworkFile);
    macros.Set(QStringLiteral("%metadataartworkfile%"), artworkFile);
    // The attached-picture disposition lets the MP4 muxer take the PNG as
    // the cover instead of refusing it as a video stream; only the audio of
    // the first input, so a picture the temporary WAV carries in its ID3
    // chunk does not come along as a second cover.
    macros.SetList(QStringLiteral("%metadataartworkfilef%"),
                   art ? QStringList{QStringLiteral("-i"), artworkFile, QStringLiteral("-map"), QStringLiteral("0:a"),
                                     QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-vcodec"),
                                     QStringLiteral("copy"), QStringLiteral("-disposition:v"),
                                     QStringLiteral("attached_pic"), QStringLiteral("-metadata:s:v"),
                                     QStringLiteral("title=Album cover"), QStringLiteral("-metadata:s:v"),
                                     QStringLiteral("comment=Cover (Front)")}
                       : QStringList());
    macros.SetList(QStringLiteral("%metadataartworkfilea%"),
                   art ? QStringList{QStringLiteral("--artwork"), artworkFile} : QStringList());
    macros.SetList(QStringLiteral("%metadataartworkfilewp%"),
                   art ? QStringList{QStringLiteral("--write-binary-tag"), QStringLiteral("Cover Art (Front)=@") + artworkFile}
                       : QStringList());
    macros.SetList(QStringLiteral("%urlwp%"),
                   addressFile.isEmpty()
                       ? QStringList()
                       : QStringList{QStringLiteral("--write-binary-tag"), QStringLiteral("Related=@") + addressFile});
}
