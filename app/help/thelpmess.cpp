#include "app/help/thelpmess.h"

QString THelpMess::ForCDNeedAbsolutePath()
{
    // The example path and the closing ")." stay untranslated: a translation
    // must not be able to change what the example shows.
    return tr("For <b>CD ripping</b>") + tr(", in <b>Directory output files</b> field, set <b>absolute path</b> (example ")
           + QStringLiteral("'/home/MyUserName/Music'") + QStringLiteral(").")
           + tr("<br /> To create directory with name of CD, set ON state of <b>Last directory</b> button.");
}
