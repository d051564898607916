// The area and track dialog, offscreen: its form (objects, texts, sizes,
// the button box's connections), which area it shows and how its label
// says so, the track list, Select all and Deselect all, and what OK and
// Cancel leave in the caller's list. Also the scan notice dialog's form.

#include "app/input/ttrackdialog.h"
#include "app/input/twaitprocessdialog.h"
#include "app/window/dialogstyle.h"

#include "guitest.h"
#include "tmodalanswerer.h"
#include "trackdialogchecks.h"
#include "ui_ttrackdialog.h"
#include "ui_twaitprocessdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Tracks start selected unless the caller says otherwise, so a flag found cleared later was
// cleared by the dialog or by the test itself.
TSISOImgTrack Track(int number, const QString& title, bool selected = true)
{
    TSISOImgTrack t;
    t.TrackNumber = number;
    t.Title = title;
    t.Selected = selected;
    return t;
}

// Tracks are numbered from 1 in the order of the titles, so Area(2, {"Left", "Right"}) holds
// tracks 1 and 2, both selected; the expected item texts such as "01 - Left" rest on this.
TSISOImgArea Area(int channels, const QStringList& titles)
{
    TSISOImgArea a;
    a.ChannelNumber = channels;
    for (int i = 0; i < titles.size(); ++i)
        a.Tracks << Track(i + 1, titles[i]);
    return a;
}

// Shared by the tests below and const: a test that needs other flags changes a copy, as
// deselectAllThenOk() does.
const TSISOImgArea kStereo = Area(2, {"Left", "Right", "Centre"});
const TSISOImgArea kMulti = Area(6, {"Front", "Rear"});

// The item texts from top to bottom, for comparing the whole list at once; the tick marks are
// compared separately through CheckStates().
QStringList Items(const TTrackDialog& d)
{
    QStringList out;
    for (int i = 0; i < d.ui->TrackList->count(); ++i)
        out << d.ui->TrackList->item(i)->text();
    return out;
}

} // namespace

