/*
 * Turns the decoder table into records, tells from those records whether a path belongs to a
 * decoder that writes a folder, and puts a missing table file in place. EnsureCodecTable has to
 * run before ReadInputCodecTable, which answers a missing file with an empty table.
 */
#include "app/codecs/inputcodectable.h"

#include "containers/filework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

QList<TAdditionalExtensions> ReadInputCodecTable(const QString& path)
{
    QList<TAdditionalExtensions> table;
    if (!QFileInfo(path).isFile())
        return table;
    QSettings ini(path, QSettings::IniFormat);
    for (const QString& group : ini.childGroups()) {
        ini.beginGroup(group);
        TAdditionalExtensions entry;
        entry.GroupName = group;
        entry.NameExtension = ini.value(QStringLiteral("NameExtension")).toString().toLower();
        entry.NameExtensionDisplayed = ini.value(QStringLiteral("NameExtensionDisplayed")).toString();
        entry.ExeName = ini.value(QStringLiteral("ExeName")).toString();
        entry.Params = ini.value(QStringLiteral("Params")).toString();
        ini.endGroup();
        // Tested after endGroup, so that skipping an entry cannot leave its group open for the
        // next one.
        if (entry.ExeName.isEmpty() || entry.Params.isEmpty())
            continue;
        table.append(entry);
    }
    return table;
}

bool IsGroupFile(const QList<TAdditionalExtensions>& table, const QString& path)
{
    // Decided before the table is searched, so an entry for one of these types cannot make it a
    // group file.
    switch (GetFileType(path)) {
    case 0: // WAV
    case 1: // FLAC
    case 2: // AIFF
    case 3: // DSF
    case 6: // RF64
        return false;
    default:
        break;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The first entry with the suffix decides; later ones are not consulted.
    for (const TAdditionalExtensions& entry : table)
        if (entry.NameExtension.toLower() == suffix)
            return entry.Params.contains(QStringLiteral("%outgroupdir%"))
                   || entry.Params.contains(QStringLiteral("%itisgroup%"));
    return false;
}

bool EnsureCodecTable(const QString& path, const QString& templatePath)
{
    if (QFileInfo(path).isFile())
        return true;
    // QFile::copy does not create directories, so the folder must come first.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !QFile::copy(templatePath, path))
        return false;
    // A copy of a bundled resource is read-only.
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
