#include "app/window/mainwindow.h"

#include "app/window/guidelinks.h"
#include "containers/tlogfilemltthread.h"
#include "engine/tconvthread.h"
#include "platform/nativeshortcuts.h"
#include "ui_mainwindow.h"

#include <QEvent>
#include <QMutexLocker>

#include <iterator>

QString MainWindow::mCachPathStatic;
QString MainWindow::mDataLocationPathStatic;
QString MainWindow::mOutAsInputText;

namespace {

// The ID3v1 genre names by genre number, 0 to 79, spelled as in that table.
const char* const kId3v1Genres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock"};
static_assert(std::size(kId3v1Genres) == 80, "ID3v1 names genres 0 to 79");

QStringList Id3v1Genres()
{
    QStringList genres;
    genres.reserve(int(std::size(kId3v1Genres)));
    for (const char* genre : kId3v1Genres)
        genres.append(QString::fromLatin1(genre));
    return genres;
}

QString RateText(int hertz, const QString& hzText)
{
    return QString::number(hertz) + hzText;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , mHzText(tr(" Hz               "))
    , mMHzText(tr("MHz"))
    , mParametersTabName(tr("Parameters"))
    , mLevelsTabName(tr("Levels"))
    , mInfoTabName(tr("Your Info"))
    , mTargetPeakText(tr("Target peak level, dB"))
    , mTargetAverageText(tr("Target average level, dB"))
    , mMsgCancelledByUser(tr("Cancelled by user"))
    , mDropPictureText(tr("Drop picture here"))
    , mRateText44100(RateText(44100, mHzText))
    , mRateText48000(RateText(48000, mHzText))
    , mRateText88200(RateText(88200, mHzText))
    , mRateText96000(RateText(96000, mHzText))
    , mRateText176400(RateText(176400, mHzText))
    , mRateText192000(RateText(192000, mHzText))
    , mRateText352800(RateText(352800, mHzText))
    , mRateText384000(RateText(384000, mHzText))
    , mRateText705600(RateText(705600, mHzText))
    , mRateText768000(RateText(768000, mHzText))
    , mRateText1411200(RateText(1411200, mHzText))
    , mRateText1536000(RateText(1536000, mHzText))
    , mRateTextD64(tr("D64 (2.8 ") + mMHzText + QStringLiteral(")    "))
    , mRateTextD128(tr("D128 (5.6 ") + mMHzText + QStringLiteral(")    "))
    , mRateTextD256(tr("D256 (11.3 ") + mMHzText + QStringLiteral(")    "))
    , mRateTextD512(tr("D512 (22.6 ") + mMHzText + QStringLiteral(")    "))
    , mRateTextD1024(tr("D1024 (45.2 ") + mMHzText + QStringLiteral(")    "))
    , mDefaultSkinFile(QStringLiteral(":/new/prefix1/styles/style al.qss"))
    , mGenres(Id3v1Genres())
    , mFileNameCustomText(tr("Custom"))
    , mFileNameTrkText(tr("Trk#-name"))
    , mFileNameAllTrkText(tr("All trk#-name"))
    , mTrackCustomText(tr("Custom"))
    , mTrackAsFileText(tr("As file name"))
    , mTrackAllFileText(tr("All file name"))
    , mCommonCustomText(tr("Custom"))
    , mForAllText(tr("For all"))
    , mOutputVolumeText(tr("Output file volume, dB"))
{
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    // The form names its shortcuts and guide pages as designed; this system
    // reads them with its own modifiers and the build's guide host.
    ApplyNativeShortcuts(this);
    ApplyGuideLinks(this);
    gGeneralLog.WriteMessDate(QStringLiteral("UI initialized"));
    CreateStatusLabels();
}

MainWindow::~MainWindow()
{
    {
        QMutexLocker lock(&mLogMutex);
        // With DebugLog every line is in the file already.
        if (!mLogBuffer.isEmpty() && !mSettings.DebugLog)
            gGeneralLog.WriteMess(mLogBuffer.join(QString()));
        mLogBuffer.clear();
    }
    delete ui;
    ui = nullptr;
}

bool MainWindow::event(QEvent* event)
{
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
