// The download worker in both variants (the window's on a shared manager, the
// CD metadata tool's with its own) against the scripted responder on
// loopback: outcome, stored bytes (cmp), exact error texts, an older target
// file kept on failure with no temporary file left, the request the server
// saw, the life cycle, TLS, the tool's body signal and size limit, the
// checksum, and a write that fails half-way (a child process under a file
// size limit).

#include "platform/net/tdownloadfile.h"
#include "downloadcases.h"
#include "filesizelimit.h"
#include "h2responder.h"
#include "httpresponder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace downloadtest;
using httptest::THttpResponder;
using httptest::TRecordedRequest;

namespace {

const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)";
const char kWriteLimitChild[] = "--write-limit-child";
const QByteArray kOldBytes = "the older file, which must survive a failure\n";

// Everything a worker signals, in order.
class TRecorder : public QObject
{
public:
    explicit TRecorder(TDownloadFile* worker)
    {
        connect(worker, qOverload<bool, QString>(&TDownloadFile::DownloadFinished), this, [this](bool ok, QString name) {
            Events << QStringLiteral("finished");
            ++Finished;
            Success = ok;
            Name = name;
        });
        connect(worker, qOverload<bool, QByteArray>(&TDownloadFile::DownloadFinished), this,
                [this](bool ok, QByteArray content) {
                    Events << QStringLiteral("body");
                    ++Bodies;
                    BodySuccess = ok;
                    Body = content;
                });
        connect(worker, &TDownloadFile::DownloadProgress, this, [this](qint64 received, qint64) {
            ++Progress;
            Received = received;
        });
        connect(worker, &TDownloadFile::ErrorAppear, this, [this](QString error) {
            Events << QStringLiteral("error");
            Errors << error;
        });
        connect(worker, &TDownloadFile::sigRedirected, this, [this](const QUrl& url) { Redirects << url; });
    }

    QStringList Events;
    QStringList Errors;
    QList<QUrl> Redirects;
    int Finished = 0;
    int Bodies = 0;
    int Progress = 0;
    qint64 Received = 0;
    bool Success = false;
    bool BodySuccess = false;
    QString Name;
    QByteArray Body;
};

// The window's variant names the address after a reason; the tool's does not.
QString Reason(bool tool, const QString& text, const QString& url)
{
    return tool ? text : text + QStringLiteral(" for ") + url;
}

QString CodeText(bool tool, QNetworkReply::NetworkError error, const QString& url)
{
    return Reason(tool, QStringLiteral("Network error code (") + QString::number(int(error)) + QLatin1Char(')'), url);
}

QString RefusalName(TDownloadFile::TRefusal refusal)
{
    return QString::fromLatin1(QMetaEnum::fromType<TDownloadFile::TRefusal>().valueToKey(int(refusal)));
}

// The worker's transfer time-out (read at every request) while it lives.
class TTimeoutScope
{
public:
    explicit TTimeoutScope(int ms) : mOld(qgetenv("TARNWELL_NET_TIMEOUT_MS"))
    {
        qputenv("TARNWELL_NET_TIMEOUT_MS", QByteArray::number(ms));
    }
    ~TTimeoutScope() { qputenv("TARNWELL_NET_TIMEOUT_MS", mOld); }
    TTimeoutScope(const TTimeoutScope&) = delete;
    TTimeoutScope& operator=(const TTimeoutScope&) = delete;

private:
    QByteArray mOld;
};

// Lines of words, as compressible as a text file (gzip takes it to about a
// third), the same for every seed.
QByteArray Prose(int size, quint32 seed)
{
    static const char* const kWords[] = {"disc", "track", "album", "title", "performer", "genre", "year",
                                         "sample", "rate", "flac", "wave", "entry", "length", "frame"};
    QRandomGenerator random(seed);
    QByteArray bytes;
    while (bytes.size() < size) {
        bytes += kWords[random.bounded(int(std::size(kWords)))];
        bytes += random.bounded(8) == 0 ? '\n' : ' ';
        if (random.bounded(4) == 0)
            bytes += QByteArray::number(random.bounded(100000));
    }
    bytes.truncate(size);
    return bytes;
}

