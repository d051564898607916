// A batch converted from the window's Start button against the same
// conversions by sox in the same run: 20 one-minute 24-bit / 96 kHz stereo
// WAVs to 24-bit / 44.1 kHz FLAC, the window with its ten workers, sox as
// `sox in.wav -b 24 out.flac rate -v 44100`, one process per core at a
// time. Wall-clock times of the whole batches, the window's from the click
// on Start to the end of the run. The window runs offscreen in private
// home and XDG folders, so no setting of the user is read or written.
//
// Usage: bench_window_convert [files [seconds per file]]
#include "guitest.h"
#include "windowrun.h"

#include "bench/common/benchargs.h"
#include "bench/common/runtool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Run;

// Runs every command, at most `parallel` at once; false when one fails.
bool RunAll(const QList<QStringList>& commands, int parallel)
{
    std::vector<std::unique_ptr<QProcess>> running;
    int next = 0;
    bool ok = true;
    while (next < commands.size() || !running.empty()) {
        while (next < commands.size() && int(running.size()) < parallel) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(commands[next].first(), commands[next].mid(1));
            ok = p->waitForStarted() && ok;
            running.push_back(std::move(p));
            ++next;
        }
        running.front()->waitForFinished(-1);
        ok = ok && running.front()->exitStatus() == QProcess::NormalExit && running.front()->exitCode() == 0;
        running.erase(running.begin());
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    int files = 20;
    double seconds = 60.0;
    bench::TArgs args("A batch of 24-bit / 96 kHz stereo WAVs to 24/44.1 FLAC from the window's Start button\n"
                      "(offscreen, private home), against sox, one process per core (wall time).");
    args.Count("files", &files, "files in the batch (default 20)");
    args.Number("seconds", &seconds, "length of each file (default 60)");
    args.Read(argc, argv);

    TGuiTestEnvironment environment;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QDir().mkpath(dir.filePath(QStringLiteral("in")));
    QStringList inputs;
    for (int i = 0; i < files; ++i) {
        const QString path = dir.filePath(QStringLiteral("in/f%1.wav").arg(i, 2, 10, QLatin1Char('0')));
        const QString length = QString::number(seconds);
        if (!Run(QStringLiteral("sox"),
                 {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("96000"),
                  QStringLiteral("-b"), QStringLiteral("24"), QStringLiteral("-c"), QStringLiteral("2"), path,
                  QStringLiteral("synth"), length, QStringLiteral("pinknoise"), QStringLiteral("synth"), length,
                  QStringLiteral("sine"), QStringLiteral("mix"), QString::number(300 + 50 * i), QStringLiteral("vol"),
                  QStringLiteral("0.5")})) {
            std::fprintf(stderr, "sox could not make the inputs\n");
            return 1;
        }
        inputs << path;
    }

    MainWindow window;
    window.mSettings.CheckInfo = 1;
    window.ui->OutFormatCmb->setCurrentIndex(window.ui->OutFormatCmb->findText(QStringLiteral("FLAC")));
    window.ui->FreqDiskrCmb->setCurrentIndex(window.ui->FreqDiskrCmb->findText(window.SampleRateIntToStr(44100)));
    window.ui->OutBitCmb->setCurrentIndex(window.ui->OutBitCmb->findText(QStringLiteral("24 bit")));
    window.mSettings.Dither = false;
    TWindowRun run(window);
    run.SetInputs(inputs);
    run.SetOutputFolder(dir.filePath(QStringLiteral("ours")));
    QElapsedTimer timer;
    timer.start();
    const bool ended = run.Start(24 * 3600);
    const double ours = timer.nsecsElapsed() / 1e9;
    const int made = int(run.NewFiles().size());
    if (!ended || made != files || window.ui->ProgressDescLb->text() != QStringLiteral("Work completed")) {
        std::fprintf(stderr, "the window's run failed: %s, %d of %d files\n", qPrintable(run.Failure()), made, files);
        return 1;
    }

    QDir().mkpath(dir.filePath(QStringLiteral("sox")));
    QList<QStringList> commands;
    for (const QString& input : inputs)
        commands << QStringList{QStringLiteral("sox"),
                                input,
                                QStringLiteral("-b"),
                                QStringLiteral("24"),
                                dir.filePath(QStringLiteral("sox/") + QFileInfo(input).completeBaseName()
                                             + QStringLiteral(".flac")),
                                QStringLiteral("rate"),
                                QStringLiteral("-v"),
                                QStringLiteral("44100")};
    const int cores = QThread::idealThreadCount();
    timer.restart();
    if (!RunAll(commands, cores)) {
        std::fprintf(stderr, "sox failed\n");
        return 1;
    }
    const double sox = timer.nsecsElapsed() / 1e9;

    std::printf("%d files of %.0f s, 24-bit 96 kHz stereo WAV to 24-bit 44.1 kHz FLAC\n", files, seconds);
    std::printf("window, %d workers:        %8.2f s\n", window.mThreadCount, ours);
    std::printf("sox rate -v, %2d at a time: %8.2f s\n", cores, sox);
    std::printf("ratio window / sox:        %8.2f\n", ours / sox);
    return 0;
}
