// The CD metadata tool's judgement of CDDB replies on canned bytes, with no
// network: every way a reply is taken (disc id, single match, exact list,
// entry read) or refused, the lines it prints and what it hands on.

#include "lunetta/cddbreply.h"

#include <QTest>

using TAction = TCddbDecision::TAction;

// The action column holds this enum, and Qt Test stores and checks column values by metatype. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(TCddbDecision::TAction)

namespace {

// Disc id of the run in the rows of stages 1 and 2. decide() passes it in, so a reply naming
// another id, such as 12345678, has to be refused there.
const QString kId = QStringLiteral("06019002");
// Kept without a line end so that each row can add LF, CRLF or nothing. The expected text then
// reuses the same bytes through QString::fromUtf8.
const QByteArray kListHeader = "210 Found exact matches, list follows (until terminating `.')";
// Names category rock and the id of kId. Rows get a mismatch by giving jazz as the category of the
// run, not by changing this header.
const QByteArray kReadHeader = "210 rock 06019002 CD database entry follows (until terminating `.')";

// Literal bytes with any zero bytes inside.
template <qsizetype N>
QByteArray Bytes(const char (&text)[N])
{
    // N counts the literal's closing zero, hence N - 1. The length has to be passed because
    // QByteArray would otherwise stop at the first zero: "\n.\n\0DTITLE=A\n" has 13 bytes, of
    // which only 3 would remain.
    return QByteArray(text, N - 1);
}

// Expected output of a refusal that ends the run: the two closing lines come after whatever was
// printed before. Failed(Stage1(4)) therefore gives four lines, the stage, its count, the failure
// and the finish. The list is taken by value, so the caller's own stays as it was.
QStringList Failed(QStringList before = {})
{
    return before << QStringLiteral("Database transaction failed") << QStringLiteral("Application finished");
}

// Expected output once a stage 1 reply has been recognised as a match. The count line belongs to
// lists alone, so a single match uses the default -1 and gets just the first line.
QStringList Stage1(int lines = -1)
{
    QStringList printed{QStringLiteral("Process stage 1")};
    // Zero would still print a count; a negative number alone leaves the line out.
    if (lines >= 0)
        printed << QStringLiteral("Process stage 1: Lines (%1)").arg(lines);
    return printed;
}

} // namespace

// Table-driven test of DecideCddbReply: one row is one reply in one state of the run, and one call
// of decide(). Rows share no state, so they can be added, moved or run alone. Each row expects the
// whole decision, including the fields that must stay empty.
class TestLunettaReply : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this through the meta-object by the _data suffix and runs it before decide().
    // Renaming one without the other would leave decide() without its rows.
    void decide_data();
    void decide();
};

