#include "lunetta/tgeneralcontrol.h"

#include "lunetta/tcdripper.h"

#include "buildconfig/tarnwellbuildconfig.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// The host field of the client identity: the host of the project's web
// pages when the build names one (without its port), else "localhost".
QString ClientHost()
{
    const QString host = QString::fromUtf8(kTarnwellGuideHost).section(QLatin1Char(':'), 0, 0);
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

} // namespace

TGeneralControl::TGeneralControl(QString TOCFile, QString MetadataFile, QString ServerURL, QString ServerPort,
                                 QObject* parent)
    : QObject(parent),
      mTOCFile(std::move(TOCFile)),
      mMetadataFile(std::move(MetadataFile)),
      mServerURL(std::move(ServerURL)),
      mServerPort(std::move(ServerPort))
{
    mFrameOffsets.clear();
    // Ends below leave the constructor at once; only the code is recorded.
    struct TConstructionEnd
    {
        bool& Constructing;
        ~TConstructionEnd() { Constructing = false; }
    } constructionEnd{mConstructing};

    // The disc is read once, here; the ripper and its drive are gone when
    // the constructor returns.
    TCDRipper ripper;
    TCDRipper::TParams params;
    if (!ripper.Create(params)) {
        LogMessage(QStringLiteral("Error of TOC initializing"));
        End(1);
        return;
    }
    if (!ripper.ReadTOCofCD(mTOCFile)) {
        LogMessage(QStringLiteral("Error of TOC getting"));
        End(1);
        return;
    }

    LogMessage(QStringLiteral("Beg filling tracks"));
    mFrameOffsets.clear();
    const QList<TCDSessionDesc>& sessions = ripper.Sessions();
    const QList<TCDTrackDesc>& tracks = ripper.Tracks();
    if (sessions.isEmpty() || tracks.isEmpty()) {
        LogMessage(QStringLiteral("No TOC content. Sessions:") + QString::number(sessions.size())
                   + QStringLiteral(" Tracks:") + QString::number(tracks.size()));
        End(1);
        return;
    }
    // Offsets count from the start of the disc, 150 frames (2 s) before
    // sector 0 of the program area.
    for (int i = 0; i < tracks.size(); ++i) {
        const int offset = tracks.at(i).FirstSector + 150;
        mFrameOffsets.append(offset);
        LogMessage(QStringLiteral("Track #") + QString::number(i + 1) + QLatin1Char(':') + QString::number(offset));
    }
    mFrameOffsets.append(sessions.first().LeadOut + 150);
    mFirstTrack = 1;
    mLastTrack = int(tracks.size());

    LogMessage(QStringLiteral("End filling tracks"));
    LogMessage(QStringLiteral("Lunetta signal-slots"));
    connect(&mDownloadFile, qOverload<bool, QByteArray>(&TDownloadFile::DownloadFinished), this,
            &TGeneralControl::onDownloadFinished);
    connect(&mDownloadFile, &TDownloadFile::DownloadProgress, this, &TGeneralControl::onDownloadProgress);
    connect(&mDownloadFile, &TDownloadFile::ErrorAppear, this, &TGeneralControl::onDownloadErrorAppear);
    LogMessage(QStringLiteral("Lunetta signal-slots end"));

    mClientName = QStringLiteral("Lunetta");
    mClientHost = ClientHost();
    mClientVersion = QStringLiteral("1.0");
    // Used as given: no slash is added or removed.
    mServer = mServerURL;
    if (!mServerPort.isEmpty())
        mServer += QLatin1Char(':') + mServerPort;

    mStage = 0;
    const QString url = mServer + QStringLiteral("/~cddb/cddb.cgi?cmd=discid") + DiscData() + QStringLiteral("&hello=")
                        + Hello() + QStringLiteral("&proto=6");
    LogMessage(QStringLiteral("Lunetta request 1"));
    LogMessage(QStringLiteral("Attempt request (") + url + QLatin1Char(')'));
    if (!StartRequest(url)) {
        LogMessage(QStringLiteral("Error start request 1 (") + url + QLatin1Char(')'));
        End(1);
        return;
    }
    LogMessage(QStringLiteral("Request 1 started (") + url + QLatin1Char(')'));

    mBusyMutex.lock();
    mBusyHeld = true;
}

TGeneralControl::~TGeneralControl()
{
    // The transfer ends and its waiting thread is joined before anything
    // else goes. Destroyed during an open exchange, the busy lock is still
    // this object's own: released first, it cannot be waited for.
    mDownloadFile.disconnect(this);
    mDownloadFile.Destroy();
    ReleaseBusy();
    mBusyMutex.lock();
    mBusyMutex.unlock();
}

void TGeneralControl::LogMessage(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void TGeneralControl::End(int code)
{
    if (mExitCode >= 0)
        return;
    mExitCode = code;
    // Nothing of the transfer under way reaches this object any more. The
    // worker itself is stopped by the destructor, after the loop: an end
    // inside the reply's own error report must not abort that reply.
    mDownloadFile.disconnect(this);
    ReleaseBusy();
    if (!mConstructing)
        QCoreApplication::exit(code);
}

void TGeneralControl::ReleaseBusy()
{
    if (!mBusyHeld)
        return;
    mBusyHeld = false;
    mBusyMutex.unlock();
}

QString TGeneralControl::DiscData() const
{
    QString data = QLatin1Char('+') + QString::number(mLastTrack - mFirstTrack + 1);
    for (int i = 0; i + 1 < mFrameOffsets.size(); ++i)
        data += QLatin1Char('+') + QString::number(mFrameOffsets.at(i));
    // Offsets are never negative, so integer division truncates toward zero.
    data += QLatin1Char('+') + QString::number(mFrameOffsets.last() / 75);
    return data;
}

QString TGeneralControl::Hello() const
{
    return QStringList{mClientName, mClientHost, mClientName, mClientVersion}.join(QLatin1Char('+'));
}

bool TGeneralControl::StartRequest(const QString& url)
{
    TDownloadFile::TParams params;
    params.URL = url;
    return mDownloadFile.Create(params);
}

void TGeneralControl::onDownloadProgress(qint64, qint64)
{
}

bool TGeneralControl::ReadRefused() const
{
    const TDownloadFile::TRefusal refusal = mDownloadFile.Refusal();
    return mStage == 2 && refusal != TDownloadFile::TRefusal::None && refusal != TDownloadFile::TRefusal::Network;
}

void TGeneralControl::onDownloadErrorAppear(QString Error)
{
    // A read reply refused for what it brought leaves no file, and the next
    // entry is read all the same (onDownloadFinished); what the network
    // refused ends the run.
    if (ReadRefused()) {
        LogMessage(Error);
        return;
    }
    LogMessage(QStringLiteral("Error: ") + Error);
    End(1);
}
