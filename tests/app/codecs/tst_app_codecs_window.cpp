// The codec tables as the window holds them: the table paths and the
// templates in the resources, the output-format list with its exclusive
// menu built from the table file, the resets that delete only the user's
// table file and make the next save write nothing, the input-class rules,
// the download that waits for the first show and the reset command's
// questions.

#include "app/codecs/codectables.h"
#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include <memory>

namespace {

// Builds one complete table entry that serves both the input and the output tables. Tests that
// need a group decoder or a missing program change Params afterwards or fill the struct by hand.
TAdditionalExtensions Encoder(const QString& group, const QString& ext, const QString& shown)
{
    TAdditionalExtensions e;
    e.GroupName = group;
    e.NameExtension = ext;
    e.NameExtensionDisplayed = shown;
    e.ExeName = QStringLiteral("/usr/bin/true");
    e.Params = QStringLiteral("%inputfile% %outputfile%");
    // Two rates and two depths are enough to show that the boxes follow the codec:
    // outputFormatList() finds 44100 at index 0, 96000 at index 1 and "24 bit" at index 1 of the
    // depths.
    e.AllowedSampleRates_Hz = {44100, 96000};
    e.AllowedBitDepth = {QStringLiteral("16 bit"), QStringLiteral("24 bit")};
    return e;
}

// Puts a small file at the path and hands the path back, so that a test can create it and keep its
// name in one line. The default content serves tests that look only at whether the file still
// exists, not at its entries.
QString Make(const QString& path, const QByteArray& content = "[user]\nkey=1\n")
{
    QFile f(path);
    // WriteOnly truncates, so a table already lying at this path is replaced, not extended.
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

} // namespace

// Qt Test runs initTestCase() once and init() and cleanup() around each test function and each
// data row. So every row has its own window and starts without .ini files left by the last one,
// while the log file is shared by the whole run. A test that counts or searches log text therefore
// also sees what earlier tests wrote.
class TstAppCodecsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip all the tests, so none of them runs without a log
        // path.
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }
    void init()
    {
        // A new window per row also resets its flags: codecDownloadWaits() relies on
        // mHoldCodecDownloads being set at the start, and resetOnRequest() on mCodecsResetDone not
        // being set.
        mWindow = std::make_unique<MainWindow>();
        // The first-run question answered, as the harness seeds the store.
        mWindow->mSettings.CheckInfo = 1;
    }
    void cleanup()
    {
        // The window goes before the files, so that anything written while it is destroyed is
        // removed too. GetDataLocationPath() is static and still works without a window.
        mWindow.reset();
        // The pattern takes more than the two codec tables: resetThenSave() leaves
        // search_engines.ini and the obsolete table behind on purpose.
        for (const QString& name : QDir(MainWindow::GetDataLocationPath()).entryList({"*.ini"}, QDir::Files))
            QFile::remove(MainWindow::GetDataLocationPath() + QLatin1Char('/') + name);
    }

    // The tables lie in the data folder; the templates in the resources
    // hold the shipped decoders and encoders.
    void tablePaths()
    {
        MainWindow& w = *mWindow;
        const QString data = MainWindow::GetDataLocationPath();
        QVERIFY(!data.isEmpty());
        QCOMPARE(w.GetExtInIniFileName(), data + QStringLiteral("/extensions_in.ini"));
        QCOMPARE(w.GetExtOutIniFileName(), data + QStringLiteral("/extensions_out.ini"));
        // The obsolete name differs from the current one by a single letter, "extentions" against
        // "extensions". The two are separate files, and a reset must not take one for the other.
        QCOMPARE(w.GetExtOutIniFileNameObsolete(), data + QStringLiteral("/extentions_out.ini"));
        QList<TAdditionalExtensions> out;
        QVERIFY(w.AdditionalExtentionsOutRead(out, w.GetExtOutIniTemplateFileName()));
        QCOMPARE(out.size(), 9);
        // Emptied so that the second count of 9 cannot be left over from reading the template.
        out.clear();
        QList<TAdditionalExtensions> in;
        // Without a path the readers use the user's table. cleanup() has removed any earlier one,
        // so the 17 decoders here and the 9 encoders below show that a missing table is first
        // filled from its template.
        QVERIFY(w.AdditionalExtentionsInRead(in, QString()));
        QCOMPARE(in.size(), 17);
        QVERIFY(w.AdditionalExtentionsOutRead(out, QString()));
        QCOMPARE(out.size(), 9);
        QCOMPARE(out.first().NameExtensionDisplayed, QStringLiteral("WV"));
        // The seeded copies are the user's to edit.
        QVERIFY(QFileInfo(w.GetExtOutIniFileName()).isWritable());
        // Files in Qt resources are read-only, and a plain QFile::copy() passes that permission on
        // to the copy. These checks fail if the seeding leaves it so.
        QVERIFY(QFileInfo(w.GetExtInIniFileName()).isWritable());
    }

    void outputFormatList()
    {
        MainWindow& w = *mWindow;
        // The menu must exist before the load that fills it. It starts empty, so the action counts
        // below come from the load alone, and its parent window deletes it.
        w.mMenuFormat = new QMenu(&w);
        // The first entry is default-constructed and has no group name. It must not reach the
        // list: six built-in formats plus two encoders give 8 items, not 9.
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), {TAdditionalExtensions(),
                                                                Encoder("Group 1", "m4a", "M4A (AAC)"),
                                                                Encoder("Group 2", "mp3", "MP3")}));
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* format = w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"));
        QStringList items;
        for (int i = 0; i < format->count(); ++i)
            items << format->itemText(i);
        // The built-in formats take indexes 0 to 5, so encoder n of the table file lands at 6 + n.
        // mAddExtensionsOut holds six entries without a group name in front for the same reason:
        // one index then serves the combo box, the menu actions and the codec list.
        QCOMPARE(items, (QStringList{"WAV", "FLAC", "AIFF", "AIF", "RF64", "DSF", "M4A (AAC)", "MP3"}));
        QCOMPARE(w.mAddExtensionsOut.size(), 8);
        for (int i = 0; i < 6; ++i)
            QVERIFY(w.mAddExtensionsOut[i].GroupName.isEmpty());
        QCOMPARE(w.mAddExtensionsOut[6].NameExtension, QStringLiteral("m4a"));
        QVERIFY(w.mFormatActionGroup);
        QVERIFY(w.mFormatActionGroup->isExclusive());
        QCOMPARE(w.mFormatActionGroup->actions().size(), 8);
        QCOMPARE(w.mMenuFormat->actions().size(), 8);
        // An external format offers its codec's rates and depths.
        w.mMenuFormat->actions().at(6)->trigger();
        // The menu and the combo box are two views of one choice, so triggering the action has to
        // move the box as well.
        QCOMPARE(format->currentIndex(), 6);
        QVERIFY(w.mFormatActionGroup->actions().at(6)->isChecked());
        auto* rate = w.findChild<QComboBox*>(QStringLiteral("FreqDiskrCmb"));
        auto* bit = w.findChild<QComboBox*>(QStringLiteral("OutBitCmb"));
        // The codec lists two rates but the box holds three items. The extra one comes from the
        // window and stands after the codec's own, so rate index i still matches entry i of
        // AllowedSampleRates_Hz.
        QCOMPARE(rate->count(), 3);
        QCOMPARE(rate->itemText(0), w.mRateText44100);
        QCOMPARE(rate->itemText(1), w.mRateText96000);
        QCOMPARE(bit->itemText(1), QStringLiteral("24 bit"));
        // The rebuild after the settings dialog keeps the three choices;
        // the others leave the first item.
        rate->setCurrentIndex(1);
        // Both boxes are moved off 0, so that a choice that was kept can be told from a fall back
        // to the first item.
        bit->setCurrentIndex(1);
        // Used only for comparing addresses. The rebuild replaces the group, so this pointer must
        // not be dereferenced after the next call.
        QActionGroup* first = w.mFormatActionGroup;
        w.LoadAddOutExtentions(true, QString(), QString());
        QVERIFY(w.mFormatActionGroup != first);
        // Still 8 and not 16: the rebuild takes the old actions out of the menu before it adds the
        // new ones.
        QCOMPARE(w.mMenuFormat->actions().size(), 8);
        QCOMPARE(w.mAddExtensionsOut.size(), 8);
        QCOMPARE(format->currentIndex(), 6);
        QCOMPARE(rate->currentIndex(), 1);
        QCOMPARE(bit->currentIndex(), 1);
        // The stored settings must agree with the boxes, otherwise the kept choice would show on
        // screen without being the one in mSettings.
        QCOMPARE(w.mSettings.OutFormatIndex, 6);
        QCOMPARE(w.mSettings.SamplingRateIndex, 1);
        QCOMPARE(w.mSettings.BitDepthIndex, 1);
        w.LoadAddOutExtentions(false, QString(), QString());
        QCOMPARE(format->currentIndex(), 0);
    }

    // 14 valid groups: 20 items and 20 exclusive actions; groups beyond
    // are not read.
    void fullOutputTable()
    {
        MainWindow& w = *mWindow;
        w.mMenuFormat = new QMenu(&w);
        QList<TAdditionalExtensions> encoders;
        // The number is padded to two digits so that sorting the groups by name gives the numeric
        // order too; unpadded, "G10" would come before "G2". Sixteen groups are two more than the
        // reader accepts, so E14 and E15 must be missing below.
        for (int i = 0; i < 16; ++i)
            encoders << Encoder(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("e%1").arg(i),
                                QStringLiteral("E%1").arg(i));
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), encoders));
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* format = w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"));
        QCOMPARE(format->count(), 20);
        QCOMPARE(format->itemText(6), QStringLiteral("E0"));
        // Index 19 minus the six built-in formats is 13, so the last item is the fourteenth
        // encoder.
        QCOMPARE(format->itemText(19), QStringLiteral("E13"));
        QCOMPARE(w.mFormatActionGroup->actions().size(), 20);
        QCOMPARE(w.mMenuFormat->actions().size(), 20);
        for (QAction* action : w.mFormatActionGroup->actions())
            QVERIFY(action->isCheckable());
        // Two different actions are triggered in turn. The second must uncheck the first, which
        // leaves one checked action and the box at index 7.
        w.mMenuFormat->actions().at(19)->trigger();
        w.mMenuFormat->actions().at(7)->trigger();
        int checked = 0;
        for (QAction* action : w.mFormatActionGroup->actions())
            checked += action->isChecked();
        QCOMPARE(checked, 1);
        QCOMPARE(format->currentIndex(), 7);
    }

    // A reset deletes the user's table file and nothing else; the save that
    // follows writes nothing and keeps the old table; the next one adopts.
    void resetThenSave_data()
    {
        QTest::addColumn<bool>("output");
        QTest::newRow("input table") << false;
        QTest::newRow("output table") << true;
    }
    void resetThenSave()
    {
        QFETCH(bool, output);
        MainWindow& w = *mWindow;
        const QString data = MainWindow::GetDataLocationPath();
        // All four files exist before the reset, so a deletion that reaches too far shows up in
        // one of the checks below.
        const QString in = Make(w.GetExtInIniFileName());
        const QString out = Make(w.GetExtOutIniFileName());
        const QString other = Make(data + QStringLiteral("/search_engines.ini"));
        const QString obsolete = Make(w.GetExtOutIniFileNameObsolete());
        QVERIFY(output ? w.ResetAdditionalExtentionsOut() : w.ResetAdditionalExtentionsIn());
        // Each row deletes one table and keeps the other: with output true the input table stays,
        // with output false the output table stays.
        QCOMPARE(QFileInfo::exists(in), output);
        QCOMPARE(QFileInfo::exists(out), !output);
        QVERIFY(QFileInfo::exists(other));
        QVERIFY(QFileInfo::exists(obsolete));

        QList<TAdditionalExtensions> edited{Encoder("Group 1", "ape", "APE")};
        // A reference, not a copy, because the size and content checks after each save have to see
        // the window's own list.
        QList<TAdditionalExtensions>& table = output ? w.mAddExtensionsOut : w.mAddExtensionsIn;
        const qsizetype before = table.size();
        // Picks the save that belongs to the table under test. Its result is true even for the
        // save that writes nothing, so success has to be judged by the file and the list, not by
        // the return value.
        auto save = [&] {
            return output ? w.AdditionalExtentionsOutSave(edited, QString())
                          : w.AdditionalExtentionsInSave(edited, QString());
        };
        QVERIFY(save());
        QCOMPARE(table.size(), before);
        QCOMPARE(QFileInfo::exists(output ? out : in), false);
        // One shot: the next save adopts the list and writes the file.
        QVERIFY(save());
        // Adopting means replacing: whatever the list held before, it now has the single edited
        // entry.
        QCOMPARE(table.size(), 1);
        QCOMPARE(table[0].NameExtension, QStringLiteral("ape"));
        QList<TAdditionalExtensions> back;
        if (output)
            w.AdditionalExtentionsOutRead(back, QString());
        else
            w.AdditionalExtentionsInRead(back, QString());
        // Read back from disk into a fresh list, which shows that the entry was written and not
        // only kept in memory.
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].GroupName, QStringLiteral("Group 1"));
        // Nothing to delete: the result says so.
        QVERIFY(output ? w.ResetAdditionalExtentionsOut() : w.ResetAdditionalExtentionsIn());
        // The call above removed the file that the second save wrote, so this one finds none and
        // returns false.
        QVERIFY(!(output ? w.ResetAdditionalExtentionsOut() : w.ResetAdditionalExtentionsIn()));
    }

    void outputResetSelectsFirstBitDepth()
    {
        MainWindow& w = *mWindow;
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* bit = w.findChild<QComboBox*>(QStringLiteral("OutBitCmb"));
        bit->setCurrentIndex(2);
        // Shows that the change took effect. Index 2 needs at least three depths in the box, which
        // the format selected by the load provides.
        QCOMPARE(w.mSettings.BitDepthIndex, 2);
        w.ResetAdditionalExtentionsOut();
        QCOMPARE(w.mSettings.BitDepthIndex, 0);
        // The depth is held in the settings and in a menu group, and the reset has to move both
        // back to the first entry.
        QVERIFY(w.mBitDepthActionGroup->actions().at(0)->isChecked());
    }

    void inputClasses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("native");
        QTest::addColumn<int>("external");
        QTest::addColumn<bool>("group");
        // The native column is a class, not a position: wav and rf64 share 0, flac is 1, aif and
        // aiff share 2, dsf is 3, and -1 means no built-in reader. The external column is the
        // position in the four-entry table of inputClasses(). Mixed-case names show that letter
        // case does not matter.
        QTest::newRow("WAV") << "/m/a.WAV" << 0 << -1 << false;
        QTest::newRow("Rf64") << "/m/a.Rf64" << 0 << -1 << false;
        QTest::newRow("flac") << "/m/a.flac" << 1 << -1 << false;
        QTest::newRow("aif") << "/m/a.aif" << 2 << -1 << false;
        QTest::newRow("aiff") << "/m/a.aiff" << 2 << -1 << false;
        QTest::newRow("dsf") << "/m/a.dsf" << 3 << -1 << false;
        QTest::newRow("dff") << "/m/a.dff" << -1 << 1 << false;
        QTest::newRow("APE") << "/m/a.APE" << -1 << 0 << false;
        QTest::newRow("iso group") << "/m/a.iso" << -1 << 2 << true;
        QTest::newRow("unknown") << "/m/a.ogg" << -1 << -1 << false;
    }
    void inputClasses()
    {
        QFETCH(QString, path);
        QFETCH(int, native);
        QFETCH(int, external);
        QFETCH(bool, group);
        MainWindow& w = *mWindow;
        // The fourth entry claims wav, which is also native. For "/m/a.WAV" the table lookup must
        // still give -1, so a built-in reader wins over a table entry with the same extension.
        QList<TAdditionalExtensions> table{Encoder("1", "ape", "APE"), Encoder("2", "dff", "DFF"),
                                           Encoder("3", "iso", "ISO"), Encoder("4", "wav", "WAV decoder")};
        // %outgroupdir% in the parameters is what marks a decoder that turns one file into a group
        // of files. Only the iso entry has it, so only that row expects true.
        table[2].Params = QStringLiteral("-i %inputfile% -o %outgroupdir%");
        QCOMPARE(w.GetIndexOfNativeExtensionIn(path), native);
        QCOMPARE(w.GetIndexOfAdditionalExtensionIn(table, path), external);
        QCOMPARE(w.IsGroupFileIn(table, path), group);
    }

    // No offer before the first show, nor while an installation runs; after
    // it, an address without a checksum is refused in one box and nothing
    // is fetched.
    void codecDownloadWaits()
    {
        MainWindow& w = *mWindow;
        // Flushes messages still waiting from the window's start, so that they do not count as
        // growth of the file after its size is taken.
        w.onLogToScreen();
        const qint64 before = QFileInfo(mLogFile).size();
        QVERIFY(w.mHoldCodecDownloads);
        w.StartDownloadCodec(QStringLiteral("APE"), QStringLiteral("mac"), QStringLiteral("https://x.invalid/a.zip"),
                             QString());
        w.onLogToScreen();   // the log view's periodic flush writes the file
        QCOMPARE(QFileInfo(mLogFile).size(), before);
        // The hold is lifted and the running flag set, so this second silent call is stopped by
        // the running flag alone.
        w.mHoldCodecDownloads = false;
        w.mCodecDownloadRunning = true;
        w.StartDownloadCodec(QStringLiteral("APE"), QStringLiteral("mac"), QStringLiteral("https://x.invalid/a.zip"),
                             QString());
        w.onLogToScreen();
        QCOMPARE(QFileInfo(mLogFile).size(), before);
        w.mCodecDownloadRunning = false;
        for (const char* url : {"https://x.invalid/a.zip", "http://x.invalid/a.zip", "ftp://x.invalid/a.zip"}) {
            // A new answerer for each address starts with an empty record, which is why Seen() can
            // be compared with 1 in each round. It must be prepared before the call, because a
            // modal box does not return until it is answered.
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, QString::fromLatin1(url));
            w.StartDownloadCodec(QStringLiteral("APE"), QStringLiteral("mac"), QString::fromLatin1(url), QString());
            QVERIFY(answerer.Done());
            QCOMPARE(answerer.Seen().size(), 1);
            QCOMPARE(answerer.Seen().at(0).title, QStringLiteral("Need codec (mac)"));
        }
        // A refusal must not leave the flag set, since a set flag silences later offers, as shown
        // above.
        QVERIFY(!w.mCodecDownloadRunning);
        w.onLogToScreen();
        QFile log(mLogFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // One refusal line for each of the three addresses. The log is shared by the run, so this
        // count holds only while no earlier test logs such a refusal.
        QCOMPARE(text.count(QStringLiteral("Error: Codec download refused")), 3);
        QVERIFY(text.contains(QStringLiteral("cannot be verified")));
        QVERIFY(text.contains(QStringLiteral("Only https addresses")));
    }

    // Debian first: an entry without an address names its package in one
    // box per queued codec; nothing is fetched and the controls stay on.
    void debianPackageNamed()
    {
        MainWindow& w = *mWindow;
        w.show();
        w.mHoldCodecDownloads = false;
        // The four lists run in parallel: entry i of each describes the same codec, so they must
        // be filled with equal lengths and in the same order.
        w.mCodecDownloadNames = {QStringLiteral("WV"), QStringLiteral("MPC")};
        w.mCodecDownloadPrograms = {QStringLiteral("/usr/bin/none-wv"), QStringLiteral("/usr/bin/none-mpc")};
        w.mCodecDownloadURLs = {QString(), QString()};
        w.mCodecDownloadMessages = {QStringLiteral("apt install wv-tools"), QStringLiteral("apt install mpc-tools")};
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("apt install wv-tools"));
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("apt install mpc-tools"));
        // Called once for two codecs: after the first box is closed the queue moves on by itself,
        // so both answers have to be ready beforehand.
        w.StartNextQueuedCodec();
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().size(), 2);
        QCOMPARE(answerer.Seen().at(0).title, QStringLiteral("Need codec (/usr/bin/none-wv)"));
        QCOMPARE(answerer.Seen().at(1).title, QStringLiteral("Need codec (/usr/bin/none-mpc)"));
        // The queue is used up as it runs. Entries left here would be offered again the next time
        // it is started.
        QVERIFY(w.mCodecDownloadNames.isEmpty());
        QVERIFY(w.mCodecDownloadURLs.isEmpty());
        QVERIFY(!w.mCodecDownloadRunning);
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("StartBt"))->isEnabled());
    }

    // The missing decoders of the table, and the inputs that need them: a
    // missing program of the shipped table is named with its package.
    void missingDecoderOfNewInputs()
    {
        MainWindow& w = *mWindow;
        w.show();
        w.mHoldCodecDownloads = false;
        TAdditionalExtensions ape;
        ape.GroupName = QStringLiteral("ape");
        ape.NameExtension = QStringLiteral("ape");
        ape.NameExtensionDisplayed = QStringLiteral("APE");
        // The path names no program, and that is what makes this decoder count as missing.
        // Encoder() would not do here, since its program is expected to exist and it sets no
        // UnavailableCodecMess.
        ape.ExeName = QStringLiteral("/usr/bin/no-such-decoder");
        ape.Params = QStringLiteral("%inputfile% %outputfile%");
        ape.UnavailableCodecMess = QStringLiteral("Install the Debian package x (apt install x)");
        QVERIFY(SaveInputCodecTable(w.GetExtInIniFileName(), {ape}));
        w.LoadAddOutExtentions(false, QString(), QString());
        w.CheckCodecsForDownloading();
        QCOMPARE(w.mCodecsToDownload, QStringList{"ape"});
        // This is more than a query: when no dff decoder is found it also overwrites
        // mCodecsToDownload with "dff". The ape entry is lost by that, so
        // CheckCodecsForDownloading() has to run again before the inputs are checked.
        QVERIFY(!w.DFFInDecoderExists());
        QCOMPARE(w.mCodecsToDownload, QStringList{"dff"});
        w.CheckCodecsForDownloading();
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("apt install x"));
        // Two files that differ in the case of their extension need the same decoder, so they lead
        // to one box, not two.
        w.CheckCodecsOfNewInputs({QStringLiteral("/m/a.ape"), QStringLiteral("/m/b.APE")}, QStringLiteral("t"));
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().size(), 1);
        QVERIFY(w.mCodecsToDownload.isEmpty());
        // Asked once until the list is rebuilt.
        w.CheckCodecsOfNewInputs({QStringLiteral("/m/c.ape")}, QStringLiteral("t"));
        QCOMPARE(answerer.Seen().size(), 1);
    }

    void resetCommand_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("No") << QMessageBox::No;
        QTest::newRow("Yes") << QMessageBox::Yes;
    }
    void resetCommand()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        MainWindow& w = *mWindow;
        w.show();
        const QString in = Make(w.GetExtInIniFileName());
        const QString out = Make(w.GetExtOutIniFileName());
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(answer, QStringLiteral("DO YOU WANT RESET ALL CODECS?"));
        w.on_ResetCodecs();
        QVERIFY(answerer.Done());
        // The answer decides everything that follows: on Yes both tables go and the window closes,
        // on No nothing changes.
        const bool yes = answer == QMessageBox::Yes;
        QCOMPARE(QFileInfo::exists(in), !yes);
        QCOMPARE(QFileInfo::exists(out), !yes);
        QCOMPARE(w.isVisible(), !yes);
        w.onLogToScreen();   // the log view's periodic flush writes the file
        QFile log(mLogFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log keeps text from earlier rows, so the No row must run before the Yes row; in the
        // other order it would find the text that Yes had written.
        QCOMPARE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Wx3312697h")), yes);
    }

    void resetOnRequest()
    {
        MainWindow& w = *mWindow;
        w.show();
        const QString in = Make(w.GetExtInIniFileName());
        {
            // The inner scope ends the first answerer before the second is set up, so the two
            // never wait for boxes at the same time.
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::No, QStringLiteral("It is recommended to reset the codecs"));
            // The result tells the caller whether the codecs have been reset: false after No, with
            // the table still in place.
            QVERIFY(!w.ResetCodecs(QString()));
            QVERIFY(answerer.Done());
            QVERIFY(QFileInfo::exists(in));
        }
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Yes, QStringLiteral("Reset input and output codecs?"));
        // Yes brings up a second box about the restart, so this answer must be queued too or the
        // call would wait in it.
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Restart the software now"));
        QVERIFY(w.ResetCodecs(QString()));
        QVERIFY(answerer.Done());
        QVERIFY(!QFileInfo::exists(in));
        // This flag is what lets the last call below return true at once instead of asking again.
        QVERIFY(w.mCodecsResetDone);
        QVERIFY(!w.isVisible());
        // Done once: no second question.
        QVERIFY(w.ResetCodecs(QStringLiteral("again?")));
    }

private:
    QString mLogFile;
    // Replaced by init() and destroyed by cleanup(). References and child widgets taken from it
    // are valid only within one test.
    std::unique_ptr<MainWindow> mWindow;
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the class definition, for its meta-object code to be compiled.
TARNWELL_GUI_TEST_MAIN(TstAppCodecsWindow)
#include "tst_app_codecs_window.moc"
