// The process-wide network access manager lives inside the application
// object's life: a scope made after the application creates it in the
// application's thread and deletes it before the application goes. Its own
// main, since the order around the application object is the point.
// Exit code 0 when every check holds; each failure prints its reason.

#include "platform/net/networkaccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

int gFailures = 0;
QStringList gWarnings;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++gFailures;
    } else {
        std::fprintf(stdout, "PASS: %s\n", what);
    }
}

void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        gWarnings << message;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(CollectWarnings);
    {
        TNetworkAccessScope early;
        Check(!early.IsOwner() && gNetworkAccessManager == nullptr,
              "no manager before the application object");
        Check(gWarnings.size() == 1 && gWarnings[0].contains(QStringLiteral("application object")),
              "the refusal is said");
    }
    gWarnings.clear();

    QPointer<QNetworkAccessManager> seen;
    {
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        {
            TNetworkAccessScope scope;
            Check(scope.IsOwner() && gNetworkAccessManager != nullptr, "the scope creates the manager");
            Check(gNetworkAccessManager->thread() == app->thread(), "the manager lives in the application's thread");
            seen = gNetworkAccessManager;
            {
                TNetworkAccessScope second;
                Check(!second.IsOwner() && gNetworkAccessManager == seen.data(),
                      "a second scope leaves the first one's manager alone");
            }
            Check(!seen.isNull() && gNetworkAccessManager == seen.data(),
                  "the manager survives the second scope");
            Check(gWarnings.size() == 1, "the second scope says why it creates nothing");
        }
        Check(seen.isNull() && gNetworkAccessManager == nullptr,
              "the manager is deleted when the scope ends, before the application object");
        Check(QCoreApplication::instance() == app.get(), "the application object is still there");
    }
    Check(QCoreApplication::instance() == nullptr, "the application object is gone last");
    qInstallMessageHandler(nullptr);
    return gFailures == 0 ? 0 : 1;
}
