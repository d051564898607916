// The scripted responder speaks HTTP as an outside client reads it: curl
// fetches every download script and gets the outcome and the bytes the
// script means (judged by its exit code and by cmp), over plain TCP and TLS,
// on one kept-alive connection, and the responder records what curl sent.

#include "downloadcases.h"
#include "httpresponder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace downloadtest;
using httptest::THttpResponder;
using httptest::TRecordedRequest;

namespace {

// CurlBase sends this as the User-Agent and curlOnEveryScript looks for it in each recorded
// request, so both sides change together.
const char kCurlAgent[] = "tarnwell-judge/1";

// Options shared by each curl run here. --fail turns an HTTP status of 400 or more into exit code
// 22, which the unscripted request below relies on; --location follows redirects, so one run can
// use up several scripted exchanges.
QStringList CurlBase()
{
    // --max-time takes seconds, while kTimeoutMs is in milliseconds. Dividing by 1000.0 keeps
    // fractions: a value of 1250 would give "2.5".
    return {QStringLiteral("--fail"),     QStringLiteral("--silent"),
            QStringLiteral("--location"), QStringLiteral("--max-time"),
            QString::number(kTimeoutMs * 2 / 1000.0), QStringLiteral("--user-agent"),
            QString::fromLatin1(kCurlAgent)};
}

// The QFile closes when the function returns, so the bytes are on disk before cmp opens the path.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestHttpResponder : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QList<TDownloadCase> mCases;

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE(QStringLiteral("curl"), QStringLiteral("cmp"), QStringLiteral("gzip"), QStringLiteral("openssl"));
        QVERIFY(mDir.isValid());
        // Qt Test runs initTestCase before it asks for data rows, so the list is filled by the
        // time curlOnEveryScript_data walks it. It must not change afterwards, as the rows hold
        // indexes into it.
        mCases = DownloadCases();
    }

    void curlOnEveryScript_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < mCases.size(); ++i)
            QTest::newRow(qPrintable(mCases.at(i).Name)) << i;
    }
    void curlOnEveryScript()
    {
        QFETCH(int, index);
        const TDownloadCase& c = mCases.at(index);
        THttpResponder server;
        QVERIFY(server.Start(c.Script));
        // The index in the name gives each row its own output, so a file left by an earlier row
        // can't satisfy cmp.
        const QString out = mDir.filePath(QStringLiteral("curl_%1.bin").arg(index));
        const QString expected = mDir.filePath(QStringLiteral("expected_%1.bin").arg(index));
        QVERIFY(WriteFile(expected, c.Bytes));

        const judges::TRun curl = Curl(CurlBase() + c.CurlOptions
                                       + QStringList{QStringLiteral("--output"), out, server.UrlText(c.Path)});
        // The exit code is checked for failing scripts too. The bytes are compared only for
        // successful ones, since a failed transfer may leave a partial file or none.
        QCOMPARE(curl.ExitCode, c.CurlExit);
        if (c.Success)
            JUDGE_VERIFY(Cmp(out, expected));

        const QList<TRecordedRequest> requests = server.Requests();
        QCOMPARE(requests.size(), c.Requests);
        for (const TRecordedRequest& request : requests) {
            QCOMPARE(request.Method, QByteArray("GET"));
            QCOMPARE(request.Version, QByteArray("HTTP/1.1"));
            // curl spells this header "User-Agent", so the lookup has to ignore case. Comparing
            // whole lists also proves that the header came exactly once.
            QCOMPARE(request.Values("user-agent"), QList<QByteArray>{kCurlAgent});
            QCOMPARE(request.Values("Host"), QList<QByteArray>{"127.0.0.1:" + QByteArray::number(server.Port())});
        }
        // Only the first request is sure to ask for the case's own path, as a redirect can lead
        // later ones elsewhere. The guard keeps first() off an empty list.
        if (!requests.isEmpty())
            QCOMPARE(requests.first().Line, "GET " + c.Path.toUtf8() + " HTTP/1.1");
        // An exchange left over would mean that curl stopped before the script's end.
        QCOMPARE(server.ExchangesLeft(), 0);
    }

    // Two scripted exchanges on one kept-alive connection, then a request
    // beyond the script; request lines and repeated headers are recorded.
    void keepAliveAndUnscripted()
    {
        THttpResponder server;
        const QByteArray first = Text(300, 1);
        const QByteArray second = Text(700, 2);
        QVERIFY(server.Start({TExchange::Ok(first), TExchange::Pieces({{second, 50}}, TExchange::TFraming::Chunked)}));
        const QString out1 = mDir.filePath(QStringLiteral("ka1.bin"));
        const QString out2 = mDir.filePath(QStringLiteral("ka2.bin"));
        const QString want1 = mDir.filePath(QStringLiteral("ka1.want"));
        const QString want2 = mDir.filePath(QStringLiteral("ka2.want"));
        QVERIFY(WriteFile(want1, first));
        QVERIFY(WriteFile(want2, second));
        // Both URLs go to one curl process, because only within one process can curl reuse the
        // connection. The doubled X-Probe header and the blanks around "two" test how the
        // responder records headers.
        JUDGE_VERIFY(Curl(CurlBase()
                          + QStringList{QStringLiteral("--header"), QStringLiteral("X-Probe: one"),
                                        QStringLiteral("--header"), QStringLiteral("X-Probe:  two "),
                                        QStringLiteral("--output"), out1, server.UrlText("/a?x=1&y=%41"),
                                        QStringLiteral("--output"), out2, server.UrlText("/b")}));
        JUDGE_VERIFY(Cmp(out1, want1));
        JUDGE_VERIFY(Cmp(out2, want2));
        QCOMPARE(server.Connections(), 1);
        const QList<TRecordedRequest> requests = server.Requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).Line, QByteArray("GET /a?x=1&y=%41 HTTP/1.1"));
        // The target is kept as sent: %41 must not be decoded to "A".
        QCOMPARE(requests.at(0).Target, QByteArray("/a?x=1&y=%41"));
        QCOMPARE(requests.at(1).Line, QByteArray("GET /b HTTP/1.1"));
        // Connections are numbered from 0, so the second request came over the first connection.
        QCOMPARE(requests.at(1).Connection, 0);
        QCOMPARE(requests.at(0).Values("x-probe"), (QList<QByteArray>{"one", "two"}));

        // The script is used up: the next request is told so.
        const QString out3 = mDir.filePath(QStringLiteral("ka3.bin"));
        // Exit code 22 shows that the answer was an HTTP error and not a dropped connection. The
        // request is still recorded, which brings the count to 3.
        QCOMPARE(Curl(CurlBase() + QStringList{QStringLiteral("--output"), out3, server.UrlText("/c")}).ExitCode, 22);
        QCOMPARE(server.RequestCount(), 3);
    }

    // Over TLS curl gets the body when it trusts the certificate and refuses
    // the handshake when it does not; the refused handshake is counted and
    // no request arrives.
    void tlsJudgedByCurl()
    {
        QSslConfiguration tls;
        QString certificate;
        QString error;
        QVERIFY2(httptest::MakeSelfSignedTls(mDir.path(), QStringLiteral("loopback"), QStringLiteral("127.0.0.1"), &tls,
                                             &certificate, &error),
                 qPrintable(error));
        const QByteArray body = Text(4000, 5);
        const QString want = mDir.filePath(QStringLiteral("tls.want"));
        QVERIFY(WriteFile(want, body));

        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Pieces({{body.left(10), 0}, {body.mid(10), 50}}, TExchange::TFraming::Chunked)},
                                tls));
        QVERIFY(server.UrlText().startsWith(QStringLiteral("https://")));
        const QString untrusted = mDir.filePath(QStringLiteral("tls_untrusted.bin"));
        // Without --cacert curl can't verify the self-signed certificate, and 60 is its exit code
        // for that.
        QCOMPARE(Curl(CurlBase() + QStringList{QStringLiteral("--output"), untrusted, server.UrlText("/t")}).ExitCode,
                 60);
        // The responder works in its own thread and may notice the broken handshake after curl has
        // already exited, hence the retrying compare.
        QTRY_COMPARE(server.FailedHandshakes(), 1);
        QCOMPARE(server.RequestCount(), 0);

        const QString out = mDir.filePath(QStringLiteral("tls.bin"));
        // The script holds a single exchange, so this download also proves that the refused
        // handshake didn't use it up.
        JUDGE_VERIFY(Curl(CurlBase() + QStringList{QStringLiteral("--cacert"), certificate, QStringLiteral("--output"),
                                                   out, server.UrlText("/t")}));
        JUDGE_VERIFY(Cmp(out, want));
        QCOMPARE(server.RequestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHttpResponder)

#include "tst_app_tools_httpresponder.moc"
