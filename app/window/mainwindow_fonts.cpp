/*
 * Applies the buttons font and the table font to the window and, once, scales the buttons font to
 * the width of its buttons. SetButtonsFont sends the window's children through StyleTree, which
 * chooses a style sheet by class name. That walk also reaches the tables, so SetTableFont has to
 * follow it. The first resizeEvent does the fitting when mFitDefaultFonts is set, then applies
 * both fonts in this order.
 */
#include "app/window/mainwindow.h"

#include "containers/tlogfilemltthread.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

namespace {

// The style-sheet fragments of one font: " { font-family:...; font-size:...px;
// font-weight:..." and a tail that closes the rule.
struct TFontFragments
{
    QString General;
    QString ProgressLabel;
    // Holds two complete rules. The class name put in front belongs to the first; the second, for
    // the selected item, names QComboBox itself.
    QString ComboBox;
};

// The fragments start with a space and lack the selector, which StyleTree adds. A 16 pixel Arial
// of weight 400 gives "QPushButton { font-family:Arial; font-size:16px; font-weight:400" and then
// the tail.
TFontFragments MakeFragments(const QFont& font)
{
    // pointSize() is -1 for a font whose size was set in pixels; such a font gives its pixel size
    // directly, others go through QFontInfo.
    const int pixels = font.pointSize() > 0 ? QFontInfo(font).pixelSize() : font.pixelSize();
    const QString head = QStringLiteral(" { font-family:") + font.family() + QStringLiteral("; font-size:")
        + QString::number(pixels) + QStringLiteral("px; font-weight:") + QString::number(font.weight());
    TFontFragments fragments;
    fragments.General = head + QStringLiteral(";selection-background-color:#BBBBBB; }");
    fragments.ProgressLabel = head + QStringLiteral(";background:#FFFFFF;color:#000000;}");
    fragments.ComboBox =
        head + QStringLiteral(";combobox-popup:1; }         QComboBox::item:selected {background:#bbbbbb;}");
    return fragments;
}

// Classes that take the general fragment under their own name. Only the
// exact class names: subclasses keep their look.
const char* const kGeneralFragmentClasses[] = {"TLabelClicked", "QListWidget", "QLineEdit",
                                               "QTextBrowser",  "QCheckBox",   "QDoubleSpinBox"};

void StyleTree(const QList<QObject*>& objects, const QFont& font, const TFontFragments& fragments)
{
    for (QObject* object : objects) {
        // Goes down the whole tree, including parts Qt builds itself, such as the line edit of an
        // editable combo box. Objects that are not widgets match no name below and are passed
        // over.
        StyleTree(object->children(), font, fragments);
        const QString className = QString::fromLatin1(object->metaObject()->className());
        // The name comes from the object's meta object, so an equal name proves the class and a
        // static_cast is enough.
        if (className == QLatin1String("QPushButton")) {
            auto* button = static_cast<QPushButton*>(object);
            button->setStyleSheet(className + fragments.General);
            button->setFont(font);
        } else if (className == QLatin1String("QComboBox")) {
            static_cast<QWidget*>(object)->setStyleSheet(className + fragments.ComboBox);
        } else if (className == QLatin1String("QLabel")) {
            auto* label = static_cast<QLabel*>(object);
            if (label->objectName() == QLatin1String("ProgressDescLb"))
                label->setStyleSheet(className + fragments.ProgressLabel);
            else
                label->setStyleSheet(className + fragments.General);
        } else if (className == QLatin1String("QTableWidget")) {
            auto* table = static_cast<QTableWidget*>(object);
            table->setFont(font);
            // The header is a QHeaderView, a class no branch here matches, so it gets the font
            // through its table.
            table->horizontalHeader()->setFont(font);
        } else {
            for (const char* name : kGeneralFragmentClasses) {
                if (className == QLatin1String(name)) {
                    static_cast<QWidget*>(object)->setStyleSheet(className + fragments.General);
                    break;
                }
            }
        }
    }
}

} // namespace

QFont MainWindow::GetButtonsFont()
{
    return ui->OpenSourFileBt->font();
}

QFont MainWindow::GetTableFont()
{
    return ui->InFilesList->font();
}

bool MainWindow::SetButtonsFont(QFont Font)
{
    mButtonsFont = Font;
    // Starts at the children: the window itself gets neither font nor style sheet.
    SetFontButtonsChild(children(), Font);
    return true;
}

bool MainWindow::SetTableFont(QFont Font)
{
    // After SetButtonsFont, which gives every table the buttons font.
    mTableFont = Font;
    ui->InFilesList->setFont(Font);
    ui->InFilesList->horizontalHeader()->setFont(Font);
    return true;
}

