// An installer's checksum file (sha256sum form) from the update server.
// Beyond the sanitizers: a digest found is 64 lower-case hex digits and
// occurs in the input (in either case) followed by a blank.

#include "app/tools/tupdater.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* name : {"tarnwell-linux-x86_64.tar.gz", "a"}) {
        const QString digest = TUpdater::DigestFromChecksumFile(content, QString::fromLatin1(name));
        if (digest.isEmpty())
            continue;
        if (digest.size() != 64 || digest != digest.toLower())
            abort();
        if (!content.toLower().contains(digest.toLatin1() + ' '))
            abort();
    }
    return 0;
}
