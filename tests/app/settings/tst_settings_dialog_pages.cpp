// The settings dialog's pages opened from the running window: the
// exclusive trio, the unlimited-path warning, the fonts, and the two codec
// tables' pages with their resets.

#include "accessiblechecks.h"
#include "settingsdialogrun.h"
#include "ui_mainwindow.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QTableWidget>

#include <memory>

using namespace SettingsDialogRun;

class TstSettingsDialogPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!OpenWindowTestLog().isEmpty()); }
    void init() { ShowTestWindow(mWindow); }
    void cleanup() { mWindow.reset(); }

    void exclusiveTrio_data();
    void exclusiveTrio();
    void unlimitedPathWarning_data();
    void unlimitedPathWarning();
    void fonts_data();
    void fonts();
    void outputCodecPage_data();
    void outputCodecPage();
    void codecEntrySwitch_data();
    void codecEntrySwitch();
    void codecReset_data();
    void codecReset();
    void codecEditSurvivesRestart();
    void emptyCodecTables();

private:
    std::unique_ptr<MainWindow> mWindow;
};

void TstSettingsDialogPages::exclusiveTrio_data()
{
    QTest::addColumn<QList<bool>>("start");   // DontDSPForEqualSR, DCSmooth, DCSmoothBegFirstTrack
    QTest::addColumn<QList<int>>("clicks");   // boxes clicked in order
    QTest::addColumn<QList<bool>>("expected");
    QTest::newRow("shown as stored") << QList<bool>{true, true, true} << QList<int>{} << QList<bool>{true, true, true};
    QTest::newRow("check DC smooth") << QList<bool>{true, false, true} << QList<int>{1} << QList<bool>{false, true, false};
    QTest::newRow("check then uncheck") << QList<bool>{true, false, true} << QList<int>{1, 1}
                                        << QList<bool>{false, false, false};
    QTest::newRow("uncheck changes nothing else") << QList<bool>{true, true, true} << QList<int>{0}
                                                  << QList<bool>{false, true, true};
    QTest::newRow("check bit-perfect") << QList<bool>{false, true, false} << QList<int>{0}
                                       << QList<bool>{true, false, false};
    QTest::newRow("check first track") << QList<bool>{true, false, false} << QList<int>{2}
                                       << QList<bool>{false, false, true};
}

void TstSettingsDialogPages::exclusiveTrio()
{
    QFETCH(QList<bool>, start);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<bool>, expected);
    MainWindow& w = *mWindow;
    w.mSettings.DontDSPForEqualSR = start[0];
    w.mSettings.DCSmooth = start[1];
    w.mSettings.DCSmoothBegFirstTrackOnly = start[2];
    RunDialog(w, [&](TSettingsDialog& d) {
        QCheckBox* boxes[] = {d.ui->DontDSPForEqualSRChk, d.ui->DCSmoothChk, d.ui->DCSmoothBegFirstTrackChk};
        d.SetActiveTab(0);
        for (int box : clicks)
            boxes[box]->click();
    });
    QCOMPARE((QList<bool>{w.mSettings.DontDSPForEqualSR, w.mSettings.DCSmooth, w.mSettings.DCSmoothBegFirstTrackOnly}),
             expected);
}

void TstSettingsDialogPages::unlimitedPathWarning_data()
{
    QTest::addColumn<int>("key");  // 0: Yes, 1: No, 2: Escape
    QTest::addColumn<bool>("checked");
    QTest::newRow("Yes") << 0 << true;
    QTest::newRow("No") << 1 << false;
    QTest::newRow("Escape") << 2 << false;
}