// Builds the table. A row streams its values in the order of the columns, with exactly their
// types, because Qt Test checks each value against its column. The expected text is the reply up
// to its first zero byte with the blanks and line ends around it removed, while line ends inside
// it stay.
void TestLunettaReply::decide_data()
{
    // Columns have to exist before the first row is filled, and QFETCH in decide() looks them up
    // by these names.
    QTest::addColumn<int>("stage");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("category");  // of the run so far
    QTest::addColumn<TAction>("action");
    QTest::addColumn<QString>("text");      // as judged
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("discId");    // handed on
    QTest::addColumn<QStringList>("entries");

    // Named empty values of the right type, since the last two columns differ: a list of entries
    // and a single id.
    const QStringList none;
    const QString noId;
    // The return type is spelled out because a plain lambda would return by value, and QTestData
    // cannot be copied. The values have to be streamed into the row that Qt Test keeps.
    auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

    // Stage 0: the id the server computed.
    row("disc id") << 0 << QByteArray("200 Disc ID is 06019002\n") << QString() << TAction::StoreDiscId
                   << QStringLiteral("200 Disc ID is 06019002") << QStringList{QStringLiteral("Disk ID '06019002'")}
                   << kId << none;
    // Blanks around the reply must not count against the id, and they appear neither in the text
    // nor in the id.
    row("disc id, blanks and CRLF after it")
        << 0 << QByteArray("  200 Disc ID is 06019002  \r\n") << QString() << TAction::StoreDiscId
        << QStringLiteral("200 Disc ID is 06019002") << QStringList{QStringLiteral("Disk ID '06019002'")} << kId
        << none;
    // Capitals are accepted as hexadecimal digits and handed on as sent, without a change of case.
    row("disc id in capitals") << 0 << QByteArray("200 Disc ID is 0A1B2C3D") << QString() << TAction::StoreDiscId
                               << QStringLiteral("200 Disc ID is 0A1B2C3D")
                               << QStringList{QStringLiteral("Disk ID '0A1B2C3D'")} << QStringLiteral("0A1B2C3D")
                               << none;
    // The id has exactly eight digits. This row and the next stand one digit below and one above.
    row("disc id of 7 digits") << 0 << QByteArray("200 Disc ID is 0601900\n") << QString() << TAction::Failed
                               << QStringLiteral("200 Disc ID is 0601900") << Failed() << noId << none;
    row("disc id of 9 digits") << 0 << QByteArray("200 Disc ID is 060190021") << QString() << TAction::Failed
                               << QStringLiteral("200 Disc ID is 060190021") << Failed() << noId << none;
    row("disc id, not hexadecimal") << 0 << QByteArray("200 Disc ID is 0601900g") << QString() << TAction::Failed
                                    << QStringLiteral("200 Disc ID is 0601900g") << Failed() << noId << none;
    // "0601&cmd" is eight characters long, so a check of the length alone would let it through;
    // the & has to be refused as no hexadecimal digit.
    row("disc id with a query of its own")
        << 0 << QByteArray("200 Disc ID is 0601&cmd") << QString() << TAction::Failed
        << QStringLiteral("200 Disc ID is 0601&cmd") << Failed() << noId << none;
    // The id has to end the whole text, not just its first line. A pattern whose end also matches
    // before a line break would wrongly accept this reply.
    row("disc id, then a second line") << 0 << QByteArray("200 Disc ID is 06019002\r\n211 more\r\n") << QString()
                                       << TAction::Failed << QStringLiteral("200 Disc ID is 06019002\r\n211 more")
                                       << Failed() << noId << none;
    row("disc id with a blank inside") << 0 << QByteArray("200 Disc ID is 0601 9002") << QString() << TAction::Failed
                                       << QStringLiteral("200 Disc ID is 0601 9002") << Failed() << noId << none;
    row("disc id reply without an id") << 0 << QByteArray("200 Disc ID is ") << QString() << TAction::Failed
                                       << QStringLiteral("200 Disc ID is") << Failed() << noId << none;
    row("command error to the disc id") << 0 << QByteArray("500 Command syntax error\n") << QString()
                                        << TAction::Failed << QStringLiteral("500 Command syntax error") << Failed()
                                        << noId << none;
    // The same kind of reply is taken in stage 1. What a 200 means depends on the stage, so a
    // match that comes too early ends the run without a stage 1 line.
    row("single match in stage 0") << 0 << QByteArray("200 rock 06019002 Title") << QString() << TAction::Failed
                                   << QStringLiteral("200 rock 06019002 Title") << Failed() << noId << none;

    // Stage 1: the matches.
    row("single match") << 1 << QByteArray("200 rock 06019002 Artist / Album\r\n") << QString()
                        << TAction::QueueEntries << QStringLiteral("200 rock 06019002 Artist / Album") << Stage1()
                        << noId << QStringList{QStringLiteral("200 rock 06019002 Artist / Album")};
    // Five lines are counted: the header, three entries and the ".". The line end after the "."
    // adds no sixth. Entries are handed on in list order with "200 " put in front, which gives
    // them the form of a single match. The third shows that a category may hold a hyphen, an
    // underscore and a digit.
    row("exact list, LF") << 1 << kListHeader + "\nrock 06019002 A / B\njazz 06019002 C / D\nnew-age_2 06019002 E\n.\n"
                          << QString() << TAction::QueueEntries
                          << QString::fromUtf8(kListHeader
                                               + "\nrock 06019002 A / B\njazz 06019002 C / D\nnew-age_2 06019002 E\n.")
                          << Stage1(5) << noId
                          << QStringList{QStringLiteral("200 rock 06019002 A / B"),
                                         QStringLiteral("200 jazz 06019002 C / D"),
                                         QStringLiteral("200 new-age_2 06019002 E")};
    // Lines are divided at LF alone, so each entry keeps its CR. The one after the "." is gone
    // because the text is trimmed at its ends.
    row("exact list, CRLF: the carriage returns stay")
        << 1 << kListHeader + "\r\nrock 06019002 A / B\r\njazz 06019002 C / D\r\n.\r\n" << QString()
        << TAction::QueueEntries
        << QString::fromUtf8(kListHeader + "\r\nrock 06019002 A / B\r\njazz 06019002 C / D\r\n.") << Stage1(4) << noId
        << QStringList{QStringLiteral("200 rock 06019002 A / B\r"), QStringLiteral("200 jazz 06019002 C / D\r")};
    // A complete list with nothing in it is no failure: two lines are counted and the queue stays
    // empty.
    row("exact list without entries") << 1 << kListHeader + "\n.\n" << QString() << TAction::QueueEntries
                                      << QString::fromUtf8(kListHeader + "\n.") << Stage1(2) << noId << none;
    // A list without its terminating line was cut short: its last line
    // would be dropped as the "." and the entries after the cut with it.
    const QStringList listCut{QStringLiteral("List ends without its terminating line")};
    // Lines printed for a cut list: the stage, its count, the cut and the decoding error, which
    // repeats the count. The two closing lines of Failed() are absent, although the action is
    // Failed. cutList(3) has "Lines (3)" in the second line and "(lines=3)" in the last.
    auto cutList = [&](int lines) {
        return Stage1(lines) + listCut + QStringList{QStringLiteral("Error decoding album response (lines=%1)").arg(lines)};
    };
    row("exact list cut after an entry") << 1 << kListHeader + "\r\nrock 06019002 A / B\r\njazz 06019002 C / D\r\n"
                                         << QString() << TAction::Failed
                                         << QString::fromUtf8(kListHeader + "\r\nrock 06019002 A / B\r\njazz 06019002 C / D")
                                         << cutList(3) << noId << none;
    // The partial last line still counts, so the header, one whole entry and "jazz 0601" make
    // three.
    row("exact list cut inside an entry") << 1 << kListHeader + "\nrock 06019002 A / B\njazz 0601" << QString()
                                          << TAction::Failed
                                          << QString::fromUtf8(kListHeader + "\nrock 06019002 A / B\njazz 0601")
                                          << cutList(3) << noId << none;
    // After trimming, the text looks just like that of a complete list. The missing line end can
    // be seen only in the untrimmed bytes, so the check must not rely on the text.
    row("exact list cut before the line end of its \".\"")
        << 1 << kListHeader + "\r\nrock 06019002 A / B\r\n." << QString() << TAction::Failed
        << QString::fromUtf8(kListHeader + "\r\nrock 06019002 A / B\r\n.") << cutList(3) << noId << none;
    row("exact list cut after the header") << 1 << kListHeader + "\r\nrock 06019002 A / B" << QString()
                                           << TAction::Failed
                                           << QString::fromUtf8(kListHeader + "\r\nrock 06019002 A / B") << cutList(2)
                                           << noId << none;
    // The raw bytes do end in a proper "." line, but the text stops at the zero byte and holds
    // only the header and two entries. For a list, a good end behind a zero byte does not count.
    row("exact list, a zero byte before its \".\"")
        << 1 << kListHeader + Bytes("\nrock 06019002 A / B\njazz 06019002 C / D\0\n.\n") << QString() << TAction::Failed
        << QString::fromUtf8(kListHeader + "\nrock 06019002 A / B\njazz 06019002 C / D") << cutList(3) << noId << none;
    // A "." line in the middle is not enough; it has to be the last one. It is counted like the
    // others: header, rock, "." and jazz make four.
    row("exact list, a line after its \".\"")
        << 1 << kListHeader + "\nrock 06019002 A / B\n.\njazz 06019002 C / D\n" << QString() << TAction::Failed
        << QString::fromUtf8(kListHeader + "\nrock 06019002 A / B\n.\njazz 06019002 C / D") << cutList(4) << noId
        << none;
    // The bytes end in a dot and LF here too, so a test for ".\n" alone would take the title's dot
    // for the terminating line.
    row("exact list, a line ending in a dot last") << 1 << kListHeader + "\nrock 06019002 A / B.\n" << QString()
                                                   << TAction::Failed
                                                   << QString::fromUtf8(kListHeader + "\nrock 06019002 A / B.")
                                                   << cutList(2) << noId << none;
    // A header alone gets the decoding error without the message about the missing terminating
    // line, so too few lines are a case of their own, judged ahead of the cut.
    row("exact list of one line") << 1 << kListHeader + "\r\n" << QString() << TAction::Failed
                                  << QString::fromUtf8(kListHeader)
                                  << Stage1(1) + QStringList{QStringLiteral("Error decoding album response (lines=1)")}
                                  << noId << none;
    // One bad entry refuses the whole list: the first one is well formed, yet nothing is queued.
    // The list itself is complete, so the closing lines are those of Failed() and not those of a
    // cut.
    row("exact list, category with a blank")
        << 1 << kListHeader + "\nrock 06019002 A\nrock music 06019002 B\n.\n" << QString() << TAction::Failed
        << QString::fromUtf8(kListHeader + "\nrock 06019002 A\nrock music 06019002 B\n.") << Failed(Stage1(4)) << noId
        << none;
    row("exact list, entry without the disc id")
        << 1 << kListHeader + "\nrock 12345678 A\n.\n" << QString() << TAction::Failed
        << QString::fromUtf8(kListHeader + "\nrock 12345678 A\n.") << Failed(Stage1(3)) << noId << none;
    // In a URL, & starts another parameter and # ends the query, so neither this category nor the
    // one in the next row may pass as a name.
    row("exact list, category with &") << 1 << kListHeader + "\nrock&cmd=x 06019002 A\n.\n" << QString()
                                        << TAction::Failed
                                        << QString::fromUtf8(kListHeader + "\nrock&cmd=x 06019002 A\n.")
                                        << Failed(Stage1(3)) << noId << none;
    row("exact list, category with #") << 1 << kListHeader + "\nrock#x 06019002 A\n.\n" << QString()
                                       << TAction::Failed << QString::fromUtf8(kListHeader + "\nrock#x 06019002 A\n.")
                                       << Failed(Stage1(3)) << noId << none;
    // The literal is split after \xb6 because c is a hexadecimal digit and would be read as part
    // of the escape.
    row("exact list, category beyond ASCII")
        << 1 << kListHeader + "\nr\xc3\xb6" "ck 06019002 A\n.\n" << QString() << TAction::Failed
        << QString::fromUtf8(kListHeader + "\nr\xc3\xb6" "ck 06019002 A\n.") << Failed(Stage1(3)) << noId << none;
    // The empty line is neither skipped nor taken as the end. It counts, giving four lines, and is
    // refused as an entry without category and id.
    row("exact list with an empty line") << 1 << kListHeader + "\nrock 06019002 A\n\n.\n" << QString()
                                         << TAction::Failed << QString::fromUtf8(kListHeader + "\nrock 06019002 A\n\n.")
                                         << Failed(Stage1(4)) << noId << none;
    // No count is expected, since a 200 reply is not a list even when it spans two lines.
    row("single match with a line break in the category")
        << 1 << QByteArray("200 ro\nck 06019002 Title") << QString() << TAction::Failed
        << QStringLiteral("200 ro\nck 06019002 Title") << Failed(Stage1()) << noId << none;
    // The reply starts with 200 and contains the right id, so it gets as far as the stage line. It
    // then fails because "Disc ID is", with its blanks, is no category.
    row("second disc id reply") << 1 << QByteArray("200 Disc ID is 06019002\n") << QString() << TAction::Failed
                                << QStringLiteral("200 Disc ID is 06019002") << Failed(Stage1()) << noId << none;
    // Replies with a code that stage 1 does not take are refused before the stage line is printed,
    // hence the bare Failed().
    row("no match") << 1 << QByteArray("202 No match for disc ID 06019002.\n") << QString() << TAction::Failed
                    << QStringLiteral("202 No match for disc ID 06019002.") << Failed() << noId << none;
    // The list is well formed and terminated; its code alone refuses it. Inexact matches are never
    // queued, even when an entry carries the right id.
    row("inexact matches") << 1 << QByteArray("211 Found inexact matches, list follows (until terminating `.')\n"
                                              "rock 06019002 A\n.\n")
                           << QString() << TAction::Failed
                           << QStringLiteral("211 Found inexact matches, list follows (until terminating `.')\n"
                                             "rock 06019002 A\n.")
                           << Failed() << noId << none;
    row("corrupt entry at the query") << 1 << QByteArray("403 Database entry is corrupt\n") << QString()
                                      << TAction::Failed << QStringLiteral("403 Database entry is corrupt") << Failed()
                                      << noId << none;
    // 210 opens both an exact list and an entry, so the code alone cannot tell them apart. An
    // entry in stage 1 must not be divided into matches.
    row("entry read in stage 1") << 1 << kReadHeader + "\nDTITLE=A\n.\n" << QStringLiteral("rock") << TAction::Failed
                                 << QString::fromUtf8(kReadHeader + "\nDTITLE=A\n.") << Failed() << noId << none;
    row("zero byte in a match: the text before it")
        << 1 << Bytes("200 rock 06019002 Title\0 garbage") << QString() << TAction::QueueEntries
        << QStringLiteral("200 rock 06019002 Title") << Stage1() << noId
        << QStringList{QStringLiteral("200 rock 06019002 Title")};
    // The literal is split after \0 because the digits that follow would be read as part of an
    // octal escape. With the zero byte first, the text is empty and the valid match behind it does
    // not count.
    row("zero byte first") << 1 << Bytes("\0" "200 rock 06019002 Title") << QString() << TAction::Failed
                           << QString() << Failed() << noId << none;
    // An empty reply ends the run here, whereas in stage 2 it only costs the one entry.
    row("empty reply") << 1 << QByteArray() << QString() << TAction::Failed << QString() << Failed() << noId << none;

    // Stage 2: the entry asked for.
    row("entry read") << 2 << kReadHeader + "\r\n# xmcd\r\nDTITLE=A / B\r\n.\r\n" << QStringLiteral("rock")
                      << TAction::ReadNext << QString::fromUtf8(kReadHeader + "\r\n# xmcd\r\nDTITLE=A / B\r\n.")
                      << none << noId << none;
    // The text ends before the zero byte and shows no ".", yet the entry is taken because the raw
    // bytes end in a proper "." line. This differs from a list, which is refused in the same
    // situation.
    row("entry read with a zero byte inside")
        << 2 << kReadHeader + Bytes("\n# xmcd\n\0DTITLE=A\n.\n") << QStringLiteral("rock") << TAction::ReadNext
        << QString::fromUtf8(kReadHeader + "\n# xmcd") << none << noId << none;
    row("entry read, header and \".\" alone") << 2 << kReadHeader + "\n.\n" << QStringLiteral("rock")
                                            << TAction::ReadNext << QString::fromUtf8(kReadHeader + "\n.") << none
                                            << noId << none;
    // An entry without its terminating line was cut short: no file, and the
    // next entry is read.
    const QStringList entryCut{QStringLiteral("Entry ends without its terminating line")};
    // Trimming also removes the blank after the slash, so the expected text ends in "A /". Unlike
    // a cut list, a cut entry does not end the run, and one line is printed.
    row("entry read cut inside a line") << 2 << kReadHeader + "\r\n# xmcd\r\nDTITLE=A / " << QStringLiteral("rock")
                                        << TAction::SkipEntry
                                        << QString::fromUtf8(kReadHeader + "\r\n# xmcd\r\nDTITLE=A /") << entryCut
                                        << noId << none;
    row("entry read cut after its last line") << 2 << kReadHeader + "\r\nDTITLE=A / B\r\nPLAYORDER=\r\n"
                                              << QStringLiteral("rock") << TAction::SkipEntry
                                              << QString::fromUtf8(kReadHeader + "\r\nDTITLE=A / B\r\nPLAYORDER=")
                                              << entryCut << noId << none;
    // As with the list, the text equals that of a complete entry, and only the raw bytes show the
    // missing line end.
    row("entry read cut before the line end of its \".\"")
        << 2 << kReadHeader + "\r\nDTITLE=A / B\r\n." << QStringLiteral("rock") << TAction::SkipEntry
        << QString::fromUtf8(kReadHeader + "\r\nDTITLE=A / B\r\n.") << entryCut << noId << none;
    // A CR without its LF is not a line end, although trimming hides the difference in the text.
    row("entry read cut inside the line end of its \".\"")
        << 2 << kReadHeader + "\r\nDTITLE=A / B\r\n.\r" << QStringLiteral("rock") << TAction::SkipEntry
        << QString::fromUtf8(kReadHeader + "\r\nDTITLE=A / B\r\n.") << entryCut << noId << none;
    row("entry read of the header alone") << 2 << kReadHeader + "\r\n" << QStringLiteral("rock") << TAction::SkipEntry
                                          << QString::fromUtf8(kReadHeader) << entryCut << noId << none;
    row("entry read, a line ending in a dot last") << 2 << kReadHeader + "\nDTITLE=A.\n" << QStringLiteral("rock")
                                                   << TAction::SkipEntry
                                                   << QString::fromUtf8(kReadHeader + "\nDTITLE=A.") << entryCut
                                                   << noId << none;
    row("entry read, a line after its \".\"") << 2 << kReadHeader + "\n.\nDTITLE=A\n" << QStringLiteral("rock")
                                             << TAction::SkipEntry
                                             << QString::fromUtf8(kReadHeader + "\n.\nDTITLE=A") << entryCut << noId
                                             << none;
    // The reverse of the zero byte row above: the text ends in ".", but the raw bytes go on after
    // it and end in another line. Judging the text alone would take this entry as complete.
    row("entry read cut, a zero byte inside") << 2 << kReadHeader + Bytes("\n.\n\0DTITLE=A\n")
                                              << QStringLiteral("rock") << TAction::SkipEntry
                                              << QString::fromUtf8(kReadHeader + "\n.") << entryCut << noId << none;
    // The header is incomplete, but what arrived agrees with the start of "210 rock 06019002". It
    // therefore counts as a cut and not as a wrong answer.
    row("entry read cut inside its header") << 2 << QByteArray("210 rock 0601") << QStringLiteral("rock")
                                            << TAction::SkipEntry << QStringLiteral("210 rock 0601") << entryCut << noId
                                            << none;
    row("entry read cut before its first byte") << 2 << QByteArray() << QStringLiteral("rock") << TAction::SkipEntry
                                                << QString() << entryCut << noId << none;
    // What arrived already contradicts the category asked for, so this is a wrong answer, however
    // short. It ends the run instead of skipping the entry.
    row("entry read of another category, cut inside its header")
        << 2 << QByteArray("210 jazz 0601") << QStringLiteral("rock") << TAction::Failed
        << QStringLiteral("210 jazz 0601") << Failed() << noId << none;
    // Both faults at once: the wrong category outweighs the cut, so the message about the
    // terminating line is not printed.
    row("entry read of another category, cut") << 2 << kReadHeader + "\nDTITLE=A" << QStringLiteral("jazz")
                                               << TAction::Failed << QString::fromUtf8(kReadHeader + "\nDTITLE=A")
                                               << Failed() << noId << none;
    row("entry read of another category") << 2 << kReadHeader + "\n.\n" << QStringLiteral("jazz") << TAction::Failed
                                          << QString::fromUtf8(kReadHeader + "\n.") << Failed() << noId << none;
    // The id differs from kId in its first digit alone, while code, category and terminating line
    // are all right.
    row("entry read of another disc")
        << 2 << QByteArray("210 rock 16019002 CD database entry follows (until terminating `.')\n.\n")
        << QStringLiteral("rock") << TAction::Failed
        << QStringLiteral("210 rock 16019002 CD database entry follows (until terminating `.')\n.") << Failed() << noId
        << none;
    // Category and id are the expected ones, so the code has to be checked as well. An error reply
    // ends the run, though a cut entry would not.
    row("entry not found") << 2 << QByteArray("401 rock 06019002 No such CD entry in database.\n")
                           << QStringLiteral("rock") << TAction::Failed
                           << QStringLiteral("401 rock 06019002 No such CD entry in database.") << Failed() << noId
                           << none;
    row("corrupt entry at the read") << 2 << QByteArray("403 Database entry is corrupt") << QStringLiteral("rock")
                                     << TAction::Failed << QStringLiteral("403 Database entry is corrupt") << Failed()
                                     << noId << none;
    row("single match in stage 2") << 2 << QByteArray("200 rock 06019002 Title") << QStringLiteral("rock")
                                   << TAction::Failed << QStringLiteral("200 rock 06019002 Title") << Failed() << noId
                                   << none;

    // Before any request.
    row("no stage yet") << -1 << QByteArray("200 Disc ID is 06019002") << QString() << TAction::Failed
                        << QStringLiteral("200 Disc ID is 06019002") << Failed() << noId << none;
}

