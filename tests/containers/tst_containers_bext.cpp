// Broadcast-wave bext chunk: what ffprobe reads from our files, the coding
// history, the modification rules and the field conversions.

#include "wavtesthelpers.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>

using namespace WavTest;

// Checks the bext chunk at two levels: whole files made by WriteBext and then read by ffprobe,
// Python or as raw bytes, and single TWavWork calls on chunks and fields in memory. WriteBext
// makes a plain source file, reads it with one TWavWork and streams it through a second one that
// adds the chunk filled from Template. The file tests share mDir, so each call of WriteBext needs
// its own name. An empty path from WriteBext means that a step failed, and its callers check for
// that before they read the file.
class TstContainersBext : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString path(const QString& name) const { return mDir.filePath(name); }

    // Sets the text fields and the version but no date, time or time reference; ffprobeReadsBext
    // expects the writer to have filled those in. The UMID text has 32 hex digits between its
    // dashes, so it gives 16 of the field's 64 bytes.
    static TWavWork::TBextChunkForFileRead Template()
    {
        TWavWork::TBextChunkForFileRead t;
        TWavWork::ConvertQStringToBWFStr(t.Description, 256, QStringLiteral("Session take 7"));
        TWavWork::ConvertQStringToBWFStr(t.Originator, 32, QStringLiteral("Tarnwell test"));
        TWavWork::ConvertQStringToBWFStr(t.OriginatorReference, 32, QStringLiteral("REF-0042"));
        TWavWork::ConvertStrToBWFUMID(t.UMID, 64, QStringLiteral("060a2b34-01010105-01010d20-13000000"));
        t.Version = 2;
        return t;
    }

    // Writes a 48 kHz file with a new bext chunk, from a WAV source.
    QString WriteBext(int channels, int bits, const QString& name)
    {
        const QString source = path(name + QStringLiteral("_src.wav"));
        const TFormat f{bits, false, channels, 48000};
        // 24000 samples at 48 kHz last 0.5 s, enough for one 400 ms momentary loudness window,
        // which loudnessFields relies on.
        Planar s(channels, QVector<double>(24000));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 24000; ++i)
                s[c][i] = std::round(1000.0 * std::sin(i * 0.05 + c));
        if (!WriteWav(source, f, s))
            return QString();
        TWavWork r;
        TWavWork::TParams rp;
        rp.FileName = source;
        if (!r.Create(&rp, nullptr) || !r.OpenFile(false, false, nullptr))
            return QString();
        const QString out = path(name + QStringLiteral(".wav"));
        TWavWork::TParams wp;
        wp.FileName = out;
        wp.BWFEnabled = true;
        wp.BWFCreate = true;
        wp.BWFVersion = 2;
        wp.BextTemplate = Template();
        wp.BWFProcessCode = QStringLiteral("ABC");
        TWavWork w;
        if (!w.Create(&wp, nullptr) || !w.OpenFile(true, false, nullptr) || !w.CopyChunksFromAnotherFile(&r))
            return QString();
        // The format is set after the chunks are copied and before SaveAllChunksNoData, so that
        // the header is written with these values and stands in front of the first samples.
        w.SetChannels(static_cast<unsigned short>(channels));
        w.SetFloatPointSample(false);
        w.SetBitDepth(static_cast<unsigned short>(bits));
        w.SetSampleRate(48000);
        if (!w.SaveAllChunksNoData(nullptr))
            return QString();
        // 24000 is not a multiple of 304: 78 full blocks make 23712 samples and the last read
        // gives 288. The loop therefore passes on the count it got, not the block size.
        Planar block(channels, QVector<double>(304));
        QVector<double*> planes(channels);
        for (;;) {
            for (int c = 0; c < channels; ++c)
                planes[c] = block[c].data();
            const unsigned n = r.ReadData(planes.data(), static_cast<unsigned short>(channels), 304, nullptr);
            if (n == 0)
                break;
            if (w.WriteData(planes.data(), static_cast<unsigned short>(channels), n, nullptr) != n)
                return QString();
        }
        // The path is returned only if closing succeeds too, so a caller never judges a file whose
        // end could not be written.
        return w.CloseFile() ? out : QString();
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
        // without a folder to write to.
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("ffmpeg", "ffprobe", judges::Python());
    }

    void ffprobeReadsBext()
    {
        const QString file = WriteBext(2, 24, QStringLiteral("bwf"));
        QVERIFY(!file.isEmpty());
        const QMap<QString, QString> tags = judges::ProbeTags(file);
        // A missing key gives an empty string, so an absent tag fails its comparison instead of
        // passing unnoticed.
        const auto tag = [&](const char* key) { return tags.value(QLatin1String(key)); };
        QCOMPARE(tag("comment"), QStringLiteral("Session take 7"));   // ffmpeg's name for it
        // ffmpeg names the bext fields comment, encoded_by, date and creation_time.
        QCOMPARE(tag("encoded_by"), QStringLiteral("Tarnwell test"));
        QCOMPARE(tag("originator_reference"), QStringLiteral("REF-0042"));
        // The day of the run is not known in advance, so the shape of the date is checked and not
        // its value.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(tag("date")).hasMatch());
        const QString time = tag("creation_time");
        const QTime t = QTime::fromString(time, QStringLiteral("hh:mm:ss"));
        QVERIFY2(t.isValid(), qPrintable(time));
        // Samples since midnight, not seconds.
        const quint64 seconds = quint64(t.hour()) * 3600 + quint64(t.minute()) * 60 + quint64(t.second());
        // Both values come from the same file, so the check does not depend on the clock at test
        // time. A creation time of 10:00:00 is 36000 s and must give 1728000000.
        QCOMPARE(tag("time_reference"), QString::number(seconds * 48000));
        // Only the start is compared, because the template fills 16 bytes of a longer field.
        QVERIFY2(tag("umid").toLower().startsWith(QStringLiteral("0x060a2b340101010501010d2013000000")),
                 qPrintable(tag("umid")));
        QCOMPARE(tag("coding_history").trimmed(), QStringLiteral("A=PCM,F=48000,W=24,M=stereo,T=ABC,"));
        // Samples untouched by the chunk in front of them.
        QCOMPARE(judges::Probe(file, QStringLiteral("stream=duration_ts")), QStringLiteral("24000"));
        // The list checks the order as well as the presence of the chunks: bext stands before
        // data.
        QCOMPARE(PyChunkIds(file), QStringLiteral("JUNK fmt r64m bext data"));
    }

    // Version 2 carries loudness values; a momentary maximum gives the true
    // peak one decibel above it.
    void loudnessFields()
    {
        const QString file = WriteBext(2, 16, QStringLiteral("loud"));
        QVERIFY(!file.isEmpty());
        const QByteArray d = ReadBytes(file);
        const int bext = d.indexOf("bext");
        QVERIFY(bext > 0);
        // Skips the four id bytes and the four size bytes, so the offsets below count from the
        // start of the chunk's body. The version is at 346 = 256 + 32 + 32 + 10 + 8 + 8, after the
        // texts, date, time and time reference. The 64 UMID bytes follow it, so the loudness
        // values begin at 412.
        const char* fixed = d.constData() + bext + 8;
        QCOMPARE(qFromLittleEndian<quint16>(fixed + 346), quint16(2));
        const qint16 momentary = qFromLittleEndian<qint16>(fixed + 418);
        const qint16 truePeak = qFromLittleEndian<qint16>(fixed + 416);
        // -9999 stands for "no value", so this proves that the meter ran before the peak is
        // compared with its result.
        QVERIFY(momentary != -9999);
        // The fields count hundredths, so 100 is one decibel: a momentary maximum of -3000 goes
        // with a true peak of -2900.
        QCOMPARE(int(truePeak), momentary + 100);
        // No cache folder: the meter keeps maxima only, no gated values.
        QCOMPARE(qFromLittleEndian<qint16>(fixed + 412), qint16(-9999));
        // The range beside it is expected to be 0 and not -9999.
        QCOMPARE(qFromLittleEndian<qint16>(fixed + 414), qint16(0));
    }

    void codingHistory_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line");
        // The line ends in a comma after its last part, whichever part that is.
        QTest::newRow("stereo") << 2 << 24 << "ABC" << "A=PCM,F=48000,W=24,M=stereo,T=ABC,";
        QTest::newRow("mono") << 1 << 16 << "" << "A=PCM,F=48000,W=16,M=mono,";
        // Above two channels there is no M part, and an empty code leaves out T.
        QTest::newRow("six") << 6 << 24 << "" << "A=PCM,F=48000,W=24,";
    }
    void codingHistory()
    {
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(QString, code);
        QFETCH(QString, line);
        TWavWork w;
        TWavWork::TParams p;
        p.BWFProcessCode = code;
        QVERIFY(w.Create(&p, nullptr));
        // No file is opened here: the line is built from the format set on the object and the
        // process code in its parameters.
        QVERIFY(w.CreateChunks());
        w.SetChannels(static_cast<unsigned short>(channels));
        w.SetBitDepth(static_cast<unsigned short>(bits));
        w.SetSampleRate(48000);
        QCOMPARE(w.CreateCodingHistory(), line);
    }

    void createdChunkSize()
    {
        TWavWork w;
        TWavWork::TParams p;
        QVERIFY(w.Create(&p, nullptr));
        TAudioFileWork::TChunk chunk;
        const QString history = QString(31, QLatin1Char('x'));   // + CR LF = 33 bytes
        QVERIFY(w.CreateBextChunk(chunk, Template(), history, nullptr));
        // 602 fixed bytes, 33 bytes of history and one zero byte make 636, an even size.
        QCOMPARE(chunk.Size, 636u);
        QCOMPARE(chunk.Data[635], static_cast<unsigned char>(0));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(chunk.Data + 602), 33), QByteArray(31, 'x') + "\r\n");
        // The chunk's buffer belongs to the caller and comes from new[].
        delete[] chunk.Data;
    }

    void modifyHistory_data()
    {
        QTest::addColumn<QByteArray>("oldHistory");
        QTest::addColumn<QByteArray>("newHistory");
        QTest::newRow("lone LF") << QByteArray("A=PCM\n") << QByteArray("A=PCM\r\nT=1\r\n");
        QTest::newRow("none") << QByteArray() << QByteArray("T=1\r\n");
        // An area of zeros is not the same as no history: it holds no text, yet a line end is put
        // in front of the new line.
        QTest::newRow("zero area") << QByteArray(256, '\0') << QByteArray("\r\nT=1\r\n");
        // An old line that already ends in CR LF must not get a second line end.
        QTest::newRow("CR LF kept") << QByteArray("A=PCM\r\n") << QByteArray("A=PCM\r\nT=1\r\n");
    }
    void modifyHistory()
    {
        QFETCH(QByteArray, oldHistory);
        QFETCH(QByteArray, newHistory);
        TWavWork w;
        TWavWork::TParams p;
        QVERIFY(w.Create(&p, nullptr));
        TAudioFileWork::TChunk chunk;
        std::memcpy(chunk.Id, "bext", 4);
        chunk.Size = 602 + oldHistory.size();
        chunk.Data = new unsigned char[chunk.Size];
        std::memset(chunk.Data, 0, chunk.Size);
        TWavWork::ConvertQStringToBWFStr(chunk.Data, 256, QStringLiteral("kept description"));
        std::memcpy(chunk.Data + 602, oldHistory.constData(), static_cast<size_t>(oldHistory.size()));
        QVERIFY(w.ModifyBextChunk(&chunk, nullptr, QStringLiteral("T=1"), nullptr));
        // This constructor stops at the first zero byte, so both the text and the place of its
        // terminator are checked.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(chunk.Data + 602)), newHistory);
        QCOMPARE(chunk.Size % 2, 0u);
        // The extra 1 is the terminator. For "lone LF" the history grows to 7 + 5 = 12 bytes, so
        // 615 are needed and the even size is at least 616.
        QVERIFY(chunk.Size >= 602u + newHistory.size() + 1);
        QCOMPARE(TWavWork::ConvertBWFStrToQString(chunk.Data, 256), QStringLiteral("kept description"));
        // The call gets the chunk by pointer and may change Data, so the buffer is freed through
        // the chunk and not through a pointer kept from before.
        delete[] chunk.Data;

        TAudioFileWork::TChunk other;
        std::memcpy(other.Id, "bexx", 4);
        // 700 is more than the 602 fixed bytes, so the size gives no reason to refuse; the id
        // does.
        other.Size = 700;
        QVERIFY(!w.ModifyBextChunk(&other, nullptr, QStringLiteral("T=1"), nullptr));
    }

    // A text wider than its field keeps the whole characters that fit, so
    // it reads back without a replacement character; the rest of the field
    // is zero.
    void textCutAtCharacter_data()
    {
        QTest::addColumn<QString>("text");
        // The width counts bytes of UTF-8, not characters.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        const QString e = QStringLiteral("\u00e9");         // 2 bytes
        const QString euro = QStringLiteral("\u20ac");      // 3 bytes
        const QString clef = QStringLiteral("\U0001D11E");  // 4 bytes
        QTest::newRow("ascii at width") << QString(32, QLatin1Char('a')) << 32 << QString(32, QLatin1Char('a'));
        QTest::newRow("two-byte fits exactly") << QString(16, e[0]) << 32 << QString(16, e[0]);
        QTest::newRow("two-byte cut at 31")
            << QString(31, QLatin1Char('a')) + e << 32 << QString(31, QLatin1Char('a'));
        QTest::newRow("three-byte cut after one byte")
            << QString(31, QLatin1Char('a')) + euro << 32 << QString(31, QLatin1Char('a'));
        QTest::newRow("three-byte cut after two bytes")
            << QString(30, QLatin1Char('a')) + euro << 32 << QString(30, QLatin1Char('a'));
        QTest::newRow("four-byte cut") << QString(29, QLatin1Char('a')) + clef << 32 << QString(29, QLatin1Char('a'));
        // 28 + 4 bytes fill the 32 exactly, while one more letter in the row above leaves just
        // three bytes for the clef, and it is dropped whole.
        QTest::newRow("four-byte fits") << QString(28, QLatin1Char('a')) + clef << 32
                                        << QString(28, QLatin1Char('a')) + clef;
        // 256 / 3 leaves 85 whole characters in 255 bytes, and the last byte must be zero.
        QTest::newRow("euros beyond 256") << euro.repeated(100) << 256 << euro.repeated(85);
        // Nothing fits, yet the conversion still succeeds and gives an empty field.
        QTest::newRow("only a wide character") << clef << 3 << QString();
    }

    void textCutAtCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        unsigned char field[260];
        // The fill is neither zero nor text from the rows, so bytes that were left alone and bytes
        // written past the width both show. The array is longer than the widest row, 256, so
        // field[width] exists.
        std::memset(field, 0x55, sizeof field);
        QVERIFY(TWavWork::ConvertQStringToBWFStr(field, static_cast<unsigned long>(width), text));
        const QString back = TWavWork::ConvertBWFStrToQString(field, static_cast<unsigned long>(width));
        QCOMPARE(back, expected);
        // U+FFFD is what a UTF-8 decoder puts in place of a broken sequence, such as half a
        // character at the cut.
        QVERIFY(!back.contains(QChar(0xFFFD)));
        const int used = expected.toUtf8().size();
        for (int i = used; i < width; ++i)
            QCOMPARE(int(field[i]), 0);
        QCOMPARE(int(field[width]), 0x55);   // nothing written past the field
    }

    void fieldConversions()
    {
        unsigned char field[256];
        std::memset(field, 0x55, sizeof field);
        // A text as long as the field leaves no room for a terminator, so reading back has to stop
        // at the width.
        QVERIFY(TWavWork::ConvertQStringToBWFStr(field, 256, QString(256, QLatin1Char('d'))));
        QCOMPARE(TWavWork::ConvertBWFStrToQString(field, 256), QString(256, QLatin1Char('d')));
        QVERIFY(TWavWork::ConvertQStringToBWFStr(field, 256, QString(300, QLatin1Char('e'))));
        QCOMPARE(TWavWork::ConvertBWFStrToQString(field, 256), QString(256, QLatin1Char('e')));

        unsigned char umid[64];
        QVERIFY(TWavWork::ConvertStrToBWFUMID(umid, 64, QStringLiteral("060A2B-34")));
        // Dashes are skipped and upper case is accepted, but the text comes back in lower case
        // without dashes.
        QCOMPARE(TWavWork::ConvertBWFUMIDToStr(umid, 4), QStringLiteral("060a2b34"));
        QVERIFY(!TWavWork::ConvertStrToBWFUMID(umid, 64, QStringLiteral("06zz")));
        QVERIFY(TWavWork::ConvertQByteArrayToBWFUMID(umid, 64, QByteArray(64, '\x07')));
        QCOMPARE(umid[63], static_cast<unsigned char>(7));
        // A wrong length is refused and also clears the field: the 7 written just before must read
        // 0 below. An empty array, in contrast, is accepted.
        QVERIFY(!TWavWork::ConvertQByteArrayToBWFUMID(umid, 64, QByteArray(3, '\x07')));
        QCOMPARE(umid[0], static_cast<unsigned char>(0));
        QVERIFY(TWavWork::ConvertQByteArrayToBWFUMID(umid, 64, QByteArray()));
    }
};

QTEST_GUILESS_MAIN(TstContainersBext)
#include "tst_containers_bext.moc"
