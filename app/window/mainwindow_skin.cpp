#include "app/window/mainwindow.h"

#include "app/window/skinpalette.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>

// The skin: one style sheet for the whole application, with a palette block
// of placeholders in front (skinpalette.h). Besides applying it, the window
// carries the skin's link colour into the guide labels, whose rich text
// names a fixed blue, gives its tables their selection colours and shows
// the skin's brand image.

void MainWindow::SetSkin()
{
    mSkinName = mDefaultSkinFile;
    QString brandImagePath;
    QFile file(mSkinName);
    if (file.open(QIODevice::ReadOnly)) {
        const TSkinSheet skin = ParseSkin(file.readAll());
        file.close();
        brandImagePath = skin.BrandImagePath;
        // Setting the application's sheet repolishes every widget it has,
        // which takes most of a second: the same sheet again (the settings
        // accepted, another window) is left as it is.
        const QString sheet = QString::fromUtf8(skin.StyleSheet);
        if (!sheet.isEmpty() && qApp->styleSheet() != sheet)
            qApp->setStyleSheet(sheet);
        // Without a link colour in the skin the form's own stays: an empty
        // declaration would only take the links' colour away.
        const QString linkColour = QString::fromUtf8(SkinLinkColour(skin.StyleSheet));
        if (!linkColour.isEmpty()) {
            QLabel* const guideLabels[] = {ui->LNormGuideLb,    ui->TGMLb,           ui->RipHelpLb,
                                           ui->MetaGuideLb,     ui->AlbArtGuideLb,   ui->DirOutGuideLb,
                                           ui->OutFormatGuideLb, ui->BitDepthGuideLb, ui->SampleRateGuideLb,
                                           ui->DitherGuideLb,   ui->FmtGuideLb,      ui->MergeOutputGuideLb};
            for (QLabel* label : guideLabels) {
                QString text = label->text();
                text.replace(QStringLiteral("color:#0000ff;"), linkColour);
                label->setText(text);
            }
            for (QCheckBox* check : {ui->NormNoOverloadChk, ui->CorrPeakNoOverloadChk}) {
                QString sheet = check->styleSheet();
                sheet.replace(QStringLiteral("selection-background-color:"),
                              linkColour + QStringLiteral("selection-background-color:"));
                check->setStyleSheet(sheet);
            }
        }
    }

    const QString selection = QStringLiteral(
        "QTableWidget::item::selected {background-color:#777777;color:#FFFFFF;} "
        "QTableWidget::item::selected:!active {background-color:#CCCCCC;color:#000000;}");
    for (QTableWidget* table : {ui->InFilesList, ui->MtEdCommTable, ui->LevelsTable, ui->ErrorTable})
        table->setStyleSheet(selection);

    // No brand image: the label stays exactly as it was.
    const QPixmap brand(brandImagePath);
    if (brand.isNull())
        return;
    QLabel* label = ui->BrandLabel;
    const int width = label->geometry().width();
    const int height = label->geometry().height();
    label->setScaledContents(false);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (width >= brand.width() && height >= brand.height())
        label->setPixmap(brand);
    else
        label->setPixmap(brand.scaled(qMin(width, brand.width()), qMin(height, brand.height()),
                                      Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