void TstSettingsDialogPages::unlimitedPathWarning()
{
    QFETCH(int, key);
    QFETCH(bool, checked);
    MainWindow& w = *mWindow;
    w.mSettings.DontLimitPathLen = false;
    RunDialog(w, [&](TSettingsDialog& d) {
        TModalAnswerer answerer;
        if (key == 2)
            answerer.EscapeMessageBox(QStringLiteral("strongly not recommended"));
        else
            answerer.AnswerMessageBox(key == 0 ? QMessageBox::Yes : QMessageBox::No,
                                      QStringLiteral("strongly not recommended"));
        d.ui->DontLimitPathLenChk->click();
        QVERIFY(answerer.Done());
        QCOMPARE(d.ui->DontLimitPathLenChk->isChecked(), checked);
        // Unchecking asks nothing.
        if (checked)
            d.ui->DontLimitPathLenChk->click();
    });
    QCOMPARE(w.mSettings.DontLimitPathLen, false);
}

// An output codec entry on its page: the six rate rows and six depth rows
// show what the entry allows, with the codes when the code list matches;
// OK stores the selected rows in row order with their codes, and keeps what
// the rows cannot show after them. Depths are given as bits, negative for
// floating point.
void TstSettingsDialogPages::outputCodecPage_data()
{
    QTest::addColumn<QList<int>>("rates");
    QTest::addColumn<QStringList>("rateCodes");
    QTest::addColumn<QList<int>>("depths");
    QTest::addColumn<QStringList>("depthCodes");
    QTest::addColumn<int>("typedRow");  // a rate code typed into this row, -1 none
    QTest::addColumn<QStringList>("shownRateCodes"); // the six rows' codes
    QTest::addColumn<QList<int>>("keptRates");
    QTest::addColumn<QStringList>("keptRateCodes");
    QTest::addColumn<QList<int>>("keptDepths");
    QTest::addColumn<QStringList>("keptDepthCodes");
    const QStringList none{"", "", "", "", "", ""};
    QTest::newRow("row order") << QList<int>{96000, 44100} << QStringList{"-r96", "-r44"} << QList<int>{24, 16}
                               << QStringList{"-b24", "-b16"} << -1
                               << QStringList{"-r44", "", "", "-r96", "", ""} << QList<int>{44100, 96000}
                               << QStringList{"-r44", "-r96"} << QList<int>{16, 24} << QStringList{"-b16", "-b24"};
    QTest::newRow("code list shorter") << QList<int>{44100, 48000} << QStringList{"a"} << QList<int>{-32}
                                       << QStringList{} << -1 << none << QList<int>{44100, 48000}
                                       << QStringList{"", ""} << QList<int>{-32} << QStringList{""};
    QTest::newRow("code list longer") << QList<int>{48000} << QStringList{"a", "b"} << QList<int>{64}
                                      << QStringList{"x", "y"} << -1 << none << QList<int>{48000}
                                      << QStringList{""} << QList<int>{64} << QStringList{""};
    QTest::newRow("beyond the rows kept with their codes")
        << QList<int>{352800, 48000, 705600} << QStringList{"x", "y", "z"} << QList<int>{8, 24}
        << QStringList{"-b8", "-b24"} << -1 << QStringList{"", "y", "", "", "", ""}
        << QList<int>{48000, 352800, 705600} << QStringList{"y", "x", "z"} << QList<int>{24, 8}
        << QStringList{"-b24", "-b8"};
    QTest::newRow("code typed into an unselected row") << QList<int>{44100} << QStringList{"a"} << QList<int>{}
                                                       << QStringList{} << 2 << QStringList{"a", "", "", "", "", ""}
                                                       << QList<int>{44100} << QStringList{"a"} << QList<int>{}
                                                       << QStringList{};
    QTest::newRow("empty") << QList<int>{} << QStringList{} << QList<int>{} << QStringList{} << -1 << none
                           << QList<int>{} << QStringList{} << QList<int>{} << QStringList{};
}

