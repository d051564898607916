// The CD metadata tool's process entry: banner, argument checks, then the
// controller on a console event loop. Every end returns its code from here.

#include "lunetta/tcdripper.h"
#include "lunetta/tgeneralcontrol.h"

#include "buildconfig/tarnwellbuildconfig.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

const char kToolVersion[] = "2.0.2";

// Goes through the controller's own static writer, which flushes after each line, so these lines
// and the controller's reach stdout in the order they are written.
void Print(const QString& text)
{
    TGeneralControl::LogMessage(text);
}

// `label` must end with the opening quote, since only the closing one is added here. The test is
// on the folder that holds `path`: "c:/audio%num%.cddb" passes when "c:/" exists, with no such
// file needed.
bool CheckFolder(const QString& label, const QString& path)
{
    const bool exists = LunettaFolderOfPathExists(path);
    Print(label + path + QStringLiteral("' ") + (exists ? QStringLiteral("exists") : QStringLiteral("don't exist")));
    return exists;
}

} // namespace

int main(int argc, char** argv)
{
    std::fflush(stdout);
    Print(QStringLiteral("CD Database metadata reader v.") + QLatin1String(kToolVersion));
    Print(QStringLiteral("Qt version: ") + QString::number(QT_VERSION_MAJOR) + QLatin1Char('.')
          + QString::number(QT_VERSION_MINOR) + QLatin1Char('.') + QString::number(QT_VERSION_PATCH));

    QStringList args;
    // Starts at 1 to skip the program name, so args.at(0) is the TOC path and args.at(1) the
    // metadata path.
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));

    const QString builtInServer = QString::fromUtf8(kTarnwellCddbServer);
    if (args.size() < 2) {
        Print(QStringLiteral("Few input parameters"));
        Print(QStringLiteral("Using: "));
        Print(QStringLiteral("Lunetta tocfile metadatafile [cddbserver-adress-url] [cddbserver-port]"));
        Print(QStringLiteral("metadatafile example: c:/audio%num%.cddb, where %num% will replaced to numbers since 0 "
                             "for several database entries."));
        Print(QStringLiteral("default [cddbserver-adress-url] ") + builtInServer);
        Print(QStringLiteral("default [cddbserver-port]"));
        return 1;
    }
    if (!CheckFolder(QStringLiteral("TOC file path '"), args.at(0)))
        return 1;
    if (!CheckFolder(QStringLiteral("Temp file path '"), args.at(1)))
        return 1;

    // The build names no server unless it is configured with one.
    const QString server = args.size() > 2 ? args.at(2) : builtInServer;
    // An empty port makes the controller use the server text without a ":port" suffix.
    const QString port = args.size() > 3 ? args.at(3) : QString();
    if (server.isEmpty()) {
        Print(QStringLiteral("Error: no CDDB server given"));
        return 1;
    }

    Print(QStringLiteral("Application Lunetta Launched"));
    QCoreApplication app(argc, argv);
    TGeneralControl control(args.at(0), args.at(1), server, port);
    // An end inside the constructor only records its code and never calls exit, so the loop must
    // not be started after it: nothing would be left to stop it.
    if (control.ExitCode() >= 0)
        return control.ExitCode();
    const int loopCode = app.exec();
    // The recorded code wins; the loop's own result counts only if the loop was left without End.
    return control.ExitCode() >= 0 ? control.ExitCode() : loopCode;
}
