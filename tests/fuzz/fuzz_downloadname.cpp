// A download address from a codec table, as a person or a hostile table may
// write it, named as the saved download.
//
// Beyond the sanitizers it checks what the name promises: never empty,
// never a "/", never a leading dot (no hidden file, no ".."), no control
// characters; and that the address text as given and as a path below an
// https host are both handled.

#include "app/codecs/codecdownload.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        abort();
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckName(SafeDownloadFileName(QUrl(text)));
    CheckName(SafeDownloadFileName(QUrl(QStringLiteral("https://codec.test/") + text)));
    CheckName(SafeDownloadFileName(QUrl(QStringLiteral("https://codec.test/") + text, QUrl::StrictMode)));
    return 0;
}
