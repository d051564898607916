/*
 * Turns the raw bytes of a child process into decoded text, one signal per drain. A ready-read
 * slot has Drain read, decode and thin out its channel, then emits the result; DrainAll calls the
 * same slots in a loop until each channel is empty or stops shrinking. QProcess reads through one
 * current channel, so each reading step selects its own first.
 */
#include "engine/process/tqcustomprocess.h"

#include <QSet>
#include <QStringList>

#include <exception>

TQCustomProcess::TQCustomProcess(QObject* parent)
    : QProcess(parent)
{
}

TQCustomProcess::~TQCustomProcess() = default;

QStringDecoder& TQCustomProcess::Decoder(ProcessChannel channel)
{
    // The decoder is made at the channel's first drain; changing mUtf8Output later has no effect
    // on it.
    QStringDecoder& d = channel == StandardOutput ? mOutDecoder : mErrDecoder;
    if (!d.isValid())
        d = QStringDecoder(mUtf8Output ? QStringDecoder::Utf8 : QStringDecoder::System);
    return d;
}

bool TQCustomProcess::Drain(ProcessChannel channel, QString& text)
{
    try {
        setReadChannel(channel);
        QStringDecoder& decoder = Decoder(channel);
        char piece[kPieceBytes];
        QString raw;
        for (int n = 0; n < kMaxPieces; ++n) {
            const qint64 got = read(piece, kPieceBytes);
            if (got <= 0)
                break;
            raw += decoder.decode(QByteArrayView(piece, got));
        }
        QStringList kept;
        QSet<QString> seen;
        // "10%\r20%\r10%" becomes "10%\n20%". The set lives for this drain only, so a part
        // repeated in a later drain is passed on again.
        for (const QString& part : raw.split(QLatin1Char('\r'))) {
            if (seen.contains(part))
                continue;
            seen.insert(part);
            kept << part;
        }
        text = kept.join(QLatin1Char('\n'));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TQCustomProcess::readyReadStandardOutputSlot()
{
    QString text;
    if (Drain(StandardOutput, text))
        emit ReadyReadStandardOutputSig(text);
}

void TQCustomProcess::readyReadStandardErrorSlot()
{
    QString text;
    if (Drain(StandardError, text))
        emit ReadyReadStandardErrorSig(text);
}

void TQCustomProcess::DrainAll()
{
    for (const ProcessChannel channel : {StandardOutput, StandardError}) {
        for (;;) {
            setReadChannel(channel);
            const qint64 before = bytesAvailable();
            if (before <= 0)
                break;
            if (channel == StandardOutput)
                readyReadStandardOutputSlot();
            else
                readyReadStandardErrorSlot();
            // bytesAvailable() counts the current read channel, which a receiver of the signal
            // could have switched meanwhile.
            setReadChannel(channel);
            if (bytesAvailable() >= before)
                break;   // a drain that failed would never end
        }
    }
    setReadChannel(StandardOutput);
}
