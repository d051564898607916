#include "platform/net/replycheck.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QVariant>

#include <limits>
#include <optional>

namespace replycheck {

namespace {

bool IsSuccessStatus(const QNetworkReply& reply)
{
    // No status line gives 0.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

QString LengthMismatchText(qint64 received, qint64 announced)
{
    return QStringLiteral("Length mismatch: received %1 of %2 bytes").arg(received).arg(announced);
}

TVerdict Fault(TVerdict::TFault fault, const QString& reason)
{
    TVerdict verdict;
    verdict.Fault = fault;
    verdict.Reason = reason;
    return verdict;
}

// What the reply's Content-Length announces, from the header as sent: Qt's
// own reading (ContentLengthHeader) is invalid for a value that is no length,
// as it is without the header, and of two lines holds the first, whatever
// the second says. Nothing without the header; -1 for no length.
std::optional<qint64> Announced(const QNetworkReply& reply)
{
    if (!reply.hasRawHeader("Content-Length"))
        return std::nullopt;
    return AnnouncedLength(reply.rawHeader("Content-Length"));
}

TVerdict InvalidLength(const QNetworkReply& reply)
{
    return Fault(TVerdict::TFault::Framing, QStringLiteral("Invalid content length (")
                                                + QString::fromLatin1(reply.rawHeader("Content-Length").trimmed())
                                                + QLatin1Char(')'));
}

} // namespace

QByteArray OtherCodings(const QByteArray& codings, const QByteArray& allowed, TTimes times)
{
    const QByteArray value = codings.trimmed();
    int named = 0;
    for (const QByteArray& token : value.split(',')) {
        // Parameters (";q=...") do not make another coding.
        const QByteArray name = token.split(';').first().trimmed();
        if (name.isEmpty())
            continue;
        if (name.compare(allowed, Qt::CaseInsensitive) != 0 || (++named > 1 && times == TTimes::Once))
            return value;
    }
    return QByteArray();
}

qint64 AnnouncedLength(const QByteArray& value)
{
    qint64 length = -1;
    for (const QByteArray& item : value.split(',')) {
        const QByteArray digits = item.trimmed();
        if (digits.isEmpty())
            return -1;
        qint64 number = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return -1;
            const int digit = c - '0';
            if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
                return -1;
            number = number * 10 + digit;
        }
        if (length >= 0 && number != length)
            return -1;
        length = number;
    }
    return length;
}

void AskForBodyAsItIs(QNetworkRequest& request)
{
    // Qt neither adds its own list nor decodes when the request names one.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

TVerdict CutShort(const QNetworkReply& reply, QNetworkReply::NetworkError error, qint64 received)
{
    // Qt 6.4 reports a close and a reset alike, with a length announced or
    // not, chunked or not. Before a status line the same code stays the
    // network's.
    if (error != QNetworkReply::RemoteHostClosedError || !IsSuccessStatus(reply))
        return TVerdict();
    // Of two header lines Qt framed the body by the first.
    const std::optional<qint64> announced = Announced(reply);
    if (announced && *announced < 0)
        return InvalidLength(reply);
    if (announced && received < *announced)
        return Fault(TVerdict::TFault::Length, LengthMismatchText(received, *announced));
    return Fault(TVerdict::TFault::Length, QStringLiteral("Body cut short after %1 bytes").arg(received));
}

TVerdict JudgeBody(const QNetworkReply& reply, qint64 received)
{
    // Nothing is decoded, so the length counts the bytes held. Qt may end a
    // body cut short without an error: one whose Content-Length line is no
    // length (a list too, even of one number) it reads up to the close.
    const std::optional<qint64> announced = Announced(reply);
    if (announced && *announced < 0)
        return InvalidLength(reply);
    if (announced && *announced != received)
        return Fault(TVerdict::TFault::Length, LengthMismatchText(received, *announced));
    if (const QByteArray coding = OtherCodings(reply.rawHeader("Content-Encoding"), "identity", TTimes::Any);
        !coding.isEmpty())
        return Fault(TVerdict::TFault::Encoding,
                     QStringLiteral("Unrequested content encoding (") + QString::fromLatin1(coding) + QLatin1Char(')'));
    // Qt takes any list that names "chunked" as chunked once and decodes
    // nothing else, so the other codings, or a second chunking, would be the
    // file.
    if (const QByteArray coding = OtherCodings(reply.rawHeader("Transfer-Encoding"), "chunked", TTimes::Once);
        !coding.isEmpty())
        return Fault(TVerdict::TFault::Encoding,
                     QStringLiteral("Unrequested transfer encoding (") + QString::fromLatin1(coding) + QLatin1Char(')'));
    return TVerdict();
}

} // namespace replycheck
