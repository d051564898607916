/*
 * Supplies the starting values of the settings record: the constructor gives string options their
 * defaults, while plain numbers and switches take theirs from the member initialisers in the
 * class.
 */
#include "app/settings/tsettings.h"

#include "buildconfig/tarnwellbuildconfig.h"

// A record built during the static initialisation of another source file could copy this string
// before it is constructed.
const QString TSettings::DefaultFileNameTemplate =
    QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%");

namespace {

// The CDDB server that the CD reader's parameter line names by default.
const char kCddbServerHost[] = "gnudb.gnudb.org";

} // namespace

// Strings not listed here start empty. The last piece of the CD reader's line needs its leading
// space, or the server name and the port option would run together.
TSettings::TSettings()
    : CDDBFailPhrase1(QStringLiteral("Cddb connect failed."))
    , CDDBFailPhrase2(QStringLiteral("cdda2wav: Bad status from"))
    , CDDBReadingParameters(
          QStringLiteral("dev=%vscsiid% -info-only speed=1 set-overlap=20 sectors-per-request=40 "
                         "buffers-in-ring=120 -L 1 cddb=1 -cddbp-server=")
          + QLatin1String(kCddbServerHost) + QStringLiteral(" -cddbp-port=8880 verbose-level=all"))
    , UnarchiverPath(QStringLiteral("/usr/bin/7z"))
    , ObsoleteUnarchiverPath1(QStringLiteral("../Resources/Third Parties/keka7z"))
    , ObsoleteUnarchiverPath2(QStringLiteral("../Resources/keka7z.app/Contents/MacOS/keka7z"))
    , UnarchiverParams(QStringLiteral("e -r -y -o%codecinstalldir% %inputfile%"))
    , ISO1bitForceStereoKey(QStringLiteral("-2"))
    , ISO1bitForceMltChKey(QStringLiteral("-m"))
    , ISO1bitChNumTemplate(QStringLiteral("Speaker config: %d Channel"))
    , CopyAddFilesFilter(QStringLiteral("*.jpg;*.jpeg;*.bmp;*.doc;*.txt"))
    , UpdateServer(QString::fromUtf8(kTarnwellUpdateServer))
    , Encoding(QStringLiteral("Local"))
    , FileNameTemplate(DefaultFileNameTemplate)
{
}