void TstSettingsDialogPages::outputCodecPage()
{
    QFETCH(QList<int>, rates);
    QFETCH(QStringList, rateCodes);
    QFETCH(QList<int>, depths);
    QFETCH(QStringList, depthCodes);
    QFETCH(int, typedRow);
    QFETCH(QStringList, shownRateCodes);
    QFETCH(QList<int>, keptRates);
    QFETCH(QStringList, keptRateCodes);
    QFETCH(QList<int>, keptDepths);
    QFETCH(QStringList, keptDepthCodes);
    MainWindow& w = *mWindow;
    const auto captions = [&w](const QList<int>& bits) {
        QStringList out;
        for (int b : bits)
            out << w.EncodeBitDepth(std::abs(b), b < 0);
        return out;
    };
    TAdditionalExtensions entry;
    entry.GroupName = QStringLiteral("TestCodec");
    entry.NameExtensionDisplayed = QStringLiteral("Test codec");
    entry.NameExtension = QStringLiteral("tcd");
    entry.AllowedSampleRates_Hz = rates;
    entry.AllowedSampleRatesCodes = rateCodes;
    entry.AllowedBitDepth = captions(depths);
    entry.AllowedBitDepthCodes = depthCodes;
    TAdditionalExtensions unnamed = entry;
    unnamed.GroupName = QStringLiteral("Unnamed");
    unnamed.NameExtensionDisplayed.clear();
    w.mAddExtensionsOut = {unnamed, entry};
    QStringList shownNames;
    QStringList shownCodes;
    QList<TAdditionalExtensions> handedOver;
    RunDialog(
        w,
        [&](TSettingsDialog& d) {
            for (int i = 0; i < d.ui->OutExtCmb->count(); ++i)
                shownNames << d.ui->OutExtCmb->itemText(i);
            d.ui->OutExtCmb->setCurrentIndex(0);
            for (int row = 0; row < d.ui->OutExtSampleRateCodeLst->count(); ++row)
                shownCodes << d.ui->OutExtSampleRateCodeLst->item(row)->text();
            if (typedRow >= 0)
                d.ui->OutExtSampleRateCodeLst->item(typedRow)->setText(QStringLiteral("typed"));
        },
        [&](TSettingsDialog& d) {
            d.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
            handedOver = d.mOutExtensions;
        });
    // The entry without a display name is never shown.
    QCOMPARE(shownNames, QStringList{QStringLiteral("Test codec")});
    QCOMPARE(shownCodes, shownRateCodes);
    // At OK the dialog hands over the named entry alone (the window then
    // saves it and reads the table file again).
    QStringList groups;
    for (const TAdditionalExtensions& e : handedOver)
        groups << e.GroupName;
    QCOMPARE(groups, QStringList{QStringLiteral("TestCodec")});
    const TAdditionalExtensions& kept = handedOver.last();
    QCOMPARE(kept.AllowedSampleRates_Hz, keptRates);
    QCOMPARE(kept.AllowedSampleRatesCodes, keptRateCodes);
    QCOMPARE(kept.AllowedBitDepth, captions(keptDepths));
    QCOMPARE(kept.AllowedBitDepthCodes, keptDepthCodes);
}

namespace {

TAdditionalExtensions CodecEntry(const QString& group, const QString& shown, const QString& suffix)
{
    TAdditionalExtensions e;
    e.GroupName = group;
    e.NameExtensionDisplayed = shown;
    e.NameExtension = suffix;
    e.ExeName = QStringLiteral("/opt/codecs/") + suffix;
    e.Params = QStringLiteral("-i %inputfile% -o %outputfile% ") + suffix;
    // What an output entry needs to be read back from its table file.
    e.AllowedSampleRates_Hz = {48000};
    e.AllowedBitDepth = {QStringLiteral("24 bit")};
    return e;
}

} // namespace

// Both codec pages with two named entries and one without a name: only the
// named ones are listed; an edit survives the switch to the other entry;
// a changed display name is stored but the listed item keeps its text; an
// input entry drops the lists only output entries use.
void TstSettingsDialogPages::codecEntrySwitch_data()
{
    QTest::addColumn<bool>("output");
    QTest::newRow("input page") << false;
    QTest::newRow("output page") << true;
}

