// The CD side of the window: the eject entry, the choice among CD database
// entries (answered by a dialog only when there is a choice), and Stop while
// a worker waits for that choice.

#include "app/cd/tcderrordisplaydialog.h"
#include "app/cd/tdisplaycderrorlabel.h"
#include "app/cd/tejectcddlg.h"
#include "app/cd/tselectlunettadlg.h"
#include "app/window/mainwindow.h"
#include "engine/tconvthread.h"
#include "platform/cd/cddevice.h"
#include "platform/cd/cdvolumes.h"
#include "accessiblechecks.h"
#include "cddiscwriter.h"
#include "guitest.h"
#include "judges.h"
#include "tmodalanswerer.h"
#include "windowrun.h"
#include "windowtestlog.h"
#include "ui_mainwindow.h"
#include "ui_tcderrordisplaydialog.h"
#include "ui_tselectlunettadlg.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMutex>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Asks like a conversion worker does and records the answer.
class TAskingWorker : public QThread
{
    Q_OBJECT

public:
    std::atomic<qint32> mAnswer{12345};
    std::atomic<bool> mWentOn{false};

signals:
    void SelectDBMetadataEntry(qint32* poutEntryNum, QList<TDomainAlbumData>& outDomainAlbumData);

protected:
    void run() override
    {
        QList<TDomainAlbumData> albums(2);
        albums[0].Album = QStringLiteral("One");
        albums[1].Album = QStringLiteral("Two");
        qint32 entry = 7;
        emit SelectDBMetadataEntry(&entry, albums);
        mAnswer = entry;
        mWentOn = true;
    }
};

// Ends the process when a test hangs (a deadlock would block the test for
// ever): the window and its workers waiting for each other.
class TWatchdog
{
public:
    explicit TWatchdog(int seconds)
        : mThread([this, seconds] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mStop; })) {
                  std::fprintf(stderr, "watchdog: the test hangs\n");
                  _exit(3);
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mStop = false;
    std::thread mThread;
};

// A map of a 2-channel track of `frames` sample frames with marks given as
// "pos:flags" (C, F, R, E).
TCDErrorDisplay MakeMap(const QString& name, qint64 frames, const QStringList& marks)
{
    TCDErrorDisplay map;
    TCDErrorDisplay::TParams params;
    params.FileName = name;
    params.SampleRate = 44100;
    params.Channels = 2;
    params.FileSize = frames * 4;
    map.Create(params);
    for (const QString& m : marks) {
        const qint64 pos = m.section(QLatin1Char(':'), 0, 0).toLongLong();
        const QString flags = m.section(QLatin1Char(':'), 1, 1);
        if (flags.contains(QLatin1Char('C')))
            map.AddDetectedC2Error(pos);
        if (flags.contains(QLatin1Char('F')))
            map.AddFatalError(pos);
        if (flags.contains(QLatin1Char('R')))
            map.AddRecoveredErrors(pos);
        if (flags.contains(QLatin1Char('E')))
            map.AddReadedError(pos);
    }
    return map;
}

QList<TDomainAlbumData> Albums(const QList<QPair<QString, int>>& albumsAndTracks)
{
    QList<TDomainAlbumData> albums;
    for (const auto& a : albumsAndTracks) {
        TDomainAlbumData album;
        album.Album = a.first;
        album.Performer = QStringLiteral("Band");
        for (int t = 0; t < a.second; ++t) {
            TAudioMetatags track;
            track.Title = QStringLiteral("%1 song %2").arg(a.first).arg(t + 1);
            album.Tracks.append(track);
        }
        albums.append(album);
    }
    return albums;
}

} // namespace

class TstAppCdWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }

    // From the Start button on simulated discs with the fake metadata tool:
    // two tracks of one disc look it up once and both outputs carry the
    // album; a track of another disc, waiting for the drive, is offered the
    // first disc's entry, refuses it and looks its own disc up; with three
    // entries the window asks once, the user takes the second and both
    // tracks carry it. A tool without a server, in a run of two discs, is
    // run once and its error logged once, and every track is converted
    // without database metadata (the album is then the disc's volume name,
    // from the track's path). Lookup folders are part of what the run must
    // not leave in the cache folder (AfterRunProblems).
    //
    // The same three entries with the window's thread held for 3 s right
    // after the choice, as a busy window would be: the second track takes the
    // first one's answer from the run, not from a message through the
    // window, so it asks and looks up nothing again.
    //
    // Which worker takes the drive first is up to the threads, so in
    // `logged` and `tags` the discs are numbered in the order their lookups
    // begin: %discN% is the volume folder, %nameN% its name and %tocN% the
    // raw TOC (hex) the MCDI frame must carry.
    void lookupFromTheWindow_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("discs");
        QTest::addColumn<int>("tracksPerDisc");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("said");
        QTest::addColumn<QStringList>("albums");
        QTest::addColumn<QString>("pick");        // the choice dialog's item the user takes; "": no dialog
        QTest::addColumn<QStringList>("logged");  // lines in this order; '*' between parts of one line
        QTest::addColumn<QStringList>("tags");    // album|album performer|title|MCDI of the outputs; empty: not read
        QTest::addColumn<int>("holdAfterChoice_ms");  // the window's thread held after the first choice
        QTest::newRow("two tracks of one disc")
            << "entries=1\nalbum=Window\n" << 1 << 2 << 1 << 0 << QStringList{"Window 0", "Window 0"} << ""
            << QStringList{"Read CD db success end (%disc0%/"}
            << QStringList{"Window 0|Performer|Song 1 of 0|%toc0%", "Window 0|Performer|Song 2 of 0|%toc0%"} << 0;
        QTest::newRow("no server, two discs")
            << "entries=0\nsay=Error: no CDDB server given\ncode=1\n" << 2 << 1 << 1 << 1
            << QStringList{"Audio CD 0", "Audio CD 1"} << ""
            << QStringList{"Read CD db beg (%disc0%/", "CD db lookup skipped, no CDDB server (%disc1%/"}
            << QStringList() << 0;
        QTest::newRow("a track of another disc")
            << "entries=1\nalbum=Lookup of %volume%\n" << 2 << 1 << 2 << 0
            << QStringList{"Lookup of Audio CD 0 0", "Lookup of Audio CD 1 0"} << ""
            << QStringList{"Read CD db success end (%disc0%/1 Audio Track.aiff)",
                           "Received CD db parent='%disc0%' album=Lookup of %name0% 0 *"
                           " accepted=0 is CD track=1 samedir=0 InFilePath='%disc1%'",
                           "Read CD db beg (%disc1%/1 Audio Track.aiff)",
                           "Read CD db success end (%disc1%/1 Audio Track.aiff)"}
            << QStringList{"Lookup of %name0% 0|Performer|Song 1 of 0|%toc0%",
                           "Lookup of %name1% 0|Performer|Song 1 of 0|%toc1%"}
            << 0;
        QTest::newRow("three entries")
            << "entries=3\nalbum=Pick\nperformer=Band\n" << 1 << 2 << 1 << 0 << QStringList{"Pick 1", "Pick 1"}
            << "Pick 1 / Band" << QStringList{"Read CD db success end (%disc0%/"}
            << QStringList{"Pick 1|Band|Song 1 of 1|%toc0%", "Pick 1|Band|Song 2 of 1|%toc0%"} << 0;
        QTest::newRow("three entries, the window busy after the choice")
            << "entries=3\nalbum=Pick\nperformer=Band\n" << 1 << 2 << 1 << 0 << QStringList{"Pick 1", "Pick 1"}
            << "Pick 1 / Band"
            << QStringList{"Read CD db success end (%disc0%/", "CD db entry of an earlier track parent='%disc0%'"}
            << QStringList{"Pick 1|Band|Song 1 of 1|%toc0%", "Pick 1|Band|Song 2 of 1|%toc0%"} << 3000;
    }
    void lookupFromTheWindow()
    {
        QFETCH(QString, script);
        QFETCH(int, discs);
        QFETCH(int, tracksPerDisc);
        QFETCH(int, runs);
        QFETCH(int, said);
        QFETCH(QStringList, albums);
        QFETCH(QString, pick);
        QFETCH(QStringList, logged);
        QFETCH(QStringList, tags);
        QFETCH(int, holdAfterChoice_ms);
        JUDGES_REQUIRE(judges::Python());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString toolScript = dir.filePath(QStringLiteral("tool.script"));
        QVERIFY(cddisc::WriteBytes(toolScript, script.toUtf8()));
        qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(toolScript));
        TConvThread::SetCDMetadataToolPath(QStringLiteral(FAKE_LUNETTA));
        const int oldDelay = TConvThread::sCDStepDelay_ms;
        TConvThread::sCDStepDelay_ms = 1;
        auto restore = qScopeGuard([&] {
            TConvThread::SetCDMetadataToolPath(QString());
            TConvThread::sCDStepDelay_ms = oldDelay;
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
        });

        QStringList tracks;
        QStringList volumes;
        QStringList tocs;
        for (int d = 0; d < discs; ++d) {
            QList<qint32> starts;
            for (int t = 0; t < tracksPerDisc; ++t)
                starts << t * 300;
            const cddisc::TDisc disc = cddisc::AudioDisc(starts, tracksPerDisc * 300 + 75 * d);
            const QString drive = dir.filePath(QStringLiteral("drive%1").arg(d));
            QVERIFY(cddisc::WriteDisc(disc, drive));
            const QString volume = CDVolumesRoot() + QStringLiteral("/Audio CD %1").arg(d);
            QVERIFY(cddisc::WriteVolumeMarker(volume, cddisc::SimDeviceString(drive), cddisc::FullTocReply(disc)));
            volumes << volume;
            tocs << QString::fromLatin1(cddisc::RawTocOf(disc).toHex());
            for (int t = 1; t <= tracksPerDisc; ++t)
                tracks << volume + QStringLiteral("/%1 Audio Track.aiff").arg(t);
        }

        auto window = NewTestWindow();
        window->mSettings.ReNameLastDirsArtistAlbum = false;
        const QString out = dir.filePath(QStringLiteral("out"));
        TWindowRun run(*window);
        run.SetInputs(tracks);
        run.SetOutputFolder(out);
        // Connected after the window's own blocking connection, so this runs
        // in the worker as soon as the user's choice has reached it: the
        // hold is queued to the window's thread before anything the worker
        // sends after the choice.
        std::atomic<bool> held{false};
        if (holdAfterChoice_ms > 0)
            for (int w = 0; w < window->mThreadCount; ++w)
                connect(&window->mConvThreads[w], &TConvThread::SelectDBMetadataEntry, &window->mConvThreads[w],
                        [&held, &window, holdAfterChoice_ms] {
                            if (!held.exchange(true))
                                QMetaObject::invokeMethod(
                                    window.get(), [holdAfterChoice_ms] { QThread::msleep(holdAfterChoice_ms); },
                                    Qt::QueuedConnection);
                        },
                        Qt::DirectConnection);
        TModalAnswerer answerer;
        QString chosen;
        if (!pick.isEmpty())
            answerer.AnswerDialog(QStringLiteral("TSelectLunettaDlg"), [&](QDialog* dialog) {
                auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("CDDBentryCmb"));
                auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                if (!combo || !buttons || !buttons->button(QDialogButtonBox::Ok)) {
                    dialog->reject();
                    return;
                }
                // As a user does: down the list to the entry, then OK.
                for (int i = 0; i < combo->count() && combo->currentText() != pick; ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
                chosen = combo->currentText();
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }, QStringLiteral("Select CD Database Entry"));
        // A run of CD tracks ends by pointing at the rip results; a screen
        // reader gets that box's text without its markup.
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Check CD ripping results"));
        QStringList boxProblems;
        QString boxName;
        answerer.InspectEach([&](QWidget* window) {
            if (!qobject_cast<QMessageBox*>(window))
                return;
            boxProblems << AccessibilityProblems(window);
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window))
                boxName = face->text(QAccessible::Name);
        });
        QVERIFY2(run.Start(90), qPrintable(run.Failure() + QLatin1Char('\n') + run.Log().join(QLatin1Char('\n'))));
        QVERIFY2(boxProblems.isEmpty(), qPrintable(boxProblems.join(QLatin1Char('\n'))));
        QVERIFY2(boxName.startsWith(QLatin1String("Check CD ripping results in Log tab\nLed color: RED - fault ripping")),
                 qPrintable(boxName));
        const QStringList log = run.Log();
        const QString logText = log.join(QLatin1Char('\n'));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), int(tracks.size()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QLatin1Char('\n') + logText));
        QVERIFY(answerer.Done());
        int asked = 0;
        for (const TModalAnswerer::TSeen& seen : answerer.Seen())
            asked += seen.className == QLatin1String("TSelectLunettaDlg") ? 1 : 0;
        QCOMPARE(asked, pick.isEmpty() ? 0 : 1);
        QCOMPARE(chosen, pick);
        QCOMPARE(held.load(), holdAfterChoice_ms > 0);
        QFile runsFile(toolScript + QStringLiteral(".runs"));
        QVERIFY(runsFile.open(QIODevice::ReadOnly));
        QCOMPARE(int(runsFile.readAll().count('\n')), runs);
        QCOMPARE(int(logText.count(QStringLiteral("Error: no CDDB server given"))), said);
        // Without a server the run says so once, naming where to set one,
        // and blames neither a conversion nor the disk.
        const QString noServer = QStringLiteral("Warning: no CDDB server is set");
        QCOMPARE(int(logText.count(noServer)), said);
        if (said > 0) {
            for (const QString& line : log)
                if (line.contains(noServer))
                    QVERIFY2(line.contains(QStringLiteral("page &quot;CD Ripper/ISO&quot;, field &quot;CDDB server&quot;")),
                             qPrintable(line));
        }
        for (const QString& line : log)
            QVERIFY2(!line.contains(QStringLiteral("conversion to"), Qt::CaseInsensitive)
                         && !line.contains(QStringLiteral("Available disk space is")),
                     qPrintable(line));
        // The box pointing to the log opened with the run's lines in view
        // (the log timer is held during the run: only that flush shows them).
        const QString shown = window->ui->LogBrowser->toPlainText();
        QVERIFY(!shown.trimmed().isEmpty());
        QCOMPARE(int(shown.count(noServer)), said);

        // The discs in the order their lookups began; those never looked up
        // last, in input order.
        QList<int> order;
        QList<int> begun(discs, int(log.size()));
        for (int d = 0; d < discs; ++d) {
            for (int i = 0; i < log.size(); ++i)
                if (log.at(i).contains(QStringLiteral("Read CD db beg (") + volumes.at(d) + QLatin1Char('/'))) {
                    begun[d] = i;
                    break;
                }
            order << d;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return begun.at(a) < begun.at(b); });
        auto fill = [&](QString text) {
            for (int n = 0; n < discs; ++n)
                text.replace(QStringLiteral("%disc%1%").arg(n), volumes.at(order.at(n)))
                    .replace(QStringLiteral("%name%1%").arg(n), QFileInfo(volumes.at(order.at(n))).fileName())
                    .replace(QStringLiteral("%toc%1%").arg(n), tocs.at(order.at(n)));
            return text;
        };
        int from = 0;
        for (const QString& expected : logged) {
            QStringList parts = expected.split(QLatin1Char('*'));
            for (QString& part : parts)
                part = fill(part);
            auto matches = [&](const QString& line) {
                qsizetype at = 0;
                for (const QString& part : parts) {
                    at = line.indexOf(part, at);
                    if (at < 0)
                        return false;
                    at += part.size();
                }
                return true;
            };
            while (from < log.size() && !matches(log.at(from)))
                ++from;
            QVERIFY2(from < log.size(), qPrintable(QStringLiteral("not logged in order: ")
                                                   + parts.join(QLatin1Char('*')) + QLatin1Char('\n') + logText));
            ++from;
        }

        QStringList foundAlbums;
        QStringList foundTags;
        for (const QString& made : run.NewFiles()) {
            const judges::TRun read = judges::WaveCdTags(made);
            JUDGE_VERIFY(read);
            foundTags << read.Text();
            foundAlbums << read.Text().section(QLatin1Char('|'), 0, 0);
        }
        foundAlbums.sort();
        QCOMPARE(foundAlbums, albums);
        if (!tags.isEmpty()) {
            for (QString& t : tags)
                t = fill(t);
            tags.sort();
            foundTags.sort();
            QCOMPARE(foundTags, tags);
        }
    }

    // Asked from another thread through the blocking connection: the dialog
    // opens in the window's thread, Cancel gives -1 and the thread goes on.
    void databaseChoiceAnswersNone()
    {
        MainWindow w;
        // The first-run question answered, as the harness seeds the store.
        w.mSettings.CheckInfo = 1;
        TModalAnswerer answerer;
        answerer.RejectDialog(QStringLiteral("TSelectLunettaDlg"));
        TAskingWorker worker;
        QVERIFY(connect(&worker, SIGNAL(SelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)), &w,
                        SLOT(onSelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)),
                        Qt::BlockingQueuedConnection));
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.mWentOn, 5000);
        QVERIFY(worker.wait(5000));
        QCOMPARE(qint32(worker.mAnswer), -1);
    }

    // One entry: 0 without a dialog; none: -1 without one.
    void entryChoiceWithoutDialog()
    {
        MainWindow w;
        w.mSettings.CheckInfo = 1;
        TModalAnswerer answerer;
        QList<TDomainAlbumData> one = Albums({{QStringLiteral("Only"), 2}});
        qint32 entry = 7;
        w.onSelectDBMetadataEntry(&entry, one);
        QCOMPARE(entry, 0);
        QList<TDomainAlbumData> none;
        w.onSelectDBMetadataEntry(&entry, none);
        QCOMPARE(entry, -1);
        QCOMPARE(answerer.Seen().size(), 0);
    }

    void entryChoiceDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("pick");  // -1: combo box untouched
        QTest::addColumn<int>("answer");
        QTest::newRow("OK untouched") << true << -1 << 0;
        QTest::newRow("OK on the third, equal to the second") << true << 2 << 2;
        QTest::newRow("Cancel") << false << 1 << -1;
    }

    void entryChoiceDialog()
    {
        QFETCH(bool, accept);
        QFETCH(int, pick);
        QFETCH(int, answer);

        MainWindow w;
        w.mSettings.CheckInfo = 1;
        // Equal texts are separate items; an entry without tracks shows none.
        QList<TDomainAlbumData> albums =
            Albums({{QStringLiteral("First"), 3}, {QStringLiteral("Same"), 2}, {QStringLiteral("Same"), 0}});
        const QRect saved(40, 50, 420, 330);
        {
            TSelectLunettaDlg probe;
            probe.setGeometry(saved);
            w.mCDDatabaseWinGeometry = probe.saveGeometry();
        }
        QStringList items;
        QList<int> rows;
        QString firstRow;
        bool onTop = false;
        QRect shown;
        TModalAnswerer answerer;
        answerer.AnswerDialog(QStringLiteral("TSelectLunettaDlg"), [&](QDialog* dialog) {
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("CDDBentryCmb"));
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("AlbumContentTable"));
            for (int i = 0; i < combo->count(); ++i) {
                items << combo->itemText(i);
                combo->setCurrentIndex(i);
                rows << table->rowCount();
            }
            combo->setCurrentIndex(0);
            firstRow = table->item(0, 0) ? table->item(0, 0)->text() : QString();
            if (pick >= 0)
                combo->setCurrentIndex(pick);
            onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            shown = dialog->geometry();
            dialog->resize(510, 320);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        }, QStringLiteral("Select CD Database Entry"));
        qint32 entry = 7;
        w.onSelectDBMetadataEntry(&entry, albums);
        QVERIFY(answerer.Done());
        QCOMPARE(entry, answer);
        QCOMPARE(items, QStringList({QStringLiteral("First / Band"), QStringLiteral("Same / Band"),
                                     QStringLiteral("Same / Band")}));
        QCOMPARE(rows, QList<int>({3, 2, 0}));
        QCOMPARE(firstRow, QStringLiteral("First song 1"));
        QVERIFY(onTop);
        QCOMPARE(shown.size(), saved.size());
        // The geometry is kept whatever the answer.
        TSelectLunettaDlg probe;
        QVERIFY(probe.restoreGeometry(w.mCDDatabaseWinGeometry));
        QCOMPARE(probe.geometry().size(), QSize(510, 320));
    }

    void entryDialogForm()
    {
        TSelectLunettaDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select CD Database Entry"));
        QCOMPARE(dialog.size(), QSize(400, 300));
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("AlbumContentTable"));
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
        QCOMPARE(dialog.GetCDDatabaseEntryNum(), -1);
        for (const char* name : {"frame", "verticalLayout", "verticalLayout_2", "CDDBentryCmb", "buttonBox"})
            QVERIFY2(dialog.findChild<QObject*>(QLatin1String(name)), name);
    }

    // A worker of the window asks about three entries of a simulated disc;
    // Stop, pressed while the dialog is open or while the question is still
    // queued, ends the run at once: the cancel line, no entry.
    void stopWhileAsked_data()
    {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("dialog open") << true;
        QTest::newRow("question still queued") << false;
    }

    void stopWhileAsked()
    {
        QFETCH(bool, dialogOpen);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const cddisc::TDisc disc = cddisc::AudioDisc({0, 40}, 80);
        const QString drive = dir.filePath(QStringLiteral("drive"));
        QVERIFY(cddisc::WriteDisc(disc, drive));
        const QString volume = CDVolumesRoot() + QStringLiteral("/Audio CD");
        QVERIFY(cddisc::WriteVolumeMarker(volume, cddisc::SimDeviceString(drive), cddisc::FullTocReply(disc)));
        const QString script = dir.filePath(QStringLiteral("tool.script"));
        QVERIFY(cddisc::WriteBytes(script, "entries=3\n"));
        qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(script));
        TConvThread::SetCDMetadataToolPath(QStringLiteral(FAKE_LUNETTA));
        const QString cache = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));

        TWatchdog watchdog(60);
        MainWindow w;
        w.mSettings.CheckInfo = 1;
        QVERIFY(w.mThreadCount >= 1);
        TConvThread* worker = w.mThreadSlots[0].Thread;
        QVERIFY(worker);
        QMutex mutex;
        QStringList log;
        connect(worker, &TConvThread::onLogMessage, this, [&](const QString& line, const QDateTime&) {
            QMutexLocker lock(&mutex);
            log << line;
        }, Qt::DirectConnection);
        auto logHas = [&](const QString& part) {
            QMutexLocker lock(&mutex);
            return log.join(QLatin1Char('\n')).contains(part);
        };
        TConvThread::TParams job;
        job.FileIn = job.FileInOriginal = volume + QStringLiteral("/1 Audio Track.aiff");
        job.FileOut = dir.filePath(QStringLiteral("out.wav"));
        job.CachePath = cache;

        QElapsedTimer sinceStop;
        TModalAnswerer answerer;
        if (dialogOpen)
            answerer.AnswerDialog(QStringLiteral("TSelectLunettaDlg"), [&](QDialog*) {
                sinceStop.start();
                w.StopConvert();
            });
        QVERIFY(worker->Create(&job));
        if (dialogOpen) {
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
            QVERIFY(answerer.Done());
        } else {
            // No event is handled here: the question stays queued.
            QElapsedTimer waited;
            waited.start();
            while (!logHas(QStringLiteral("CDDB File Name=")) && waited.elapsed() < 20000)
                QThread::msleep(10);
            QThread::msleep(200);
            sinceStop.start();
            w.StopConvert();
            QVERIFY(worker->isFinished());
            QCOMPARE(answerer.Seen().size(), 0);
        }
        QVERIFY2(sinceStop.elapsed() < 2000, qPrintable(QString::number(sinceStop.elapsed())));
        QVERIFY2(logHas(QStringLiteral("Multy CD database entry cancelled (3)")), qPrintable(log.join('\n')));
        QVERIFY(!logHas(QStringLiteral("Send wrong data CD db")));
        QVERIFY(!logHas(QStringLiteral("Send data CD db")));
        QTest::qWait(50);
        QVERIFY(!w.mWindingDown);
    }

    void ripResultRow_data()
    {
        QTest::addColumn<quint64>("fatal");
        QTest::addColumn<quint64>("recovered");
        QTest::addColumn<quint64>("length");
        QTest::addColumn<bool>("pre");
        QTest::addColumn<QString>("info");
        QTest::newRow("0.04 % shows 0.1") << quint64(4) << quint64(0) << quint64(10000) << false
                                          << "Fatal errors=0.1% Probably recovered=0.0%";
        QTest::newRow("12.34 % shows 12.3") << quint64(0) << quint64(1234) << quint64(10000) << true
                                            << "Fatal errors=0.0% Probably recovered=12.3%";
        QTest::newRow("file length 0 shows 0.0") << quint64(3) << quint64(2) << quint64(0) << false
                                                 << "Fatal errors=0.0% Probably recovered=0.0%";
    }

    void ripResultRow()
    {
        QFETCH(quint64, fatal);
        QFETCH(quint64, recovered);
        QFETCH(quint64, length);
        QFETCH(bool, pre);
        QFETCH(QString, info);

        MainWindow w;
        w.mSettings.CheckInfo = 1;
        const QString file = QStringLiteral("/v/Audio CD/3 Audio Track.aiff");
        w.onCDRipresult(file, fatal, recovered, length, pre, MakeMap(file, 1000, {}));
        QTableWidget* table = w.ui->ErrorTable;
        QCOMPARE(table->rowCount(), 1);
        const QStringList texts = {file, pre ? QStringLiteral("Yes") : QString(), QStringLiteral("CDrip"),
                                   QString::number(fatal), QString::number(recovered), info};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(table->item(0, c)->text(), texts.at(c));
            QCOMPARE(table->item(0, c)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        }
        QCOMPARE(table->item(0, 0)->toolTip(), file);
        QCOMPARE(table->item(0, 5)->toolTip(), info);
        for (QWidget* shown : {static_cast<QWidget*>(table), static_cast<QWidget*>(w.ui->RippingErrorsBt),
                               static_cast<QWidget*>(w.ui->RipHelpLb), static_cast<QWidget*>(w.ui->ErrorLedLb),
                               static_cast<QWidget*>(w.ui->PreEmphasisLedLb)})
            QVERIFY(!shown->isHidden());
    }

    void ripResultLamps()
    {
        MainWindow w;
        w.mSettings.CheckInfo = 1;
        auto lamp = [](QLabel* label, const char* picture) {
            return label->pixmap().toImage() == QPixmap(QLatin1String(":/new/prefix1/") + QLatin1String(picture)).toImage();
        };
        QVERIFY(!QPixmap(QStringLiteral(":/new/prefix1/Led On Red.png")).isNull());
        QCOMPARE(QPixmap(QStringLiteral(":/new/prefix1/Led On Red.png")).size(), QSize(16, 16));
        w.onCDRipresult(QStringLiteral("/v/1.aiff"), 0, 0, 1000, true, TCDErrorDisplay());
        QCOMPARE(w.ui->ErrorLedLb->toolTip(), QStringLiteral("No errors"));
        QVERIFY(lamp(w.ui->ErrorLedLb, "Led Off.png"));
        QCOMPARE(w.ui->PreEmphasisLedLb->toolTip(), QStringLiteral("Total pre emphasis=1"));
        QVERIFY(lamp(w.ui->PreEmphasisLedLb, "Led On.png"));
        w.onCDRipresult(QStringLiteral("/v/2.aiff"), 0, 7, 1000, false, MakeMap(QStringLiteral("/v/2.aiff"), 250, {"8:CR"}));
        QCOMPARE(w.ui->ErrorLedLb->toolTip(), QStringLiteral("Total probably recovered errors=7"));
        QVERIFY(lamp(w.ui->ErrorLedLb, "Led On.png"));
        w.onCDRipresult(QStringLiteral("/v/3.aiff"), 5, 2, 1000, true, MakeMap(QStringLiteral("/v/3.aiff"), 250, {"4:CF"}));
        QCOMPARE(w.ui->ErrorLedLb->toolTip(), QStringLiteral("Total Fatal Errors=5"));
        QVERIFY(lamp(w.ui->ErrorLedLb, "Led On Red.png"));
        // Results with pre-emphasis, not errors.
        QCOMPARE(w.ui->PreEmphasisLedLb->toolTip(), QStringLiteral("Total pre emphasis=2"));
        QCOMPARE(w.mTotalRecoveredErrors, quint64(9));
    }

    // A result without entries keeps an empty map in its row: later rows
    // open their own maps.
    void ripResultMapsPerRow()
    {
        MainWindow w;
        w.mSettings.CheckInfo = 1;
        w.onCDRipresult(QStringLiteral("/v/1 Audio Track.aiff"), 0, 0, 1000, true, TCDErrorDisplay());
        const QString second = QStringLiteral("/v/2 Audio Track.aiff");
        w.onCDRipresult(second, 1, 0, 1000, false, MakeMap(second, 250, {"4:CF"}));
        {
            TModalAnswerer answerer;
            answerer.RejectDialog(QStringLiteral("TCDErrorDisplayDialog"), second);
            w.on_ErrorTable_cellDoubleClicked(1, 3);
            QVERIFY(answerer.Done());
        }
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("No read errors were recorded for this track"));
            w.on_ErrorTable_cellDoubleClicked(0, 0);
            QVERIFY(answerer.Done());
        }
        {
            w.ui->ErrorTable->setCurrentCell(-1, -1);
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("No read errors"));
            w.on_RippingErrorsBt_clicked();
            QVERIFY(answerer.Done());
            QCOMPARE(w.ui->ErrorTable->currentRow(), 0);
        }
    }

    // The results of an earlier rip (rows, maps, lamps, totals) do not carry
    // into a new run: a run of a plain WAV from the Start button ends with
    // the table empty and hidden, with its button, help link and both lamps,
    // and no map left for a row.
    void newRunClearsRipResults()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
        const QString wav = dir.filePath(QStringLiteral("in/tone.wav"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("sox"), {"-n", "-r", "44100", "-b", "16", "-c", "2", wav, "synth",
                                                         "0.2", "sine", "1000"}));
        auto window = NewTestWindow();
        MainWindow& w = *window;
        w.mSettings.CheckInfo = 1;
        w.mSettings.ReNameLastDirsArtistAlbum = false;
        w.onCDRipresult(QStringLiteral("/v/1.aiff"), 5, 2, 1000, true,
                        MakeMap(QStringLiteral("/v/1.aiff"), 250, {"4:CF"}));
        w.onCDRipresult(QStringLiteral("/v/2.aiff"), 0, 7, 1000, false,
                        MakeMap(QStringLiteral("/v/2.aiff"), 250, {"8:CR"}));
        const QList<QWidget*> ripWidgets{w.ui->ErrorTable, w.ui->RippingErrorsBt, w.ui->RipHelpLb, w.ui->ErrorLedLb,
                                         w.ui->PreEmphasisLedLb};
        QCOMPARE(w.ui->ErrorTable->rowCount(), 2);
        for (QWidget* shown : ripWidgets)
            QVERIFY(!shown->isHidden());

        TWindowRun run(w);
        run.SetInputs({wav});
        const QString out = dir.filePath(QStringLiteral("out"));
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), 1);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QLatin1Char('\n')
                                                + run.Log().join(QLatin1Char('\n'))));
        QCOMPARE(w.ui->ErrorTable->rowCount(), 0);
        for (QWidget* hidden : ripWidgets)
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        QVERIFY(w.mCDErrors.isEmpty());
        QCOMPARE(w.mTotalFatalErrors, quint64(0));
        QCOMPARE(w.mTotalRecoveredErrors, quint64(0));
        // Nothing left for the errors button to open.
        TModalAnswerer answerer;
        w.on_RippingErrorsBt_clicked();
        QCOMPARE(answerer.Seen().size(), 0);
    }

    // A Start that never reaches the preparation of its inputs (stopped at
    // once) leaves the rows of the last rip on screen: each still opens its
    // own map.
    void ripResultRowsKeepTheirMapsOverAStoppedStart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto window = NewTestWindow();
        MainWindow& w = *window;
        const QString first = QStringLiteral("/v/1 Audio Track.aiff");
        const QString second = QStringLiteral("/v/2 Audio Track.aiff");
        w.onCDRipresult(first, 1, 0, 1000, false, MakeMap(first, 250, {"4:CF"}));
        w.onCDRipresult(second, 0, 1, 1000, false, MakeMap(second, 250, {"8:CR"}));
        const QString input = dir.filePath(QStringLiteral("in.wav"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.close();
        w.InFilesListInsertRows({input});
        w.ui->DestDirEd->setText(dir.filePath(QStringLiteral("out")));
        QTest::mouseClick(w.ui->StartBt, Qt::LeftButton);
        QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Stop"));
        QTest::mouseClick(w.ui->StartBt, Qt::LeftButton);
        QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Start"));
        // The check's queued result is dropped, the rows stay.
        QTRY_VERIFY(w.mCheckBeforeConvert.isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(w.ui->ErrorTable->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            TModalAnswerer answerer;
            answerer.RejectDialog(QStringLiteral("TCDErrorDisplayDialog"), row == 0 ? first : second);
            w.on_ErrorTable_cellDoubleClicked(row, 0);
            QVERIFY(answerer.Done());
        }
    }

    void errorDialogTable()
    {
        TCDErrorDisplay map = MakeMap(QStringLiteral("/v/5 Audio Track.aiff"), 44100 * 3,
                                      {"7000:C", "7002:CF", "176400:R", "176402:FE", "400000:CRE"});
        TCDErrorDisplayDialog dialog;
        dialog.show();
        QTableWidget* table = dialog.findChild<QTableWidget*>(QStringLiteral("CDErrTab"));
        TDisplayCDErrorLabel* graph = dialog.findChild<TDisplayCDErrorLabel*>(QStringLiteral("CDErrDiplayWdg"));
        QVERIFY(table && graph);
        TCDErrorDisplay wrong;
        dialog.SetCDErrorDisplay(wrong);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(table->rowCount(), 0);
        dialog.SetCDErrorDisplay(map);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("/v/5 Audio Track.aiff"));
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->item(2, 0)->text(), QLocale().toString(44100));
        QCOMPARE(table->item(4, 0)->text(), QLocale().toString(100000));
        QCOMPARE(table->item(4, 0)->data(Qt::UserRole).toInt(), 4);
        QCOMPARE(table->item(2, 2)->text(), QStringLiteral("00:00:01.000"));
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("C2"));
        QCOMPARE(table->item(1, 3)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(!table->item(2, 3));
        const QStringList results = {QString(), QStringLiteral("F"), QStringLiteral("R"), QStringLiteral("RE"),
                                     QStringLiteral("RE")};
        for (int r = 0; r < 5; ++r)
            QCOMPARE(table->item(r, 4) ? table->item(r, 4)->text() : QString(), results.at(r));

        // Sorted by Bytes, descending: row 0 is entry 4.
        table->sortItems(1, Qt::DescendingOrder);
        QCOMPARE(dialog.GetRowData(0), 4);
        table->setCurrentCell(0, 0);
        QCOMPARE(graph->Marker(), qint64(4));
        table->setCurrentCell(4, 0);
        QCOMPARE(graph->Marker(), qint64(0));
        dialog.on_GotoRight();  // on the last row: nothing
        QCOMPARE(table->currentRow(), 4);
        dialog.on_GotoBegBt_clicked();
        QCOMPARE(table->currentRow(), 0);
        dialog.on_GotoLeft();   // on the first row: nothing
        QCOMPARE(table->currentRow(), 0);
        dialog.on_GotoEndBt_clicked();
        QCOMPARE(table->currentRow(), 4);
        table->setCurrentCell(-1, -1);
        dialog.on_GotoRight();
        QCOMPARE(table->currentRow(), 0);
        QCOMPARE(dialog.GetRowData(99), -1);
    }

    // A screen reader names the error table and reads the graph's rich tool
    // tip as plain text.
    void errorDialogAccessible()
    {
        TCDErrorDisplay map = MakeMap(QStringLiteral("/v/5 Audio Track.aiff"), 44100 * 3, {"7000:C", "176402:FE"});
        TCDErrorDisplayDialog dialog;
        dialog.SetCDErrorDisplay(map);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int inputs = 0;
        const QStringList problems = AccessibilityProblems(&dialog, &inputs);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The table, the two go-to buttons and the button box's one.
        QCOMPARE(inputs, 4);
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("CDErrTab"));
        auto* graphWidget = dialog.findChild<TDisplayCDErrorLabel*>(QStringLiteral("CDErrDiplayWdg"));
        QVERIFY(table && graphWidget);
        QCOMPARE(AccessibleFieldName(QAccessible::queryAccessibleInterface(table)), QStringLiteral("Read errors"));
        QAccessibleInterface* graph = QAccessible::queryAccessibleInterface(graphWidget);
        QVERIFY(graph);
        QVERIFY(Qt::mightBeRichText(graphWidget->toolTip()));
        QCOMPARE(graph->text(QAccessible::Description),
                 QStringLiteral("Channels: left (upper) and right (bottom).\nErrors:\n- Reading error - reading error\n"
                                "- C2 error detected - c2 error detected\n- Probably fatal - probably fatal\n"
                                "- Probably recovered - probably recovered"));
    }

    // The pictures from the formulas: L = H / 4, x = floor((W - 1) * frame / total).
    void errorGraphPixels()
    {
        const int W = 101;
        const int H = 4;
        const qint64 total = 1000;
        // frame 100 channel 0 C2; frame 500 channel 1 fatal+read; frame 900 channel 0 recovered.
        TCDErrorDisplay map = MakeMap(QStringLiteral("g"), total, {"400:C", "2002:FE", "3600:R"});
        const QImage image = TDisplayCDErrorLabel::ErrorsImage(map, W, H);
        QCOMPARE(image.size(), QSize(W, H));
        auto at = [&](int x, int y) { return image.pixelColor(x, y).rgb(); };
        const int x100 = (W - 1) * 100 / total;
        const int x500 = (W - 1) * 500 / total;
        const int x900 = (W - 1) * 900 / total;
        QCOMPARE(at(x100, 0), TDisplayCDErrorLabel::kColorC2.rgb());
        QCOMPARE(at(x100, 1), QColor(0, 0, 0).rgb());
        QCOMPARE(at(x500, 3), TDisplayCDErrorLabel::kColorRead.rgb());  // yellow over red
        QCOMPARE(at(x900, 1), TDisplayCDErrorLabel::kColorRecover.rgb());
        QCOMPARE(at(x900, 0), QColor(0, 0, 0).rgb());
        // The grey line at y = 2L where no mark is.
        QCOMPARE(at(3, 2), TDisplayCDErrorLabel::kColorLine.rgb());
        QCOMPARE(at(3, 0), QColor(0, 0, 0).rgb());

        // The marker: its own overlay, white at alpha 150, clamped.
        const QImage marker = TDisplayCDErrorLabel::MarkerImage(map, 1, W, H);
        for (int y = 0; y < H; ++y)
            QCOMPARE(marker.pixelColor(x500, y), QColor(255, 255, 255, 150));
        QCOMPARE(marker.pixelColor(x500 + 1, 0).alpha(), 0);
        TCDErrorDisplay end = MakeMap(QStringLiteral("g"), total, {"3996:C"});  // the last frame
        QCOMPARE(TDisplayCDErrorLabel::MarkerImage(end, 0, W, H).pixelColor(W - 2, 0).alpha(), 150);
        QCOMPARE(TDisplayCDErrorLabel::MarkerImage(end, 5, W, H).pixelColor(W - 2, 0).alpha(), 0);

        // Nothing to draw: background only.
        QVERIFY(TDisplayCDErrorLabel::ErrorsImage(MakeMap(QStringLiteral("g"), total, {}), W, H).isNull());
        QVERIFY(TDisplayCDErrorLabel::ErrorsImage(MakeMap(QStringLiteral("g"), 0, {"4:C"}), W, H).isNull());
    }

    void ejectEntry()
    {
        MainWindow w;
        w.SetMenuCDEject();  // no File menu yet: nothing to add to
        w.mMenuFile = new QMenu(&w);
        w.mMenuFile->addAction(QStringLiteral("Open..."));
        w.SetMenuCDEject();
        QCOMPARE(w.mMenuFile->actions().size(), 2);
        QCOMPARE(w.mMenuFile->actions().last()->text(), QStringLiteral("Eject CD..."));
        QTemporaryDir dir;
        SetUpDrives(dir, {});
        TModalAnswerer answerer;
        answerer.RejectDialog(QStringLiteral("TEjectCDDlg"), QStringLiteral("Eject CD"));
        w.mMenuFile->actions().last()->trigger();
        QVERIFY(answerer.Done());
    }

    // Two simulated discs: both listed; a click ejects only its own. The
    // drive's busy rule and a disc being read are shown, then the dialog
    // closes.
    void ejectDialog_data()
    {
        QTest::addColumn<QString>("faults");  // of the second drive
        QTest::addColumn<bool>("holdOpen");   // the second drive is being read
        QTest::addColumn<QString>("message"); // "" when the eject works
        QTest::newRow("ejects the second") << "" << false << "";
        QTest::newRow("drive busy") << "eject 1 busy\n" << false << "The drive is busy";
        QTest::newRow("disc being read") << "" << true << "The disc is being read";
    }

    void ejectDialog()
    {
        QFETCH(QString, faults);
        QFETCH(bool, holdOpen);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QStringList drives = SetUpDrives(dir, {QString(), faults});
        QCOMPARE(drives.size(), 2);
        const QStringList volumes = ScanCDDevices();
        QCOMPARE(volumes.size(), 2);
        // A rip holds the second drive: its folder stays, the eject is refused.
        std::unique_ptr<CdDevice> held;
        if (holdOpen) {
            QString error;
            held = OpenCdDevice(cddisc::SimDeviceString(drives.at(1)), error);
            QVERIFY2(held, qPrintable(error));
        }
        TEjectCDDlg dialog;
        dialog.show();
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("CDList"));
        QVERIFY(list);
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        TModalAnswerer answerer;
        if (!message.isEmpty())
            answerer.AnswerMessageBox(QMessageBox::Ok, message);
        QCOMPARE(listed.size(), 2);
        emit list->itemClicked(list->item(1));
        QVERIFY(!dialog.isVisible());
        QVERIFY(answerer.Done());
        QCOMPARE(listed, volumes);
        QVERIFY(!QFile::exists(drives.at(0) + QStringLiteral("/ejected")));
        QCOMPARE(QFile::exists(drives.at(1) + QStringLiteral("/ejected")), message.isEmpty());
        QVERIFY(QFileInfo::exists(volumes.at(0)));
        QCOMPARE(QFileInfo::exists(volumes.at(1)), !message.isEmpty());
    }

private:
    // Simulated drives named by TARNWELL_SIM_CD, one disc each, their volume
    // folders under a runtime folder of `dir`; the drives' folders.
    QStringList SetUpDrives(QTemporaryDir& dir, const QStringList& faults)
    {
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QStringList folders;
        for (int i = 0; i < faults.size(); ++i) {
            const QString folder = dir.filePath(QStringLiteral("drive%1").arg(i));
            if (!cddisc::WriteDisc(cddisc::AudioDisc({0, 40 + i}, 100), folder))
                return {};
            if (!faults.at(i).isEmpty() && !cddisc::WriteBytes(folder + QStringLiteral("/faults.txt"), faults.at(i).toUtf8()))
                return {};
            folders << folder;
        }
        qputenv("TARNWELL_SIM_CD", QFile::encodeName(folders.join(QLatin1Char(':'))));
        return folders;
    }

    QString mLogFile;
};

TARNWELL_GUI_TEST_MAIN(TstAppCdWindow)
#include "tst_app_cd_window.moc"
