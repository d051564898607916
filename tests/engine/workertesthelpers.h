#pragma once

// Running conversion workers headless in tests: a recorder object for the
// worker's signals, a synchronous job runner, sox-made fixtures and the
// independent judge (judge_output.py: ffprobe, ffmpeg, mutagen, numpy).

#include "engine/tconvthread.h"

#include "judges.h"
#include "ostrand.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QStringList>

// Collects what one worker reports. Connected directly: slots run in the
// worker thread, so every member is read under the mutex.
class TJobRecorder : public QObject
{
    Q_OBJECT

public:
    explicit TJobRecorder(TConvThread* worker)
    {
        connect(worker, &TConvThread::onLogMessage, this, &TJobRecorder::onLog, Qt::DirectConnection);
        connect(worker, &TConvThread::sigProcess, this, &TJobRecorder::onProcess, Qt::DirectConnection);
        connect(worker, &TConvThread::sigMeasuredFile, this, &TJobRecorder::onMeasured, Qt::DirectConnection);
        connect(worker, &TConvThread::sigLowDiskSpace, this, &TJobRecorder::onLowDisk, Qt::DirectConnection);
        connect(worker, &TConvThread::onMessage, this, &TJobRecorder::onUserMessage, Qt::DirectConnection);
    }

    // A message of the worker's onMessage signal.
    struct TUserMessage
    {
        QString Text;
        int Status = 0;
        bool Popup = false;
    };

    QStringList Log() const
    {
        QMutexLocker lock(&mMutex);
        return mLog;
    }
    bool LogHas(const QString& part) const
    {
        for (const QString& line : Log())
            if (line.contains(part))
                return true;
        return false;
    }
    QList<int> EndCodes() const
    {
        QMutexLocker lock(&mMutex);
        return mEndCodes;
    }
    int Progressed() const
    {
        QMutexLocker lock(&mMutex);
        return mProgressCount;
    }
    QList<TMeasurements> Measured() const
    {
        QMutexLocker lock(&mMutex);
        return mMeasured;
    }
    QStringList LowDisk() const
    {
        QMutexLocker lock(&mMutex);
        return mLowDisk;
    }
    QList<TUserMessage> Messages() const
    {
        QMutexLocker lock(&mMutex);
        return mMessages;
    }
    void Clear()
    {
        QMutexLocker lock(&mMutex);
        mMessages.clear();
        mLog.clear();
        mEndCodes.clear();
        mProgressCount = 0;
        mMeasured.clear();
        mLowDisk.clear();
    }

public slots:
    void onLog(QString message, QDateTime)
    {
        QMutexLocker lock(&mMutex);
        mLog.append(message);
    }
    void onProcess(void*, int code, long, int addCode)
    {
        QMutexLocker lock(&mMutex);
        if (code == 20)
            mEndCodes.append(addCode);
        else if (code == 10)
            ++mProgressCount;
    }
    void onMeasured(TMeasurements m)
    {
        QMutexLocker lock(&mMutex);
        mMeasured.append(m);
    }
    void onLowDisk(bool, QString message)
    {
        QMutexLocker lock(&mMutex);
        mLowDisk.append(message);
    }
    void onUserMessage(QString message, int status, bool popup)
    {
        QMutexLocker lock(&mMutex);
        mMessages.append({message, status, popup});
    }

private:
    mutable QMutex mMutex;
    QStringList mLog;
    QList<int> mEndCodes;
    int mProgressCount = 0;
    QList<TMeasurements> mMeasured;
    QStringList mLowDisk;
    QList<TUserMessage> mMessages;
};

namespace workertest {

// A job with the defaults of the record and the given files.
inline TConvThread::TParams Job(const QString& in, const QString& out, const QString& cache)
{
    TConvThread::TParams p;
    p.FileIn = in;
    p.FileInOriginal = in;
    p.FileOut = out;
    p.CachePath = cache;
    return p;
}

// Runs one job to its end on a free worker (Destroy first, as the window
// does); true when the worker accepted it.
inline bool Run(TConvThread& worker, TConvThread::TParams& job)
{
    worker.Destroy();
    if (!worker.Create(&job))
        return false;
    worker.WaitFor();
    return true;
}

// What a gapless or merged job hands on to the next one: the converters, the
// modulator and the sample counters, carried as the window carries them.
struct TGaplessCarry
{
    QList<TConverter1Ch> Converters;
    TSigmaDeltaMod Modulator;
    quint64 ExpectedOut = 0;
    quint64 WrittenOut = 0;

