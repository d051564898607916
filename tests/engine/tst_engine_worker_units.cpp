// The job record, the output rate/format rules, the same-file and cue-text
// helpers and the worker's job control, without converting anything.

#include "engine/tconvthread.h"

#include "workertesthelpers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <set>

// Checks the conversion worker's rules through Qt Test, where a slot ending in _data supplies the
// rows for the slot of the same name. A test fills a job record or a tag kit, hands it to a static
// helper or to a worker, and compares what comes back. Tests that need a started job call Create
// or Run first, because the later worker calls read the record kept there. No state passes between
// tests: each builds its own records, workers and temporary folders, so they can run alone or in
// another order.
class TestWorkerUnits : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecord()
    {
        const TConvThread::TParams p;
        QVERIFY(p.FileIn.isEmpty() && p.FileOut.isEmpty());
        QCOMPARE(p.OutBit, 24);
        // The record starts with a fixed bit depth but rate 0. In the autoAdjust rows a 0 in
        // either field means the value is still to be chosen from the input.
        QCOMPARE(p.OutFreq, 0);
        // The cast gives both sides of QCOMPARE the same type; a plain -1 would be an int.
        QCOMPARE(p.TotalMergedSamplesBeg, qint64(-1));
        QCOMPARE(p.CDDBFailPhrase1, QStringLiteral("Cddb connect failed."));
        QVERIFY(p.Artwork.isNull());
        QCOMPARE(p.CuttedFile.TrackNum, -1);
        QVERIFY(!p.CuttedFile.Index01.IsValid());
    }

    // Copies are independent values, the modulator state included.
    void copiesAreIndependent()
    {
        TConvThread::TParams a;
        a.FileIn = QStringLiteral("a.wav");
        a.DomainAlbumData.Album = QStringLiteral("Album");
        a.ConvertersList.append(TConverter1Ch());
        a.Artwork = QImage(4, 4, QImage::Format_RGB32);
        TSigmaDeltaMod::TParams mp;
        mp.Channels = 1;
        mp.SampleRate = 2822400;
        // The modulator must be set up before the copies are made, since its running state is the
        // part of the record that a shallow copy would share.
        QVERIFY(a.SigmaDeltaMod.Create(mp));
        // Advances a modulator by 64 samples (8 bytes of its open block).
        const auto advance = [](TSigmaDeltaMod& mod) {
            // Silence is enough here, because only the position in the block is checked and not
            // the bits produced. There is one row pointer for the one channel set in mp.
            double zeros[64] = {};
            double* rows[1] = {zeros};
            const long long need = mod.OutputBytesNeeded(64);
            // Stops before the cast to size_t, where a negative count would turn into a huge
            // buffer size. The false then fails the QVERIFY at the call.
            if (need <= 0)
                return false;
            std::vector<unsigned char> out(static_cast<size_t>(need));
            mod.MultiBitToOneBit(out.data(), static_cast<unsigned>(out.size()), rows, 1, 64);
            return true;
        };
        QVERIFY(advance(a.SigmaDeltaMod));
        // One bit per sample makes 64 samples 8 bytes. The position must differ from 0 before
        // copying, or a copy that lost the state could not be told from a good one.
        QCOMPARE(a.SigmaDeltaMod.GetPosInBlock(), 8);

        // b goes through the copy constructor and c through assignment, so both ways of copying
        // are covered.
        TConvThread::TParams b(a);
        TConvThread::TParams c;
        c = a;
        for (TConvThread::TParams* copy : {&b, &c}) {
            copy->FileIn = QStringLiteral("changed");
            copy->DomainAlbumData.Album = QStringLiteral("changed");
            copy->ConvertersList.clear();
            QVERIFY(advance(copy->SigmaDeltaMod));
            // A copy carries on from 8 to 16. A modulator restarted by the copy would show 8, and
            // one shared between the records would show 24 on the second pass of the loop.
            QCOMPARE(copy->SigmaDeltaMod.GetPosInBlock(), 16);
        }
        QCOMPARE(a.FileIn, QStringLiteral("a.wav"));
        QCOMPARE(a.DomainAlbumData.Album, QStringLiteral("Album"));
        QCOMPARE(a.ConvertersList.size(), 1);
        // The original still stands at 8 after both copies moved on, so nothing written through a
        // copy reaches it.
        QCOMPARE(a.SigmaDeltaMod.GetPosInBlock(), 8);
    }

    // Each row gives the requested output, the input's format and the codec's limits, then the
    // expected result. In the expected depth 32 means float and 25 means 32-bit integer. The codec
    // lists are filled only for the .m4a rows; the other rows leave them empty and depend on the
    // extension.
    void autoAdjust_data()
    {
        QTest::addColumn<QString>("fileOut");
        QTest::addColumn<int>("outBit");
        QTest::addColumn<int>("outFreq");
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("inBits");
        QTest::addColumn<bool>("inFloat");
        QTest::addColumn<QList<int>>("codecRates");
        QTest::addColumn<QStringList>("codecBits");  // the codec's bit-depth captions
        QTest::addColumn<int>("expBit");
        QTest::addColumn<int>("expFreq");
        const QList<int> none;
        const QStringList noCaptions;
        QTest::newRow("wav 96k/24") << "o.wav" << 0 << 0 << 96000 << 24 << false << none << noCaptions << 24 << 96000;
        QTest::newRow("wav float32") << "o.wav" << 0 << 0 << 48000 << 32 << true << none << noCaptions << 32 << 48000;
        // Same input as the row above, but AIFF gets the integer code 25 where WAV keeps float 32.
        QTest::newRow("aiff float32") << "o.aiff" << 0 << 0 << 48000 << 32 << true << none << noCaptions << 25 << 48000;
        // The upper-case extension must still be recognised as FLAC. Taken for an unknown format
        // with empty codec lists it would end at 16 bit and 44100, as the rf64 row does.
        QTest::newRow("flac int32") << "o.FLAC" << 0 << 0 << 48000 << 32 << false << none << noCaptions << 25 << 48000;
        QTest::newRow("wav 16") << "o.wav" << 0 << 0 << 44100 << 16 << false << none << noCaptions << 16 << 44100;
        // A 1-bit input has no depth or rate to carry over to PCM, so the result is 24 bit at
        // 44100, which is 2822400 / 64.
        QTest::newRow("dsf in to wav") << "o.wav" << 0 << 0 << 2822400 << 1 << false << none << noCaptions << 24 << 44100;
        QTest::newRow("dsd64 to dsf") << "o.dsf" << 0 << 0 << 2822400 << 1 << false << none << noCaptions << 1 << 2822400;
        // A DSD output is 1 bit whatever the input. PCM input gets 2822400, while the DSD inputs
        // in the rows around it keep their own rate.
        QTest::newRow("pcm to dff") << "o.dff" << 0 << 0 << 44100 << 24 << false << none << noCaptions << 1 << 2822400;
        QTest::newRow("dsd128 to dsf") << "o.dsf" << 0 << 0 << 5644800 << 1 << false << none << noCaptions << 1 << 5644800;
        QTest::newRow("705.6k wav") << "o.wav" << 0 << 0 << 705600 << 24 << false << none << noCaptions << 24 << 705600;
        QTest::newRow("705.6k aif") << "o.aif" << 0 << 0 << 705600 << 24 << false << none << noCaptions << 24 << 705600;
        // WAV and AIFF keep 705600, but for FLAC it is too high and drops to 44100, not to the
        // nearest rate below. The next row shows that 384000 is still kept.
        QTest::newRow("705.6k flac") << "o.flac" << 0 << 0 << 705600 << 24 << false << none << noCaptions << 24 << 44100;
        QTest::newRow("384k flac") << "o.flac" << 0 << 0 << 384000 << 24 << false << none << noCaptions << 24 << 384000;
        // With neither a built-in rule for the extension nor any codec limits, the choice falls to
        // 16 bit and 44100 even though the input is 96000 and 24 bit.
        QTest::newRow("rf64 external") << "o.rf64" << 0 << 0 << 96000 << 24 << false << none << noCaptions << 16 << 44100;
        const QList<int> rates{44100, 48000, 96000};
        const QStringList bits{QStringLiteral("16 bit"), QStringLiteral("24 bit")};
        QTest::newRow("ext 96k") << "o.m4a" << 0 << 0 << 96000 << 24 << false << rates << bits << 24 << 96000;
        // 88200 is not in the codec's list. The result is 44100, although 96000 and 48000 are both
        // nearer.
        QTest::newRow("ext 88.2k") << "o.m4a" << 0 << 0 << 88200 << 24 << false << rates << bits << 24 << 44100;
        QTest::newRow("ext 48k") << "o.m4a" << 0 << 0 << 48000 << 24 << false << rates << bits << 24 << 48000;
        // A float input asks for 32, which these captions do not offer, so the choice steps down
        // to 24 and not straight to 16.
        QTest::newRow("ext float no 32") << "o.m4a" << 0 << 0 << 48000 << 32 << true << rates << bits << 24 << 48000;
        QTest::newRow("ext float 32") << "o.m4a" << 0 << 0 << 48000 << 32 << true << rates
                                      << QStringList{QStringLiteral("32 bit float")} << 32 << 48000;
        // "32 bit" is the integer code 25, not the float 32 the rule asks for.
        QTest::newRow("ext int 32 caption") << "o.m4a" << 0 << 0 << 48000 << 32 << true << rates
                                            << QStringList{QStringLiteral("16 bit"), QStringLiteral("32 bit")} << 16
                                            << 48000;
        // A float caption of 24 bits is no 24-bit choice.
        QTest::newRow("ext 24 bit float caption") << "o.m4a" << 0 << 0 << 96000 << 24 << false << rates
                                                  << QStringList{QStringLiteral("24 bit float")} << 16 << 96000;
        // The 1-bit input asks for 24 bits, which the codec has, and its rate is not in the list,
        // so 44100 is taken.
        QTest::newRow("ext dsd in") << "o.m4a" << 0 << 0 << 2822400 << 1 << false << rates << bits << 24 << 44100;
        // An input below everything the codec offers is raised: 8 bit to 16, and 8000 to 44100.
        QTest::newRow("ext 8 bit") << "o.m4a" << 0 << 0 << 8000 << 8 << false << rates << bits << 16 << 44100;
        // A depth or rate that is already set stays as it is, and the other field is still chosen
        // from the input. This row fixes the depth, the next one the rate.
        QTest::newRow("keeps 16, picks rate") << "o.wav" << 16 << 0 << 96000 << 24 << false << none << noCaptions << 16
                                              << 96000;
        QTest::newRow("keeps rate") << "o.wav" << 0 << 48000 << 96000 << 24 << false << none << noCaptions << 24
                                    << 48000;
    }
    void autoAdjust()
    {
        QFETCH(QString, fileOut);
        QFETCH(int, outBit);
        QFETCH(int, outFreq);
        QFETCH(int, inRate);
        QFETCH(int, inBits);
        QFETCH(bool, inFloat);
        QFETCH(QList<int>, codecRates);
        QFETCH(QStringList, codecBits);
        QFETCH(int, expBit);
        QFETCH(int, expFreq);
        TConvThread worker;
        TConvThread::TParams job;
        job.FileOut = fileOut;
        job.OutBit = outBit;
        job.OutFreq = outFreq;
        job.OutCodec.AllowedSampleRates_Hz = codecRates;
        job.OutCodec.AllowedBitDepth = codecBits;
        // The call changes the record in place and needs no Create before it, since everything it
        // works from is in its arguments.
        worker.AutoAdjustSampleRateBitDepth(job, inRate, inBits, inFloat);
        QCOMPARE(job.OutBit, expBit);
        QCOMPARE(job.OutFreq, expFreq);
    }

    void cueSafeText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << "Abbey Road" << "Abbey Road";
        // A cue sheet encloses its strings in double quotes, so one inside the text would end the
        // string early. Each becomes a single quote.
        QTest::newRow("quote") << "12\" Mix \"A\"" << "12' Mix 'A'";
        // CR and LF are replaced one by one, which is why two spaces remain. An unreplaced line
        // break would split the cue line.
        QTest::newRow("line break") << "one\r\ntwo" << "one  two";
        // The NUL is appended as a QChar so that it is a real character in the middle of the
        // string. It becomes a space like the tab, and the text after it is kept.
        QTest::newRow("tab and nul") << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c") << "a b c";
        QTest::newRow("unicode kept") << QStringLiteral("Dvořák") << QStringLiteral("Dvořák");
    }
    void cueSafeText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TConvThread::CueSafeText(in), out);
    }

    void sameFile()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.wav"));
        // The file has to exist for the first three comparisons, which resolve real links; the
        // new.wav comparison below covers names that are not there yet.
        JUDGE_VERIFY(judges::Run(QStringLiteral("touch"), {a}));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(a, dir.filePath(QStringLiteral("link.wav"))));
        // This link leads from sub back to the temporary folder, so sub/up/a.wav is the same file
        // as a.wav although the two paths share no spelling.
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/up"))));
        QVERIFY(TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("link.wav"))));
        QVERIFY(TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("sub/../a.wav"))));
        QVERIFY(TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("sub/up/a.wav"))));
        // Not existing yet: canonical folder plus name.
        QVERIFY(TConvThread::IsSameFile(dir.filePath(QStringLiteral("new.wav")),
                                        dir.filePath(QStringLiteral("sub/up/new.wav"))));
        // Names that differ only in case count as different files, as on a case-sensitive file
        // system.
        QVERIFY(!TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("A.wav"))));
        QVERIFY(!TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("b.wav"))));
        QVERIFY(!TConvThread::IsSameFile(a, QString()));
    }

    // The run's output reservations: a taken name or an input of the run
    // gets the first free number before its extension; the same folder
    // reached through ".." or a link is the same name; Reset forgets.
    // Output names made by the naming template, over the static helpers.
    void namingTemplate_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("tags"); // performer, year, album, track, title, track performer, source
        QTest::addColumn<QString>("expected");
        const QString def = QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%");
        // The base path gives the folder that the template builds under, the extension that is
        // kept, and the name "song" used when a title is missing.
        const QString out = QStringLiteral("/out/song.flac");
        // The last two tags default to empty strings, so the list has seven entries in every row
        // and namingTemplate can read them by fixed index.
        const auto tags = [](const QString& performer, const QString& year, const QString& album, const QString& track,
                             const QString& title, const QString& trackPerformer = QString(),
                             const QString& source = QString()) {
            return QStringList{performer, year, album, track, title, trackPerformer, source};
        };
        // An empty template returns the base path untouched, even with tags present.
        QTest::newRow("empty template") << QString() << out << tags("P", "", "", "", "T") << out;
        // Missing performer, year and album are replaced by the macro's own word, a missing title
        // by the base name. The track number disappears together with its " - ".
        QTest::newRow("no tags") << def << out << tags("", "", "", "", "")
                                 << QStringLiteral("/out/performer/year - album/song.flac");
        // A slash inside a tag becomes a dash, so it cannot open a folder. The year is cut to
        // 1980, the colon turns into " - ", the final dot goes, and "1/10" loses its total and is
        // padded to 01.
        QTest::newRow("AC/DC") << def << out
                               << tags("AC/DC", "1980-07-25", "Live:Paris.", "1/10", "Hells Bells")
                               << QStringLiteral("/out/AC-DC/1980 - Live - Paris/01 - Hells Bells.flac");
        // A backslash written in the template separates folders just as a slash does. In tag text
        // it would not.
        QTest::newRow("backslash in template") << QStringLiteral("%album%\\%trackname%") << out
                                               << tags("", "", "A", "", "T") << QStringLiteral("/out/A/T.flac");
        QTest::newRow("other case is text") << QStringLiteral("%Album%") << out << tags("", "", "A", "", "T")
                                            << QStringLiteral("/out/%Album%.flac");
        // Inserted text is not searched for macros again. The album keeps its literal
        // "%trackname%" although a title T is set.
        QTest::newRow("tag text is no macro") << QStringLiteral("%album%/%trackname%") << out
                                              << tags("", "", "%trackname%", "", "T")
                                              << QStringLiteral("/out/%trackname%/T.flac");
        // A title made of dots only would name the current or a parent folder, or end up empty, so
        // it becomes "_". The blank title in the next row counts as missing and takes the base
        // name.
        QTest::newRow("dots-only title") << QStringLiteral("%trackname%") << out << tags("", "", "", "", "...")
                                         << QStringLiteral("/out/_.flac");
        QTest::newRow("blank title") << QStringLiteral("%trackname%") << out << tags("", "", "", "", "   ")
                                     << QStringLiteral("/out/song.flac");
        QTest::newRow("tracknumm without number") << QStringLiteral("%tracknumm%%trackname%") << out
                                                  << tags("", "", "", "", "T") << QStringLiteral("/out/T.flac");
        QTest::newRow("tracknumm 7") << QStringLiteral("%tracknumm%%trackname%") << out << tags("", "", "", "7", "T")
                                     << QStringLiteral("/out/07 - T.flac");
        // The year is shortened only when its parts are joined by dashes. With slashes it stays
        // whole, and the slashes then become dashes.
        QTest::newRow("year 2001/05/12") << QStringLiteral("%year%") << out << tags("", "2001/05/12", "", "", "")
                                         << QStringLiteral("/out/2001-05-12.flac");
        QTest::newRow("year 2001-05-12") << QStringLiteral("%year%") << out << tags("", "2001-05-12", "", "", "")
                                         << QStringLiteral("/out/2001.flac");
        // The four digits may also stand at the end of the date. The "abcd-2001" row shows that an
        // ending like that is not enough when the rest is not a number.
        QTest::newRow("year 12-05-2001") << QStringLiteral("%year%") << out << tags("", "12-05-2001", "", "", "")
                                         << QStringLiteral("/out/2001.flac");
        QTest::newRow("year May 2001") << QStringLiteral("%year%") << out << tags("", "May 2001", "", "", "")
                                       << QStringLiteral("/out/May 2001.flac");
        QTest::newRow("year abcd-2001") << QStringLiteral("%year%") << out << tags("", "abcd-2001", "", "", "")
                                        << QStringLiteral("/out/abcd-2001.flac");
        QTest::newRow("track 7/12") << QStringLiteral("%tracknum%") << out << tags("", "", "", "7/12", "")
                                    << QStringLiteral("/out/07.flac");
        // Padding to two digits is a minimum, so 123 is not cut, and a value that is no number,
        // such as A1 below, passes unchanged.
        QTest::newRow("track 123") << QStringLiteral("%tracknum%") << out << tags("", "", "", "123", "")
                                   << QStringLiteral("/out/123.flac");
        QTest::newRow("track A1") << QStringLiteral("%tracknum%") << out << tags("", "", "", "A1", "")
                                  << QStringLiteral("/out/A1.flac");
        QTest::newRow("track performer falls back")
            << QStringLiteral("%trackperformer%") << out << tags("", "", "", "", "") << QStringLiteral("/out/trackperformer.flac");
        // The source name is used without its folder and extension, so "/in/take.wav" gives
        // "take", and the numbered form puts "03 - " before it.
        QTest::newRow("source names") << QStringLiteral("%sourfilename%/%tracknumsourfilename%") << out
                                      << tags("", "", "", "3", "", "", "/in/take.wav")
                                      << QStringLiteral("/out/take/03 - take.flac");
        // Without a source file the name becomes "_". It does not fall back to "song" as a missing
        // title does.
        QTest::newRow("no source") << QStringLiteral("%sourfilename%") << out << tags("", "", "", "", "")
                                   << QStringLiteral("/out/_.flac");
        // Hostile text stays below the output folder.
        QTest::newRow("dot-dot BEL plain") << QStringLiteral("%performer%/%album%/%trackname%") << out
                                           << tags(QStringLiteral("..\a"), "", QStringLiteral("..\a"), "", "T")
                                           << QStringLiteral("/out/_/_/T.flac");
        // Each "..", and the single ".", becomes a folder named "_", so the path goes down three
        // levels where the template tried to go up.
        QTest::newRow("template climbs") << QStringLiteral("../.././%trackname%") << out << tags("", "", "", "", "T")
                                         << QStringLiteral("/out/_/_/_/T.flac");
        // The leading slash and the doubled one leave empty parts, which are dropped. The template
        // stays relative to /out.
        QTest::newRow("absolute template") << QStringLiteral("/etc//%trackname%") << out << tags("", "", "", "", "T")
                                           << QStringLiteral("/out/etc/T.flac");
        // On Linux a backslash is an ordinary character in a name. The user's folder is therefore
        // left as given, and only backslashes from the template act as separators.
        QTest::newRow("backslash root kept") << QStringLiteral("%trackname%") << QStringLiteral("/o\\ut/song.flac")
                                             << tags("", "", "", "", "T") << QStringLiteral("/o\\ut/T.flac");
        // The base name here is "..\..\x", one single file name. Used as the missing title it is
        // treated like tag text, so its backslashes become dashes and open no folders.
        QTest::newRow("fallback word is one name")
            << QStringLiteral("%trackname%") << QStringLiteral("/out/..\\..\\x.wav") << tags("", "", "", "", "")
            << QStringLiteral("/out/..-..-x.wav");
    }

    void namingTemplate()
    {
        QFETCH(QString, templ);
        QFETCH(QString, base);
        QFETCH(QStringList, tags);
        QFETCH(QString, expected);
        TConvThread::TMetadataKit kit;
        // The indexes follow the argument order of the tags lambda in namingTemplate_data;
        // changing one means changing the other.
        kit.Performer = tags.at(0);
        kit.Year = tags.at(1);
        kit.Album = tags.at(2);
        kit.TrackNum = tags.at(3);
        kit.TrackName = tags.at(4);
        kit.TrackPerformer = tags.at(5);
        kit.SourceFileName = tags.at(6);
        QCOMPARE(TConvThread::SetPathByTemplate(templ, base, kit), expected);
    }

    void namingMacroReplace()
    {
        QString path = QStringLiteral("%album%-%album%");
        // The path is edited in place and both occurrences are replaced. The value loses its outer
        // blanks and its slash becomes a dash, giving "a-b" twice.
        TConvThread::SetParamInPathByTemplate(path, QStringLiteral("%album%"), QStringLiteral(" a/b "),
                                              QStringLiteral("album"), QString());
        QCOMPARE(path, QStringLiteral("a-b-a-b"));
        path = QStringLiteral("%tracknumm%x");
        // With a space as the last argument, the blank after "07 -" is present in the result. The
        // first call passes an empty string there and keeps no outer blanks.
        TConvThread::SetParamInPathByTemplate(path, QStringLiteral("%tracknumm%"), QStringLiteral("07 - "), QString(),
                                              QStringLiteral(" "));
        QCOMPARE(path, QStringLiteral("07 - x"));
        path = QStringLiteral("%year%");
        // An empty value is replaced by the fourth argument.
        TConvThread::SetParamInPathByTemplate(path, QStringLiteral("%year%"), QString(), QStringLiteral("year"),
                                              QString());
        QCOMPARE(path, QStringLiteral("year"));
    }

    // Length limits, counted in bytes as the file system counts them.
    void namingLengths_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("dontLimit");
        QTest::addColumn<QString>("expected");
        const QString a300(300, QLatin1Char('a'));
        const QString t300(300, QLatin1Char('t'));
        // The length is 2 + 3 x 201 = 605 characters: "/o" and three folders of 200 letters, each
        // with its slash.
        const QString deep = QStringLiteral("/o") + QStringLiteral("/%1").arg(QString(200, QLatin1Char('r'))).repeated(3);
        const QString deeper = deep + QLatin1Char('/') + QString(159, QLatin1Char('s')); // 765 characters
        // Limited file names end at 254 bytes: 249 letters plus 5 for ".flac".
        QTest::newRow("long title") << QStringLiteral("/out") << QStringLiteral("%trackname%") << QString() << t300
                                    << false << QStringLiteral("/out/") + QString(249, QLatin1Char('t')) + QStringLiteral(".flac");
        // Each of these characters takes 3 bytes in UTF-8, so 83 of them fill the same 249 bytes.
        // A limit counted in characters would let all 100 through as 300 bytes, more than a Linux
        // name may have.
        QTest::newRow("CJK title") << QStringLiteral("/out") << QStringLiteral("%trackname%") << QString()
                                   << QString(100, QChar(0x65E5)) << false
                                   << QStringLiteral("/out/") + QString(83, QChar(0x65E5)) + QStringLiteral(".flac");
        QTest::newRow("long folder, short path")
            << QStringLiteral("/out") << QStringLiteral("%album%/%trackname%") << a300 << QStringLiteral("T") << false
            << QStringLiteral("/out/") + QString(255, QLatin1Char('a')) + QStringLiteral("/T.flac");
        // Here the whole path decides, not the single name. The album keeps 769 - 605 - 2 = 162
        // letters, so the folder part ends at 605 + 1 + 162 = 768 characters.
        QTest::newRow("long folder, long path")
            << deep << QStringLiteral("%album%/%trackname%") << a300 << QStringLiteral("T") << false
            << deep + QLatin1Char('/') + QString(769 - deep.size() - 2, QLatin1Char('a')) + QStringLiteral("/T.flac");
        // The root alone takes 765 characters. One-letter names stay whole, as a shortened name
        // must never become empty.
        QTest::newRow("no room left") << deeper << QStringLiteral("%album%/%trackname%") << QStringLiteral("A")
                                      << QStringLiteral("T") << false << deeper + QStringLiteral("/A/T.flac");
        // Lifting the limit frees only the total length, here 605 + 1 + 255 + 1 + 255 = 1117. Each
        // name is still held to 255 bytes, the file's being 250 + 5.
        QTest::newRow("limits lifted")
            << deep << QStringLiteral("%album%/%trackname%") << a300 << t300 << true
            << deep + QLatin1Char('/') + QString(255, QLatin1Char('a')) + QLatin1Char('/')
                   + QString(250, QLatin1Char('t')) + QStringLiteral(".flac");
    }

    void namingLengths()
    {
        QFETCH(QString, root);
        QFETCH(QString, templ);
        QFETCH(QString, album);
        QFETCH(QString, title);
        QFETCH(bool, dontLimit);
        QFETCH(QString, expected);
        TConvThread::TMetadataKit kit;
        kit.Album = album;
        kit.TrackName = title;
        kit.DontLimitPathLen = dontLimit;
        const QString result = TConvThread::SetPathByTemplate(templ, root + QStringLiteral("/song.flac"), kit);
        QCOMPARE(result, expected);
        // encodeName gives the bytes that the file system receives, so this is the real limit.
        // Folders of the root are exempt because they are the caller's and are not shortened.
        for (const QString& part : result.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            QVERIFY(QFile::encodeName(part).size() <= 255 || root.contains(part));
    }

    // Hostile tags never lead out of the root nor give names Linux refuses.
    void namingHostileTags()
    {
        // The pieces are those that can break a path: parent links, both separators, macro names,
        // blanks and control characters. The 90 wide characters make 270 bytes, too long for a
        // name on their own.
        QStringList atoms{QStringLiteral(".."), QStringLiteral("."), QStringLiteral("/"), QStringLiteral("\\"),
                          QStringLiteral("%album%"), QStringLiteral("%trackname%"), QStringLiteral(" "),
                          QStringLiteral("\t"), QString(90, QChar(0x65E5)), QStringLiteral("x")};
        for (int c = 0; c < 32; ++c)
            atoms << QString(QChar(c));
        atoms << QString(QChar(127));
        const QString root = QStringLiteral("/out/r");
        const QString templ = QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%\\%trackperformer%");
        // The fixed seed draws the same 100000 cases on each run, so a failure can be repeated.
        QRandomGenerator rng(20261216);
        for (int i = 0; i < 100000; ++i) {
            // Joins 0 to 5 random pieces, so empty tags come up as well as mixed ones.
            const auto draw = [&]() {
                QString s;
                const int n = static_cast<int>(rng.bounded(6));
                for (int k = 0; k < n; ++k)
                    s += atoms.at(static_cast<int>(rng.bounded(atoms.size())));
                return s;
            };
            TConvThread::TMetadataKit kit;
            kit.Performer = draw();
            kit.Year = draw();
            kit.Album = draw();
            kit.TrackNum = draw();
            kit.TrackName = draw();
            kit.TrackPerformer = draw();
            kit.DontLimitPathLen = rng.bounded(2) == 1;
            // About one template in four starts with hostile text too. Slashes are taken out of
            // the base name only, because there they would be real folders of the given path and
            // would move the root that the check relies on.
            const QString result = TConvThread::SetPathByTemplate(rng.bounded(4) == 0 ? draw() + templ : templ,
                                                                  root + QStringLiteral("/") + draw().remove(QLatin1Char('/')) + QStringLiteral(".flac"), kit);
            if (!result.startsWith(root + QLatin1Char('/')))
                QFAIL(qPrintable(QStringLiteral("outside the root: ") + result));
            for (const QString& part : result.mid(root.size() + 1).split(QLatin1Char('/'))) {
                // An empty part would mean a doubled slash or a missing file name. The 255-byte
                // limit is checked for every draw, including those with DontLimitPathLen set.
                if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
                    || QFile::encodeName(part).size() > 255)
                    QFAIL(qPrintable(QStringLiteral("bad component in: ") + result));
            }
        }
    }

    // The template step of CD tracks, disc image tracks and cue pieces.
    void namingTempWavOut_data()
    {
        QTest::addColumn<QString>("original"); // relative to the temporary folder
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("toImageDir");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected"); // relative to the temporary folder
        const QString def = QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%");
        QTest::newRow("CD track") << QStringLiteral("cd/track03.cda") << false << false << def
                                  << QStringLiteral("out/AC-DC/1980 - Live - Paris/03 - Bells.flac");
        // A merged output holds the whole album, so the file is named after the album and neither
        // track number nor title appears.
        QTest::newRow("merged cue piece") << QStringLiteral("in/album.cue") << true << false << def
                                          << QStringLiteral("out/AC-DC/1980 - Live - Paris/Live - Paris.flac");
        // For a cue sheet the source name comes from the original input, "album", and not from the
        // piece cut into the cache.
        QTest::newRow("cue source name") << QStringLiteral("in/album.cue") << false << false
                                         << QStringLiteral("%tracknumsourfilename%")
                                         << QStringLiteral("out/03 - album.flac");
        // The image is recognised by its extension in upper case as well.
        QTest::newRow("image source name") << QStringLiteral("in/disc.ISO") << false << false
                                           << QStringLiteral("%sourfilename%") << QStringLiteral("out/disc.flac");
        // For an ordinary input the source name is that of FileIn, "piece", and not that of the
        // original "take".
        QTest::newRow("plain input source name") << QStringLiteral("in/take.wav") << false << false
                                                 << QStringLiteral("%sourfilename%") << QStringLiteral("out/piece.flac");
        // The output folder gives way to the one holding the image, and the template is then
        // applied below it.
        QTest::newRow("beside the image") << QStringLiteral("in/disc.iso") << false << true
                                          << QStringLiteral("%tracknumm%%trackname%")
                                          << QStringLiteral("in/03 - Bells.flac");
        // Without a template the name of FileOut is kept and only its folder changes to that of
        // the image.
        QTest::newRow("beside the image, no template") << QStringLiteral("in/disc.iso") << false << true << QString()
                                                       << QStringLiteral("in/song.flac");
    }

    void namingTempWavOut()
    {
        QFETCH(QString, original);
        QFETCH(bool, merge);
        QFETCH(bool, toImageDir);
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TConvThread::TParams job = workertest::Job(dir.filePath(QStringLiteral("cache/piece.wav")),
                                                   dir.filePath(QStringLiteral("out/song.flac")), dir.path());
        job.FileInOriginal = dir.filePath(original);
        job.FileNameTemplate = templ;
        job.ExtractFileToISODir = toImageDir;
        job.Merge = merge;
        job.ReNameLastDirsArtistAlbum = true;
        // The job fails at once (no input); its record stays for the step.
        TConvThread worker;
        QVERIFY(workertest::Run(worker, job));
        // The call takes only the tags; paths, template and flags come from the record that the
        // run above left in the worker.
        const QString result = worker.GetTempWavOutFileName(QStringLiteral("AC/DC"), QStringLiteral("1980-07-25"),
                                                            QStringLiteral("Live:Paris."), 3, QStringLiteral("Bells"),
                                                            QString());
        QCOMPARE(result, dir.filePath(expected));
        // With a template the step also creates the folders, since nothing else here makes them.
        // Without one no folder is promised, so that row is left out.
        if (!templ.isEmpty())
            QVERIFY(QFileInfo(QFileInfo(result).absolutePath()).isDir());
    }

    void outputReservations()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/up"))));
        const QString out = dir.filePath(QStringLiteral("tone.wav"));
        TOutputReservations r;
        // Reset starts a run and takes its input files, which are barred as outputs from then on.
        r.Reset({dir.filePath(QStringLiteral("in.flac"))});
        QCOMPARE(r.Reserve(out), out);
        // The clash is found on the resolved path, but the result keeps the caller's spelling and
        // only gains the number.
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("sub/../tone.wav"))), dir.filePath(QStringLiteral("sub/../tone (2).wav")));
        // Number 2 was taken through another spelling of the same folder, so the search goes on to
        // 3. No tone file exists on disk at any point; the reservations alone decide.
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("sub/up/tone.wav"))), dir.filePath(QStringLiteral("sub/up/tone (3).wav")));
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("Tone.wav"))), dir.filePath(QStringLiteral("Tone.wav")));
        // An input of the run is never an output, though no job reserved it.
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("in.flac"))), dir.filePath(QStringLiteral("in (2).flac")));
        // A numbered name is reserved like any other, and is found under the plain path although
        // it was given out through "sub/..".
        QVERIFY(r.IsReserved(dir.filePath(QStringLiteral("tone (2).wav"))));
        // An empty Reset drops the inputs as well as the reserved names, so in.flac below is free
        // again.
        r.Reset({});
        QVERIFY(!r.IsReserved(out));
        QCOMPARE(r.Reserve(out), out);
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("in.flac"))), dir.filePath(QStringLiteral("in.flac")));
        // Names without an extension, hidden names, dots in folders.
        QCOMPARE(TOutputReservations::NumberedPath(QStringLiteral("/a.b/name"), 2), QStringLiteral("/a.b/name (2)"));
        // The leading dot of a hidden file does not start an extension, so the number goes at the
        // end. In a.tar.gz only the last dot counts.
        QCOMPARE(TOutputReservations::NumberedPath(QStringLiteral("/x/.hidden"), 3), QStringLiteral("/x/.hidden (3)"));
        QCOMPARE(TOutputReservations::NumberedPath(QStringLiteral("/x/a.tar.gz"), 2), QStringLiteral("/x/a.tar (2).gz"));
    }

    void createRefusals()
    {
        QTemporaryDir dir;
        TConvThread worker;
        // The recorder is attached before the first Create so that it catches the refusal message
        // as well.
        TJobRecorder rec(&worker);
        TConvThread::TParams job = workertest::Job(dir.filePath(QStringLiteral("missing.wav")),
                                                   dir.filePath(QStringLiteral("o.wav")), QString());
        // A refused Create leaves no job behind, so the input name stays empty.
        QVERIFY(!worker.Create(&job));
        QVERIFY(rec.LogHas(QStringLiteral("Empty cache path")));
        QVERIFY(worker.GetFileInName().isEmpty());

        job.CachePath = dir.path();
        job.StepDelay = true;  // holds the job at its first pause
        job.StepDelay_ms = 300;
        // The missing input file is no reason to refuse. Create checks the cache path and starts
        // the job, which then fails in its own thread.
        QVERIFY(worker.Create(&job));
        QCOMPARE(worker.GetFileInName(), job.FileIn);
        // One worker takes one job at a time. The step delay keeps the first one alive until this
        // call; if it had ended, the refusal would not be tested reliably.
        QVERIFY(!worker.Create(&job));
        QVERIFY(rec.LogHas(QStringLiteral("Converter channel created")));
        worker.Terminate(false);
        // If this pause took hold, the job would not end and WaitFor would block.
        worker.Pause(true);  // no effect after Terminate
        worker.WaitFor();
        // Only the job that started reports an end; the two refused calls add none.
        QCOMPARE(rec.EndCodes().size(), 1);
        // The record outlives the job's thread and is cleared here, which is why the input name is
        // empty only afterwards.
        worker.Destroy();
        QVERIFY(worker.GetFileInName().isEmpty());
    }

    void safeRemoveFile()
    {
        QTemporaryDir cache;
        QTemporaryDir outside;
        TConvThread worker;
        TConvThread::TParams job = workertest::Job(QStringLiteral("/nonexistent/in.wav"),
                                                   cache.filePath(QStringLiteral("o.dff")), cache.path());
        // The worker gets its cache folder from this job. The job itself fails for lack of input,
        // but the folder is still known after WaitFor.
        QVERIFY(worker.Create(&job));
        worker.WaitFor();
        const QString inCache = cache.filePath(QStringLiteral("x.tmp"));
        const QString elsewhere = outside.filePath(QStringLiteral("y.tmp"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("touch"), {inCache, elsewhere}));
        // A missing file gives false and is not noted for later deletion, as the list checked
        // below shows.
        QVERIFY(!worker.SafeRemoveFile(cache.filePath(QStringLiteral("missing"))));
        QVERIFY(worker.SafeRemoveFile(inCache));
        QVERIFY(!QFile::exists(inCache));
        // A file outside the cache folder is not deleted but put on a list. The second call shows
        // that the same path is listed only once.
        QVERIFY(!worker.SafeRemoveFile(elsewhere));
        QVERIFY(!worker.SafeRemoveFile(elsewhere));
        QVERIFY(QFile::exists(elsewhere));
        // Reading the list also empties it, so the next call returns nothing and each path is
        // handed over once.
        QCOMPARE(worker.GetFileListForDeleting(), QList<QString>{elsewhere});
        QVERIFY(worker.GetFileListForDeleting().isEmpty());
    }

    void tempCounterIsUnique()
    {
        std::set<qint64> seen;
        QMutex mutex;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            // The lambda uses the set and the mutex by reference, so both must outlive the
            // threads; the waits below see to that.
            threads.append(QThread::create([&]() {
                for (int i = 0; i < 500; ++i) {
                    const qint64 v = TConvThread::GetCntrTmpFiles();
                    // The lock is taken after the number is drawn. It protects only the set, so
                    // the counter itself is really called by four threads at once.
                    QMutexLocker lock(&mutex);
                    seen.insert(v);
                }
            }));
            threads.last()->start();
        }
        for (QThread* t : threads) {
            // The caller owns threads made by QThread::create, and a QThread must have finished
            // before it is deleted.
            t->wait();
            delete t;
        }
        // 4 threads x 500 draws give 2000 values. A set keeps one copy of each, so a repeated
        // number would make it smaller.
        QCOMPARE(seen.size(), size_t(2000));
    }
};

// Runs the tests with a QCoreApplication and no display, which is enough because QImage needs no
// GUI application. The .moc include after it is needed since the Q_OBJECT class is declared in a
// .cpp file.
QTEST_GUILESS_MAIN(TestWorkerUnits)
#include "tst_engine_worker_units.moc"
