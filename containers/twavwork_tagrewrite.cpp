// TWavWork: replacing the tags (LIST/INFO and "ID3 ") of an existing WAV or
// RF64 file. In place when the file really ends with LIST then "ID3 ";
// otherwise through a raw copy that keeps every other chunk and the sample
// bytes exactly, written beside the file and renamed over it.

#include "containers/twavwork.h"

#include "containers/tlistinfochunk.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

bool IsId3(const char* id) { return std::memcmp(id, "ID3 ", 4) == 0 || std::memcmp(id, "id3 ", 4) == 0; }
bool IsList(const char* id) { return std::memcmp(id, "LIST", 4) == 0; }

// 8-byte header, payload and the pad byte of an odd payload.
void AppendChunk(QByteArray& out, const char* id, const char* payload, quint32 size)
{
    unsigned char header[8];
    std::memcpy(header, id, 4);
    qToLittleEndian<quint32>(size, header + 4);
    out.append(reinterpret_cast<const char*>(header), 8);
    out.append(payload, static_cast<int>(size));
    if (size & 1u)
        out.append('\0');
}

bool WriteAll(QFile& file, const char* p, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        const qint64 put = file.write(p + done, n - done);
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

} // namespace

bool TWavWork::ID3IsLast(TWavWork* work)
{
    if (work == nullptr || !work->mCreated)
        return false;
    const int index = work->FindChunk(ctId3);
    return index >= 0 && index == work->mChunks.size() - 1;
}

bool TWavWork::LISTIsPreLast(TWavWork* work)
{
    if (work == nullptr || !work->mCreated)
        return false;
    const int index = work->FindChunk(ctList);
    return index >= 0 && index == work->mChunks.size() - 2;
}