    void Into(TConvThread::TParams& job) const
    {
        job.ConvertersList = Converters;
        job.SigmaDeltaMod = Modulator;
        job.GaplessInPos = ExpectedOut;
        job.GaplessOutPos = WrittenOut;
    }
    // What the worker's last job left; false when it left nothing.
    bool From(TConvThread& worker)
    {
        return worker.GetGaplessData(Converters, Modulator, ExpectedOut, WrittenOut);
    }
};

// A gapless album of `tracks` jobs run in turn on one worker, each going on
// from what the one before left; makeTrack(i) gives track i's job, which is
// marked gapless, first in its folder and last as its place is. directSums:
// the table stages kept to the direct sums for the album (put back after).
// True when every job ended with code 0 and handed its state on.
template <typename MakeTrack>
inline bool RunGaplessAlbum(TConvThread& worker, TJobRecorder& rec, int tracks, bool directSums,
                            MakeTrack makeTrack)
{
    TGaplessCarry carry;
    Ostrand::ForceTableBlocks(directSums ? 0 : -1);
    bool ok = true;
    for (int i = 0; i < tracks && ok; ++i) {
        rec.Clear();
        TConvThread::TParams job = makeTrack(i);
        job.Gapless = true;
        job.FirstTrackInFolder = i == 0;
        job.LastFileForMerging = i == tracks - 1;
        carry.Into(job);
        ok = Run(worker, job) && rec.EndCodes() == QList<int>{0} && carry.From(worker);
    }
    Ostrand::ForceTableBlocks(-1);
    return ok;
}

// Judges of whole conversions may read long files: they get more time.
inline judges::TOptions SlowJudge()
{
    return judges::TOptions().Within(300);
}

// A sine tone of `seconds` at `amplitude` (linear, of full scale) made by sox.
inline judges::TRun MakeTone(const QString& path, int rate, int bits, int channels, double seconds, double freq,
                             double amplitude)
{
    return judges::Run(QStringLiteral("sox"),
                       {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-b"),
                        QString::number(bits), QStringLiteral("-c"), QString::number(channels), path,
                        QStringLiteral("synth"), QString::number(seconds, 'f', 6), QStringLiteral("sine"),
                        QString::number(freq), QStringLiteral("vol"), QString::number(amplitude, 'f', 6)},
                       SlowJudge());
}

// judge_output.py's verdict on an output file (ffprobe, ffmpeg, mutagen,
// numpy); empty, with a warning that carries the failure, when it fails.
inline QJsonObject Judge(const QString& path, double toneHz)
{
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/engine/judge_output.py"),
                                                     {path, QString::number(toneHz)}, SlowJudge());
    if (!run) {
        qWarning("%s", qPrintable(run.Failure()));
        return QJsonObject();
    }
    return QJsonDocument::fromJson(run.Out).object();
}

// A file against pieces joined, sample by sample (ffmpeg decodes all to
// 32-bit integers): "<samples of the file> <samples of the pieces> <largest
// difference over the common length>", or the judge's failure.
inline QString CompareSamples(const QString& whole, const QStringList& pieces)
{
    const QString script = QStringLiteral(R"(
import subprocess, sys
import numpy as np
def dec(p):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", p, "-f", "s32le", "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<i4").astype(np.int64)
a = dec(sys.argv[1])
b = np.concatenate([dec(p) for p in sys.argv[2:]])
n = min(a.size, b.size)
print(a.size, b.size, int(np.max(np.abs(a[:n] - b[:n]))) if n else -1)
)");
    return judges::RunPython(script, QStringList{whole} + pieces, SlowJudge()).Text();
}

// The start of a judge script that reads PCM WAV files with Python's own
// wave module: wave_frames(path) gives the file's frames x channels, of full
// scale.
inline QString WaveFramesPython()
{
    return QStringLiteral(R"(
import sys, wave
import numpy as np
def wave_frames(path):
    w = wave.open(path, "rb")
    ch, width = w.getnchannels(), w.getsampwidth()
    raw = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8).reshape(-1, width)
    v = np.zeros(raw.shape[0], dtype=np.int64)
    for i in range(width):
        v |= raw[:, i].astype(np.int64) << (8 * i)
    v = np.where(v >= 1 << (8 * width - 1), v - (1 << (8 * width)), v)
    return v.reshape(-1, ch).astype(np.float64) / float(1 << (8 * width - 1))
)");
}

// Where a gapless album's tone changes against where its files begin. The
// files end to end (channel 0, read by the wave module) hold one tone per
// track; around each join, each of the two tones' level is taken over a
// sliding window of 10 ms (a whole number of periods of both, and of their
// sum and difference, so each window sees only its own tone), and the tone
// changes where the next one's level passes the last one's. Prints the
// samples of all files, then per join "<first sample of the next file>
// <sample where the tone changes>".
inline judges::TRun JudgeToneChanges(const QStringList& files, int rate, const QList<double>& tonesHz)
{
    const QString script = WaveFramesPython() + QStringLiteral(R"(
rate = int(sys.argv[1])
tones = [float(t) for t in sys.argv[2].split(",")]
parts = [wave_frames(path)[:, 0] for path in sys.argv[3:]]
x = np.concatenate(parts)
t = np.arange(x.size) / rate
win = int(round(rate * 0.01))
def level(f):
    z = x * np.exp(-2j * np.pi * f * t)
    c = np.concatenate([[0], np.cumsum(z)])
    return np.abs(c[win:] - c[:-win]) / win   # window starting at each sample
out = [str(x.size)]
start = 0
for j in range(len(parts) - 1):
    start += parts[j].size
    a, b = level(tones[j]), level(tones[j + 1])
    lo = max(0, start - rate // 2)
    hi = min(a.size, start + rate // 2)
    after = np.flatnonzero(b[lo:hi] > a[lo:hi])
    change = lo + after[0] + win // 2 if after.size else -1
    out.append("%d %d" % (start, change))
print(" ".join(out))
)");
    QStringList tones;
    for (double f : tonesHz)
        tones << QString::number(f);
    return judges::RunPython(script, QStringList{QString::number(rate), tones.join(QLatin1Char(','))} + files,
                             SlowJudge());
}

inline QByteArray Md5(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return h.result();
}

} // namespace workertest
