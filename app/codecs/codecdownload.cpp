/*
 * Turns a download address into a local file name, hashes a file, derives a codec's folder name,
 * sorts files into kinds by suffix and searches a folder tree for a program. The functions share
 * no state. A failed read or search comes back as an empty string, an unusable name as a fixed
 * fallback.
 */
#include "app/codecs/codecdownload.h"

#include "containers/taudiofilework.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SafeDownloadFileName(const QUrl& url)
{
    // The segment is cut from the encoded path, so an encoded "/" stays part
    // of the name and is replaced below instead of naming a folder.
    const QString encoded = url.path(QUrl::FullyEncoded);
    const QString segment = encoded.mid(encoded.lastIndexOf(QLatin1Char('/')) + 1);
    const auto withoutLeadingDots = [](const QString& text) {
        qsizetype start = 0;
        while (start < text.size() && (text.at(start) == QLatin1Char('.') || text.at(start).isSpace()))
            ++start;
        return text.mid(start).trimmed();
    };
    QString name = withoutLeadingDots(QUrl::fromPercentEncoding(segment.toLatin1()));
    // Dots and blanks are cut a second time because normalising may change how the name begins.
    name = withoutLeadingDots(TAudioFileWork::NormalizeForFileName(name));
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1Char('/')))
        return QStringLiteral("download");
    return name;
}

QString FileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString CodecFolderBaseName(const QString& exeName)
{
    QString name = exeName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    name = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    return name.isEmpty() ? QStringLiteral("codec") : name;
}

TCodecFileKind CodecFileKind(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the last suffix counts: "a.tar.gz" gives "gz", an archive, while "tool." gives an empty
    // suffix and so a program.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (suffix.isEmpty() || suffix == QLatin1String("exe"))
        return TCodecFileKind::Program;
    if (suffix == QLatin1String("zip") || suffix == QLatin1String("7z") || suffix == QLatin1String("gz")
        || suffix == QLatin1String("tar"))
        return TCodecFileKind::Archive;
    return TCodecFileKind::Other;
}

namespace {

bool FindProgramBelow(const QString& folder, const QString& root, const QString& fileName, int depth,
                      QString& found)
{
    // The starting folder is depth 0, so folders up to 32 levels below it are searched and deeper
    // ones are passed over.
    if (depth > 32)
        return false;
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({fileName}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
        // The name filter above is a wildcard pattern that ignores case, so "FLAC" turns up for
        // "flac"; only the exact name is accepted here.
        if (info.fileName() != fileName || info.isSymLink() || !info.isFile())
            continue;
        const QString canonical = info.canonicalFilePath();
        // The slash keeps out a sibling whose name merely begins alike: with the root "/a/codec",
        // "/a/codec2/x" is refused.
        if (canonical.startsWith(root + QLatin1Char('/'))) {
            found = canonical;
            return true;
        }
    }
    // Linked folders are not entered: what they lead to is not the unpacking's.
    const QFileInfoList dirs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : dirs)
        if (!info.isSymLink() && FindProgramBelow(info.filePath(), root, fileName, depth + 1, found))
            return true;
    return false;
}

} // namespace

QString FindProgramInFolder(const QString& folder, const QString& fileName)
{
    // Empty when the folder does not exist. The root must be canonical because the candidates are
    // compared with it by canonical path.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return QString();
    QString found;
    FindProgramBelow(root, root, fileName, 0, found);
    return found;
}