void TstSettingsDialogPages::codecEntrySwitch()
{
    QFETCH(bool, output);
    MainWindow& w = *mWindow;
    TAdditionalExtensions first = CodecEntry(QStringLiteral("First"), QStringLiteral("First codec"), QStringLiteral("fst"));
    first.AllowedSampleRates_Hz = {48000};
    first.AllowedSampleRatesCodes = {QStringLiteral("-r48")};
    first.Decompressor.DecompressorExeName = QStringLiteral("/opt/unpack");
    first.PlayerExePath = QStringLiteral("/opt/play");
    const TAdditionalExtensions second =
        CodecEntry(QStringLiteral("Second"), QStringLiteral("Second codec"), QStringLiteral("snd"));
    const TAdditionalExtensions unnamed = CodecEntry(QStringLiteral("Hidden"), QString(), QStringLiteral("hid"));
    (output ? w.mAddExtensionsOut : w.mAddExtensionsIn) = {unnamed, first, unnamed, second};

    QStringList items;
    QStringList shownParams;
    QStringList itemsAfterRename;
    QList<TAdditionalExtensions> handedOver;
    RunDialog(w, nullptr, [&](TSettingsDialog& d) {
        QComboBox* combo = output ? d.ui->OutExtCmb : d.ui->InExtCmb;
        QLineEdit* name = output ? d.ui->OutExtDisplayedNameEd : d.ui->InExtDisplayedNameEd;
        QLineEdit* params = output ? d.ui->OutExtConverterParamsEd : d.ui->InExtConverterParamsEd;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        shownParams << params->text();
        name->setText(QStringLiteral("Renamed codec"));
        params->setText(QStringLiteral("edited %inputfile%"));
        combo->setCurrentIndex(1);
        shownParams << params->text();
        combo->setCurrentIndex(0);
        shownParams << params->text();
        for (int i = 0; i < combo->count(); ++i)
            itemsAfterRename << combo->itemText(i);
        d.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        handedOver = output ? d.mOutExtensions : d.mInExtensions;
    });
    const QStringList listed{QStringLiteral("First codec"), QStringLiteral("Second codec")};
    QCOMPARE(items, listed);
    QCOMPARE(itemsAfterRename, listed);
    QCOMPARE(shownParams,
             (QStringList{first.Params, second.Params, QStringLiteral("edited %inputfile%")}));
    QCOMPARE(handedOver.size(), 2);
    QCOMPARE(handedOver[0].GroupName, QStringLiteral("First"));
    QCOMPARE(handedOver[0].NameExtensionDisplayed, QStringLiteral("Renamed codec"));
    QCOMPARE(handedOver[0].Params, QStringLiteral("edited %inputfile%"));
    QCOMPARE(handedOver[0].ExeName, first.ExeName);
    QCOMPARE(handedOver[1].NameExtensionDisplayed, second.NameExtensionDisplayed);
    QCOMPARE(handedOver[1].Params, second.Params);
    if (output) {
        QCOMPARE(handedOver[0].AllowedSampleRates_Hz, first.AllowedSampleRates_Hz);
        QCOMPARE(handedOver[0].AllowedSampleRatesCodes, first.AllowedSampleRatesCodes);
    } else {
        QCOMPARE(handedOver[0].Decompressor.DecompressorExeName, first.Decompressor.DecompressorExeName);
        QCOMPARE(handedOver[0].PlayerExePath, first.PlayerExePath);
        QVERIFY(handedOver[0].AllowedSampleRates_Hz.isEmpty());
        QVERIFY(handedOver[0].AllowedSampleRatesCodes.isEmpty());
    }
    // The window's table after OK is the one handed over, saved and read
    // back from its file by the rebuild of the format list.
    const QList<TAdditionalExtensions>& kept = output ? w.mAddExtensionsOut.mid(6) : w.mAddExtensionsIn;
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].NameExtensionDisplayed, QStringLiteral("Renamed codec"));
    QCOMPARE(kept[0].Params, QStringLiteral("edited %inputfile%"));
    QCOMPARE(kept[1].Params, second.Params);
}

