// Replacing the tags of an existing WAV file, in place and through a copy:
// the audio ffmpeg decodes stays the same (md5), mutagen reads the new tag,
// chunks the reader does not keep survive, and a write that fails part-way
// (a child process limited by RLIMIT_FSIZE) leaves the original byte-identical.

#include "wavtesthelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace WavTest;

namespace {

// Tells the two ways of rewriting apart: a file changed in place keeps its inode number, while one
// put under the same name by a rename brings its own. A failed stat gives 0.
quint64 Inode(const QString& file)
{
    struct stat st;
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

QList<TAudioFileWork::TId3FrameDecoded> NewTags(const QString& title)
{
    return {TextFrame("TIT2", title), TextFrame("TPE1", QStringLiteral("New Artist"))};
}

// Passes the caller's errors list through, so a test can also see the messages of a successful
// call. preData asks for the tags ahead of the audio; by default they go behind it.
bool Rewrite(const QString& file, const QString& title, QList<QString>* errors = nullptr, bool preData = false)
{
    return TWavWork::AddOrReplaceID3Data(file, NewTags(title), false, 3, -1, -1, QStringLiteral("JPG"), false, preData,
                                         errors);
}

// Reads the title with mutagen, so the result does not depend on the reader that belongs to the
// code under test. The path travels as an argument of the script and needs no quoting inside it.
QString MutagenTitle(const QString& file)
{
    return judges::RunPython(QStringLiteral("import sys,mutagen.wave\n"
                                            "print(mutagen.wave.WAVE(sys.argv[1]).tags['TIT2'].text[0])"),
                             {file})
        .Text();
}

// Appends a raw chunk to a RIFF file and corrects the RIFF size.
bool AppendRawChunk(const QString& file, const QByteArray& chunk)
{
    QByteArray d = ReadBytes(file);
    d += chunk;
    // The RIFF size field at offset 4 counts what follows the first 8 bytes, so a file of 1000
    // bytes stores 992. Without this step the new chunk would lie outside the announced RIFF data.
    qToLittleEndian<quint32>(quint32(d.size() - 8), d.data() + 4);
    return WriteBytes(file, d);
}

} // namespace

// Each test makes its own file in the shared folder mDir, notes facts about it (audio md5, inode,
// folder listing), rewrites the tags and compares. The notes have to be taken before the rewrite,
// since they are all that is left of the earlier state.
class TstContainersTagRewrite : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString path(const QString& name) const { return mDir.filePath(name); }

    // A 16-bit stereo file with tags; ID3PreDataChunk puts them before the data.
    QString MakeTagged(const QString& name, bool preData = false)
    {
        // The audio is 3001 frames of 16-bit stereo, 3001 * 4 = 12004 bytes, and the RF64 rows
        // check the frame count again through ffprobe. The second channel is the first one
        // negated, so swapped channels would change the md5.
        const QString file = path(name);
        TWavWork::TParams params;
        params.ID3PreDataChunk = preData;
        params.Id3Frames = {TextFrame("TIT2", QStringLiteral("Old Title")), TextFrame("TALB", QStringLiteral("Album"))};
        const TFormat f{16, false, 2, 44100};
        Planar s(2, QVector<double>(3001));
        for (int i = 0; i < 3001; ++i) {
            s[0][i] = std::round(12000.0 * std::sin(i * 0.01));
            s[1][i] = -s[0][i];
        }
        // An empty name is the failure signal; callers test for it before they use the file.
        if (!WriteWav(file, f, s, params))
            return QString();
        // Mode 0640 is neither owner-only nor the common 0644, so a replacement file created with
        // such a default would show up in the permission check.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        return file;
    }

    QStringList DirEntries() const
    {
        // Hidden files are listed too, because a temporary file may have a name with a leading
        // dot. QDir sorts by name by default, so two listings can be compared directly.
        return QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("ffmpeg", "ffprobe", judges::Python());
    }
    // Qt Test calls this after each data row, even when a failed check has left the test early, so
    // a lowered size limit cannot leak into the next row.
    void cleanup() { TWavWork::SetSize32LimitForTest(0); }

