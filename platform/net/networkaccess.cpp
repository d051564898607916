/*
 * Creates the shared network manager for the application's thread and notes in mOwner which scope
 * has to delete it.
 */
#include "platform/net/networkaccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>
#include <QtGlobal>

QNetworkAccessManager* gNetworkAccessManager = nullptr;

TNetworkAccessScope::TNetworkAccessScope()
{
    if (!QCoreApplication::instance()) {
        qWarning("The network access manager needs the application object: no network access");
        return;
    }
    if (gNetworkAccessManager) {
        qWarning("The network access manager exists already");
        return;
    }
    // In the application's thread, whoever makes the scope.
    gNetworkAccessManager = new QNetworkAccessManager();
    gNetworkAccessManager->moveToThread(QCoreApplication::instance()->thread());
    mOwner = true;
}

TNetworkAccessScope::~TNetworkAccessScope()
{
    // A scope that created nothing must leave another scope's manager alone.
    if (!mOwner)
        return;
    delete gNetworkAccessManager;
    // Later readers find null, not a dangling pointer.
    gNetworkAccessManager = nullptr;
}