// An edit on the output page is written at OK and is what the next start
// reads; the shipped encoders around it stay.
void TstSettingsDialogPages::codecEditSurvivesRestart()
{
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        d.ui->OutExtCmb->setCurrentIndex(d.ui->OutExtCmb->findText(QStringLiteral("MP3")));
        d.ui->OutExtConverterParamsEd->setText(QStringLiteral("--quiet -V 2, \"edited\" %inputfile% %outputfile%"));
        d.ui->OutExtDisplayedNameEd->setText(QStringLiteral("MP3 (V2)"));
    });
    mWindow.reset();
    ShowTestWindow(mWindow);
    const QList<TAdditionalExtensions>& table = mWindow->mAddExtensionsOut;
    QCOMPARE(table.size(), 15);
    QCOMPARE(table.at(7).GroupName, QStringLiteral("02-mp3"));
    QCOMPARE(table.at(7).NameExtensionDisplayed, QStringLiteral("MP3 (V2)"));
    QCOMPARE(table.at(7).Params, QStringLiteral("--quiet -V 2, \"edited\" %inputfile% %outputfile%"));
    QCOMPARE(table.at(7).ExeName, QStringLiteral("/usr/bin/lame"));
    QCOMPARE(table.at(6).NameExtensionDisplayed, QStringLiteral("WV"));
    QCOMPARE(mWindow->findChild<QComboBox*>(QStringLiteral("OutFormatCmb"))->itemText(7), QStringLiteral("MP3 (V2)"));
}

// The two resets: the user's table file goes at the answer OK, before the
// dialog closes, and the restart box follows even after Cancel; Cancel and
// Escape in the question change nothing.
void TstSettingsDialogPages::codecReset_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("answer"); // 0: OK, 1: Cancel, 2: Escape
    QTest::addColumn<bool>("okDialog");
    QTest::newRow("input, OK, dialog cancelled") << false << 0 << false;
    QTest::newRow("output, OK, dialog cancelled") << true << 0 << false;
    QTest::newRow("output, OK, dialog accepted") << true << 0 << true;
    QTest::newRow("input, Cancel") << false << 1 << false;
    QTest::newRow("output, Cancel") << true << 1 << true;
    QTest::newRow("input, Escape") << false << 2 << true;
    QTest::newRow("output, Escape") << true << 2 << false;
}

