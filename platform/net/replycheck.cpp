#include "platform/net/replycheck.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QVariant>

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

} // namespace

QByteArray OtherCodings(const QByteArray& codings, const QByteArray& allowed)
{
    const QByteArray value = codings.trimmed();
    for (const QByteArray& token : value.split(',')) {
        // Parameters (";q=...") do not make another coding.
        const QByteArray name = token.split(';').first().trimmed();
        if (!name.isEmpty() && name.compare(allowed, Qt::CaseInsensitive) != 0)
            return value;
    }
    return QByteArray();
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
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && received < announced.toLongLong())
        return Fault(TVerdict::TFault::Length, LengthMismatchText(received, announced.toLongLong()));
    return Fault(TVerdict::TFault::Length, QStringLiteral("Body cut short after %1 bytes").arg(received));
}

TVerdict JudgeBody(const QNetworkReply& reply, qint64 received)
{
    // Nothing is decoded, so the length counts the bytes held. Qt may end a
    // body cut short without an error.
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != received)
        return Fault(TVerdict::TFault::Length, LengthMismatchText(received, announced.toLongLong()));
    if (const QByteArray coding = OtherCodings(reply.rawHeader("Content-Encoding"), "identity"); !coding.isEmpty())
        return Fault(TVerdict::TFault::Encoding,
                     QStringLiteral("Unrequested content encoding (") + QString::fromLatin1(coding) + QLatin1Char(')'));
    // Qt takes any list that holds "chunked" as chunked and decodes nothing
    // else, so the other codings would be the file.
    if (const QByteArray coding = OtherCodings(reply.rawHeader("Transfer-Encoding"), "chunked"); !coding.isEmpty())
        return Fault(TVerdict::TFault::Encoding,
                     QStringLiteral("Unrequested transfer encoding (") + QString::fromLatin1(coding) + QLatin1Char(')'));
    return TVerdict();
}

} // namespace replycheck
