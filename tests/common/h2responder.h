#pragma once

// TH2Responder: an https server on 127.0.0.1 that offers HTTP/2 and
// HTTP/1.1 by ALPN (python3-h2 behind tests/common/h2responder.py) and
// answers each path by a route, in whichever protocol the client chose: a
// status, a body with or without its length, and optionally the body cut
// after some bytes, over HTTP/2 by a reset of its stream (with an HTTP/2
// error code), over HTTP/1.1 by a reset of the connection. It records the
// protocol of every request, so a test sees which one the client spoke.
//
// The server runs as a child process with Debian's Python (TARNWELL_PYTHON)
// and ends with the responder.
//
//   TH2Responder server;
//   QVERIFY2(server.Start({route}, certificatePath, &error), qPrintable(error));
//   ... GET server.UrlText("/file") ...
//   server.Requests() == QStringList{"http/1.1 /file identity"}

#include "httpresponder.h"
#include "judges.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace httptest {

struct TH2Route
{
    QByteArray Path;
    int Status = 200;
    QByteArray Body;
    bool Length = true;  // a content-length is sent; over HTTP/1.1 without it the body is chunked
    int Cut = -1;        // >= 0: only this many bytes of the body, then the reset
    int ResetCode = 2;   // the HTTP/2 error code of the stream's reset (2 INTERNAL_ERROR, 8 CANCEL)
    THeaderList Headers; // sent after the length, as given (names in lower case over HTTP/2)
};

// The HTTP/2 error codes a test resets streams with.
constexpr int kH2InternalError = 0x2;
constexpr int kH2Cancel = 0x8;

class TH2Responder
{
public:
    TH2Responder() = default;
    TH2Responder(const TH2Responder&) = delete;
    TH2Responder& operator=(const TH2Responder&) = delete;
    ~TH2Responder()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        // Its end of stdin tells the server to stop.
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(20000)) {
            mProcess.kill();
            mProcess.waitForFinished(20000);
        }
    }

    // Serves `routes` over TLS with the certificate at `certificatePath` and
    // its key beside it, as MakeSelfSignedTls writes them ("<name>.cert.pem",
    // "<name>.key.pem"). False, with the reason in *error, when the server
    // does not come up.
    bool Start(const QList<TH2Route>& routes, const QString& certificatePath, QString* error)
    {
        if (!mFolder.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        QJsonObject table;
        for (int i = 0; i < routes.size(); ++i) {
            const TH2Route& route = routes.at(i);
            const QString bodyPath = mFolder.filePath(QStringLiteral("body%1.bin").arg(i));
            QFile body(bodyPath);
            if (!body.open(QIODevice::WriteOnly) || body.write(route.Body) != route.Body.size()) {
                *error = QStringLiteral("cannot write ") + bodyPath;
                return false;
            }
            QJsonArray headers;
            for (const auto& header : route.Headers)
                headers.append(QJsonArray{QString::fromLatin1(header.first), QString::fromLatin1(header.second)});
            table.insert(QString::fromLatin1(route.Path),
                         QJsonObject{{QStringLiteral("status"), route.Status},
                                     {QStringLiteral("body"), bodyPath},
                                     {QStringLiteral("length"), route.Length},
                                     {QStringLiteral("cut"), route.Cut},
                                     {QStringLiteral("reset_code"), route.ResetCode},
                                     {QStringLiteral("headers"), headers}});
        }
        const QString routesPath = mFolder.filePath(QStringLiteral("routes.json"));
        QFile routesFile(routesPath);
        if (!routesFile.open(QIODevice::WriteOnly)
            || routesFile.write(QJsonDocument(table).toJson()) <= 0) {
            *error = QStringLiteral("cannot write ") + routesPath;
            return false;
        }
        routesFile.close();
        QString keyPath = certificatePath;
        keyPath.replace(QStringLiteral(".cert.pem"), QStringLiteral(".key.pem"));
        mProcess.setProgram(judges::Python());
        mProcess.setArguments(
            {judges::SourcePath(QStringLiteral("tests/common/h2responder.py")), certificatePath, keyPath, routesPath});
        mProcess.start();
        if (!mProcess.waitForStarted(30000)) {
            *error = QStringLiteral("the HTTP/2 server does not start: ") + mProcess.errorString();
            return false;
        }
        // Its first line, once it listens.
        while (!mProcess.canReadLine()) {
            if (!mProcess.waitForReadyRead(60000)) {
                *error = QStringLiteral("the HTTP/2 server ended or said nothing: ")
                         + QString::fromLocal8Bit(mProcess.readAllStandardError());
                return false;
            }
        }
        const QByteArray line = mProcess.readLine().trimmed();
        bool ok = false;
        mPort = line.startsWith("PORT ") ? line.mid(5).toUShort(&ok) : 0;
        if (!ok) {
            *error = QStringLiteral("the HTTP/2 server said ") + QString::fromLatin1(line);
            return false;
        }
        return true;
    }

    quint16 Port() const { return mPort; }
    QString UrlText(const QString& path) const
    {
        return QStringLiteral("https://127.0.0.1:%1").arg(mPort) + path;
    }

    // Every request so far, in order: "<protocol> <path> <accept-encoding>",
    // the protocol "h2" or "http/1.1", "-" for no Accept-Encoding. The server
    // writes each before it answers, so a finished download's is here.
    QStringList Requests()
    {
        while (mProcess.waitForReadyRead(0)) {
        }
        while (mProcess.canReadLine()) {
            const QByteArray line = mProcess.readLine().trimmed();
            if (line.startsWith("REQUEST "))
                mRequests << QString::fromLatin1(line.mid(8));
        }
        return mRequests;
    }

private:
    QTemporaryDir mFolder;
    QProcess mProcess;
    quint16 mPort = 0;
    QStringList mRequests;
};

} // namespace httptest