void TstSettingsDialogPages::codecReset()
{
    QFETCH(bool, output);
    QFETCH(int, answer);
    QFETCH(bool, okDialog);
    MainWindow& w = *mWindow;
    const QString table = output ? w.GetExtOutIniFileName() : w.GetExtInIniFileName();
    const QByteArray userTable = "[Mine]\nNameExtension=abc\nNameExtensionDisplayed=Mine\nExeName=/opt/abc\n"
                                 "Params=%inputfile% %outputfile%\nAllowedSampleRates_Hz=44100\n"
                                 "AllowedBitDepth=16 bit\n";
    {
        QFile file(table);
        QVERIFY(QDir().mkpath(QFileInfo(table).absolutePath()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(userTable);
    }
    // The window holds what the file holds, as after a start.
    w.LoadAddOutExtentions(false, QString(), QString());
    const QString question =
        output ? QStringLiteral("Do you want reset OUTPUT encoders?") : QStringLiteral("Do you want reset INPUT decoders?");
    const bool confirmed = answer == 0;
    bool presentAfterAnswer = true;
    bool restartFlag = false;
    TModalAnswerer answerer;
    answerer.AnswerDialog(QStringLiteral("TSettingsDialog"), [&](QDialog* dialog) {
        auto& d = *static_cast<TSettingsDialog*>(dialog);
        {
            TModalAnswerer inner;
            if (answer == 2)
                inner.EscapeMessageBox(question);
            else
                inner.AnswerMessageBox(confirmed ? QMessageBox::Ok : QMessageBox::Cancel, question);
            (output ? d.ui->OutExtDefaultBt : d.ui->InExtDefaultBt)->click();
            QVERIFY(inner.Done());
            const TModalAnswerer::TSeen seen = inner.Seen().value(0);
            QCOMPARE(seen.title, output ? QStringLiteral("Reset output encoders") : QStringLiteral("Reset input decoders"));
        }
        presentAfterAnswer = QFileInfo::exists(table);
        restartFlag = d.mRestartRequired;
        d.ui->buttonBox->button(okDialog ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    if (confirmed)
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Please restart the software."));
    w.on_SettingsBt_clicked();
    QVERIFY(answerer.Done());
    QCOMPARE(presentAfterAnswer, !confirmed);
    QCOMPARE(restartFlag, confirmed);
    QCOMPARE(w.isVisible(), !confirmed);
    if (!confirmed && !okDialog) {
        QFile file(table);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), userTable);
    } else if (!confirmed) {
        // OK saved the table: the user's entry is still all it holds.
        QList<TAdditionalExtensions> back;
        if (output)
            w.AdditionalExtentionsOutRead(back, QString());
        else
            w.AdditionalExtentionsInRead(back, QString());
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].GroupName, QStringLiteral("Mine"));
        QCOMPARE(back[0].ExeName, QStringLiteral("/opt/abc"));
    }
    QFile::remove(table);
}

// The font buttons: a font chosen and kept reaches the window's buttons at
// OK; choosing the opening font again after another one leaves the window
// alone. A button of the window carries a font of its own that only the
// window's font setter would overwrite; the input table keeps the table
// font whichever font changes.
void TstSettingsDialogPages::fonts_data()
{
    QTest::addColumn<bool>("tableButton");
    QTest::addColumn<bool>("backToOpening");
    QTest::newRow("buttons font changed") << false << false;
    QTest::newRow("buttons font chosen back") << false << true;
    QTest::newRow("table font changed") << true << false;
    QTest::newRow("table font chosen back") << true << true;
}

void TstSettingsDialogPages::fonts()
{
    QFETCH(bool, tableButton);
    QFETCH(bool, backToOpening);
    MainWindow& w = *mWindow;
    // The window's style sheets fix family, size and weight; slant is the
    // button's own until the window's font setter gives it a new font.
    QFont marker = w.ui->AboutBt->font();
    marker.setItalic(true);
    w.ui->AboutBt->setFont(marker);
    const QFont tableBefore = w.ui->InFilesList->font();
    const QString buttonsBefore = w.mButtonsFont.toString();
    QFont opening;
    QFont chosen;
    QString buttonText;
    // What a screen reader gets of the button before and after the picks.
    const QString name = tableButton ? QStringLiteral("Table font") : QStringLiteral("Font");
    const QFont shownBefore = tableButton ? w.mTableFont : w.mButtonsFont;
    QStringList names;
    QStringList descriptions;
    auto read = [&](QPushButton* button) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        names << (face ? face->text(QAccessible::Name) : QString());
        descriptions << (face ? face->text(QAccessible::Description) : QString());
    };
    RunDialog(w, [&](TSettingsDialog& d) {
        QPushButton* button = tableButton ? d.ui->TableFontBt : d.ui->FontButtonsBt;
        read(button);
        const int answers = backToOpening ? 2 : 1;
        for (int i = 0; i < answers; ++i) {
            TModalAnswerer answerer;
            answerer.AnswerDialog(QStringLiteral("QFontDialog"), [&](QDialog* dialog) {
                auto* fd = static_cast<QFontDialog*>(dialog);
                if (i == 0) {
                    opening = fd->currentFont();
                    QFont other = opening;
                    other.setPointSize(QFontInfo(opening).pointSize() + 5);
                    other.setBold(!QFontInfo(opening).bold());
                    fd->setCurrentFont(other);
                } else {
                    // The picker starts at the opening font every time.
                    QCOMPARE(fd->currentFont().toString(), opening.toString());
                }
                fd->accept();
                chosen = fd->selectedFont();
            });
            button->click();
            QVERIFY(answerer.Done());
        }
        buttonText = button->text();
        read(button);
    });
    QCOMPARE(buttonText, chosen.toString());
    // The button is named by what it chooses and described by the font it
    // shows, in words, whichever font that is now.
    QCOMPARE(names, QStringList({name, name}));
    const QList<QFont> shown = {shownBefore, chosen};
    for (int i = 0; i < 2; ++i) {
        const QString words = shown[i].family() + QStringLiteral(", ") + QString::number(shown[i].pointSizeF())
                              + QStringLiteral(" pt");
        QVERIFY2(descriptions[i].startsWith(words), qPrintable(descriptions[i] + QStringLiteral(" / ") + words));
        QCOMPARE(descriptions[i].contains(QStringLiteral("bold")), shown[i].bold());
        QVERIFY2(!HoldsMarkup(descriptions[i]) && descriptions[i] != shown[i].toString(), qPrintable(descriptions[i]));
    }
    if (backToOpening) {
        QCOMPARE(chosen.toString(), opening.toString());
        QVERIFY(w.ui->AboutBt->font().italic());
        QCOMPARE(w.mButtonsFont.toString(), buttonsBefore);
        QCOMPARE(w.ui->InFilesList->font(), tableBefore);
        return;
    }
    QVERIFY(chosen.toString() != opening.toString());
    if (tableButton) {
        QCOMPARE(w.mTableFont.toString(), chosen.toString());
        QCOMPARE(w.ui->InFilesList->font().toString(), chosen.toString());
        QVERIFY(w.ui->AboutBt->font().italic());
        return;
    }
    QCOMPARE(w.mButtonsFont.toString(), chosen.toString());
    for (QPushButton* button : {w.ui->AboutBt, w.ui->OpenSourFileBt}) {
        const QFontInfo shown(button->font());
        QVERIFY(!shown.italic());
        QCOMPARE(shown.pixelSize(), QFontInfo(chosen).pixelSize());
        QCOMPARE(shown.bold(), chosen.bold());
    }
    // The input table keeps the table font.
    QCOMPARE(w.ui->InFilesList->font(), tableBefore);
}

