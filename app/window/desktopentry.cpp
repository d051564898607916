/*
 * Builds the text of a desktop entry and writes it, with an icon beside it, below a data folder.
 * The quoted program path and the list of audio types go into the entry text, which is saved as
 * UTF-8. An entry that already exists ends the work at once, so calling this at each program start
 * is cheap and keeps a user's edits.
 */
#include "app/window/desktopentry.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

QStringList DesktopEntryMimeTypes()
{
    return {QStringLiteral("audio/x-wav"),  QStringLiteral("audio/vnd.wave"), QStringLiteral("audio/flac"),
            QStringLiteral("audio/x-flac"), QStringLiteral("audio/x-aiff"),   QStringLiteral("audio/x-dsf"),
            QStringLiteral("audio/x-dff")};
}

// Escapes in two passes, because a reader of the entry undoes the file's string escapes first and
// the Exec quoting second. The path /opt/a$b%c becomes "/opt/a\$b%%c" after the first pass and
// "/opt/a\\$b%%c" after the second; a single backslash ends up as four.
QString DesktopExecArgument(const QString& argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The entry file's own escapes come on top of the quoting.
    QString value;
    value.reserve(quoted.size() + 8);
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString DesktopEntryText(const QString& executable)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.4\n");
    text += QStringLiteral("Name=Tarnwell\n");
    text += QStringLiteral("GenericName=Audio Converter\n");
    text += QStringLiteral("Comment=Convert high-resolution PCM and DSD audio files\n");
    // %F stays outside the quoted path and unescaped, since the desktop replaces it with the
    // chosen files.
    text += QStringLiteral("Exec=") + DesktopExecArgument(executable) + QStringLiteral(" %F\n");
    text += QStringLiteral("Icon=tarnwell\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("Categories=AudioVideo;Audio;\n");
    text += QStringLiteral("MimeType=") + DesktopEntryMimeTypes().join(QLatin1Char(';')) + QStringLiteral(";\n");
    return text;
}

QString WriteDesktopEntryOnce(const QString& dataHome, const QString& executable, const QString& iconResource)
{
    if (dataHome.isEmpty() || executable.isEmpty())
        return QString();
    const QString entryPath = dataHome + QStringLiteral("/applications/tarnwell.desktop");
    if (QFileInfo::exists(entryPath))
        return QString();
    if (!QDir().mkpath(QFileInfo(entryPath).absolutePath()))
        return QString();

    const QString iconPath = dataHome + QStringLiteral("/icons/hicolor/256x256/apps/tarnwell.png");
    // A failed icon does not stop the entry from being written.
    if (!QFileInfo::exists(iconPath) && QDir().mkpath(QFileInfo(iconPath).absolutePath())) {
        const QImage icon = QImage(iconResource).scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!icon.isNull())
            icon.save(iconPath, "PNG");
    }

    // QSaveFile puts the entry in place only on commit, so a failed write leaves no partial file
    // that would count as existing on the next call.
    QSaveFile file(entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(DesktopEntryText(executable).toUtf8());
    return file.commit() ? entryPath : QString();
}
