// A stand-in web browser for the search tests: records its arguments (one
// a line, after their count) in the file that TARNWELL_FAKE_BROWSER_RECORD
// names, and fetches its first argument as a browser would. The record is
// written whole at the end, so a test waits for the file.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QByteArray record = QByteArray::number(argc - 1) + '\n';
    for (int i = 1; i < argc; ++i)
        record += QByteArray(argv[i]) + '\n';
    if (argc >= 2) {
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl::fromEncoded(QByteArray(argv[1]), QUrl::StrictMode)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        record += "fetched " + QByteArray::number(int(reply->error())) + '\n';
        delete reply;
    }
    QSaveFile file(qEnvironmentVariable("TARNWELL_FAKE_BROWSER_RECORD"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(record);
    return file.commit() ? 0 : 1;
}