// Tables holding only entries without a display name (the native formats'
// place holders): both pages list nothing, show what the form holds, and
// OK hands over empty tables.
void TstSettingsDialogPages::emptyCodecTables()
{
    MainWindow& w = *mWindow;
    w.mAddExtensionsOut = QList<TAdditionalExtensions>(6);
    w.mAddExtensionsIn.clear();
    int outItems = -1;
    int inItems = -1;
    bool rowsSelected = true;
    QList<TAdditionalExtensions> out{TAdditionalExtensions()};
    QList<TAdditionalExtensions> in{TAdditionalExtensions()};
    RunDialog(w, nullptr, [&](TSettingsDialog& d) {
        outItems = d.ui->OutExtCmb->count();
        inItems = d.ui->InExtCmb->count();
        QCOMPARE(d.mOutExtIndex, -1);
        QCOMPARE(d.mInExtIndex, -1);
        rowsSelected = !d.ui->OutExtSampleRateLst->selectedItems().isEmpty();
        d.ui->OutExtDisplayedNameEd->setText(QStringLiteral("typed into no entry"));
        d.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        out = d.mOutExtensions;
        in = d.mInExtensions;
    });
    QCOMPARE(outItems, 0);
    QCOMPARE(inItems, 0);
    QVERIFY(!rowsSelected);
    QVERIFY(out.isEmpty());
    QVERIFY(in.isEmpty());
}

TARNWELL_GUI_TEST_MAIN(TstSettingsDialogPages)

#include "tst_settings_dialog_pages.moc"
