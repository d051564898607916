#pragma once

// The download scripts that both the responder's own test (judged by curl)
// and the download worker's test run, so the worker is measured only on
// exchanges that an outside client reads the same way.

#include "httpresponder.h"
#include "judges.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QStringList>

namespace downloadtest {

using httptest::TBodyPiece;
using httptest::TExchange;
using httptest::TScript;

// Transfers that stay silent longer than this fail: the worker's test sets
// TARNWELL_NET_TIMEOUT_MS to it where the time-out itself is tested, curl
// gets a --max-time above it.
const int kTimeoutMs = 1500;
// The worker's time-out everywhere else: a loaded machine cannot reach it,
// so a transfer that the server's close ends is judged by that close.
const int kLongTimeoutMs = 120000;

struct TDownloadCase
{
    QString Name;
    TScript Script;
    QString Path;             // the request path on the responder
    bool Success = false;
    QByteArray Bytes;         // the file as a client must store it when Success
    // The network error the worker reports, NoError for none.
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
    int Requests = 1;         // GET requests the responder sees
    int Redirects = 0;        // redirects followed
    int CurlExit = 0;         // curl --fail --location's exit code
    QStringList CurlOptions;  // beyond --fail --silent --location --max-time
    // Where the worker refuses by a rule of its own rather than with the
    // network layer's code: its reason (the window's adds " for <address>")
    // and the rule's name (TDownloadFile::TRefusal).
    QString WorkerReason;
    QString WorkerRefusal;
    // The row is about the transfer time-out: the worker runs with kTimeoutMs
    // (every other row with kLongTimeoutMs).
    bool TimeoutTested = false;
};

// Binary bytes 0..255, repeated, with the text of a moved-permanently status
// line inside them.
inline QByteArray BinaryWithMovedText()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.append(char(i & 0xff));
    bytes.insert(1234, "HTTP/1.1 301 Moved Permanently\r\n");
    return bytes;
}

// A 301 as nginx sends it: an HTML page of its own, with its own length.
inline TExchange MovedWithPage(const QByteArray& location)
{
    TExchange moved = TExchange::WithStatus(
        301, "<html>\r\n<head><title>301 Moved Permanently</title></head>\r\n<body>\r\n"
             "<center><h1>301 Moved Permanently</h1></center>\r\n<hr><center>nginx</center>\r\n"
             "</body>\r\n</html>\r\n");
    moved.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    moved.Headers.append(qMakePair(QByteArray("Location"), location));
    return moved;
}

inline QByteArray Text(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (seed + i * 7) % 26);
    return bytes;
}

// gzip's own encoding of `bytes` (empty when gzip fails).
inline QByteArray Gzip(const QByteArray& bytes)
{
    const judges::TRun run =
        judges::Run(QStringLiteral("gzip"), {QStringLiteral("-n"), QStringLiteral("-c")}, judges::TOptions().Feed(bytes));
    return run ? run.Out : QByteArray();
}

// cmp's verdict on two files (JUDGE_VERIFY it): the same bytes.
inline judges::TRun Cmp(const QString& a, const QString& b)
{
    return judges::Run(QStringLiteral("cmp"), {a, b});
}

// sha256sum's digest of the file, lower-case hex (the failure in angle
// brackets when sha256sum fails).
inline QString Sha256Sum(const QString& path)
{
    const judges::TRun run = judges::Run(QStringLiteral("sha256sum"), {QStringLiteral("--"), path});
    return run ? QString::fromLatin1(run.Out.left(run.Out.indexOf(' '))) : run.Text();
}

// One run of curl; its ExitCode is -1 when it did not run to its end.
inline judges::TRun Curl(const QStringList& args)
{
    return judges::Run(QStringLiteral("curl"), args);
}