    void inPlace()
    {
        const QString file = MakeTagged(QStringLiteral("inplace.wav"));
        QVERIFY(!file.isEmpty());
        const QString md5 = judges::AudioMd5(file);
        const quint64 inode = Inode(file);
        QList<QString> errors;
        QVERIFY(Rewrite(file, QStringLiteral("Replaced In Place"), &errors));
        // The call succeeds and still reports one message; its text is the evidence that the tag
        // at the end of the file was replaced and no other path was taken.
        QCOMPARE(errors, QList<QString>{QStringLiteral("Replace id3 at end file (") + file + QStringLiteral(")")});
        QCOMPARE(Inode(file), inode);
        QCOMPARE(judges::AudioMd5(file), md5);
        QCOMPARE(MutagenTitle(file), QStringLiteral("Replaced In Place"));
        QCOMPARE(judges::Probe(file, QStringLiteral("format_tags=artist")), QStringLiteral("New Artist"));
        QCOMPARE(PyChunkIds(file), QStringLiteral("JUNK fmt r64m data LIST ID3"));
        // The new tag may have another length than the old one, so the RIFF size has to follow the
        // file: total size minus the 8 bytes of id and size field.
        QCOMPARE(qFromLittleEndian<quint32>(ReadBytes(file).constData() + 4), quint32(QFileInfo(file).size() - 8));
    }

