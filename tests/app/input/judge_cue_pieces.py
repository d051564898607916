"""Independent judge of the track files a cue sheet was split into.

judge_cue_pieces.py wav PIECE...
    Pieces of a 32-bit stereo WAV whose first channel holds each sample's
    own index (plus an offset) and whose second channel its negation. One
    line per piece, read with the wave module: "FIRST LAST COUNT OK", where
    OK is 1 when the second channel is the negated first and the first
    counts up by one from sample to sample ("- - 0 1" for an empty piece).

judge_cue_pieces.py dsf SOURCE PIECE...
    One line per piece with its samples per channel, read from the DSF
    header; then "equal" when the pieces' 1-bit data, joined channel by
    channel, is the source's bit for bit, else "differ AT".

judge_cue_pieces.py dsfat SOURCE FIRST PIECE [FIRST PIECE ...]
    One line per piece: its samples per channel and "equal" when its 1-bit
    data is the source's from sample FIRST on, channel by channel, else
    "differ".

judge_cue_pieces.py header PIECE...
    One line per WAV piece from its raw chunks (not the wave module, which
    quietly returns fewer frames than a header declares): "DECLARED HELD
    RIFF", the data chunk's declared bytes, the bytes the file holds for it,
    and 1 when the RIFF size is the file's length less 8 (RF64: the ds64
    sizes are used and checked).

judge_cue_pieces.py tags PIECE
    The ID3 frames mutagen reads, as JSON: id -> list of texts; COMM frames
    as "desc=text", APIC as "mime:bytes".
"""
import json
import struct
import sys
import wave

import numpy as np


def wav_pieces(paths):
    for path in paths:
        with wave.open(path, "rb") as w:
            assert w.getnchannels() == 2 and w.getsampwidth() == 4, path
            data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i4").reshape(-1, 2).astype(np.int64)
        if len(data) == 0:
            print("- - 0 1")
            continue
        ok = bool(np.all(data[:, 1] == -data[:, 0])) and bool(np.all(np.diff(data[:, 0]) == 1))
        print(data[0, 0], data[-1, 0], len(data), int(ok))


def dsf_bits(path):
    with open(path, "rb") as f:
        raw = f.read()
    assert raw[0:4] == b"DSD " and raw[28:32] == b"fmt ", path
    fmt_size = struct.unpack_from("<Q", raw, 32)[0]
    channels, rate, bits, samples, block = struct.unpack_from("<IIIQI", raw, 28 + 24)
    assert bits == 1, path
    data = 28 + fmt_size
    assert raw[data:data + 4] == b"data", path
    size = struct.unpack_from("<Q", raw, data + 4)[0] - 12
    body = np.frombuffer(raw, dtype=np.uint8, count=size, offset=data + 12)
    groups = body.reshape(-1, channels, block)
    out = []
    for c in range(channels):
        # DSF stores the first sample of a byte in its least significant bit.
        b = np.unpackbits(groups[:, c, :].reshape(-1), bitorder="little")[:samples]
        out.append(b)
    return out, samples, block * 8


def dsf_pieces(source, paths):
    src, _, _ = dsf_bits(source)
    joined = [[] for _ in src]
    for path in paths:
        bits, samples, _ = dsf_bits(path)
        print(samples)
        for c, b in enumerate(bits):
            joined[c].append(b)
    for c, s in enumerate(src):
        j = np.concatenate(joined[c]) if joined[c] else np.zeros(0, dtype=np.uint8)
        if len(j) != len(s) or not np.array_equal(j, s):
            n = min(len(j), len(s))
            where = int(np.argmax(j[:n] != s[:n])) if n and not np.array_equal(j[:n], s[:n]) else n
            print("differ", c, where, len(j), len(s))
            return
    print("equal")


def dsf_at(source, pairs):
    src, _, _ = dsf_bits(source)
    for first, path in zip(pairs[0::2], pairs[1::2]):
        first = int(first)
        bits, samples, _ = dsf_bits(path)
        same = all(np.array_equal(b, s[first:first + samples]) and first + samples <= len(s)
                   for b, s in zip(bits, src))
        print(samples, "equal" if same and len(bits) == len(src) else "differ")


def header(paths):
    for path in paths:
        with open(path, "rb") as f:
            raw = f.read()
        kind, riff = raw[0:4], struct.unpack("<I", raw[4:8])[0]
        assert kind in (b"RIFF", b"RF64") and raw[8:12] == b"WAVE", path
        pos, declared, held, ds64 = 12, None, None, None
        while pos + 8 <= len(raw):
            cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
            if cid == b"ds64":
                ds64 = struct.unpack("<QQ", raw[pos + 8:pos + 24])
            if cid == b"data":
                declared = ds64[1] if (kind == b"RF64" and ds64) else size
                held = min(declared, len(raw) - (pos + 8))
                size = declared
            pos += 8 + size + (size & 1)
        riff_size = ds64[0] if (kind == b"RF64" and ds64) else riff
        print(declared, held, int(riff_size == len(raw) - 8))


def tags(path):
    import mutagen.wave
    f = mutagen.wave.WAVE(path)
    out = {}
    for frame in (f.tags.values() if f.tags else []):
        key = frame.FrameID
        if key == "COMM":
            value = "%s=%s" % (frame.desc, "".join(frame.text))
        elif key == "APIC":
            value = "%s:%d" % (frame.mime, len(frame.data))
        else:
            value = "".join(str(t) for t in frame.text)
        out.setdefault(key, []).append(value)
    print(json.dumps(out, ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "wav":
        wav_pieces(sys.argv[2:])
    elif mode == "header":
        header(sys.argv[2:])
    elif mode == "dsf":
        dsf_pieces(sys.argv[2], sys.argv[3:])
    elif mode == "dsfat":
        dsf_at(sys.argv[2], sys.argv[3:])
    elif mode == "tags":
        tags(sys.argv[2])
    else:
        sys.exit("unknown mode " + mode)