void MainWindow::SetFontButtonsChild(const QList<QObject*>& Children, QFont Font)
{
    StyleTree(Children, Font, MakeFragments(Font));
    // After the walk, because AdjustComboBoxItemWidth measures the item texts in the combo box's
    // current font.
    AdjustComboBoxItemWidth(ui->LevAdjMethodCmb);
    AdjustComboBoxItemWidth(ui->LevAdjDomainCmb);
    AdjustComboBoxItemWidth(ui->MergeOutputCmb);
}

// Tells by what factor the text could grow to fill its share of the button; below 1 it is too
// wide. A button 100 wide with English text 70 wide gives 0.7 * 100 / 70 = 1. Of several lines the
// widest counts.
float MainWindow::GetFitTextToButtonCoeff(QPushButton* Button)
{
    const QFontMetrics metrics(Button->font());
    const QStringList lines = Button->text().split(QStringLiteral("\n"));
    int textWidth = 0;
    if (lines.size() == 1) {
        textWidth = metrics.size(Qt::TextSingleLine, Button->text()).width();
    } else {
        for (const QString& line : lines)
            textWidth = qMax(textWidth, metrics.size(Qt::TextSingleLine, line).width());
    }
    float share = 0.6f;
    if (mSettings.Language == QLatin1String("en"))
        share = 0.7f;
    else if (mSettings.Language == QLatin1String("ru") || mSettings.Language == QLatin1String("de"))
        share = 0.9f;
    // A text that measures nothing gives no coefficient (0): the fitting
    // leaves that button out.
    const float coefficient = textWidth > 0 ? share * float(Button->geometry().width()) / float(textWidth) : 0.0f;
    gGeneralLog.WriteTextDate(QStringLiteral("Font: ") + Button->font().toString() + QStringLiteral("kW=")
                              + QString::number(double(coefficient), 'g', 6));
    return coefficient;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (event)
        QMainWindow::resizeEvent(event);
    adjustMtEdAlbumArt();
    if (mFontFitDone)
        return;
    // Set before the fitting, so a resize that the new fonts cause returns above. It is also set
    // when no fitting is wanted: the first resize decides for good.
    mFontFitDone = true;
    if (!mFitDefaultFonts)
        return;

    // The default fonts grow or shrink once so that the texts fit the
    // narrowest of five buttons.
    QPushButton* const buttons[] = {ui->SettingsBt, ui->OpenSourFileBt, ui->ToolsBt, ui->AboutBt, ui->HelpButton};
    // Negative means that no button has been measured yet; the first usable coefficient replaces
    // it, then only smaller ones do.
    float k = -1.0f;
    for (QPushButton* button : buttons) {
        const float c = GetFitTextToButtonCoeff(button);
        if (!(c > 0.0f))
            continue;
        if (k <= 0.0f || c < k)
            k = c;
    }
    if (!(k > 0.0f))
        return;
    const int pixels = QFontInfo(mButtonsFont).pixelSize();
    if (pixels > 0) {
        const float scaled = k * float(pixels);
        // Takes 0.8 of the fitted size and rounds to the nearest pixel. With 16 pixels, k = 1
        // gives 12.8 and so 13, while k = 1.25 gives 16, the size unchanged.
        const int newPixels = int(double(scaled) * 0.8 + 0.5);
        gGeneralLog.WriteMessDate(QStringLiteral("Ps=") + QString::number(pixels) + QStringLiteral(" K=")
                                  + QString::number(double(k), 'g', 6) + QStringLiteral(" NPs=")
                                  + QString::number(newPixels));
        // A copy takes the pixel size, since setPixelSize drops the point size and mButtonsFont is
        // to stay a font measured in points.
        QFont sized(mButtonsFont);
        sized.setPixelSize(newPixels);
        // Fractional points: a whole point size would miss most pixel sizes.
        mButtonsFont.setPointSizeF(QFontInfo(sized).pointSizeF());
        SetButtonsFont(mButtonsFont);
    }
    // Only mButtonsFont was scaled. The table takes back its own font at its own size, which the
    // walk in SetButtonsFont has just replaced.
    SetTableFont(mTableFont);
}

void MainWindow::FixCssFocusIssue()
{
    // Two moves, so that the focus really changes; it ends on MtEdFileNameCmb if that can take it.
    ui->AlbumArtPicOpenBt->setFocus(Qt::OtherFocusReason);
    ui->MtEdFileNameCmb->setFocus(Qt::OtherFocusReason);
}
