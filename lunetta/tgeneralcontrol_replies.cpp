// Stand-in: the CDDB exchange (disc id, query, entry reads) replaces this
// file. Until then every reply ends the run as one that no stage expects.

#include "lunetta/tgeneralcontrol.h"

void TGeneralControl::onDownloadFinished(bool, QByteArray Content)
{
    const qsizetype zero = Content.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? Content : Content.left(zero)).trimmed();
    LogMessage(QStringLiteral("Stage ") + QString::number(mStage));
    LogMessage(QStringLiteral("Received from CD database: \n") + text);
    LogMessage(QStringLiteral("Database transaction failed"));
    LogMessage(QStringLiteral("Application finished"));
    End(1);
}
