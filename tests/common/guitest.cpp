#include "guitest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Messages that point at a fault in our code. They fail the test even if a
// pattern of the allowlist matched them.
const QRegularExpression& NeverAllowed()
{
    static const QRegularExpression pattern(QStringLiteral(
        "QObject::connect"             // failed or ambiguous connections
        "|QObject::disconnect"
        "|connectSlotsByName"          // an on_<name>_<signal> slot without its object or signal
        "|Cannot queue arguments"      // queued signal with an unregistered type
        "|[Ss]tyle ?[Ss]heet"          // style sheets that do not parse
        "|Could not parse"
        "|QThread"                     // threads destroyed running, waited on themselves
        "|another thread|different thread|moveToThread"
        "|Timers cannot"));
    return pattern;
}

// Platform-plugin notices that say nothing about our code. Each entry:
// category (empty: the plain qWarning category "default") and message.
struct TAllowed
{
    const char* category;
    const char* pattern;
};
const TAllowed kAllowed[] = {
    // The offscreen plugin has no window manager to hand size hints to.
    {"default", "^This plugin does not support propagateSizeHints\\(\\)$"},
    // Nor one that could raise a window or grab the keyboard for a popup.
    {"default", "^This plugin does not support raise\\(\\)$"},
    {"default", "^This plugin does not support grabbing the keyboard$"},
};

QMutex gGuardMutex;
QtMessageHandler gQTestHandler = nullptr;
std::atomic<int> gStrayMessages{0};
int gStrayAtFinish = 0;

bool IsFailure(QtMsgType type)
{
    return type == QtWarningMsg || type == QtCriticalMsg;
}

QString CategoryOf(const QMessageLogContext& context)
{
    return QString::fromUtf8(context.category ? context.category : "default");
}

// Before and after the tests (and between them, while Qt Test does not
// listen): every failing message counts against the run.
void OutsideHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString category = CategoryOf(context);
    const QByteArray text = message.toLocal8Bit();
    if (IsFailure(type) && !IsAllowedQtMessage(category, message)) {
        ++gStrayMessages;
        std::fprintf(stderr, "FAIL!  : Qt message outside any test function [%s]: %s\n",
                     category.toLocal8Bit().constData(), text.constData());
    } else {
        std::fprintf(stderr, "%s\n", text.constData());
    }
    if (type == QtFatalMsg)
        std::abort();
}

// During the tests: Qt Test's own handler keeps the say on expected
// messages (QTest::ignoreMessage); a warning it does not expect fails the
// test function through QTest::failOnWarning, registered just in time.
void GuardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    thread_local bool inside = false;
    if (inside || !gQTestHandler) {
        OutsideHandler(type, context, message);
        return;
    }
    inside = true;
    const bool allowed = !IsFailure(type) || IsAllowedQtMessage(CategoryOf(context), message);
    {
        QMutexLocker lock(&gGuardMutex);
        if (!allowed && type == QtWarningMsg) {
            QTest::failOnWarning(QRegularExpression(
                QRegularExpression::anchoredPattern(QRegularExpression::escape(message)),
                QRegularExpression::DotMatchesEverythingOption));
        }
        gQTestHandler(type, context, message);
        // Qt Test only fails on warnings; a critical message fails here.
        if (!allowed && type == QtCriticalMsg) {
            const QByteArray failure = "Qt critical message: " + message.toLocal8Bit();
            if (QTest::currentTestFunction())
                QTest::qFail(failure.constData(), context.file ? context.file : __FILE__,
                             context.file ? context.line : __LINE__);
            else
                ++gStrayMessages;
        }
    }
    inside = false;
}

void SetEnv(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}

} // namespace

bool IsAllowedQtMessage(const QString& category, const QString& message)
{
    if (message.contains(NeverAllowed()))
        return false;
    for (const TAllowed& allowed : kAllowed) {
        if (category != QLatin1String(allowed.category))
            continue;
        const QRegularExpression pattern(QString::fromUtf8(allowed.pattern));
        if (message.contains(pattern))
            return true;
    }
    return false;
}

QString WithoutMnemonic(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            shown += text[i];
        else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
            shown += text[++i];
    }
    return shown;
}

TGuiTestEnvironment::TGuiTestEnvironment()
    : mRoot(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarnwell-guitest-XXXXXX")))
{
    if (!mRoot->isValid()) {
        std::fprintf(stderr, "FAIL!  : cannot create the private test folder: %s\n",
                     mRoot->errorString().toLocal8Bit().constData());
        std::exit(1);
    }
    const QDir root(mRoot->path());
    const struct
    {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& folder : folders) {
        const QString path = root.filePath(QString::fromLatin1(folder.folder));
        if (!QDir().mkpath(path)
            || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ExeOwner)) {
            std::fprintf(stderr, "FAIL!  : cannot create %s\n", path.toLocal8Bit().constData());
            std::exit(1);
        }
        SetEnv(folder.variable, path);
    }
    // The window's store as after a start whose first-run question was
    // answered (news on), so that a window's first show asks nothing; a
    // test of that question empties it.
    {
        const QString store = root.filePath(QStringLiteral("home/.config/brisken/Tarnwell.conf"));
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile file(store);
        if (!file.open(QIODevice::WriteOnly) || file.write("[Main%20Settings]\nCheckInfo=1\n") < 0) {
            std::fprintf(stderr, "FAIL!  : cannot seed %s\n", store.toLocal8Bit().constData());
            std::exit(1);
        }
    }
    // A path in the private runtime folder where no bus listens: D-Bus
    // clients fail at once instead of starting or reaching a session bus.
    SetEnv("DBUS_SESSION_BUS_ADDRESS",
           QStringLiteral("unix:path=") + root.filePath(QStringLiteral("runtime/no-session-bus")));
    // Nothing of the desktop the tests were started from: no session
    // manager, no desktop theme or style, no input method.
    for (const char* name : {"SESSION_MANAGER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "XDG_SESSION_DESKTOP", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
                             "QT_IM_MODULE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        qunsetenv(name);
    // A scale a test run asks for on purpose (the screenshots at scale 2).
    if (const QByteArray scale = qgetenv("TARNWELL_TEST_SCALE_FACTOR"); !scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    qInstallMessageHandler(OutsideHandler);
}

TGuiTestEnvironment::~TGuiTestEnvironment()
{
    qInstallMessageHandler(nullptr);
    mRoot.reset();
    // Messages while the application object went away: the exit code is
    // already on its way, so leave with a failure here.
    if (gStrayMessages.load() > gStrayAtFinish) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(1);
    }
}

QString TGuiTestEnvironment::Root() const
{
    return mRoot->path();
}

int RunGuiTest(QObject* test, int argc, char** argv)
{
    QTest::qInit(test, argc, argv);
    // qInit has installed Qt Test's handler; the guard goes in front of it.
    {
        QMutexLocker lock(&gGuardMutex);
        gQTestHandler = qInstallMessageHandler(GuardHandler);
    }
    const int result = QTest::qRun();
    {
        QMutexLocker lock(&gGuardMutex);
        qInstallMessageHandler(gQTestHandler);
        gQTestHandler = nullptr;
    }
    QTest::qCleanup();
    return result;
}

int FinishGuiTest(int result)
{
    gStrayAtFinish = gStrayMessages.load();
    if (gStrayAtFinish > 0) {
        std::fprintf(stderr, "FAIL!  : %d Qt message(s) outside test functions\n", gStrayAtFinish);
        return result != 0 ? result : 1;
    }
    return result;
}
