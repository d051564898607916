// The program's own cache folder inside the folder the user chose: what
// cleaning takes (only there, links as links), what it leaves (the user's
// files beside it, another instance's folder), and the take-over of a
// folder whose instance is gone. The other instance is a child process of
// this test.

#include "app/control/cachefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

bool Make(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

QStringList Entries(const QString& folder)
{
    QStringList names;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names << info.fileName();
    names.sort();
    return names;
}

// The child: takes its folder in the base, writes "in1.wav" there, prints
// the folder and holds it until its standard input closes.
int Child(const QString& base)
{
    TCacheFolder folder;
    const QString path = folder.Take(base);
    if (path.isEmpty() || !Make(path + QStringLiteral("/in1.wav")))
        return 1;
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}

} // namespace

class TstAppControlCacheFolder : public QObject
{
    Q_OBJECT

private slots:
    void takesAMarkedFolderOfItsOwn()
    {
        QTemporaryDir base;
        TCacheFolder folder;
        const QString path = folder.Take(base.path());
        QCOMPARE(path, base.filePath(QStringLiteral("Tarnwell-1")));
        QCOMPARE(folder.Take(base.path()), path);
        QCOMPARE(Entries(path), (QStringList{QStringLiteral(".tarnwell-cache"), QStringLiteral(".tarnwell-lock")}));
        // A second holder in the same process gets a folder of its own.
        TCacheFolder second;
        QCOMPARE(second.Take(base.path()), base.filePath(QStringLiteral("Tarnwell-2")));
    }

    // A "Tarnwell-1" the program did not mark is the user's: passed over and
    // left alone.
    void unmarkedFolderIsPassedOver()
    {
        QTemporaryDir base;
        QVERIFY(Make(base.filePath(QStringLiteral("Tarnwell-1/in5.wav"))));
        TCacheFolder folder;
        QCOMPARE(folder.Take(base.path()), base.filePath(QStringLiteral("Tarnwell-2")));
        QCOMPARE(Entries(base.filePath(QStringLiteral("Tarnwell-1"))), QStringList{QStringLiteral("in5.wav")});
    }

    void clearing_data()
    {
        QTest::addColumn<QStringList>("files");   // in the owned folder
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("masks and group folders")
            << QStringList{"in123.wav", "outtmp5.flac", "notes.txt", "group20240101/a.wav", "group20240101/b/c.dsf"}
            << QStringList{"notes.txt"};
        QTest::newRow("every mask")
            << QStringList{"x.cue",      "in1.dsf",     "in1.txt",       "in1.png",      "in1.jpg",
                           "in1.tiff",   "in1.gif",     "in1.aiff",      "metadata.txt", "out3.wav",
                           "in1.cddb",   "in1.cdindex", "audio1.cddb",   "audio1.cdindex", "audio1.inf",
                           "lnc1.cmd",   "albart1.jpg", "outthrtmp1.x",  "group7.iso",   "in.wav"}
            << QStringList{};
        QTest::newRow("near misses stay")
            << QStringList{"xin1.wav", "in1.flac", "out1.dsf", "audio.txt", "groupnote.txt", "metadata.txt.bak"}
            << QStringList{"audio.txt", "groupnote.txt", "in1.flac", "metadata.txt.bak", "out1.dsf", "xin1.wav"};
    }
    void clearing()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, kept);
        QTemporaryDir base;
        // The user's files beside the owned folder, named like ours.
        const QStringList users{base.filePath(QStringLiteral("a.cue")), base.filePath(QStringLiteral("intro.wav")),
                                base.filePath(QStringLiteral("in1.wav")), base.filePath(QStringLiteral("group1/x.wav"))};
        for (const QString& user : users)
            QVERIFY(Make(user));
        TCacheFolder folder;
        const QString owned = folder.Take(base.path());
        QVERIFY(!owned.isEmpty());
        for (const QString& file : files)
            QVERIFY(Make(owned + QLatin1Char('/') + file));
        TCacheFolder::ClearOwned(owned);
        QCOMPARE(Entries(owned),
                 (QStringList{QStringLiteral(".tarnwell-cache"), QStringLiteral(".tarnwell-lock")} + kept));
        for (const QString& user : users)
            QVERIFY2(QFileInfo::exists(user), qPrintable(user));
    }

    // Links in the owned folder go as links; what they point at stays.
    void linksAreRemovedAsLinks()
    {
        QTemporaryDir base;
        QTemporaryDir user;
        QVERIFY(Make(user.filePath(QStringLiteral("music/song.wav"))));
        QVERIFY(Make(user.filePath(QStringLiteral("in2.wav"))));
        TCacheFolder folder;
        const QString owned = folder.Take(base.path());
        QVERIFY(QDir().mkpath(owned + QStringLiteral("/group3")));
        QVERIFY(QFile::link(user.filePath(QStringLiteral("music")), owned + QStringLiteral("/group3/music")));
        QVERIFY(QFile::link(user.filePath(QStringLiteral("music")), owned + QStringLiteral("/group4")));
        QVERIFY(QFile::link(user.filePath(QStringLiteral("in2.wav")), owned + QStringLiteral("/in2.wav")));
        QVERIFY(QFile::link(user.path(), owned + QStringLiteral("/x.cue")));
        TCacheFolder::ClearOwned(owned);
        QCOMPARE(Entries(owned), (QStringList{QStringLiteral(".tarnwell-cache"), QStringLiteral(".tarnwell-lock")}));
        QVERIFY(QFileInfo::exists(user.filePath(QStringLiteral("music/song.wav"))));
        QVERIFY(QFileInfo::exists(user.filePath(QStringLiteral("in2.wav"))));
    }

    // A second process takes its own folder and its files outlive this
    // one's cleaning; once it is gone, its folder is emptied and taken over.
    void secondProcess()
    {
        QTemporaryDir base;
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWELL_CACHE_CHILD"), base.path());
        child.setProcessEnvironment(env);
        child.start();
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&child] { return child.canReadLine() || child.state() != QProcess::Running; }, 20000));
        const QString theirs = QString::fromLocal8Bit(child.readLine()).trimmed();
        QCOMPARE(theirs, base.filePath(QStringLiteral("Tarnwell-1")));
        {
            TCacheFolder mine;
            const QString owned = mine.Take(base.path());
            QCOMPARE(owned, base.filePath(QStringLiteral("Tarnwell-2")));
            QVERIFY(Make(owned + QStringLiteral("/in1.wav")));
            TCacheFolder::ClearOwned(owned);
            QVERIFY(!QFileInfo::exists(owned + QStringLiteral("/in1.wav")));
            QVERIFY(QFileInfo::exists(theirs + QStringLiteral("/in1.wav")));
        }
        // Ended without cleaning, as a crash would end it.
        child.kill();
        QVERIFY(child.waitForFinished(20000));
        QVERIFY(QFileInfo::exists(theirs + QStringLiteral("/in1.wav")));
        TCacheFolder next;
        QCOMPARE(next.Take(base.path()), theirs);
        QCOMPARE(Entries(theirs), (QStringList{QStringLiteral(".tarnwell-cache"), QStringLiteral(".tarnwell-lock")}));
    }
};

int main(int argc, char** argv)
{
    const QString child = qEnvironmentVariable("TARNWELL_CACHE_CHILD");
    if (!child.isEmpty())
        return Child(child);
    QCoreApplication app(argc, argv);
    TstAppControlCacheFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_control_cachefolder.moc"