class TstAppTrackDialog : public QObject
{
    Q_OBJECT

private slots:
    // Looks at a dialog fresh from its constructor, before SetChannelNumber() or SetAreas(), so
    // the label still has the form's own "TextLabel".
    void form()
    {
        TTrackDialog d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(d.size(), QSize(550, 300));
        // The cast gives both sides of the comparison the same pointer type; what is compared is
        // the identity of the object.
        QCOMPARE(d.layout(), static_cast<QLayout*>(d.ui->verticalLayout));
        QCOMPARE(d.ui->verticalLayout->objectName(), QStringLiteral("verticalLayout"));
        QCOMPARE(d.ui->verticalLayout->itemAt(0)->widget(), static_cast<QWidget*>(d.ui->TrackList));
        QCOMPARE(d.ui->verticalLayout->itemAt(1)->layout(), static_cast<QLayout*>(d.ui->horizontalLayout));
        // Listed from left to right: the index here is the position expected in the horizontal
        // layout.
        const QList<QWidget*> row = {d.ui->SelAllBt, d.ui->UnSelAllBt, d.ui->AreaSelLb, d.ui->AreaSelCmb,
                                     d.ui->buttonBox};
        for (int i = 0; i < row.size(); ++i)
            QCOMPARE(d.ui->horizontalLayout->itemAt(i)->widget(), row[i]);
        QCOMPARE(d.ui->SelAllBt->text(), QStringLiteral("Select all"));
        QCOMPARE(d.ui->UnSelAllBt->text(), QStringLiteral("Deselect all"));
        QCOMPARE(d.ui->AreaSelLb->text(), QStringLiteral("TextLabel"));
        QCOMPARE(d.ui->AreaSelCmb->count(), 2);
        QCOMPARE(d.ui->AreaSelCmb->itemText(0), QStringLiteral("Stereo"));
        QCOMPARE(d.ui->AreaSelCmb->itemText(1), QStringLiteral("Multich"));
        QVERIFY(d.ui->AreaSelCmb->isHidden());
        QCOMPARE(d.ui->buttonBox->orientation(), Qt::Horizontal);
        QCOMPARE(d.ui->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // The state a caller gets without setting anything: stereo wanted, the other kind accepted
        // as a substitute, and the area label on.
        QVERIFY(!d.mMultichannel);
        QVERIFY(!d.mOnlySelected);
        QVERIFY(d.mShowAreaLabel);
        // The common dialog style.
        QWidget styled;
        // The pointers are compared, so this holds only while SetDialogStyle() gives both widgets
        // the same style object.
        SetDialogStyle(&styled);
        QCOMPARE(d.style(), styled.style());
    }

    void buttonBoxCloses_data()
    {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::addColumn<int>("expectedResult");
        // The cast is needed because a value streamed into a row must have exactly the type of its
        // column, here int, which is also what exec() returns.
        QTest::newRow("OK") << QDialogButtonBox::Ok << int(QDialog::Accepted);
        QTest::newRow("Cancel") << QDialogButtonBox::Cancel << int(QDialog::Rejected);
    }
    void buttonBoxCloses()
    {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QFETCH(int, expectedResult);
        TTrackDialog d(nullptr);
        TModalAnswerer answerer;
        // Must come before exec(), which blocks in its own event loop until a button closes the
        // dialog.
        AnswerTrackDialog(answerer, [](TTrackDialog*) {}, button);
        QCOMPARE(d.exec(), expectedResult);
        QVERIFY(answerer.Done());
    }

    // Each row gives the image's areas and the wish, then the index, label and items expected. An
    // area of the wanted kind is shown if there is one; otherwise the other kind stands in, unless
    // "only" is set, which gives index -1 and an empty list. The label names the wish first and
    // the shown kind in brackets.
    void areaChoice_data()
    {
        QTest::addColumn<QList<TSISOImgArea>>("areas");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("only");
        QTest::addColumn<bool>("showLabel");
        QTest::addColumn<int>("expectedIdx");
        QTest::addColumn<QString>("expectedLabel");
        QTest::addColumn<QStringList>("expectedItems");

        const QStringList stereoItems = {"01 - Left", "02 - Right", "03 - Centre"};
        const QStringList multiItems = {"01 - Front", "02 - Rear"};
        // Six channels are wanted but only stereo exists: without "only" area 0 stands in, and the
        // label tells both, "Multich(Stereo here)".
        QTest::newRow("multichannel wanted, stereo-only image")
            << QList<TSISOImgArea>{kStereo} << 6 << false << true << 0 << "Multich(Stereo here)" << stereoItems;
        // The same image with "only" set: no substitute, so the index is -1 and the label has no
        // bracketed part.
        QTest::newRow("multichannel only, stereo-only image")
            << QList<TSISOImgArea>{kStereo} << 6 << true << true << -1 << "Multich only" << QStringList{};
        QTest::newRow("channel count 0 counts as multichannel")
            << QList<TSISOImgArea>{kStereo, Area(0, {"Cue track"})} << 6 << true << true << 1
            << "Multich only(Multich here)" << QStringList{"01 - Cue track"};
        // The wish is for 5 channels and the area has 6: the kind decides, not an equal count.
        QTest::newRow("channel count 6 counts as multichannel")
            << QList<TSISOImgArea>{kStereo, kMulti} << 5 << false << true << 1 << "Multich(Multich here)"
            << multiItems;
        // The areas are in reverse order here, so index 1 shows that the result is a position in
        // the caller's list and not a fixed number for each kind.
        QTest::newRow("stereo wanted, both areas")
            << QList<TSISOImgArea>{kMulti, kStereo} << 2 << false << true << 1 << "Stereo(Stereo here)"
            << stereoItems;
        QTest::newRow("stereo wanted, multichannel-only image")
            << QList<TSISOImgArea>{kMulti} << 2 << false << true << 0 << "Stereo(Multich here)" << multiItems;
        QTest::newRow("stereo only, multichannel-only image")
            << QList<TSISOImgArea>{kMulti} << 2 << true << true << -1 << "Stereo only" << QStringList{};
        QTest::newRow("no areas") << QList<TSISOImgArea>{} << 6 << false << true << -1 << "Multich" << QStringList{};
        // Turning the label off empties its text and tool tip but leaves the choice of area as it
        // is.
        QTest::newRow("label not shown")
            << QList<TSISOImgArea>{kStereo, kMulti} << 2 << true << false << 0 << "" << stereoItems;
    }
    void areaChoice()
    {
        QFETCH(QList<TSISOImgArea>, areas);
        QFETCH(int, channels);
        QFETCH(bool, only);
        QFETCH(bool, showLabel);
        QFETCH(int, expectedIdx);
        QFETCH(QString, expectedLabel);
        QFETCH(QStringList, expectedItems);
        TTrackDialog d(nullptr);
        // Set ahead of both setters, so that the label text they lead to already follows it.
        d.mShowAreaLabel = showLabel;
        d.SetChannelNumber(channels, only);
        d.SetAreas(areas);
        QCOMPARE(d.GetAreaIdx(), expectedIdx);
        QCOMPARE(d.ui->AreaSelLb->text(), expectedLabel);
        QCOMPARE(d.ui->AreaSelLb->toolTip(),
                 showLabel ? QStringLiteral("Selected in the software Settings > [CD-ripper / ISO]") : QString());
        QCOMPARE(Items(d), expectedItems);

        // OK with everything ticked off: the shown area's flags follow the
        // list, nothing changes when no area is shown.
        d.on_UnSelAllBt_clicked();
        QList<TSISOImgArea> result = areas;
        d.GetAreas(result);
        // The result began as a copy of the input, so a difference can only come from GetAreas().
        // With an expected index of -1 no area matches, and all flags must be as before.
        for (int i = 0; i < areas.size(); ++i) {
            QList<bool> expected = Selected(areas[i]);
            if (i == expectedIdx)
                expected.fill(false);
            QCOMPARE(Selected(result[i]), expected);
        }
    }

    // The item text uses the track's own number, padded to two digits, and not its row: track 7 in
    // the first row reads "07 - Intro". The check states are Qt's values, 2 for ticked and 0 for
    // unticked.
    void trackItem()
    {
        TSISOImgArea area;
        area.ChannelNumber = 2;
        area.Tracks = {Track(7, QStringLiteral("Intro")), Track(12, QStringLiteral("Coda"), false)};
        QList<TSISOImgArea> areas{area};
        TTrackDialog d(nullptr);
        d.SetChannelNumber(2, true);
        d.SetAreas(areas);
        QCOMPARE(Items(d), (QStringList{"07 - Intro", "12 - Coda"}));
        QCOMPARE(CheckStates(d), (QList<int>{2, 0}));
        QVERIFY(d.ui->TrackList->item(0)->flags() & Qt::ItemIsUserCheckable);
    }

    // Deselect all, then OK: the shown area's tracks are cleared, the other
    // area's keep their flags; Select all ticks them again.
    void deselectAllThenOk()
    {
        TSISOImgArea multi = kMulti;
        // A mixed pattern in the area that is not shown: setting or clearing all its flags by
        // mistake would change {true, false} and be noticed.
        multi.Tracks[1].Selected = false;
        QList<TSISOImgArea> areas{kStereo, multi};
        TTrackDialog d(nullptr);
        d.SetChannelNumber(2, false);
        d.SetAreas(areas);
        TModalAnswerer answerer;
        // A real mouse click while the dialog runs, so the button's connection to its slot is
        // tested too; areaChoice() calls the slot directly.
        AnswerTrackDialog(
            answerer, [](TTrackDialog* track) { QTest::mouseClick(track->ui->UnSelAllBt, Qt::LeftButton); },
            QDialogButtonBox::Ok);
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QVERIFY(answerer.Done());
        d.GetAreas(areas);
        QCOMPARE(Selected(areas[0]), (QList<bool>{false, false, false}));
        QCOMPARE(Selected(areas[1]), (QList<bool>{true, false}));

        // The dialog is closed by now, but its list lives as long as the object, so the slot and
        // GetAreas() can be used again.
        d.on_SelAllBt_clicked();
        QCOMPARE(CheckStates(d), (QList<int>{2, 2, 2}));
        d.GetAreas(areas);
        QCOMPARE(Selected(areas[0]), (QList<bool>{true, true, true}));
        QCOMPARE(Selected(areas[1]), (QList<bool>{true, false}));
    }

    // Cancel: the caller takes nothing from the dialog, whatever was ticked.
    void cancelLeavesTheList()
    {
        QList<TSISOImgArea> areas{kStereo};
        const QList<TSISOImgArea> before = areas;
        TTrackDialog d(nullptr);
        d.SetChannelNumber(2, false);
        d.SetAreas(areas);
        TModalAnswerer answerer;
        AnswerTrackDialog(
            answerer, [](TTrackDialog* track) { track->ui->TrackList->item(1)->setCheckState(Qt::Unchecked); },
            QDialogButtonBox::Cancel);
        // Keeping the old flags is up to the caller: GetAreas() writes the list's ticks whenever
        // it is called, so it must run only after OK.
        if (d.exec() == QDialog::Accepted)
            d.GetAreas(areas);
        QVERIFY(answerer.Done());
        QCOMPARE(areas, before);
        // The dialog's own copy is unchanged as well: unticking an item alters the list widget
        // only.
        QCOMPARE(d.mAreas, before);
    }

    // A list that does not match the shown area's tracks writes nothing.
    void trackCountDiffers_data()
    {
        // Only the sign counts: negative takes an item away, otherwise one is added.
        QTest::addColumn<int>("change");
        QTest::newRow("one item fewer") << -1;
        QTest::newRow("one item more") << 1;
    }
    void trackCountDiffers()
    {
        QFETCH(int, change);
        QList<TSISOImgArea> areas{kStereo, kMulti};
        const QList<TSISOImgArea> before = areas;
        TTrackDialog d(nullptr);
        d.SetChannelNumber(2, false);
        d.SetAreas(areas);
        // Clears the ticks first, so that any flag written by GetAreas() would differ from the
        // selected tracks and show up in the comparison.
        d.on_UnSelAllBt_clicked();
        // takeItem() hands the item over to the caller, hence the delete. Row 2 is the last of the
        // three stereo tracks, leaving 2 items for 3 tracks; the other branch makes it 4 for 3.
        if (change < 0)
            delete d.ui->TrackList->takeItem(2);
        else
            d.ui->TrackList->addItem(QStringLiteral("04 - Extra"));
        d.GetAreas(areas);
        QCOMPARE(areas, before);
    }

    // The form of the scan notice from top to bottom: text, spacer, button box. OK is its only
    // button and must end exec() as accepted.
    void waitProcessDialog()
    {
        TWaitProcessDialog d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(d.size(), QSize(400, 128));
        // The style sheet is a single space, not an empty string, so the comparison needs the
        // space.
        QCOMPARE(d.styleSheet(), QStringLiteral(" "));
        QCOMPARE(d.layout(), static_cast<QLayout*>(d.ui->verticalLayout));
        QCOMPARE(d.ui->verticalLayout->itemAt(0)->widget(), static_cast<QWidget*>(d.ui->Text1Lb));
        QVERIFY(d.ui->verticalLayout->itemAt(1)->spacerItem());
        QCOMPARE(d.ui->verticalLayout->itemAt(2)->widget(), static_cast<QWidget*>(d.ui->buttonBox));
        QCOMPARE(d.ui->Text1Lb->text(), QStringLiteral("Scanning directories and files. Wait up to several minutes"));
        QCOMPARE(d.ui->buttonBox->standardButtons(), QDialogButtonBox::Ok);
        QCOMPARE(d.ui->buttonBox->orientation(), Qt::Horizontal);
        TModalAnswerer answerer;
        // Registered before exec() blocks; the button is found through the box, since the callback
        // gets a plain QDialog.
        answerer.AnswerDialog(QStringLiteral("TWaitProcessDialog"), [](QDialog* dialog) {
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QVERIFY(answerer.Done());
    }
};

// The moc file has to be included after this, because a class with Q_OBJECT defined in a source
// file needs its generated code in the same translation unit.
TARNWELL_GUI_TEST_MAIN(TstAppTrackDialog)
#include "tst_app_trackdialog.moc"