// Runs one row. The judgement gets its whole state as arguments, so no earlier stage has to be
// played through first. Every stage but 0 is given kId, including -1, so the row without a stage
// is refused although an id is present.
void TestLunettaReply::decide()
{
    // Name and type have to match the column exactly; Qt Test aborts on a mismatch instead of
    // converting.
    QFETCH(int, stage);
    QFETCH(QByteArray, content);
    QFETCH(QString, category);
    QFETCH(TAction, action);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, discId);
    QFETCH(QStringList, entries);

    // Before the disc id is known the run has none.
    const TCddbDecision decision = DecideCddbReply(stage, content, stage == 0 ? QString() : kId, category);
    // QCOMPARE leaves the function at the first difference. With the action first, a wrong verdict
    // is reported as such and not as a difference in the printed lines that follow from it.
    QCOMPARE(decision.Action, action);
    QCOMPARE(decision.Text, text);
    QCOMPARE(decision.Lines, lines);
    QCOMPARE(decision.DiscId, discId);
    // Compares order as well as content, so entries queued in another order than the server's list
    // would fail.
    QCOMPARE(decision.Entries, entries);
}

// Runs the test with a QCoreApplication, so no display is needed. The moc file is included after
// it because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestLunettaReply)
#include "tst_lunetta_reply.moc"
