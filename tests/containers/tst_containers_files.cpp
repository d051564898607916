// The HTML log file and the file-system helpers.

#include "containers/filework.h"
#include "containers/tlogfilemltthread.h"
#include "containers/twavwork.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// Matched byte for byte against the start of each log file the tests read, so a change to the
// start of the page header has to be repeated here. The rest of the header is left open.
const QByteArray kHeaderStart = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                                "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                                "<meta content=\"text/html; charset=utf-8\" http-equiv=\"Content-Type\" />\n";

// A file that cannot be opened reads as an empty array, the same as an empty file. Callers
// therefore check for content they expect, which fails cleanly in both cases.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the lines that begin with a paragraph tag, so header lines and the empty piece after the
// last line feed drop out. This counts messages correctly only while the log writes each message
// on one line.
QStringList paragraphs(const QByteArray& file)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(file).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("<p>")))
            out.append(line);
    return out;
}

// Opening for writing creates the file, or empties an existing one, and the destructor closes it.
// Missing parent folders are made first, because QFile does not create them.
bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the test of the same name. A failed check returns from the function at once, so
// temporary folders are local objects that clean up on that path too.
class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    // ---- HTML log ----

    void logLineFormatAndHeader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Logs/LogFile.html"));
        TLogFileMltThread log;
        TLogFileMltThread::TProp prop{path, 1024 * 1024};
        QVERIFY(log.Create(&prop));
        // A second Create on a log that is already set up must return false and leave the first
        // settings in force. The check after the writes confirms that nothing went to this second
        // path.
        TLogFileMltThread::TProp other{dir.filePath(QStringLiteral("other.html")), 10};
        QVERIFY(!log.Create(&other));

        // Taken around both writes so that the stamp in the file can be bounded from each side.
        const QDateTime before = QDateTime::currentDateTime();
        log.WriteMessDate(QStringLiteral("x"));
        log.WriteMess(QStringLiteral("<font color=\"red\">markup</font>"));
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(!QFile::exists(other.FileName));

        // Read while the log object is still alive and not destroyed, so each line must have
        // reached the file by the time the write call returns.
        const QByteArray file = readAll(path);
        QVERIFY(file.startsWith(kHeaderStart));
        QCOMPARE(file.count("<!DOCTYPE"), 1);
        const QStringList lines = paragraphs(file);
        QCOMPARE(lines.size(), 2);
        // The separator after the stamp is an escaped greater-than sign, since the log is a web
        // page. The group captures the stamp alone so that it can be parsed back.
        const QRegularExpression format(QStringLiteral("^<p>(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) &gt; x</p>$"));
        const QRegularExpressionMatch m = format.match(lines[0]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[0]));
        const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
        QVERIFY(stamp >= before.addMSecs(-1) && stamp <= after);
        // WriteMess adds no stamp and leaves markup as it is, so a caller that passes plain text
        // has to escape it first.
        QCOMPARE(lines[1], QStringLiteral("<p><font color=\"red\">markup</font></p>"));
        QVERIFY(file.endsWith("</p>\n"));
    }

    // The log file holds text only: written through messages that carry
    // NUL and other control characters (a tag frame's log line among them),
    // a rotation and a restart, both files are valid UTF-8 without NUL.
    void logHoldsTextOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Logs/LogFile.html"));
        const QString backup = dir.filePath(QStringLiteral("Logs/~LogFile.html"));
        QStringList messages;
        {
            TWavWork wav;
            // The lambda fills a list that lives outside this block, so it outlives the emitter.
            // The count is checked right after the block, which needs the signal to be delivered
            // during FrameLog and not queued.
            connect(&wav, &TAudioFileWork::onLogMessage, this,
                    [&messages](const QString& message, const QDateTime&) { messages << message; });
            TAudioFileWork::TId3FrameDecoded title;
            title.Id = QStringLiteral("TIT2");
            title.Text = QStringLiteral("Ünïcode ♪");
            wav.FrameLog(title);
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(!messages.first().contains(QChar(0)), qPrintable(messages.first()));
        // The frame's own log line has just been shown to hold no NUL, so this message brings in
        // the control characters that the log itself must keep out of the file.
        messages << QStringLiteral("chunk [id3") + QChar(0) + QStringLiteral("] bell") + QChar(7) + QStringLiteral(" ♪");
        // The second round opens the same path again, which is the restart. Each round writes 16
        // lines, and stamp and markup alone take 37 bytes of each, so with the message text a
        // round passes the 700-byte limit and rotates.
        for (int start = 0; start < 2; ++start) {
            TLogFileMltThread log;
            TLogFileMltThread::TProp prop{path, 700};
            QVERIFY(log.Create(&prop));
            for (int i = 0; i < 8; ++i)
                for (const QString& message : std::as_const(messages))
                    log.WriteMessDate(message);
            log.Destroy();
        }
        QVERIFY(QFile::exists(backup));
        for (const QString& file : {path, backup}) {
            const QByteArray bytes = readAll(file);
            QVERIFY(!bytes.isEmpty());
            QVERIFY2(!bytes.contains('\0'), qPrintable(file));
            QVERIFY2(!bytes.contains('\x07'), qPrintable(file));
            // The decoder object records invalid sequences, whereas QString::fromUtf8 would
            // replace them silently and hide a character cut in half.
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8(bytes);
            QVERIFY2(!utf8.hasError(), qPrintable(file));
            // Only the frame message contains this text, so finding it in both files shows that
            // accented letters and the note sign came through rotation and restart.
            QVERIFY(text.contains(QStringLiteral("Ünïcode ♪")));
        }
    }

    void plainTextIsEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // The ampersand and the quotes are escaped as well as the angle brackets. Escaping must
        // happen once: a second pass would turn &lt; into &amp;lt; and fail this row.
        QTest::newRow("markup") << "<b>a & \"b\"</b>" << "&lt;b&gt;a &amp; &quot;b&quot;&lt;/b&gt;";
        // A line feed becomes a break tag, which keeps a message of several lines on one line of
        // the file.
        QTest::newRow("line feeds") << "one\ntwo" << "one<br />two";
        QTest::newRow("file name") << "Now convert '/m/<x>&y.wav'" << "Now convert '/m/&lt;x&gt;&amp;y.wav'";
        QTest::newRow("plain") << "Ünïcode ♪" << "Ünïcode ♪";
    }
    void plainTextIsEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        // The same text goes through three routes: the escape function alone, the plain-text
        // writer and the printf-style writer. All three must give the same escaped form.
        QCOMPARE(TLogFileMltThread::EscapeText(text), escaped);
        QTemporaryDir dir;
        TLogFileMltThread log;
        TLogFileMltThread::TProp prop{dir.filePath(QStringLiteral("log.html")), 1 << 20};
        QVERIFY(log.Create(&prop));
        log.WriteTextDate(text);
        // The format function gets UTF-8 bytes from a temporary array, which lives until the end
        // of this statement and therefore through the whole call.
        log.WriteMessDateParams("%s", text.toUtf8().constData());
        const QStringList lines = paragraphs(readAll(prop.FileName));
        QCOMPARE(lines.size(), 2);
        // Only the end of each line is compared, because the stamp in front of it differs from run
        // to run.
        for (const QString& line : lines)
            QVERIFY2(line.endsWith(QStringLiteral(" &gt; ") + escaped + QStringLiteral("</p>")), qPrintable(line));
    }

    void disabledAndUnwritableLogs()
    {
        QTemporaryDir dir;
        TLogFileMltThread disabled;
        // An empty file name means that logging is off: Create still succeeds and later writes do
        // nothing. The folder is checked now, before the next step puts a file into it.
        TLogFileMltThread::TProp empty{QString(), 1 << 20};
        QVERIFY(disabled.Create(&empty));
        disabled.WriteMessDate(QStringLiteral("nothing"));
        QVERIFY(QDir(dir.path()).isEmpty());

        // A plain file stands where the log's folder would have to be, so the path cannot be
        // created whatever rights the user running the test has.
        QVERIFY(touch(dir.filePath(QStringLiteral("plainfile"))));
        TLogFileMltThread blocked;
        TLogFileMltThread::TProp bad{dir.filePath(QStringLiteral("plainfile/LogFile.html")), 1 << 20};
        // Create reports success even for a path that can never be opened, so its result does not
        // tell a caller that messages will be kept.
        QVERIFY(blocked.Create(&bad));
        blocked.WriteMessDate(QStringLiteral("lost"));   // dropped, no crash

        TLogFileMltThread destroyed;
        TLogFileMltThread::TProp prop{dir.filePath(QStringLiteral("d.html")), 1 << 20};
        QVERIFY(destroyed.Create(&prop));
        QVERIFY(destroyed.Destroy());
        destroyed.WriteMessDate(QStringLiteral("dropped"));
        // No file exists although Create succeeded, so the file is made by the first write and not
        // by Create, and a write after Destroy does not make it either.
        QVERIFY(!QFile::exists(prop.FileName));
    }

    // Four writers at once across a 1 MiB rotation: one backup, a fresh file
    // with its header, every line whole and each writer's lines in order.
    void rotationWithConcurrentWriters()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LogFile.html"));
        TLogFileMltThread log;
        // A line here is 173 to 176 bytes long, so 8,000 of them come to about 1.4 million bytes.
        // That is above the limit of 1,048,576 but below twice the limit, which gives exactly one
        // rotation.
        TLogFileMltThread::TProp prop{path, 1024 * 1024};
        QVERIFY(log.Create(&prop));
        const int writers = 4;
        const int perWriter = 2000;
        const QString filler(120, QLatin1Char('w'));
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < writers; ++t) {
            // The writer number is copied because the loop changes it. The log and the filler are
            // taken by reference, which holds because both are declared before the threads and so
            // are destroyed after them.
            threads.emplace_back(QThread::create([&log, t, &filler] {
                for (int i = 0; i < perWriter; ++i)
                    log.WriteMessDate(QStringLiteral("writer %1 line %2 ").arg(t).arg(i) + filler);
            }));
            threads.back()->start();
        }
        // Every writer has to finish before the files are read, otherwise the sizes and counts
        // below would be taken from a moving target. The limit of two minutes turns a deadlock
        // into a failure.
        for (auto& thread : threads)
            QVERIFY(thread->wait(120000));

        const QString backupPath = dir.filePath(QStringLiteral("~LogFile.html"));
        const QByteArray backup = readAll(backupPath);
        const QByteArray current = readAll(path);
        QVERIFY(backup.startsWith(kHeaderStart));
        QVERIFY(current.startsWith(kHeaderStart));
        const qint64 longestLine = 200;
        // The backup has reached the limit but exceeds it by less than one line. Rotation
        // therefore falls between whole lines, and the line that crosses the limit stays in the
        // old file.
        QVERIFY(backup.size() >= 1024 * 1024);
        QVERIFY(backup.size() < 1024 * 1024 + longestLine);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

        const QRegularExpression format(QStringLiteral(
            "^<p>\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} &gt; writer (\\d) line (\\d+) w{120}</p>$"));
        // Holds the line number expected next from each writer. The backup is read first because
        // it is older, so the numbers must run on from it into the current file; a lost, doubled
        // or swapped line breaks the sequence.
        QList<int> next(writers, 0);
        int total = 0;
        for (const QByteArray* file : {&backup, &current}) {
            for (const QString& line : paragraphs(*file)) {
                const QRegularExpressionMatch m = format.match(line);
                QVERIFY2(m.hasMatch(), qPrintable(line));
                const int writer = m.captured(1).toInt();
                QCOMPARE(m.captured(2).toInt(), next[writer]);
                ++next[writer];
                ++total;
            }
        }
        // Lines missing from the end of a writer's run leave no gap in its numbers, so only the
        // total of 8,000 reveals them.
        QCOMPARE(total, writers * perWriter);
    }

    void secondRotationReplacesBackup()
    {
        QTemporaryDir dir;
        TLogFileMltThread log;
        // Forty lines of about 48 bytes make some 1,900 bytes against a limit of 400, so the log
        // rotates several times and each new backup has to replace the one before.
        TLogFileMltThread::TProp prop{dir.filePath(QStringLiteral("small.html")), 400};
        QVERIFY(log.Create(&prop));
        for (int i = 0; i < 40; ++i)
            log.WriteMessDate(QStringLiteral("message %1").arg(i));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList({QStringLiteral("small.html"), QStringLiteral("~small.html")}));
        // The newest message must be the last line of the current file and not have moved away
        // with the backup.
        QVERIFY(paragraphs(readAll(prop.FileName)).last().contains(QStringLiteral("message 39")));
    }

    // The process-wide log goes where it is told.
    void globalLog()
    {
        QTemporaryDir dir;
        TLogFileMltThread::TProp prop{dir.filePath(QStringLiteral("Logs/LogFile.html")), 1024 * 1024};
        QVERIFY(gGeneralLog.Create(&prop));
        gGeneralLog.WriteMessDate(QStringLiteral("Application launched"));
        // Asking for value(0) gives an empty string when no paragraph was written, so the check
        // fails instead of stopping on a bad index.
        QVERIFY(paragraphs(readAll(prop.FileName)).value(0).endsWith(QStringLiteral("&gt; Application launched</p>")));
        // This object outlives the test while its folder does not, so it is closed before the
        // temporary folder is removed.
        gGeneralLog.Destroy();
    }

    // ---- file-system helpers ----

    void fileTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");
        // The type numbers are pinned as plain integers. Letter case does not matter, both
        // spellings of the AIFF suffix share one number, and an unknown or absent suffix gives -1.
        QTest::newRow("Song.FLAC") << "Song.FLAC" << 1;
        QTest::newRow("x.Aif") << "x.Aif" << 2;
        QTest::newRow("x.aiff") << "/m/x.aiff" << 2;
        QTest::newRow("dsf") << "a.dsf" << 3;
        QTest::newRow("dff") << "a.DFF" << 4;
        QTest::newRow("wav") << "a.wav" << 0;
        QTest::newRow("rf64") << "a.rf64" << 6;
        QTest::newRow("cda") << "a.cda" << 5;
        QTest::newRow("archive.tar") << "archive.tar" << -1;
        QTest::newRow("no dot") << "README" << -1;
    }
    void fileTypes()
    {
        QFETCH(QString, path);
        QFETCH(int, type);
        QCOMPARE(GetFileType(path), type);
    }

    void changeFileExt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "/m/a.wav" << "cue" << "/m/a.cue";
        // A bare name comes back with ./ in front, so the result is not simply the input with
        // another suffix. The new extension is passed without its dot.
        QTest::newRow("bare") << "a.wav" << "cue" << "./a.cue";
        // Only the part after the last dot is replaced; the earlier dot belongs to the name.
        QTest::newRow("two dots") << "/m/a.b.wav" << "flac" << "/m/a.b.flac";
        QTest::newRow("no suffix") << "/m/a" << "cddb" << "/m/a.cddb";
    }
    void changeFileExt()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(ChangeFileExt(path, extension), expected);
    }

    void findingFiles()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        // The tree mixes letter case, depth and suffixes. The folder named empty holds just a
        // hidden file, which none of the searches below may report.
        for (const char* name : {"b.wav", "A.WAV", "c.flac", "sub/d.wav", "sub/deeper/e.wav", "other/f.wav", "other/cover.jpg",
                                 "empty/.hidden.wav"})
            QVERIFY(touch(root + QLatin1Char('/') + QLatin1String(name)));

        QList<QString> list;
        // FindFiles returns true when it has found something and lists bare names, sorted, from
        // this one folder. Matching ignores case, so A.WAV counts.
        QVERIFY(FindFiles(list, root, QStringLiteral("*.wav")));
        QCOMPARE(list, QList<QString>({QStringLiteral("A.WAV"), QStringLiteral("b.wav")}));

        // The result has the opposite sense to FindFiles: false means that files were found, true
        // that there are none. The list holds full paths, the slash at the end of the root is not
        // doubled, and a last argument of 0 keeps the search out of subfolders.
        QVERIFY(!FindFilesWithNestedDirs(list, root + QLatin1Char('/'), {QStringLiteral("wav")}, 0));
        QCOMPARE(list, QList<QString>({root + QStringLiteral("/A.WAV"), root + QStringLiteral("/b.wav")}));
        QVERIFY(FindFilesWithNestedDirs(list, root + QStringLiteral("/other/"), {QStringLiteral("flac")}, 0));
        // The list still held two paths from the search before, so this also shows that old
        // results are cleared when nothing matches.
        QVERIFY(list.isEmpty());

        // Linked folders are followed; a cycle of links ends.
        QTemporaryDir elsewhere;
        QVERIFY(touch(elsewhere.filePath(QStringLiteral("g.wav"))));
        QVERIFY(QFile::link(elsewhere.path(), root + QStringLiteral("/linked")));
        // This link leads from the deepest folder back to the root. The expected list names each
        // file once, so the walk must neither run forever nor report files again through the loop.
        QVERIFY(QFile::link(root, root + QStringLiteral("/sub/deeper/loop")));
        QVERIFY(!FindFilesWithNestedDirs(list, root, {QStringLiteral("wav"), QStringLiteral("flac")}, 1));
        // Files behind the link are listed under the link's own path and not under the target's,
        // and the whole list is in sorted order.
        QCOMPARE(list, QList<QString>({root + QStringLiteral("/A.WAV"), root + QStringLiteral("/b.wav"),
                                       root + QStringLiteral("/c.flac"), root + QStringLiteral("/linked/g.wav"),
                                       root + QStringLiteral("/other/f.wav"), root + QStringLiteral("/sub/d.wav"),
                                       root + QStringLiteral("/sub/deeper/e.wav")}));
        // A folder that does not exist gives the same result as one without matches.
        QVERIFY(FindFilesWithNestedDirs(list, root + QStringLiteral("/missing"), {QStringLiteral("wav")}, 1));

        // This variant takes whole file names or masks where the one above takes suffixes, and
        // returns false on success in the same way.
        QVERIFY(!FindFileMaskWithNestedDirs(list, root, {QStringLiteral("cover.jpg")}, 1));
        QCOMPARE(list, QList<QString>({root + QStringLiteral("/other/cover.jpg")}));

        // The current and parent entries are part of the result even for a folder without
        // subfolders, so a caller that descends has to skip them.
        QVERIFY(FindDirs(list, root + QStringLiteral("/empty"), QStringLiteral("*")));
        QCOMPARE(list, QList<QString>({QStringLiteral("."), QStringLiteral("..")}));
    }

    void freeSpace()
    {
        QTemporaryDir dir;
        // The file is never created: free space is asked for a target about to be written, so the
        // answer must come from the volume that would hold it.
        const QString file = dir.filePath(QStringLiteral("not-yet.wav"));
        QVERIFY(GetFreeSpaceByFile(file) > 0);
        QVERIFY(GetFreeSpaceByFileStr_MByte(file) != QStringLiteral("???"));
        // Failure is -1 as a number and three question marks as text. Zero is not used for it, so
        // a full volume stays distinct from an unknown one.
        QCOMPARE(GetFreeSpaceByFile(QStringLiteral("/no/such/volume/x.wav")), qint64(-1));
        QCOMPARE(GetFreeSpaceByFileStr_MByte(QStringLiteral("/no/such/volume/x.wav")), QStringLiteral("???"));
    }

    // Deletion only inside the real cache folder. Paths are relative to a
    // fresh folder holding cache/, cache2/, outside.wav, a link to a file and
    // a link to a folder inside cache/.
    void safeDelete_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removed");
        // The gone path must no longer exist after the call and the kept path must still exist; an
        // empty string skips that check.
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("kept");
        QTest::newRow("inside") << "cache" << "cache/x.wav" << true << "cache/x.wav" << "";
        QTest::newRow("nested") << "cache" << "cache/sub/y.wav" << true << "cache/sub/y.wav" << "";
        QTest::newRow("folder with slash") << "cache/" << "cache/x.wav" << true << "cache/x.wav" << "";
        // A plain comparison of leading characters would accept this path, because cache2 begins
        // with cache.
        QTest::newRow("sibling with prefix") << "cache" << "cache2/x.wav" << false << "" << "cache2/x.wav";
        // The text begins with the cache folder, yet the path leads out of it, so it has to be
        // resolved before it is compared.
        QTest::newRow("dot-dot escape") << "cache" << "cache/../outside.wav" << false << "" << "outside.wav";
        QTest::newRow("link removed as link") << "cache" << "cache/link.wav" << true << "cache/link.wav" << "outside.wav";
        // Here the folder part goes through a link and the file really lies in cache2. Links in
        // the folder part are therefore resolved, while a link that is the last part is removed as
        // itself, as the row for link.wav shows.
        QTest::newRow("folder link escape") << "cache" << "cache/dirlink/x.wav" << false << "" << "cache2/x.wav";
        QTest::newRow("empty folder") << "" << "cache/x.wav" << false << "" << "cache/x.wav";
        QTest::newRow("the folder itself") << "cache" << "cache" << false << "" << "cache/x.wav";
        // The last part is dot-dot, so the path names the cache folder itself although it reads
        // like an entry inside sub.
        QTest::newRow("dot-dot name") << "cache" << "cache/sub/.." << false << "" << "cache/x.wav";
        QTest::newRow("outside") << "cache" << "outside.wav" << false << "" << "outside.wav";
        QTest::newRow("missing cache") << "nocache" << "nocache/x.wav" << false << "" << "";
    }
    void safeDelete()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, removed);
        QFETCH(QString, gone);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        for (const char* name : {"cache/x.wav", "cache/sub/y.wav", "cache2/x.wav", "outside.wav"})
            QVERIFY(touch(root + QLatin1String(name)));
        QVERIFY(QFile::link(root + QStringLiteral("outside.wav"), root + QStringLiteral("cache/link.wav")));
        QVERIFY(QFile::link(root + QStringLiteral("cache2"), root + QStringLiteral("cache/dirlink")));

        // An empty folder is passed on as an empty string. Joined to the root it would name the
        // root, which contains the file, and the row would test something else.
        QCOMPARE(SafeDeleteFile(folder.isEmpty() ? QString() : root + folder, root + path), removed);
        // QFileInfo::exists follows links and is false for a link whose target is missing, so the
        // separate link check is needed to show that the link itself has gone.
        if (!gone.isEmpty())
            QVERIFY(!QFileInfo(root + gone).exists() && !QFileInfo(root + gone).isSymLink());
        if (!kept.isEmpty())
            QVERIFY(QFile::exists(root + kept));
    }
};

// Creates a main function with a core application and no GUI, so the tests run without a display.
// The moc file is included below because the test class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_containers_files.moc"
