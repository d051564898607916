#pragma once

// The process-wide network access manager that the window's download worker
// and updater share. A static manager would be destroyed after the
// application object, which its sockets and its thread's event dispatcher
// belong to; so the manager lives exactly as long as a
// TNetworkAccessScope that the program start makes right after the
// application object and ends before it.

class QNetworkAccessManager;

// Null outside the scope.
extern QNetworkAccessManager* gNetworkAccessManager;

class TNetworkAccessScope
{
public:
    // Creates gNetworkAccessManager in the application's thread. Without an
    // application object, or while another scope holds the manager, it
    // creates nothing and says why on the message handler.
    TNetworkAccessScope();
    // Deletes the manager it created and sets gNetworkAccessManager to null.
    ~TNetworkAccessScope();
    TNetworkAccessScope(const TNetworkAccessScope&) = delete;
    TNetworkAccessScope& operator=(const TNetworkAccessScope&) = delete;

    // True when this scope created the manager.
    bool IsOwner() const { return mOwner; }

private:
    bool mOwner = false;
};