// Whether the request names `coding` in its Accept-Encoding (q-values
// aside).
bool Accepts(const TRecordedRequest& request, const QByteArray& coding)
{
    for (const QByteArray& value : request.Values("Accept-Encoding"))
        for (const QByteArray& item : value.split(','))
            if (item.split(';').first().trimmed().compare(coding, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::unique_ptr<TDownloadFile> MakeWorker(bool tool, QNetworkAccessManager* shared)
{
    if (!tool)
        return std::make_unique<TDownloadFile>(shared, nullptr);
    auto worker = std::make_unique<TDownloadFile>();
    worker->NetworkManager()->setProxy(QNetworkProxy::NoProxy);
    return worker;
}

// Threads that keep the cores busy while they live, so the network layer's
// threads and the test's own are scheduled as on a loaded machine.
class TBusyCores
{
public:
    explicit TBusyCores(int threads)
    {
        for (int i = 0; i < threads; ++i)
            mThreads.emplace_back([this] {
                unsigned state = 1;
                while (!mStop.load(std::memory_order_relaxed))
                    state = state * 1103515245u + 12345u;
                mSink.fetch_add(state, std::memory_order_relaxed);
            });
    }
    ~TBusyCores()
    {
        mStop = true;
        for (std::thread& thread : mThreads)
            thread.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::atomic<unsigned> mSink{0};
    std::vector<std::thread> mThreads;
};

int LiveReplies(TDownloadFile* worker)
{
    return int(worker->NetworkManager()->findChildren<QNetworkReply*>().size());
}

// Child: downloads argv[3] into argv[4] with the variant argv[2] ("tool" or
// "window") while no file may grow beyond argv[5] bytes, and prints the
// outcome and the error texts.
int RunWriteLimitChild(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    QCoreApplication app(argc, argv);
    if (!LimitFileSize(QByteArray(argv[5]).toULongLong()))
        return 3;
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    auto worker = MakeWorker(std::strcmp(argv[2], "tool") == 0, &manager);
    TRecorder rec(worker.get());
    QEventLoop loop;
    QObject::connect(worker.get(), qOverload<bool, QString>(&TDownloadFile::DownloadFinished), &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    TDownloadFile::TParams params{QString::fromUtf8(argv[3]), QString::fromLocal8Bit(argv[4]), QString()};
    if (!worker->Create(params))
        return 4;
    loop.exec();
    std::printf("FINISHED %d\nSUCCESS %d\n", rec.Finished, rec.Success ? 1 : 0);
    for (const QString& error : std::as_const(rec.Errors))
        std::printf("ERROR %s\n", error.toUtf8().constData());
    worker->Destroy();
    return 0;
}

} // namespace

class TestDownloadFile : public QObject
{
    Q_OBJECT

    // How compressedReply's server sends its bytes.
    enum TShape { Whole, CutHalf, ShortStream, Corrupt };

    QNetworkAccessManager mManager;
    QList<TDownloadCase> mCases;
    QTemporaryDir mCertDir;
    QSslConfiguration mOtherHostTls;
    QSslConfiguration mLoopbackTls;
    QSslCertificate mLoopbackCertificate;
    QString mLoopbackCertificatePath;
    QSslConfiguration mClientDefault;

    // Per test: a folder holding only the target, which holds older bytes.
    std::unique_ptr<QTemporaryDir> mWork;
    std::unique_ptr<QTemporaryDir> mWant;
    QString mTarget;

    // A file outside the work folder holding `bytes`, for cmp and sha256sum.
    QString Reference(const QByteArray& bytes, const QString& name = QStringLiteral("want.bin"))
    {
        const QString path = mWant->filePath(name);
        return WriteFile(path, bytes) ? path : QString();
    }

    // Runs one download to its end; false when it did not end in time.
    bool Download(TDownloadFile* worker, TRecorder& rec, const QString& url, const QString& fileName,
                  const QString& sha256 = QString(), int waitMs = kLongTimeoutMs + 30000)
    {
        TDownloadFile::TParams params{url, fileName, sha256};
        if (!worker->Create(params))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (rec.Finished == 0 && clock.elapsed() < waitMs)
            QTest::qWait(10);
        return rec.Finished > 0;
    }

    // On a failure: the older file, byte for byte, and nothing beside it.
    void VerifyOldFileKept()
    {
        QCOMPARE(EntriesOf(mWork->path()), QStringList{QStringLiteral("target.bin")});
        QCOMPARE(ReadFile(mTarget), kOldBytes);
    }

    // The download's end: refused with `reason` and the refusal named, the
    // older file kept and no body handed on; or, with no reason, taken whole.
    void VerifyVerdict(bool tool, const TDownloadFile& worker, const TRecorder& rec, const QString& url,
                       const QString& reason, const QString& refusal, const QByteArray& content)
    {
        QCOMPARE(rec.Errors, reason.isEmpty() ? QStringList() : QStringList{Reason(tool, reason, url)});
        QCOMPARE(RefusalName(worker.Refusal()), refusal);
        QCOMPARE(rec.Success, reason.isEmpty());
        if (reason.isEmpty())
            JUDGE_VERIFY(Cmp(mTarget, Reference(content)));
        else
            VerifyOldFileKept();
        if (tool)
            QCOMPARE(rec.Body, reason.isEmpty() ? content : QByteArray());
    }

    void VerifyOneRequestSeenAs(const THttpResponder& server, const QByteArray& target)
    {
        const QList<TRecordedRequest> requests = server.Requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().Method, QByteArray("GET"));
        QCOMPARE(requests.first().Target, target);
        QCOMPARE(requests.first().Values("User-Agent"), QList<QByteArray>{kUserAgent});
        QCOMPARE(requests.first().Values("Accept-Encoding"), QList<QByteArray>{"identity"});
    }

    // The older file, byte for byte, after a refusal in a loop of runs.
    bool OldFileKept()
    {
        return EntriesOf(mWork->path()) == QStringList{QStringLiteral("target.bin")} && ReadFile(mTarget) == kOldBytes;
    }

    // Downloads `url` over the older file `runs` times, by turns on three
    // workers: a worker's waiting thread ends up to 200 ms after its
    // transfer, and Destroy waits for it. `judge` says what was wrong with a
    // run (empty: nothing); `busyThreads` keep the cores busy meanwhile.
    // Fails with every wrong run, then waits until no worker holds a reply.
    void DownloadByTurns(bool tool, const QString& url, int runs, int busyThreads,
                         const std::function<QString(int run, const TRecorder&, TDownloadFile*)>& judge)
    {
        std::vector<std::unique_ptr<TDownloadFile>> workers;
        for (int i = 0; i < 3; ++i)
            workers.push_back(MakeWorker(tool, &mManager));
        QStringList failures;
        {
            std::unique_ptr<TBusyCores> busy;
            if (busyThreads > 0)
                busy = std::make_unique<TBusyCores>(busyThreads);
            for (int run = 0; run < runs; ++run) {
                TDownloadFile* worker = workers.at(run % workers.size()).get();
                QVERIFY(worker->Destroy());
                QVERIFY(WriteFile(mTarget, kOldBytes));
                TRecorder rec(worker);
                QVERIFY2(Download(worker, rec, url, mTarget), qPrintable(QString::number(run)));
                if (const QString failure = judge(run, rec, worker); !failure.isEmpty())
                    failures << failure;
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs wrong:\n").arg(failures.size()).arg(runs)
                                                + failures.join(u"\n")));
        for (const auto& worker : workers)
            QTRY_COMPARE(LiveReplies(worker.get()), 0);
    }

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE(QStringLiteral("cmp"), QStringLiteral("sha256sum"), QStringLiteral("gzip"),
                       QStringLiteral("openssl"), judges::Python());
        QCOMPARE(qgetenv("TARNWELL_NET_TIMEOUT_MS").toInt(), kLongTimeoutMs);
        mManager.setProxy(QNetworkProxy::NoProxy);
        mCases = DownloadCases();
        QVERIFY(mCertDir.isValid());
        QString certificatePath;
        QString error;
        // Self-signed and named for another host: a client sees two errors.
        QVERIFY2(httptest::MakeSelfSignedTls(mCertDir.path(), QStringLiteral("other.example"), QString(),
                                             &mOtherHostTls, &certificatePath, &error),
                 qPrintable(error));
        // Named for 127.0.0.1, trusted by the tests that add it to the CA list.
        QVERIFY2(httptest::MakeSelfSignedTls(mCertDir.path(), QStringLiteral("loopback"), QStringLiteral("127.0.0.1"),
                                             &mLoopbackTls, &mLoopbackCertificatePath, &error),
                 qPrintable(error));
        mLoopbackCertificate = mLoopbackTls.localCertificate();
        mClientDefault = QSslConfiguration::defaultConfiguration();
    }

    void init()
    {
        mWork = std::make_unique<QTemporaryDir>();
        mWant = std::make_unique<QTemporaryDir>();
        QVERIFY(mWork->isValid() && mWant->isValid());
        mTarget = mWork->filePath(QStringLiteral("target.bin"));
        QVERIFY(WriteFile(mTarget, kOldBytes));
    }

    void cleanup()
    {
        QSslConfiguration::setDefaultConfiguration(mClientDefault);
        // The shared manager keeps its connections by host and port, each
        // with the TLS settings it was opened with: a later test whose server
        // is given a port used before would inherit an earlier test's trust.
        mManager.clearConnectionCache();
    }

    // Every script of the shared table, in both variants.
    void download_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("index");
        for (bool tool : {false, true})
            for (int i = 0; i < mCases.size(); ++i)
                QTest::newRow(qPrintable((tool ? QStringLiteral("tool: ") : QStringLiteral("window: "))
                                         + mCases.at(i).Name))
                    << tool << i;
    }
    void download()
    {
        QFETCH(bool, tool);
        QFETCH(int, index);
        const TDownloadCase& c = mCases.at(index);
        std::optional<TTimeoutScope> shortTimeout;
        if (c.TimeoutTested)
            shortTimeout.emplace(kTimeoutMs);
        THttpResponder server;
        QVERIFY(server.Start(c.Script));
        const QString url = server.UrlText(c.Path);
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());

        QVERIFY(Download(worker.get(), rec, url, mTarget));
        const bool success = c.Success && c.WorkerReason.isEmpty();
        QCOMPARE(rec.Success, success);
        QCOMPARE(rec.Name, success ? mTarget : QString());
        QCOMPARE(rec.Errors, success                    ? QStringList()
                             : c.WorkerReason.isEmpty() ? QStringList{CodeText(tool, c.Error, url)}
                                                        : QStringList{Reason(tool, c.WorkerReason, url)});
        // A body that the server's close cut short is the reply's fault,
        // though the network layer reports the close.
        QCOMPARE(RefusalName(worker->Refusal()), success                     ? QStringLiteral("None")
                                                 : c.WorkerRefusal.isEmpty() ? QStringLiteral("Network")
                                                                             : c.WorkerRefusal);
        if (success) {
            QCOMPARE(EntriesOf(mWork->path()), QStringList{QStringLiteral("target.bin")});
            JUDGE_VERIFY(Cmp(mTarget, Reference(c.Bytes)));
        } else {
            VerifyOldFileKept();
        }

        // The tool hands the body over first; the window has no body signal.
        QStringList events = rec.Errors.isEmpty() ? QStringList() : QStringList{QStringLiteral("error")};
        if (tool)
            events << QStringLiteral("body");
        events << QStringLiteral("finished");
        QCOMPARE(rec.Events, events);
        if (tool) {
            QCOMPARE(rec.BodySuccess, success);
            QCOMPARE(rec.Body, success ? c.Bytes : QByteArray());
        }

        // No coding is asked for, so Qt adds no list of its own.
        const QList<TRecordedRequest> requests = server.Requests();
        QCOMPARE(requests.size(), c.Requests);
        for (const TRecordedRequest& request : requests) {
            QCOMPARE(request.Method, QByteArray("GET"));
            QCOMPARE(request.Values("User-Agent"), QList<QByteArray>{kUserAgent});
            QCOMPARE(request.Values("Accept-Encoding"), QList<QByteArray>{"identity"});
        }
        if (!requests.isEmpty())
            QCOMPARE(requests.first().Target, c.Path.toUtf8());
        QCOMPARE(rec.Redirects.size(), tool ? 0 : c.Redirects);

        // Nothing of the transfer is left behind on the manager.
        QTRY_COMPARE(LiveReplies(worker.get()), 0);
        QTRY_VERIFY(!worker->isRunning());
        QVERIFY(worker->Destroy());
    }

    // A 301 with a page of its own, then the file, again and again on kept-
    // alive connections while two busy threads per core load the machine:
    // every download ends whole, and a refused one says why.
    void redirectWithPageUnderLoad_data() { utf8Path_data(); }
    void redirectWithPageUnderLoad()
    {
        QFETCH(bool, tool);
        const int kRuns = 50;
        const QByteArray body = Text(50000, 4);
        THttpResponder server;
        QVERIFY(server.Start({MovedWithPage("/files/moved.bin").For("/files/archive.bin"),
                              TExchange::Ok(body).For("/files/moved.bin")}));
        const QString url = server.UrlText(QStringLiteral("/files/archive.bin"));
        auto worker = MakeWorker(tool, &mManager);
        QStringList failures;
        QStringList silent;
        {
            const TBusyCores busy(std::clamp(2 * QThread::idealThreadCount(), 2, 8));
            for (int run = 0; run < kRuns; ++run) {
                QVERIFY(QFile::remove(mTarget) || !QFile::exists(mTarget));
                QVERIFY(worker->Destroy());
                TRecorder rec(worker.get());
                QVERIFY2(Download(worker.get(), rec, url, mTarget), qPrintable(QString::number(run)));
                const QString what = QStringLiteral("run %1: ").arg(run);
                if (!rec.Success || ReadFile(mTarget) != body)
                    failures << what + (rec.Errors.isEmpty() ? QStringLiteral("<no reason>") : rec.Errors.join(u"; "));
                if (!rec.Success && rec.Errors.isEmpty())
                    silent << what;
            }
        }
        QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("refused without a reason: ") + silent.join(u", ")));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n")));
        JUDGE_VERIFY(Cmp(mTarget, Reference(body)));
        const QList<TRecordedRequest> requests = server.Requests();
        QVERIFY(requests.size() >= 2 * kRuns);
        for (const TRecordedRequest& request : requests)
            QCOMPARE(request.Values("User-Agent"), QList<QByteArray>{kUserAgent});
        QTRY_COMPARE(LiveReplies(worker.get()), 0);
    }

    // A redirect, then a 200 that announces 100000 bytes, sends 30000 and
    // closes 100 ms later. After a redirect the network layer has ended such
    // a body without an error, most often when the redirect closed its
    // connection and the 200 came on a new one: every download must be
    // refused, for its length, with a reason, and the older file kept.
    void redirectThenCutShort_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("withPage");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("loaded");
        for (bool loaded : {false, true})
            for (bool closes : {false, true}) {
                if (loaded && !closes)
                    continue;
                for (bool tool : {false, true})
                    for (bool withPage : {true, false})
                        QTest::newRow(qPrintable(
                            QStringLiteral("%1: %2, %3%4")
                                .arg(tool ? QStringLiteral("tool") : QStringLiteral("window"),
                                     withPage ? QStringLiteral("301 with a page") : QStringLiteral("302 without a body"),
                                     closes ? QStringLiteral("connection closed") : QStringLiteral("kept alive"),
                                     loaded ? QStringLiteral(", cores busy") : QString())))
                            << tool << withPage << closes << loaded;
            }
    }
    void redirectThenCutShort()
    {
        QFETCH(bool, tool);
        QFETCH(bool, withPage);
        QFETCH(bool, closes);
        QFETCH(bool, loaded);
        const int kRuns = 50;
        TExchange cut = TExchange::Pieces({{Text(30000, 5), 0}, {QByteArray(), 100}});
        cut.AnnouncedLength = 100000;
        cut.CloseAfter = true;
        THttpResponder server;
        TExchange redirect =
            withPage ? MovedWithPage("/files/moved.bin") : TExchange::Redirect(302, "/files/moved.bin");
        redirect.CloseAfter = closes;
        QVERIFY(server.Start({redirect.For("/files/archive.bin"), cut.For("/files/moved.bin")}));
        const QString url = server.UrlText(QStringLiteral("/files/archive.bin"));
        const QString reason = Reason(tool, QStringLiteral("Length mismatch: received 30000 of 100000 bytes"), url);
        DownloadByTurns(tool, url, kRuns, loaded ? std::clamp(2 * QThread::idealThreadCount(), 2, 8) : 0,
                        [&](int run, const TRecorder& rec, TDownloadFile* worker) {
                            const QString given = rec.Errors.join(u"; ");
                            const int redirects = tool ? 1 : int(rec.Redirects.size());
                            if (!rec.Success && given == reason && worker->Refusal() == TDownloadFile::TRefusal::Length
                                && ReadFile(mTarget) == kOldBytes && redirects == 1)
                                return QString();
                            return QStringLiteral("run %1: %2, %3 bytes stored, reason '%4', %5 redirects seen")
                                .arg(run)
                                .arg(rec.Success ? QStringLiteral("complete") : QStringLiteral("refused"))
                                .arg(QFileInfo(mTarget).size())
                                .arg(given)
                                .arg(redirects);
                        });
        if (QTest::currentTestFailed())
            return;
        VerifyOldFileKept();
    }

    // A body with a content coding. The worker asks for none ("identity"),
    // so a server that compresses only when asked sends the file as it is,
    // and Qt decodes nothing: a body compressed all the same keeps its
    // Content-Length, is refused for its length when the close cut it, and
    // else for its coding (also a stream that ends early within its own
    // length, and a corrupt one). Directly and after a redirect, in both
    // variants; the older file stays byte for byte on every refusal.
    void compressedReply_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("redirect");       // 0 none, 1 a 301 with a page, 2 a 302 without a body
        QTest::addColumn<bool>("regardless");    // compresses whether asked or not
        QTest::addColumn<int>("shape");          // TShape
        QTest::addColumn<QByteArray>("coding");  // the Content-Encoding of the compressed bytes
        const QStringList redirects{QStringLiteral("directly"), QStringLiteral("after a 301 with a page"),
                                    QStringLiteral("after a 302")};
        const QStringList shapes{QStringLiteral("whole"), QStringLiteral("cut after half with its length"),
                                 QStringLiteral("stream ending early within its length"),
                                 QStringLiteral("corrupt stream")};
        for (bool tool : {false, true})
            for (bool regardless : {false, true})
                for (int redirect = 0; redirect < 3; ++redirect)
                    for (int shape = 0; shape < 4; ++shape)
                        QTest::newRow(qPrintable(QStringLiteral("%1: %2, %3, %4")
                                                     .arg(tool ? QStringLiteral("tool") : QStringLiteral("window"),
                                                          regardless ? QStringLiteral("compressed regardless")
                                                                     : QStringLiteral("compressed when asked"),
                                                          shapes.at(shape), redirects.at(redirect))))
                            << tool << redirect << regardless << shape << QByteArray("gzip");
        // The coding's name in any case and within a list; identity itself
        // is no coding.
        for (bool tool : {false, true})
            for (const QByteArray& coding : {QByteArray("GZip"), QByteArray("identity, gzip"), QByteArray("identity")})
                QTest::newRow(qPrintable(QStringLiteral("%1: whole, sent as '%2'")
                                             .arg(tool ? QStringLiteral("tool") : QStringLiteral("window"),
                                                  QString::fromLatin1(coding))))
                    << tool << 0 << true << int(Whole) << coding;
    }
    void compressedReply()
    {
        QFETCH(bool, tool);
        QFETCH(int, redirect);
        QFETCH(bool, regardless);
        QFETCH(int, shape);
        QFETCH(QByteArray, coding);
        const QByteArray content = Prose(60000, 110);
        const QByteArray gzipped = Gzip(content);
        QVERIFY(gzipped.size() > 1000 && gzipped.size() < content.size() / 2);
        // What a server that compresses sends: the content as it is under
        // the name identity, else gzip's bytes.
        const QByteArray coded = coding == "identity" ? content : gzipped;
        const auto answer = [=](const TRecordedRequest& request) {
            const bool compress = regardless || Accepts(request, "gzip");
            QByteArray bytes = compress ? coded : content;
            TExchange exchange;
            switch (TShape(shape)) {
            case Whole:
                exchange = TExchange::Ok(bytes);
                break;
            case CutHalf:
                exchange = TExchange::Pieces({{bytes.left(bytes.size() / 2), 0}, {QByteArray(), 100}});
                exchange.AnnouncedLength = bytes.size();
                exchange.CloseAfter = true;
                break;
            case ShortStream:
                exchange = TExchange::Ok(compress ? bytes.left(bytes.size() / 2) : bytes);
                break;
            case Corrupt:
                if (compress)
                    for (int i = bytes.size() / 2; i < bytes.size() / 2 + 16; ++i)
                        bytes[i] = char(bytes.at(i) ^ 0x5a);
                exchange = TExchange::Ok(bytes);
                break;
            }
            if (compress)
                exchange.Headers.append(qMakePair(QByteArray("Content-Encoding"), coding));
            return exchange;
        };
        THttpResponder server;
        const QByteArray moved = "/files/moved.txt";
        TScript script;
        if (redirect == 0) {
            script << TExchange::FromRequest(answer).For("/files/entry.txt");
        } else {
            TExchange hop = redirect == 1 ? MovedWithPage(moved) : TExchange::Redirect(302, moved);
            script << hop.For("/files/entry.txt") << TExchange::FromRequest(answer).For(moved);
        }
        QVERIFY(server.Start(script));
        const QString url = server.UrlText(QStringLiteral("/files/entry.txt"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));

        // The asking server sends the content as it is; only one that
        // compresses regardless sends coded bytes.
        const QByteArray served = regardless ? coded : content;
        QString reason;
        QString refusal = QStringLiteral("None");
        if (TShape(shape) == CutHalf) {
            reason =
                QStringLiteral("Length mismatch: received %1 of %2 bytes").arg(served.size() / 2).arg(served.size());
            refusal = QStringLiteral("Length");
        } else if (regardless && coding != "identity") {
            reason = QStringLiteral("Unrequested content encoding (%1)").arg(QString::fromLatin1(coding));
            refusal = QStringLiteral("Encoding");
        }
        VerifyVerdict(tool, *worker, rec, url, reason, refusal, content);
        if (QTest::currentTestFailed())
            return;

        int asked = 0;
        for (const TRecordedRequest& request : server.Requests()) {
            QCOMPARE(request.Values("Accept-Encoding"), QList<QByteArray>{"identity"});
            asked += request.Repeat ? 0 : 1;
        }
        QCOMPARE(asked, redirect == 0 ? 1 : 2);
        QCOMPARE(rec.Redirects.size(), tool || redirect == 0 ? 0 : 1);
    }

    // A 2xx whose body the server's close cuts short, by a FIN or a reset,
    // with a Content-Length or chunked and cut mid-chunk, again and again:
    // every refusal is the length's, with its reason, never a network error,
    // and keeps the older file. A chunked body that the network layer ends
    // without an error cannot be told from a whole one here. A reset before
    // the status line stays a network error.
    void cutShortBody_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("cut"); // 0 with a length, 1 chunked mid-chunk, 2 before the status line
        QTest::addColumn<bool>("reset");
        const QStringList cuts{QStringLiteral("length announced"), QStringLiteral("chunked, mid-chunk"),
                               QStringLiteral("before the status line")};
        for (bool tool : {false, true})
            for (int cut = 0; cut < 3; ++cut)
                for (bool reset : {false, true}) {
                    if (cut == 2 && !reset)
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("%1: %2, %3")
                                                 .arg(tool ? QStringLiteral("tool") : QStringLiteral("window"),
                                                      cuts.at(cut),
                                                      reset ? QStringLiteral("reset") : QStringLiteral("closed"))))
                        << tool << cut << reset;
                }
    }
    void cutShortBody()
    {
        QFETCH(bool, tool);
        QFETCH(int, cut);
        QFETCH(bool, reset);
        const int kRuns = 25;
        const QByteArray body = Text(8000, 6);
        TExchange exchange;
        QString reason;
        TDownloadFile::TRefusal refusal = TDownloadFile::TRefusal::Length;
        if (cut == 0) {
            exchange = TExchange::Pieces({{body.left(1000), 0}, {body.mid(1000, 2000), 30}, {QByteArray(), 30}});
            exchange.AnnouncedLength = body.size();
            exchange.CloseAfter = true;
            reason = QStringLiteral("Length mismatch: received 3000 of 8000 bytes");
        } else if (cut == 1) {
            exchange = TExchange::CutMidChunk({{body.left(1000), 0}, {body.mid(1000, 4000), 30}}, 2000);
            reason = QStringLiteral("Body cut short after 3000 bytes");
        } else {
            // Qt asks once more on a new connection, which is reset too.
            exchange = TExchange::HangUp();
            reason = QStringLiteral("Network error code (2)");
            refusal = TDownloadFile::TRefusal::Network;
        }
        if (reset)
            exchange = exchange.Resetting();
        THttpResponder server;
        QVERIFY(server.Start({exchange.For("/files/entry.txt")}));
        const QString url = server.UrlText(QStringLiteral("/files/entry.txt"));
        const QString want = Reason(tool, reason, url);
        int passed = 0;
        DownloadByTurns(tool, url, kRuns, 0, [&](int run, const TRecorder& rec, TDownloadFile* worker) {
            if (rec.Success && cut == 1 && rec.Errors.isEmpty()) {
                // The network layer reported no error: the worker cannot know.
                ++passed;
                return QString();
            }
            const QString given = rec.Errors.join(u"; ");
            if (!rec.Success && given == want && worker->Refusal() == refusal && OldFileKept())
                return QString();
            return QStringLiteral("run %1: %2, reason '%3' (%4), %5 bytes stored")
                .arg(run)
                .arg(rec.Success ? QStringLiteral("complete") : QStringLiteral("refused"))
                .arg(given, RefusalName(worker->Refusal()))
                .arg(QFileInfo(mTarget).size());
        });
        if (passed > 0)
            qInfo("%d of %d cut bodies passed as whole by the network layer", passed, kRuns);
    }

    // An https server that offers HTTP/2 (by ALPN) beside HTTP/1.1 and cuts a
    // 200's body after 3000 of its 8000 bytes, over HTTP/2 by a reset of the
    // stream (which Qt reports as a network error named after the reset's
    // code), over HTTP/1.1 by a reset of the connection. Every request goes
    // over HTTP/1.1, so the cut is refused for its length, with a length or
    // without, and the older file stays; the whole body still arrives.
    void http2ServerCutsBody_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("length");
        QTest::addColumn<int>("cut");       // -1: the whole body
        QTest::addColumn<int>("resetCode"); // the HTTP/2 error code of the stream's reset
        for (bool tool : {false, true}) {
            const QString variant = tool ? QStringLiteral("tool: ") : QStringLiteral("window: ");
            QTest::newRow(qPrintable(variant + QStringLiteral("whole, length announced"))) << tool << true << -1 << 0;
            QTest::newRow(qPrintable(variant + QStringLiteral("whole, no length"))) << tool << false << -1 << 0;
            for (bool length : {true, false})
                for (int code : {httptest::kH2InternalError, httptest::kH2Cancel})
                    QTest::newRow(qPrintable(variant
                                             + QStringLiteral("cut, %1, stream reset with %2")
                                                   .arg(length ? QStringLiteral("length announced")
                                                               : QStringLiteral("no length"),
                                                        code == httptest::kH2Cancel ? QStringLiteral("CANCEL")
                                                                                    : QStringLiteral("INTERNAL_ERROR"))))
                        << tool << length << 3000 << code;
        }
    }
    void http2ServerCutsBody()
    {
        QFETCH(bool, tool);
        QFETCH(bool, length);
        QFETCH(int, cut);
        QFETCH(int, resetCode);
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(mLoopbackCertificate);
        QSslConfiguration::setDefaultConfiguration(client);
        const QByteArray body = Text(8000, 6);
        httptest::TH2Route route;
        route.Path = "/files/entry.bin";
        route.Body = body;
        route.Length = length;
        route.Cut = cut;
        route.ResetCode = resetCode;
        httptest::TH2Responder server;
        QString error;
        QVERIFY2(server.Start({route}, mLoopbackCertificatePath, &error), qPrintable(error));
        const QString url = server.UrlText(QStringLiteral("/files/entry.bin"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));

        if (cut < 0) {
            QCOMPARE(rec.Errors, QStringList());
            QVERIFY(rec.Success);
            JUDGE_VERIFY(Cmp(mTarget, Reference(body)));
        } else {
            const QString reason = length ? QStringLiteral("Length mismatch: received 3000 of 8000 bytes")
                                          : QStringLiteral("Body cut short after 3000 bytes");
            QCOMPARE(rec.Errors, QStringList{Reason(tool, reason, url)});
            QCOMPARE(RefusalName(worker->Refusal()), QStringLiteral("Length"));
            QVERIFY(!rec.Success);
            VerifyOldFileKept();
            if (tool)
                QCOMPARE(rec.Body, QByteArray());
        }
        QCOMPARE(server.Requests(), QStringList{QStringLiteral("http/1.1 /files/entry.bin identity")});
    }

    // A transfer coding other than chunked: no TE header is sent, so chunked
    // is the only one a server may apply, and Qt decodes no other. A body
    // gzipped before its chunking, or gzipped and ended by the close, is
    // refused, as an unasked content coding is; so is chunked named twice
    // (in one line, or in two lines that Qt joins), which Qt decodes once:
    // over a body chunked twice the file would hold the inner framing, and
    // over one chunked once the sender framed it otherwise than it said.
    // Chunked named once, in any case, is the body as it is.
    void unaskedTransferCoding_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<QByteArray>("codings");    // the Transfer-Encoding line
        QTest::addColumn<QByteArray>("secondLine"); // a second Transfer-Encoding line; empty: none
        QTest::addColumn<bool>("chunked");          // chunked framing; else the close ends the body
        QTest::addColumn<int>("body");              // 0 the content, 1 gzipped, 2 chunked once already
        QTest::addColumn<QString>("reason");        // empty: taken
        for (bool tool : {false, true}) {
            const QString variant = tool ? QStringLiteral("tool: ") : QStringLiteral("window: ");
            QTest::newRow(qPrintable(variant + QStringLiteral("gzip, chunked")))
                << tool << QByteArray("gzip, chunked") << QByteArray() << true << 1
                << QStringLiteral("Unrequested transfer encoding (gzip, chunked)");
            QTest::newRow(qPrintable(variant + QStringLiteral("gzip, ended by the close")))
                << tool << QByteArray("gzip") << QByteArray() << false << 1
                << QStringLiteral("Unrequested transfer encoding (gzip)");
            QTest::newRow(qPrintable(variant + QStringLiteral("chunked")))
                << tool << QByteArray("chunked") << QByteArray() << true << 0 << QString();
            QTest::newRow(qPrintable(variant + QStringLiteral("Chunked, upper-case letters")))
                << tool << QByteArray("Chunked") << QByteArray() << true << 0 << QString();
            for (int body : {2, 0}) {
                const QString over = body == 2 ? QStringLiteral(", body chunked twice")
                                               : QStringLiteral(", body chunked once");
                QTest::newRow(qPrintable(variant + QStringLiteral("chunked, chunked in one line") + over))
                    << tool << QByteArray("chunked, chunked") << QByteArray() << true << body
                    << QStringLiteral("Unrequested transfer encoding (chunked, chunked)");
                QTest::newRow(qPrintable(variant + QStringLiteral("chunked in two lines") + over))
                    << tool << QByteArray("chunked") << QByteArray("Chunked") << true << body
                    << QStringLiteral("Unrequested transfer encoding (chunked, Chunked)");
            }
        }
    }
    void unaskedTransferCoding()
    {
        QFETCH(bool, tool);
        QFETCH(QByteArray, codings);
        QFETCH(QByteArray, secondLine);
        QFETCH(bool, chunked);
        QFETCH(int, body);
        QFETCH(QString, reason);
        const QByteArray content = Prose(60000, 111);
        // Chunks of 0xd55c bytes, as a server's own buffer may make them.
        const QByteArray sent = body == 1 ? Gzip(content) : body == 2 ? httptest::ChunkFramed(content, 0xd55c) : content;
        QVERIFY(sent.size() > 1000);
        const QList<TBodyPiece> pieces{{sent.left(sent.size() / 3), 0}, {sent.mid(sent.size() / 3), 30}};
        TExchange exchange;
        if (chunked) {
            exchange = TExchange::Pieces(pieces, TExchange::TFraming::Chunked);
            exchange.TransferCodings = codings;
        } else {
            exchange = TExchange::Pieces(pieces, TExchange::TFraming::CloseDelimited);
            exchange.Headers.append(qMakePair(QByteArray("Transfer-Encoding"), codings));
        }
        if (!secondLine.isEmpty())
            exchange.Headers.append(qMakePair(QByteArray("Transfer-Encoding"), secondLine));
        THttpResponder server;
        QVERIFY(server.Start({exchange.For("/files/entry.txt")}));
        const QString url = server.UrlText(QStringLiteral("/files/entry.txt"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));
        QVERIFY(server.RequestCount() >= 1);
        for (const TRecordedRequest& request : server.Requests())
            QCOMPARE(request.Values("TE"), QList<QByteArray>());
        VerifyVerdict(tool, *worker, rec, url, reason,
                      reason.isEmpty() ? QStringLiteral("None") : QStringLiteral("Encoding"), content);
    }

    // A Content-Length that is no length: Qt then reads the body up to the
    // server's close and reports no length, so the length rule must read the
    // header itself. The same number repeated as a list (in one line, or in
    // two lines that Qt joins, framing the body by the first) counts as that
    // number: a body cut short under it is refused for its length, a whole
    // one is kept. Anything else (another character, two different numbers)
    // is refused, whole or cut, and the older file stays.
    void contentLengthNoLength_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<QList<QByteArray>>("lines"); // Content-Length lines; %1: the body's size, %2: half of it
        QTest::addColumn<bool>("cut");                // half the body, then the close
        QTest::addColumn<QString>("reason");          // the same fields; empty: kept
        QTest::addColumn<QString>("refusal");
        const QString mismatch = QStringLiteral("Length mismatch: received %2 of %1 bytes");
        for (bool tool : {false, true}) {
            const QString variant = tool ? QStringLiteral("tool: ") : QStringLiteral("window: ");
            const auto row = [&](const QString& name, const QList<QByteArray>& lines, bool cut, const QString& reason,
                                 const QString& refusal) {
                QTest::newRow(qPrintable(variant + name)) << tool << lines << cut << reason << refusal;
            };
            row(QStringLiteral("'N, N' in one line, cut after half"), {"%1, %1"}, true, mismatch,
                QStringLiteral("Length"));
            row(QStringLiteral("'N, N' in one line, whole"), {"%1, %1"}, false, QString(), QStringLiteral("None"));
            row(QStringLiteral("'Nx', cut after half"), {"%1x"}, true, QStringLiteral("Invalid content length (%1x)"),
                QStringLiteral("Framing"));
            row(QStringLiteral("'Nx', whole"), {"%1x"}, false, QStringLiteral("Invalid content length (%1x)"),
                QStringLiteral("Framing"));
            row(QStringLiteral("N in two lines, cut after half"), {"%1", "%1"}, true, mismatch,
                QStringLiteral("Length"));
            row(QStringLiteral("N in two lines, whole"), {"%1", "%1"}, false, QString(), QStringLiteral("None"));
            row(QStringLiteral("half, then N in a second line, whole"), {"%2", "%1"}, false,
                QStringLiteral("Invalid content length (%2, %1)"), QStringLiteral("Framing"));
        }
    }
    void contentLengthNoLength()
    {
        QFETCH(bool, tool);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(bool, cut);
        QFETCH(QString, reason);
        QFETCH(QString, refusal);
        const QByteArray content = Prose(60000, 112);
        const qsizetype half = content.size() / 2;
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%1"), QString::number(content.size()))
                .replace(QStringLiteral("%2"), QString::number(half));
        };
        // The first line as the framing header when it is a number, so that
        // Qt frames the body by it; else the close ends the body.
        bool number = false;
        const qint64 first = fill(QString::fromLatin1(lines.first())).toLongLong(&number);
        TExchange exchange = TExchange::Pieces(cut ? QList<TBodyPiece>{{content.left(half), 0}, {QByteArray(), 100}}
                                                   : QList<TBodyPiece>{{content, 0}},
                                               number ? TExchange::TFraming::ContentLength
                                                      : TExchange::TFraming::CloseDelimited);
        if (number)
            exchange.AnnouncedLength = first;
        for (qsizetype i = number ? 1 : 0; i < lines.size(); ++i)
            exchange.Headers.append(qMakePair(QByteArray("Content-Length"), fill(QString::fromLatin1(lines.at(i))).toLatin1()));
        exchange.CloseAfter = true;
        THttpResponder server;
        QVERIFY(server.Start({exchange.For("/files/entry.txt")}));
        const QString url = server.UrlText(QStringLiteral("/files/entry.txt"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));
        VerifyVerdict(tool, *worker, rec, url, fill(reason), refusal, content);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(LiveReplies(worker.get()), 0);
    }

    // Redirects the manager would not follow are not followed here either:
    // the same codes, a reason, the older file kept.
    void redirectRefused_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("kind"); // 0 a loop, 1 another scheme, 2 no Location
        QTest::addColumn<int>("requests");
        for (bool tool : {false, true}) {
            const QString variant = tool ? QStringLiteral("tool: ") : QStringLiteral("window: ");
            QTest::newRow(qPrintable(variant + QStringLiteral("loop"))) << tool << 0 << TDownloadFile::MaxRedirects + 1;
            QTest::newRow(qPrintable(variant + QStringLiteral("to ftp"))) << tool << 1 << 1;
            QTest::newRow(qPrintable(variant + QStringLiteral("301 without a Location"))) << tool << 2 << 1;
        }
    }
    void redirectRefused()
    {
        QFETCH(bool, tool);
        QFETCH(int, kind);
        QFETCH(int, requests);
        THttpResponder server;
        TScript script;
        if (kind == 0) {
            // Relative locations, one without a leading slash, resolved
            // against the address that gave them.
            for (int i = 0; i < requests; ++i)
                script << TExchange::Redirect(i % 2 ? 302 : 301, i % 2 ? "/files/a.bin" : "b.bin");
        } else {
            script << (kind == 1 ? TExchange::Redirect(307, "ftp://127.0.0.1/files/a.bin") : TExchange::WithStatus(301));
        }
        QVERIFY(server.Start(script));
        const QString url = server.UrlText(QStringLiteral("/files/a.bin"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));
        QVERIFY(!rec.Success);
        const QString reason = kind == 0   ? CodeText(tool, QNetworkReply::TooManyRedirectsError, url)
                               : kind == 1 ? CodeText(tool, QNetworkReply::ProtocolUnknownError, url)
                                           : Reason(tool, QStringLiteral("HTTP status (301)"), url);
        QCOMPARE(rec.Errors, QStringList{reason});
        QCOMPARE(worker->Refusal(), kind == 2 ? TDownloadFile::TRefusal::Status : TDownloadFile::TRefusal::Network);
        VerifyOldFileKept();
        const QList<TRecordedRequest> seen = server.Requests();
        QCOMPARE(seen.size(), requests);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen.at(i).Target, QByteArray(i % 2 ? "/files/b.bin" : "/files/a.bin"));
        QCOMPARE(rec.Redirects.size(), tool ? 0 : kind == 0 ? TDownloadFile::MaxRedirects : 0);
    }

    // A reply the network layer passes but the worker refuses says why, once,
    // before the end; the older file stays.
    void refusedWithReason_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("kind"); // 0 status 300, 1 a length beside a chunked body, 2 a data address
        QTest::addColumn<QString>("reason");
        QTest::addColumn<TDownloadFile::TRefusal>("refusal");
        using R = TDownloadFile::TRefusal;
        for (bool tool : {false, true}) {
            const QString variant = tool ? QStringLiteral("tool: ") : QStringLiteral("window: ");
            QTest::newRow(qPrintable(variant + QStringLiteral("300 without a place to go")))
                << tool << 0 << QStringLiteral("HTTP status (300)") << R::Status;
            QTest::newRow(qPrintable(variant + QStringLiteral("chunked body of 5000 announced as 9999")))
                << tool << 1 << QStringLiteral("Length mismatch: received 5000 of 9999 bytes") << R::Length;
            QTest::newRow(qPrintable(variant + QStringLiteral("data address")))
                << tool << 2 << QStringLiteral("No HTTP status") << R::Status;
        }
    }
    void refusedWithReason()
    {
        QFETCH(bool, tool);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(TDownloadFile::TRefusal, refusal);
        const QByteArray body = Text(5000, 7);
        TExchange exchange = kind == 0 ? TExchange::WithStatus(300, body) : TExchange::Ok(body, TExchange::TFraming::Chunked);
        if (kind == 1)
            exchange.Headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("9999")));
        THttpResponder server;
        QVERIFY(server.Start({exchange}));
        const QString url = kind == 2 ? QStringLiteral("data:application/octet-stream;base64,")
                                            + QString::fromLatin1(body.toBase64())
                                      : server.UrlText(QStringLiteral("/files/archive.bin"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));
        QVERIFY(!rec.Success);
        QCOMPARE(rec.Errors, QStringList{Reason(tool, reason, url)});
        QStringList events{QStringLiteral("error")};
        if (tool)
            events << QStringLiteral("body");
        QCOMPARE(rec.Events, events << QStringLiteral("finished"));
        QCOMPARE(worker->Refusal(), refusal);
        VerifyOldFileKept();
        QCOMPARE(server.RequestCount(), kind == 2 ? 0 : 1);
    }

    // A path in UTF-8 reaches the server percent-encoded as UTF-8.
    void utf8Path_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::newRow("window") << false;
        QTest::newRow("tool") << true;
    }
    void utf8Path()
    {
        QFETCH(bool, tool);
        const QByteArray body = Text(100, 9);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok(body)}));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, server.UrlText(QStringLiteral("/d\u00edr/\u00f1ame \u00fc.bin")), mTarget));
        QVERIFY(rec.Success);
        JUDGE_VERIFY(Cmp(mTarget, Reference(body)));
        VerifyOneRequestSeenAs(server, "/d%C3%ADr/%C3%B1ame%20%C3%BC.bin");
    }

    // An address the manager cannot use fails with its code text.
    void badAddress_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<QString>("url");
        for (bool tool : {false, true}) {
            const QString variant = tool ? QStringLiteral("tool: ") : QStringLiteral("window: ");
            QTest::newRow(qPrintable(variant + QStringLiteral("empty"))) << tool << QString();
            QTest::newRow(qPrintable(variant + QStringLiteral("unknown scheme")))
                << tool << QStringLiteral("nosuch://127.0.0.1/file.bin");
        }
    }
    void badAddress()
    {
        QFETCH(bool, tool);
        QFETCH(QString, url);
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));
        QVERIFY(!rec.Success);
        QCOMPARE(rec.Errors, QStringList{CodeText(tool, QNetworkReply::ProtocolUnknownError, url)});
        VerifyOldFileKept();
    }

    // Create refuses while a transfer runs and after it finished, until
    // Destroy; Destroy on an idle worker is harmless.
    void lifecycle_data() { utf8Path_data(); }
    void lifecycle()
    {
        QFETCH(bool, tool);
        const QByteArray first = Text(2000, 1);
        const QByteArray second = Text(3000, 2);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Pieces({{first, 100}}), TExchange::Ok(second)}));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(worker->Destroy());
        QVERIFY(!worker->isRunning());

        TDownloadFile::TParams params{server.UrlText(QStringLiteral("/1")), mTarget, QString()};
        QVERIFY(worker->Create(params));
        QVERIFY(!worker->Create(params));
        QTRY_COMPARE(rec.Finished, 1);
        QVERIFY(rec.Success);
        QTRY_VERIFY(!worker->isRunning());
        QVERIFY(!worker->Create(params));
        QCOMPARE(server.RequestCount(), 1);

        QVERIFY(worker->Destroy());
        params.URL = server.UrlText(QStringLiteral("/2"));
        QVERIFY(worker->Create(params));
        QTRY_COMPARE(rec.Finished, 2);
        QVERIFY(rec.Success);
        JUDGE_VERIFY(Cmp(mTarget, Reference(second)));
        QCOMPARE(server.RequestCount(), 2);
        QVERIFY(worker->Destroy());
        QVERIFY(worker->Destroy());
    }

    // Destroy in mid-transfer ends it for good: the connection is closed,
    // the reply is gone and nothing more is signalled.
    void destroyMidTransfer_data() { utf8Path_data(); }
    void destroyMidTransfer()
    {
        QFETCH(bool, tool);
        const QByteArray body = Text(3000, 4);
        THttpResponder server;
        // The pause before the first piece lets Qt report it (it reports
        // progress at most every 100 ms); the rest comes just within the
        // timeout.
        const int restDelayMs = kTimeoutMs - 300;
        QVERIFY(server.Start({TExchange::Pieces({{body.left(1000), 300}, {body.mid(1000), restDelayMs}})}));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        TDownloadFile::TParams params{server.UrlText(QStringLiteral("/slow")), mTarget, QString()};
        QVERIFY(worker->Create(params));
        QTRY_VERIFY(rec.Received >= 1000);
        QCOMPARE(rec.Received, qint64(1000));
        // The tool's waiting thread may have ended at once (it can start
        // before the worker marks the transfer as running), so Destroy is
        // judged by what it does to the transfer, not by the thread.
        QVERIFY(worker->Destroy());
        QVERIFY(!worker->isRunning());
        const int progressAtDestroy = rec.Progress;
        QTRY_COMPARE(server.PeerClosedConnections(), 1);
        // Past the moment the rest of the body would have come.
        QTest::qWait(restDelayMs + 300);
        QCOMPARE(rec.Progress, progressAtDestroy);
        QCOMPARE(rec.Events, QStringList());
        QCOMPARE(LiveReplies(worker.get()), 0);
        VerifyOldFileKept();
    }

    // Two workers on one manager: each judges only its own reply.
    void twoWorkersOnOneManager()
    {
        const QByteArray slowBody = Text(2000, 5);
        const QByteArray quickBody = Text(1000, 6);
        THttpResponder slowServer;
        THttpResponder quickServer;
        TExchange slow = TExchange::Ok(slowBody);
        slow.HeadDelayMs = 300;
        QVERIFY(slowServer.Start({slow}));
        QVERIFY(quickServer.Start({TExchange::Ok(quickBody)}));
        TDownloadFile slowWorker(&mManager, nullptr);
        TDownloadFile quickWorker(&mManager, nullptr);
        TRecorder slowRec(&slowWorker);
        TRecorder quickRec(&quickWorker);
        const QString slowTarget = mWork->filePath(QStringLiteral("slow.bin"));
        const QString quickTarget = mWork->filePath(QStringLiteral("quick.bin"));
        TDownloadFile::TParams slowParams{slowServer.UrlText(QStringLiteral("/s")), slowTarget, QString()};
        TDownloadFile::TParams quickParams{quickServer.UrlText(QStringLiteral("/q")), quickTarget, QString()};
        QVERIFY(slowWorker.Create(slowParams));
        QVERIFY(quickWorker.Create(quickParams));
        QTRY_COMPARE(quickRec.Finished, 1);
        QTRY_COMPARE(slowRec.Finished, 1);
        QTest::qWait(100);
        QCOMPARE(quickRec.Finished, 1);
        QCOMPARE(quickRec.Name, quickTarget);
        QCOMPARE(slowRec.Name, slowTarget);
        JUDGE_VERIFY(Cmp(quickTarget, Reference(quickBody, QStringLiteral("quick"))));
        JUDGE_VERIFY(Cmp(slowTarget, Reference(slowBody, QStringLiteral("slow"))));
        QTRY_COMPARE(int(mManager.findChildren<QNetworkReply*>().size()), 0);
    }

    // A certificate that is self-signed and names another host: both
    // errors in one text, the handshake fails, the older file stays.
    void tlsUntrusted_data() { utf8Path_data(); }
    void tlsUntrusted()
    {
        QFETCH(bool, tool);
        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok(Text(100, 7))}, mOtherHostTls));
        const QString url = server.UrlText(QStringLiteral("/secure.bin"));
        QList<QSslError> seen;
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        // Bound to the worker: the window's manager outlives this test and
        // must not write into `seen` afterwards.
        connect(worker->NetworkManager(), &QNetworkAccessManager::sslErrors, worker.get(),
                [&seen](QNetworkReply*, const QList<QSslError>& errors) { seen = errors; });

        QVERIFY(Download(worker.get(), rec, url, mTarget));
        QSet<QSslError::SslError> kinds;
        QStringList texts;
        for (const QSslError& error : std::as_const(seen)) {
            kinds.insert(error.error());
            texts << error.errorString();
        }
        QCOMPARE(kinds, (QSet<QSslError::SslError>{QSslError::SelfSignedCertificate, QSslError::HostNameMismatch}));
        QCOMPARE(texts.size(), 2);
        const QString sslText = (tool ? QStringLiteral("Network error(s) (") : QStringLiteral("Network error(s) SSL ("))
                                + texts.join(QStringLiteral("; ")) + QLatin1Char(')');
        QCOMPARE(rec.Errors, (QStringList{sslText, CodeText(tool, QNetworkReply::SslHandshakeFailedError, url)}));
        QVERIFY(!rec.Success);
        VerifyOldFileKept();
        QCOMPARE(server.RequestCount(), 0);
        QTRY_COMPARE(server.FailedHandshakes(), 1);
    }

    // With the certificate trusted, https works; a redirect from https to
    // http is not followed.
    void tlsTrusted_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("toHttp");
        QTest::newRow("window: https") << false << false;
        QTest::newRow("tool: https") << true << false;
        QTest::newRow("window: https redirected to http") << false << true;
        QTest::newRow("tool: https redirected to http") << true << true;
    }
    void tlsTrusted()
    {
        QFETCH(bool, tool);
        QFETCH(bool, toHttp);
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(mLoopbackCertificate);
        QSslConfiguration::setDefaultConfiguration(client);

        const QByteArray body = Text(1500, 8);
        THttpResponder plain;
        QVERIFY(plain.Start({TExchange::Ok(body)}));
        THttpResponder secure;
        QVERIFY(secure.StartTls({toHttp ? TExchange::Redirect(301, plain.UrlText(QStringLiteral("/plain.bin")).toUtf8())
                                        : TExchange::Ok(body)},
                                mLoopbackTls));
        const QString url = secure.UrlText(QStringLiteral("/secure.bin"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget));
        VerifyOneRequestSeenAs(secure, "/secure.bin");
        QCOMPARE(plain.RequestCount(), 0);
        QCOMPARE(rec.Redirects.size(), 0);
        if (toHttp) {
            QCOMPARE(rec.Errors, QStringList{CodeText(tool, QNetworkReply::InsecureRedirectError, url)});
            QVERIFY(!rec.Success);
            VerifyOldFileKept();
        } else {
            QCOMPARE(rec.Errors, QStringList());
            QVERIFY(rec.Success);
            JUDGE_VERIFY(Cmp(mTarget, Reference(body)));
        }
    }

    // The tool without a file name: no file, Success false, and the whole
    // body through the body signal first.
    void toolBodyWithoutFile()
    {
        const QByteArray body = "200 Disc ID is 0a0b0c0d\r\n" + Text(1000, 3);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Pieces({{body.left(10), 0}, {body.mid(10), 50}},
                                                TExchange::TFraming::Chunked)}));
        TDownloadFile worker;
        worker.NetworkManager()->setProxy(QNetworkProxy::NoProxy);
        TRecorder rec(&worker);
        QVERIFY(Download(&worker, rec, server.UrlText(QStringLiteral("/~cddb/cddb.cgi?cmd=discid+1+150+60")),
                         QString()));
        QCOMPARE(rec.Events, (QStringList{QStringLiteral("body"), QStringLiteral("finished")}));
        QVERIFY(!rec.BodySuccess);
        QCOMPARE(rec.Body, body);
        QVERIFY(!rec.Success);
        QCOMPARE(rec.Name, QString());
        VerifyOldFileKept();
    }

    // The tool holds at most ToolBodyLimit bytes; the window keeps any size.
    void bodyLimit_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("success");
        const int limit = int(TDownloadFile::ToolBodyLimit);
        QTest::newRow("tool: exactly the limit") << true << limit << false << true;
        QTest::newRow("tool: one byte over, announced") << true << limit + 1 << false << false;
        QTest::newRow("tool: one byte over, chunked") << true << limit + 1 << true << false;
        QTest::newRow("window: one byte over the tool's limit") << false << limit + 1 << false << true;
    }
    void bodyLimit()
    {
        QFETCH(bool, tool);
        QFETCH(int, size);
        QFETCH(bool, chunked);
        QFETCH(bool, success);
        const QByteArray body = Text(size, 2);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Pieces({{body.left(size / 2), 0}, {body.mid(size / 2), 0}},
                                                chunked ? TExchange::TFraming::Chunked
                                                        : TExchange::TFraming::ContentLength)}));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, server.UrlText(QStringLiteral("/big")), mTarget));
        QCOMPARE(rec.Success, success);
        if (success) {
            QCOMPARE(rec.Errors, QStringList());
            JUDGE_VERIFY(Cmp(mTarget, Reference(body)));
        } else {
            QCOMPARE(rec.Errors, QStringList{QStringLiteral("Reply larger than 4194304 bytes")});
            QCOMPARE(rec.Events, (QStringList{QStringLiteral("error"), QStringLiteral("body"), QStringLiteral("finished")}));
            QCOMPARE(rec.Body, QByteArray());
            VerifyOldFileKept();
        }
    }

    // An announced size over the limit stops the transfer at its first
    // bytes: the connection is closed long before the rest would come.
    void bodyLimitAnnounced()
    {
        TExchange huge = TExchange::Pieces({{Text(1000, 1), 0}, {Text(1000, 2), 10 * kTimeoutMs}});
        huge.AnnouncedLength = qint64(1) << 30;
        THttpResponder server;
        QVERIFY(server.Start({huge}));
        TDownloadFile worker;
        worker.NetworkManager()->setProxy(QNetworkProxy::NoProxy);
        TRecorder rec(&worker);
        QVERIFY(Download(&worker, rec, server.UrlText(QStringLiteral("/huge")), mTarget));
        QCOMPARE(rec.Errors, QStringList{QStringLiteral("Reply larger than 4194304 bytes")});
        QTRY_COMPARE(server.PeerClosedConnections(), 1);
        VerifyOldFileKept();
    }

    // With Sha256 set, only a body of that digest (sha256sum's) is kept.
    void checksum_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<int>("kind"); // 0 match, 1 match in upper case, 2 mismatch
        for (bool tool : {false, true}) {
            const QString variant = tool ? QStringLiteral("tool: ") : QStringLiteral("window: ");
            QTest::newRow(qPrintable(variant + QStringLiteral("match"))) << tool << 0;
            QTest::newRow(qPrintable(variant + QStringLiteral("match, upper-case hex"))) << tool << 1;
            QTest::newRow(qPrintable(variant + QStringLiteral("mismatch"))) << tool << 2;
        }
    }
    void checksum()
    {
        QFETCH(bool, tool);
        QFETCH(int, kind);
        const QByteArray body = Text(6000, 4);
        QString digest = Sha256Sum(Reference(kind == 2 ? body + 'x' : body));
        QCOMPARE(digest.size(), 64);
        if (kind == 1)
            digest = digest.toUpper();
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok(body)}));
        const QString url = server.UrlText(QStringLiteral("/codec.zip"));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, url, mTarget, digest));
        if (kind == 2) {
            QVERIFY(!rec.Success);
            QCOMPARE(rec.Errors, QStringList{QStringLiteral("Checksum mismatch (") + url + QLatin1Char(')')});
            VerifyOldFileKept();
        } else {
            QVERIFY(rec.Success);
            QCOMPARE(rec.Errors, QStringList());
            QCOMPARE(Sha256Sum(mTarget), digest.toLower());
        }
    }

    // A target in a folder that does not exist: a failure, and nothing is
    // created on the way.
    void missingFolder_data() { utf8Path_data(); }
    void missingFolder()
    {
        QFETCH(bool, tool);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok(Text(100, 1))}));
        auto worker = MakeWorker(tool, &mManager);
        TRecorder rec(worker.get());
        QVERIFY(Download(worker.get(), rec, server.UrlText(QStringLiteral("/f")),
                         mWork->filePath(QStringLiteral("missing/target.bin"))));
        QVERIFY(!rec.Success);
        QCOMPARE(rec.Name, QString());
        QCOMPARE(rec.Errors, QStringList());
        VerifyOldFileKept();
    }

    // A write that fails half-way (the file size limit of a child process):
    // the older file stays byte for byte and no temporary file is left.
    void failedWrite_data() { utf8Path_data(); }
    void failedWrite()
    {
        QFETCH(bool, tool);
        const QByteArray body = Text(256 * 1024, 6);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok(body)}));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kWriteLimitChild), tool ? QStringLiteral("tool") : QStringLiteral("window"),
                     server.UrlText(QStringLiteral("/large.bin")), mTarget, QStringLiteral("65536")});
        QVERIFY(child.waitForFinished(60000));
        const QString report = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().right(4000).constData());
        QCOMPARE(report, QStringLiteral("FINISHED 1\nSUCCESS 0\n"));
        QCOMPARE(server.RequestCount(), 1);
        VerifyOldFileKept();
    }
};

int main(int argc, char** argv)
{
    // A time-out that a loaded machine cannot reach, so that a transfer the
    // server ends is judged by its end; the rows about the time-out itself
    // shorten it (TTimeoutScope). Set before anything else runs, for the
    // child too.
    qputenv("TARNWELL_NET_TIMEOUT_MS", QByteArray::number(kLongTimeoutMs));
    if (argc > 1 && std::strcmp(argv[1], kWriteLimitChild) == 0)
        return RunWriteLimitChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestDownloadFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform_net_download.moc"