inline QList<TDownloadCase> DownloadCases()
{
    QList<TDownloadCase> cases;
    const QByteArray body = Text(5000, 3);
    const QString path = QStringLiteral("/files/archive.bin");
    auto add = [&](const QString& name, const TScript& script, bool success, const QByteArray& bytes,
                   QNetworkReply::NetworkError error, int curlExit) {
        TDownloadCase c;
        c.Name = name;
        c.Script = script;
        c.Path = path;
        c.Success = success;
        c.Bytes = bytes;
        c.Error = error;
        c.CurlExit = curlExit;
        cases.append(c);
        return &cases.last();
    };
    using F = TExchange::TFraming;
    const QList<TBodyPiece> pieces{{body.left(1000), 0}, {body.mid(1000, 3000), 100}, {body.mid(4000), 50}};

    add(QStringLiteral("200 with length"), {TExchange::Ok(body)}, true, body, QNetworkReply::NoError, 0);
    add(QStringLiteral("chunked"), {TExchange::Pieces(pieces, F::Chunked)}, true, body, QNetworkReply::NoError, 0);
    add(QStringLiteral("close-delimited"), {TExchange::Pieces(pieces, F::CloseDelimited)}, true, body,
        QNetworkReply::NoError, 0);
    add(QStringLiteral("binary holding 301 Moved Permanently"), {TExchange::Ok(BinaryWithMovedText())}, true,
        BinaryWithMovedText(), QNetworkReply::NoError, 0);
    // Each gap is shorter than the timeout, the whole transfer longer.
    const QList<TBodyPiece> slow{{body.left(1000), 0},
                                 {body.mid(1000, 1000), kTimeoutMs / 2},
                                 {body.mid(2000, 1000), kTimeoutMs / 2},
                                 {body.mid(3000), kTimeoutMs / 2}};
    add(QStringLiteral("slow pieces, no gap as long as the timeout"), {TExchange::Pieces(slow)}, true, body,
        QNetworkReply::NoError, 0)
        ->TimeoutTested = true;
    TDownloadCase* moved = add(QStringLiteral("301 then 200"),
                               {TExchange::Redirect(301, "/files/moved.bin"), TExchange::Ok(body)}, true, body,
                               QNetworkReply::NoError, 0);
    moved->Requests = 2;
    moved->Redirects = 1;
    TDownloadCase* movedWithPage =
        add(QStringLiteral("301 with a page of its own, then 200"),
            {MovedWithPage("/files/moved.bin"), TExchange::Ok(Text(50000, 4))}, true, Text(50000, 4),
            QNetworkReply::NoError, 0);
    movedWithPage->Requests = 2;
    movedWithPage->Redirects = 1;
    TDownloadCase* movedThenShort =
        add(QStringLiteral("301 with a page, then length larger than sent, then close"),
            {MovedWithPage("/files/moved.bin"), TExchange::CloseEarly(body.left(2000), 5000)}, false, QByteArray(),
            QNetworkReply::RemoteHostClosedError, 18);
    movedThenShort->Requests = 2;
    movedThenShort->Redirects = 1;
    movedThenShort->WorkerReason = QStringLiteral("Length mismatch: received 2000 of 5000 bytes");
    movedThenShort->WorkerRefusal = QStringLiteral("Length");
    // Sent compressed though the request did not ask for it: curl, which
    // asks, decodes it; the worker asks for no coding and refuses it.
    TExchange gzipped = TExchange::Ok(Gzip(body));
    gzipped.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    TDownloadCase* compressed =
        add(QStringLiteral("gzip content encoding"), {gzipped}, true, body, QNetworkReply::NoError, 0);
    compressed->CurlOptions = QStringList{QStringLiteral("--compressed")};
    compressed->WorkerReason = QStringLiteral("Unrequested content encoding (gzip)");
    compressed->WorkerRefusal = QStringLiteral("Encoding");
    add(QStringLiteral("404"), {TExchange::WithStatus(404, "no such file\n")}, false, QByteArray(),
        QNetworkReply::ContentNotFoundError, 22);
    add(QStringLiteral("500"), {TExchange::WithStatus(500, "broken\n")}, false, QByteArray(),
        QNetworkReply::InternalServerError, 22);
    TDownloadCase* cutShort =
        add(QStringLiteral("length larger than sent, then close"), {TExchange::CloseEarly(body.left(2000), 5000)},
            false, QByteArray(), QNetworkReply::RemoteHostClosedError, 18);
    cutShort->WorkerReason = QStringLiteral("Length mismatch: received 2000 of 5000 bytes");
    cutShort->WorkerRefusal = QStringLiteral("Length");
    add(QStringLiteral("silent server"), {TExchange::Silent()}, false, QByteArray(),
        QNetworkReply::OperationCanceledError, 28)
        ->TimeoutTested = true;
    TDownloadCase* refused = add(QStringLiteral("closed port"), {TExchange::Refuse()}, false, QByteArray(),
                                 QNetworkReply::ConnectionRefusedError, 7);
    refused->Requests = 0;
    return cases;
}

} // namespace downloadtest
