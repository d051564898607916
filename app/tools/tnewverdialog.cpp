/*
 * Shows version details in a dialog and records whether the user asked for the download. The
 * setters store strings, DisplayInfo joins them into the label, and the button's slot sets the
 * flag the caller reads once exec() returns.
 */
#include "app/tools/tnewverdialog.h"

#include "app/window/dialogstyle.h"
#include "ui_tnewverdialog.h"

#include <QDesktopServices>
#include <QUrl>

TNewVerDialog::TNewVerDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TNewVerDialog)
{
    ui->setupUi(this);
    SetDialogStyle(this);
    // The description comes from the network: only web addresses are
    // opened, never a local file or another scheme.
    ui->InfoLb->setOpenExternalLinks(false);
    connect(ui->InfoLb, &QLabel::linkActivated, this, [](const QString& link) {
        const QUrl url(link, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            QDesktopServices::openUrl(url);
    });
    mDownloadLatest = false;
}

TNewVerDialog::~TNewVerDialog()
{
    delete ui;
}

void TNewVerDialog::SetCurrentVersion(QString version)
{
    mCurrentVersion = version;
}

void TNewVerDialog::SetLastVersion(QString version)
{
    mLastVersion = version;
}

void TNewVerDialog::SetYourLastVersion(QString version)
{
    mYourLastVersion = version;
    ui->DownloadLatestBt->setText(ui->DownloadLatestBt->text() + QStringLiteral(" (") + version
                                  + QLatin1Char(')'));
}

void TNewVerDialog::SetInfo(QString text)
{
    mInfo = text;
    static const QString kMarker = QStringLiteral("<br />\n<br />\nIf you use version ");
    // The marker must match exactly, line feeds included. A missing notice gives -1 and fails the
    // same test as one at 0 to 8, so in both cases the text stays whole.
    const qsizetype at = mInfo.indexOf(kMarker);
    if (at >= 9)
        mInfo.truncate(at);
}

void TNewVerDialog::DisplayInfo()
{
    ui->InfoLb->setText(tr("You have version ") + mCurrentVersion + tr(".<br />Latest version is ") + mLastVersion
                        + QStringLiteral(".<br />") + mInfo + QStringLiteral("<br />"));
}

void TNewVerDialog::ShowDownloadLatestBt(bool show)
{
    ui->DownloadLatestBt->setVisible(show);
}

void TNewVerDialog::on_DownloadLatestBt_clicked()
{
    // close() ends exec() with the same result as dismissing the dialog, so this flag, not
    // exec()'s return value, tells the two apart.
    mDownloadLatest = true;
    close();
}
