// A CDDB server's reply as the CD metadata tool judges it, in any stage,
// with any disc id and category of the run so far. Input: one byte for the
// stage, one each for the lengths of the disc id and the category that
// follow them (as UTF-8), then the reply. Beyond the sanitizers it checks
// what the judgement promises: only a well-formed disc id or category is
// ever handed on to a request, each decision belongs to its stage, a list
// or an entry is taken only with its terminating line, and a failure always
// has its last lines.

#include "lunetta/cddbreply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Mostly the three stages, sometimes none yet or one beyond.
    const int stage = int(data[0] % 5) - 1;
    size_t at = 3;
    const size_t idLength = data[1] % 16;
    const size_t categoryLength = data[2] % 32;
    if (size - at < idLength + categoryLength)
        return 0;
    const QString discId = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(idLength));
    at += idLength;
    const QString category = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(categoryLength));
    at += categoryLength;
    const QByteArray reply(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
    const qsizetype zero = reply.indexOf('\0');
    const QByteArray examined = zero < 0 ? reply : reply.left(zero);

    const TCddbDecision decision = DecideCddbReply(stage, reply, discId, category);
    Require(!decision.Text.contains(QChar(0)));
    Require(decision.Text == decision.Text.trimmed());
    Require(decision.Action == TCddbDecision::TAction::StoreDiscId || decision.DiscId.isEmpty());
    Require(decision.Action == TCddbDecision::TAction::QueueEntries || decision.Entries.isEmpty());

    switch (decision.Action) {
    case TCddbDecision::TAction::StoreDiscId:
        Require(stage == 0);
        Require(IsCddbDiscId(decision.DiscId));
        Require(decision.Lines == QStringList{QStringLiteral("Disk ID '") + decision.DiscId + QLatin1Char('\'')});
        break;
    case TCddbDecision::TAction::QueueEntries:
        Require(stage == 1);
        Require(decision.Entries.size() <= reply.count('\n') + 1);
        for (const QString& entry : decision.Entries) {
            Require(entry.startsWith(QStringLiteral("200 ")));
            Require(IsCddbCategory(CddbEntryCategory(entry, discId)));
        }
        Require(!decision.Lines.isEmpty() && decision.Lines.first() == QStringLiteral("Process stage 1"));
        // A list is taken only with its terminating line.
        Require(!decision.Text.startsWith(
                    QStringLiteral("210 Found exact matches, list follows (until terminating `.')"))
                || EndsWithCddbTerminator(examined));
        break;
    case TCddbDecision::TAction::ReadNext:
        Require(stage == 2);
        Require(decision.Lines.isEmpty());
        Require(decision.Text.startsWith(CddbReadHeader(category, discId)));
        Require(EndsWithCddbTerminator(reply));
        break;
    case TCddbDecision::TAction::SkipEntry:
        Require(stage == 2);
        Require(decision.Lines == QStringList{QStringLiteral("Entry ends without its terminating line")});
        Require(decision.Text.startsWith(CddbReadHeader(category, discId))
                || CddbReadHeader(category, discId).startsWith(decision.Text));
        Require(!EndsWithCddbTerminator(reply));
        break;
    case TCddbDecision::TAction::Failed:
        Require(!decision.Lines.isEmpty());
        Require(decision.Lines.last() == QStringLiteral("Application finished")
                || decision.Lines.last().startsWith(QStringLiteral("Error decoding album response (lines=")));
        break;
    }
    return 0;
}