    void throughCopy_data()
    {
        QTest::addColumn<QString>("kind");
        // The chunk order expected after the rewrite. In these rows LIST and ID3 end up last
        // wherever the tags stood before, and the RF64 results begin with ds64.
        QTest::addColumn<QString>("ids");
        QTest::newRow("tags before data") << "predata" << "JUNK fmt r64m data LIST ID3";
        QTest::newRow("chunk after tag") << "tail" << "JUNK fmt r64m data smpl odd LIST ID3";
        QTest::newRow("ffmpeg bext file") << "bext" << "fmt bext data LIST ID3";
        QTest::newRow("RIFF named .RF64") << "rf64name" << "ds64 fmt r64m data LIST ID3";
        QTest::newRow("new size reaches 32-bit limit") << "limit" << "ds64 fmt r64m data LIST ID3";
    }
    void throughCopy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ids);
        QString file;
        QByteArray keptChunks;
        if (kind == QLatin1String("predata")) {
            file = MakeTagged(QStringLiteral("predata.wav"), true);
        } else if (kind == QLatin1String("tail")) {
            file = MakeTagged(QStringLiteral("tail.wav"));
            // The second payload has three bytes, an odd length, which brings the RIFF padding
            // rule into play. Both chunks are later searched for as one run of bytes, so they must
            // stay adjacent, in order and unchanged.
            keptChunks = Chunk("smpl", QByteArray(36, '\x11')) + Chunk("odd ", QByteArray("xyz"));
            QVERIFY(AppendRawChunk(file, keptChunks));
        } else if (kind == QLatin1String("bext")) {
            // This file comes from ffmpeg and not from the project's own writer, so the rewrite
            // meets a chunk layout it did not produce itself.
            file = path(QStringLiteral("ffbext.wav"));
            JUDGE_VERIFY(judges::Run(
                QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=sample_rate=48000:duration=0.2"),
                 QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-write_bext"), QStringLiteral("1"),
                 QStringLiteral("-metadata"), QStringLiteral("description=Kept bext"), QStringLiteral("-metadata"),
                 QStringLiteral("title=Old"), file}));
        } else if (kind == QLatin1String("rf64name")) {
            const QString made = MakeTagged(QStringLiteral("stored_riff.wav"));
            file = path(QStringLiteral("x.RF64"));
            // Renaming leaves the content alone, as the next check confirms: the file still starts
            // with RIFF and only its name says RF64. The rewrite is then expected to produce a
            // real RF64 file.
            QVERIFY(QFile::rename(made, file));
            QCOMPARE(ReadBytes(file).left(4), QByteArray("RIFF"));
        } else {
            file = MakeTagged(QStringLiteral("limit.wav"));
            // The limit goes 100 bytes below the present size, and only after the file was
            // written, so the source is plain RIFF and the rewritten file is the one that reaches
            // the limit.
            TWavWork::SetSize32LimitForTest(quint64(QFileInfo(file).size()) - 100);
        }
        QVERIFY(!file.isEmpty());
        // The ffmpeg file did not pass through MakeTagged, so the mode is set here for every kind.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Read back instead of reusing the flags above, because QFile::permissions also reports
        // the rights of the current user.
        const QFile::Permissions permissions = QFile::permissions(file);
        const QString md5 = judges::AudioMd5(file);
        // Without this check two failed decodes would both give an empty md5 and compare as equal
        // later.
        QVERIFY(!md5.isEmpty());
        const quint64 inode = Inode(file);
        const QStringList before = DirEntries();

        QVERIFY(Rewrite(file, QStringLiteral("Copied Title")));
        TWavWork::SetSize32LimitForTest(0);

        QVERIFY(Inode(file) != inode);   // replaced by rename
        QCOMPARE(DirEntries(), before);   // no temporary file left
        QCOMPARE(QFile::permissions(file), permissions);
        QCOMPARE(judges::AudioMd5(file), md5);
        QCOMPARE(PyChunkIds(file), ids);
        // mutagen reads RIFF only; ffprobe reads the ID3 chunk of RF64 files.
        if (ids.startsWith(QLatin1String("ds64")))
            QCOMPARE(judges::Probe(file, QStringLiteral("format_tags=title")), QStringLiteral("Copied Title"));
        else
            QCOMPARE(MutagenTitle(file), QStringLiteral("Copied Title"));
        if (!keptChunks.isEmpty())
            QVERIFY(ReadBytes(file).contains(keptChunks));
        // The text given to ffmpeg as description is expected back from ffprobe under the comment
        // tag.
        if (kind == QLatin1String("bext"))
            QCOMPARE(judges::Probe(file, QStringLiteral("format_tags=comment")), QStringLiteral("Kept bext"));
        if (ids.startsWith(QLatin1String("ds64"))) {
            const QByteArray d = ReadBytes(file);
            QCOMPARE(d.left(4), QByteArray("RF64"));
            // In RF64 the 64-bit RIFF size is the first field of ds64: 12 bytes of file header
            // plus 8 bytes of chunk header put it at offset 20.
            QCOMPARE(qFromLittleEndian<quint64>(d.constData() + 20), quint64(d.size() - 8));
            QCOMPARE(judges::Probe(file, QStringLiteral("stream=duration_ts")), QStringLiteral("3001"));
        }
    }

    // The shared helper alone: only a complete copy of the announced length
    // replaces the target, with the target's permissions.
    void replaceThroughCopy_data()
    {
        QTest::addColumn<int>("mode");   // 0 complete, 1 fill fails, 2 wrong length, 3 write fails
        QTest::addColumn<bool>("replaced");
        QTest::newRow("complete") << 0 << true;
        QTest::newRow("fill fails") << 1 << false;
        QTest::newRow("length differs") << 2 << false;
        QTest::newRow("write fails") << 3 << false;
    }
    void replaceThroughCopy()
    {
        QFETCH(int, mode);
        QFETCH(bool, replaced);
        const QString target = path(QStringLiteral("target.bin"));
        const QByteArray old("old content");
        QVERIFY(WriteBytes(target, old));
        // Mode 0604 is unusual enough that it will hardly come about by chance on a newly created
        // file.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QFile::Permissions permissions = QFile::permissions(target);
        QFile other(path(QStringLiteral("source.bin")));
        QVERIFY(other.open(QIODevice::ReadWrite | QIODevice::Truncate));
        other.write(QByteArray(100000, 'n'));
        // Taken once target.bin and source.bin both exist, so any additional name found later is a
        // leftover of the replacement.
        const QStringList before = DirEntries();
        // Announces 100000 bytes in each mode. Mode 1 refuses before writing. Mode 2 copies 99999
        // bytes and reports success, so only a comparison with the announced length can stop the
        // replacement. Mode 3 makes writing fail after 5000 bytes, and the hook is switched off
        // again right after the copy.
        const auto fill = [&](QFile& out, quint64& expected, QString& err) -> bool {
            expected = 100000;
            if (mode == 1) {
                err = QStringLiteral("refused");
                return false;
            }
            if (mode == 3)
                TAudioFileWork::SetWriteFailAfterForTest(5000);
            const bool ok = TAudioFileWork::CopyFileBytes(other, 0, mode == 2 ? 99999 : 100000, out, &err);
            TAudioFileWork::SetWriteFailAfterForTest(-1);
            return ok;
        };
        QString err;
        QCOMPARE(TAudioFileWork::ReplaceFileThroughCopy(target, fill, &err), replaced);
        QCOMPARE(ReadBytes(target), replaced ? QByteArray(100000, 'n') : old);
        QCOMPARE(QFile::permissions(target), permissions);
        QCOMPARE(DirEntries(), before);
        // A message is required exactly when the replacement fails, which includes mode 2, where
        // the callback itself returned true.
        QCOMPARE(err.isEmpty(), replaced);
        other.remove();
        QFile::remove(target);
    }

    void notAWaveFile()
    {
        const QString file = path(QStringLiteral("plain.wav"));
        const QByteArray text("this is not a RIFF file at all, just text\n");
        QVERIFY(WriteBytes(file, text));
        QVERIFY(!Rewrite(file, QStringLiteral("x")));
        QCOMPARE(ReadBytes(file), text);
    }

    // The child may write up to `limit` bytes into any file; the write that
    // crosses it fails with EFBIG (SIGXFSZ ignored).
    void shortWriteLeavesOriginal_data()
    {
        QTest::addColumn<bool>("preData");
        // The limit in percent of the file's size. At 100 the existing bytes can still be written
        // but the file cannot grow, which hits the in-place path; at 50 a copy already fails
        // halfway.
        QTest::addColumn<int>("limitPercent");
        // Limit 0: no limit, the controls that show the same child succeeds.
        QTest::newRow("in place") << false << 100;
        QTest::newRow("in place, no limit") << false << 0;
        QTest::newRow("through copy") << true << 50;
        QTest::newRow("through copy, no limit") << true << 0;
    }
    void shortWriteLeavesOriginal()
    {
        QFETCH(bool, preData);
        QFETCH(int, limitPercent);
        const QString file = MakeTagged(QStringLiteral("short%1.wav").arg(preData), preData);
        QVERIFY(!file.isEmpty());
        const QByteArray original = ReadBytes(file);
        const QStringList before = DirEntries();
        // Multiplied before dividing, so nothing is lost to integer division: 13000 bytes at 50
        // percent give 6500, while 50 / 100 alone would give 0.
        const rlim_t limit = static_cast<rlim_t>(original.size()) * static_cast<rlim_t>(limitPercent) / 100;
        // Far larger than the old tag, so the new one cannot fit under the limit.
        const QString longTitle(20000, QLatin1Char('t'));
        const QByteArray encoded = QFile::encodeName(file);
        const quint64 inode = Inode(file);

        // The size limit and the ignored signal belong to a process, so a child takes them and the
        // test process keeps writing freely.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The default action of SIGXFSZ ends the process, and then the WIFEXITED check below
            // would fail. When it is ignored, the write returns an error that Rewrite has to
            // handle.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {limit, limit};
            // Exit code 3 keeps a failed setrlimit apart from code 1, the expected failure of
            // Rewrite. _exit skips destructors, so the child does not delete the temporary folder
            // the parent still uses.
            if (limit > 0 && ::setrlimit(RLIMIT_FSIZE, &rl) != 0)
                ::_exit(3);
            const bool ok = Rewrite(QFile::decodeName(encoded), longTitle, nullptr, preData);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(DirEntries(), before);
        if (limit == 0) {
            QCOMPARE(WEXITSTATUS(status), 0);
            QVERIFY(ReadBytes(file) != original);
            // With preData false the inode must be unchanged, with preData true it must differ.
            QCOMPARE(Inode(file) == inode, !preData);   // in place keeps the file itself
            QCOMPARE(MutagenTitle(file), longTitle);
            return;
        }
        QCOMPARE(WEXITSTATUS(status), 1);
        QVERIFY(ReadBytes(file) == original);
    }
};

QTEST_GUILESS_MAIN(TstContainersTagRewrite)
#include "tst_containers_tagrewrite.moc"
