/*
 * Builds a search address by joining a preset's fixed texts, taken as they are, with tag values
 * that pass through EncodeQueryValue first.
 */
#include "app/tools/searchrequest.h"

#include <QByteArray>

QString EncodeQueryValue(const QString& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Where char is signed, a byte above 0x7F would be negative and its shift no valid index
        // into kHex. "é" is the bytes C3 A9 and becomes "%C3%A9".
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
            || u == '_' || u == '~') {
            out.append(c);
        } else if (u == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(kHex[u >> 4]);
            out.append(kHex[u & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

QString ComposeSearchRequest(const TSearchRequestParts& parts)
{
    QString request = parts.SearchURL;
    if (!parts.SearchParam.isEmpty())
        request += parts.SearchParam;
    bool paramWritten = false;
    // Looks at paramWritten at the moment of each call. With separator "+", performer A under "q="
    // and album B without a parameter name, the request gains "q=+A+B"; with no parameter names at
    // all it gains "AB".
    auto separator = [&] {
        if (paramWritten && !parts.Separator.isEmpty())
            request += parts.Separator;
    };

    if (parts.UsePerformer && !parts.Performer.isEmpty()) {
        if (!parts.PerformerParam.isEmpty()) {
            request += parts.PerformerParam;
            paramWritten = true;
        }
        separator();
        request += EncodeQueryValue(parts.Performer);
    }
    auto field = [&](bool use, const QString& value, const QString& param) {
        if (!use || value.isEmpty())
            return;
        if (!param.isEmpty()) {
            separator();
            request += param;
            paramWritten = true;
        }
        separator();
        request += EncodeQueryValue(value);
    };
    field(parts.UseAlbum, parts.Album, parts.AlbumParam);
    field(parts.UseTrack, parts.Track, parts.TrackParam);
    if (parts.UseImage && !parts.ImgParam.isEmpty())
        request += parts.ImgParam;
    return request;
}