bool TWavWork::AddOrReplaceID3Data(QString fileName, QList<TId3FrameDecoded> frames, bool iTunesCompatible,
                                   char textEncoding, int artworkMaxWidth, int artworkMaxHeight,
                                   QString artworkFormat, bool forceNo64bitMarkers, bool id3PreDataChunk,
                                   QList<QString>* errors)
{
    // The copy keeps the file's own chunks raw, r64m included, so the marker
    // switch has nothing to act on here.
    Q_UNUSED(forceNo64bitMarkers);

    // 1.-2. What the file really holds.
    TWavWork reader;
    TParams params;
    params.FileName = fileName;
    params.ForceNoId3 = true;   // no companion CDDB files, tags are replaced anyway
    if (!reader.Create(&params, nullptr) || !reader.OpenFile(false, false, nullptr))
        return false;
    const QList<TChunkPlace> layout = reader.mLayout;
    const bool rf64 = reader.mRF64 && reader.mDs64PayloadPos != 0;
    const quint64 fileSize = static_cast<quint64>(reader.mFile.size());
    const quint64 dataStart = reader.mContainerSize;
    const quint64 dataLen = reader.ClampDataLenToFile(dataStart, reader.mDataLen_bytes);
    const quint64 declaredDataLen = reader.mDataLen_bytes;
    const quint16 blockAlign = static_cast<quint16>(qMax(1, reader.mBitDepth / 8) * qMax<int>(1, reader.mChannels));
    const quint64 ds64PayloadPos = reader.mDs64PayloadPos;
    const bool isWave = std::memcmp(reader.mRiffHeader.Form, "WAVE", 4) == 0;
    const bool hasData = reader.mDataHeaderPos != 0;
    reader.CloseFile();
    if (!isWave || !hasData) {
        // The reader takes such a file (its tags can be read), but the tags
        // are laid out around the data chunk: without one nothing is written.
        if (errors)
            errors->append(QStringLiteral("Replace id3 refused, ") + (isWave ? QStringLiteral("no data chunk")
                                                                             : QStringLiteral("not a WAVE form"))
                           + QStringLiteral(" in file (") + fileName + QStringLiteral(")"));
        return false;
    }

    // 3.-4. The new tag chunks, in memory before anything on disk changes.
    TChunk list;
    if (!TListInfoChunk::EncodeListChunk(list, frames) || list.Size == 0) {
        delete[] list.Data;
        return false;
    }
    for (TId3FrameDecoded& frame : frames)
        frame.MovePixmapFromCache(false);
    unsigned char* tag = nullptr;
    unsigned int tagLength = 0;
    if (!EncodeId3Tag(tag, tagLength, frames, iTunesCompatible, textEncoding, artworkMaxWidth, artworkMaxHeight,
                      artworkFormat)
        || tagLength == 0) {
        delete[] list.Data;
        delete[] tag;
        return false;
    }
    QByteArray tagChunks;
    AppendChunk(tagChunks, "LIST", reinterpret_cast<const char*>(list.Data), list.Size);
    AppendChunk(tagChunks, "ID3 ", reinterpret_cast<const char*>(tag), tagLength);
    delete[] list.Data;
    delete[] tag;

    const quint64 limit = Size32Limit();
    const bool rf64ByName = QFileInfo(fileName).suffix().toLower() == QLatin1String("rf64");

    // 5. In place only when the file's own last two chunks are LIST and ID3
    // (dropped chunks count: they are in the layout) and the data lies before.
    const int n = layout.size();
    bool inPlace = !id3PreDataChunk && n >= 3 && IsId3(layout[n - 1].Id) && IsList(layout[n - 2].Id)
                   && layout[n - 2].HeaderPos >= dataStart + declaredDataLen && layout[n - 1].End >= fileSize;
    quint64 listPos = 0;
    quint64 newSize = 0;
    if (inPlace) {
        listPos = layout[n - 2].HeaderPos;
        newSize = listPos + static_cast<quint64>(tagChunks.size());
        if ((newSize >= limit || rf64ByName) && !rf64)
            inPlace = false;
    }
    if (inPlace) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return false;
        QByteArray header(12, '\0');
        QByteArray oldTail;
        QByteArray oldDs64;
        const quint64 ds64Pos = ds64PayloadPos;
        bool ok = file.seek(0) && file.read(header.data(), 12) == 12 && file.seek(static_cast<qint64>(listPos));
        if (ok) {
            oldTail = file.read(static_cast<qint64>(fileSize - listPos));
            ok = static_cast<quint64>(oldTail.size()) == fileSize - listPos;
        }
        if (ok && rf64) {
            oldDs64.resize(28);
            ok = file.seek(static_cast<qint64>(ds64Pos)) && file.read(oldDs64.data(), 28) == 28;
        }
        if (!ok)
            return false;
        QByteArray newHeader = header;
        QByteArray newDs64 = oldDs64;
        if (rf64) {
            qToLittleEndian<quint32>(0xFFFFFFFFu, newHeader.data() + 4);
            qToLittleEndian<quint64>(newSize - 8, newDs64.data());
        } else {
            qToLittleEndian<quint32>(static_cast<quint32>(newSize - 8), newHeader.data() + 4);
        }
        // Written tail first, then the sizes that describe it.
        ok = file.resize(static_cast<qint64>(listPos)) && file.seek(static_cast<qint64>(listPos))
             && WriteAll(file, tagChunks.constData(), tagChunks.size()) && file.seek(0)
             && WriteAll(file, newHeader.constData(), 12)
             && (!rf64 || (file.seek(static_cast<qint64>(ds64Pos)) && WriteAll(file, newDs64.constData(), 28)))
             && file.flush();
        if (!ok) {
            // Back to the bytes the file had: the old tail fits where it was.
            file.resize(static_cast<qint64>(listPos));
            if (file.seek(static_cast<qint64>(listPos)))
                WriteAll(file, oldTail.constData(), oldTail.size());
            file.resize(static_cast<qint64>(fileSize));
            if (file.seek(0))
                WriteAll(file, header.constData(), 12);
            if (rf64 && file.seek(static_cast<qint64>(ds64Pos)))
                WriteAll(file, oldDs64.constData(), 28);
            file.flush();
            return false;
        }
        file.close();
        if (errors)
            errors->append(QStringLiteral("Replace id3 at end file (") + fileName + QStringLiteral(")"));
        return true;
    }

    // 6. Through a copy: the new layout is planned first, then written in one
    // pass. LIST chunks of list type INFO and every ID3 chunk are the tags;
    // every other chunk and the sample bytes are copied raw.
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    struct TPiece
    {
        int LayoutIndex;        // -1: the new tag chunks; -2: a new ds64 chunk
        bool Data;
        bool Ds64FromJunk;
    };
    QList<TPiece> plan;
    bool haveDs64 = false;
    for (int i = 0; i < n; ++i) {
        const TChunkPlace& place = layout[i];
        if (IsId3(place.Id))
            continue;
        if (IsList(place.Id)) {
            char type[4] = {0, 0, 0, 0};
            if (place.Size >= 4 && source.seek(static_cast<qint64>(place.HeaderPos + 8)) && source.read(type, 4) == 4
                && std::memcmp(type, "INFO", 4) == 0)
                continue;
        }
        const bool data = std::memcmp(place.Id, "data", 4) == 0;
        if (data && id3PreDataChunk)
            plan.append({-1, false, false});
        if (std::memcmp(place.Id, "ds64", 4) == 0)
            haveDs64 = haveDs64 || (rf64 && place.HeaderPos + 8 == ds64PayloadPos);
        plan.append({i, data, false});
    }
    // Tags last, so that the next rewrite can be done in place.
    if (!id3PreDataChunk)
        plan.append({-1, false, false});
    // Size of each piece as written.
    const auto pieceSize = [&](const TPiece& p) -> quint64 {
        if (p.LayoutIndex == -1)
            return static_cast<quint64>(tagChunks.size());
        if (p.LayoutIndex == -2)
            return 36;
        if (p.Data)
            return 8 + PaddedSize(dataLen);
        return 8 + PaddedSize(layout[p.LayoutIndex].Size);
    };
    quint64 total = 12;
    for (const TPiece& p : plan)
        total += pieceSize(p);
    bool writeRf64 = rf64 && haveDs64;
    if (!writeRf64 && (total >= limit || rf64ByName)) {
        writeRf64 = true;
        // The writer's own files have a 28-byte JUNK placeholder first: it
        // becomes the ds64 chunk; otherwise one is added after the header.
        if (!plan.isEmpty() && plan[0].LayoutIndex >= 0 && std::memcmp(layout[plan[0].LayoutIndex].Id, "JUNK", 4) == 0
            && layout[plan[0].LayoutIndex].Size == 28)
            plan[0].Ds64FromJunk = true;
        else {
            plan.insert(0, {-2, false, false});
            total += 36;
        }
    }

    const auto fill = [&](QFile& out, quint64& expectedSize, QString& err) -> bool {
        expectedSize = total;
        unsigned char header[12];
        std::memcpy(header, writeRf64 ? "RF64" : "RIFF", 4);
        qToLittleEndian<quint32>(writeRf64 ? 0xFFFFFFFFu : static_cast<quint32>(qMin(total - 8, limit)), header + 4);
        std::memcpy(header + 8, "WAVE", 4);
        if (!WriteAll(out, reinterpret_cast<const char*>(header), 12)) {
            err = QStringLiteral("short write");
            return false;
        }
        unsigned char ds64[28] = {};
        const quint64 frames = dataLen / blockAlign;
        qToLittleEndian<quint64>(total - 8, ds64);
        qToLittleEndian<quint64>(dataLen, ds64 + 8);
        qToLittleEndian<quint64>(frames, ds64 + 16);
        for (const TPiece& p : plan) {
            QByteArray bytes;
            if (p.LayoutIndex == -1) {
                bytes = tagChunks;
            } else if (p.LayoutIndex == -2 || p.Ds64FromJunk) {
                AppendChunk(bytes, "ds64", reinterpret_cast<const char*>(ds64), 28);
            } else {
                const TChunkPlace& place = layout[p.LayoutIndex];
                unsigned char chunkHeader[8];
                std::memcpy(chunkHeader, place.Id, 4);
                const bool isDs64 = std::memcmp(place.Id, "ds64", 4) == 0;
                quint64 payload = p.Data ? dataLen : place.Size;
                quint32 sizeField = static_cast<quint32>(qMin<quint64>(payload, 0xFFFFFFFFu));
                if (p.Data && writeRf64)
                    sizeField = 0xFFFFFFFFu;
                qToLittleEndian<quint32>(sizeField, chunkHeader + 4);
                if (!WriteAll(out, reinterpret_cast<const char*>(chunkHeader), 8)) {
                    err = QStringLiteral("short write");
                    return false;
                }
                if (isDs64 && writeRf64 && payload >= 28) {
                    // The sizes change; anything behind them (the table) is kept.
                    QByteArray body(static_cast<int>(payload), '\0');
                    if (!source.seek(static_cast<qint64>(place.HeaderPos + 8))
                        || source.read(body.data(), body.size()) != body.size()) {
                        err = QStringLiteral("short read");
                        return false;
                    }
                    std::memcpy(body.data(), ds64, 24);
                    if (!WriteAll(out, body.constData(), body.size())) {
                        err = QStringLiteral("short write");
                        return false;
                    }
                } else if (!CopyFileBytes(source, p.Data ? dataStart : place.HeaderPos + 8, payload, out, &err)) {
                    return false;
                }
                if (payload & 1u) {
                    bytes.append('\0');
                }
            }
            if (!bytes.isEmpty() && !WriteAll(out, bytes.constData(), bytes.size())) {
                err = QStringLiteral("short write");
                return false;
            }
        }
        return true;
    };
    const QString tempFolder = QFileInfo(fileName).absolutePath();
    QString err;
    if (!ReplaceFileThroughCopy(fileName, fill, &err)) {
        if (errors)
            errors->append(QStringLiteral("Move id3 to end file (") + tempFolder + QStringLiteral(") ") + err);
        return false;
    }
    return true;
}
