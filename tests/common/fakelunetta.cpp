// Stands in for the CD metadata tool in tests: checks its two arguments
// (the disc's marker exists, the output pattern holds "%num%"), counts its
// runs and writes CDDB entry files as a script says.
//
// The script is the file TARNWELL_FAKE_LUNETTA names, "key=value" lines:
//   entries=N        entry files written: pattern with %num% = 0..N-1
//   album=TEXT       album title; entry i is "TEXT i" ("Album" by default);
//                    "%volume%" in TEXT stands for the name of the folder
//                    of the disc's marker, so that every disc has its own
//   performer=TEXT   album performer ("Performer" by default)
//   tracks=N         titled tracks per entry (2 by default)
//   emptytitles=1    every track title empty
//   say=TEXT         printed after the entries are written
//   crash=1          abort after the entries are written
//   hang=1           sleep for ever after the entries are written
//   code=N           exit code (0 by default)
//   wait=MS          sleep MS milliseconds before writing the entries
// Every run appends its arguments, one line, to the script's path + ".runs".

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    const QString scriptPath = QString::fromLocal8Bit(qgetenv("TARNWELL_FAKE_LUNETTA"));
    QFile runs(scriptPath + QStringLiteral(".runs"));
    if (!scriptPath.isEmpty() && runs.open(QIODevice::WriteOnly | QIODevice::Append))
        runs.write(args.join(QLatin1Char('|')).toUtf8() + '\n');
    runs.close();

    if (args.size() < 2 || !QFileInfo::exists(args.at(0)) || !args.at(1).contains(QLatin1String("%num%"))) {
        std::printf("fake lunetta: wrong arguments\n");
        return 2;
    }
    QMap<QString, QString> script;
    QFile file(scriptPath);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                script.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    }
    const int wait = script.value(QStringLiteral("wait"), QStringLiteral("0")).toInt();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    const int entries = script.value(QStringLiteral("entries"), QStringLiteral("1")).toInt();
    const int tracks = script.value(QStringLiteral("tracks"), QStringLiteral("2")).toInt();
    const QString album = script.value(QStringLiteral("album"), QStringLiteral("Album"))
                              .replace(QStringLiteral("%volume%"), QFileInfo(args.at(0)).absoluteDir().dirName());
    const QString performer = script.value(QStringLiteral("performer"), QStringLiteral("Performer"));
    const bool emptyTitles = script.value(QStringLiteral("emptytitles")) == QLatin1String("1");
    for (int i = 0; i < entries; ++i) {
        QString text = QStringLiteral("210 rock 1a2b3c0%1 CD database entry follows (until terminating `.')\n"
                                      "# xmcd\n#\nDISCID=1a2b3c0%1\n")
                           .arg(i);
        // "offsets=150 15000" and "disclength=400" give the tracks lengths.
        const QString offsets = script.value(QStringLiteral("offsets"));
        if (!offsets.isEmpty()) {
            text += QStringLiteral("# Track frame offsets:\n");
            for (const QString& offset : offsets.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                text += QStringLiteral("#\t") + offset + QLatin1Char('\n');
            text += QStringLiteral("#\n# Disc length: ") + script.value(QStringLiteral("disclength"))
                    + QStringLiteral(" seconds\n#\n");
        }
        text += QStringLiteral("DTITLE=%1 / %2 %3\nDYEAR=2001\nDGENRE=Rock\n").arg(performer, album).arg(i);
        for (int t = 0; t < tracks; ++t)
            text += QStringLiteral("TTITLE%1=%2\n")
                        .arg(t)
                        .arg(emptyTitles ? QString() : QStringLiteral("Song %1 of %2").arg(t + 1).arg(i));
        text += QStringLiteral("EXTD=\nPLAYORDER=\n.\n");
        QFile out(QString(args.at(1)).replace(QStringLiteral("%num%"), QString::number(i)));
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
            return 3;
    }
    const QString say = script.value(QStringLiteral("say"));
    if (!say.isEmpty())
        std::printf("%s\n", say.toUtf8().constData());
    std::fflush(stdout);
    if (script.value(QStringLiteral("crash")) == QLatin1String("1"))
        std::abort();
    if (script.value(QStringLiteral("hang")) == QLatin1String("1"))
        for (;;)
            QThread::sleep(1);
    return script.value(QStringLiteral("code"), QStringLiteral("0")).toInt();
}
