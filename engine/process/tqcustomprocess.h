#pragma once

#include <QProcess>
#include <QString>
#include <QStringDecoder>

// The process object of every external program: a QProcess whose standard
// output and standard error come out as text signals. The user connects the
// process's readyReadStandardOutput()/readyReadStandardError() to the two
// slots (same thread); each call drains at most 1,024 pieces of 1 KiB of
// its channel (1 MiB: a chatty tool never holds its reader for long; what
// is left waits for the next call or DrainAll), splits the text at carriage
// returns, keeps only the first of equal parts (a progress line redrawn
// with "\r" comes once), joins them with line feeds and emits one signal.
//
// Each channel has one decoder that lives as long as the object (local
// 8-bit text, UTF-8 with mUtf8Output set before the first read), so a
// character cut between two reads arrives whole.
class TQCustomProcess : public QProcess
{
    Q_OBJECT

public:
    explicit TQCustomProcess(QObject* parent = nullptr);
    ~TQCustomProcess() override;

    bool mUtf8Output = false;

    // Drains both channels until nothing waits in them, one signal per 1 MiB
    // or less; for after the program's end.
    void DrainAll();

    static constexpr qint64 kPieceBytes = 1024;
    static constexpr int kMaxPieces = 1024;

signals:
    void ReadyReadStandardOutputSig(QString StdOut);
    void ReadyReadStandardErrorSig(QString Error);

public slots:
    void readyReadStandardOutputSlot();
    void readyReadStandardErrorSlot();

private:
    // Drains one notification's worth of `channel`; false when an error
    // ended it without a signal.
    bool Drain(ProcessChannel channel, QString& text);
    QStringDecoder& Decoder(ProcessChannel channel);

    QStringDecoder mOutDecoder;
    QStringDecoder mErrDecoder;
};
