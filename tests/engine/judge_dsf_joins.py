"""Independent judge of DSF files that play one after another (a gapless
album) or of one merged DSF: what each header declares against what the file
holds, and the joins as a gapless player plays them.

Usage: judge_dsf_joins.py TONE_HZ [--joins N[,N...]] FILE...
Each file's header is read by mutagen (sample count, channels, rate, the
data chunk) and by ffprobe (duration_ts: the data chunk's bytes per
channel); the count must end in the last block group, with nothing
modulated after it. A player
plays exactly the counted samples of each file in turn: their bits, taken
from the block-interleaved data (earliest sample in bit 0), are joined into
one DSF that ffmpeg decodes to 44.1 kHz (its DSD filter, then its low-pass
resampler). The joins are where one file's counted samples end (and the
--joins positions, in 1-bit samples from the start).

Prints one JSON object:
  files: per file {count, probe_bytes, data_bytes, problems: [text...]}
  total: samples of all files together
  join_steps: per join, the largest step |y[n] - y[n-1]| within 4 samples
  own_step: the largest step of the music away from the joins and the ends
  join_residuals / own_residual: the same for the decoded signal less the
      tone fitted to it (the music's own steps taken out)
All steps are the largest over the channels, in ffmpeg's decoded scale.
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from mutagen.dsf import DSFFile

BLOCK = 4096


def read_file(path):
    with open(path, "rb") as f:
        info = DSFFile(f)
        fmt = info.fmt_chunk
        data = info.data_chunk
        f.seek(data.chunk_offset + 12)
        raw = np.frombuffer(f.read(data.chunk_size - 12), dtype=np.uint8)
    channels = fmt.channel_num
    count = fmt.sample_count
    problems = []
    if raw.size % (channels * BLOCK):
        problems.append("data of %d bytes is no whole number of block groups" % raw.size)
    groups = raw.size // (channels * BLOCK)
    planes = raw[:groups * channels * BLOCK].reshape(groups, channels, BLOCK).transpose(1, 0, 2)
    planes = planes.reshape(channels, groups * BLOCK)
    held_bytes = (count + 7) // 8
    # The data holds the counted samples in its last block group, no more.
    if held_bytes > groups * BLOCK:
        problems.append("count %d beyond the %d bytes per channel held" % (count, groups * BLOCK))
    elif groups * BLOCK - held_bytes >= BLOCK:
        problems.append("a whole block group after the %d counted samples" % count)
    elif np.any(planes[:, held_bytes:]):
        problems.append("modulated bytes after the %d counted samples" % count)
    elif held_bytes >= 8 and not np.all(np.any(planes[:, held_bytes - 8:held_bytes], axis=1)):
        problems.append("the last counted bytes are empty: the count runs past the music")
    bits = np.unpackbits(planes, axis=1, bitorder="little")[:, :count]
    probe = json.loads(subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration_ts",
         "-of", "json", path], check=True, capture_output=True).stdout)["streams"][0]
    probe_bytes = int(probe.get("duration_ts", -1))
    # ffmpeg reads the length from the data chunk: bytes per channel.
    if probe_bytes * channels != raw.size:
        problems.append("ffprobe duration_ts %d against the data chunk's %d bytes" % (probe_bytes, raw.size))
    return {"count": int(count), "probe_bytes": probe_bytes, "data_bytes": int(raw.size),
            "problems": problems}, bits, fmt.sampling_frequency, channels


def write_dsf(path, bits, rate):
    channels, count = bits.shape
    groups = -(-count // (8 * BLOCK))
    padded = np.zeros((channels, groups * BLOCK * 8), dtype=np.uint8)
    padded[:, :count] = bits
    planes = np.packbits(padded, axis=1, bitorder="little").reshape(channels, groups, BLOCK)
    data = planes.transpose(1, 0, 2).tobytes()
    le = lambda v, n: int(v).to_bytes(n, "little")
    header = (b"DSD " + le(28, 8) + le(92 + len(data), 8) + le(0, 8)
              + b"fmt " + le(52, 8) + le(1, 4) + le(0, 4) + le(2 if channels == 2 else 1, 4) + le(channels, 4)
              + le(rate, 4) + le(1, 4) + le(count, 8) + le(BLOCK, 4) + le(0, 4)
              + b"data" + le(12 + len(data), 8))
    with open(path, "wb") as f:
        f.write(header + data)


def main():
    args = sys.argv[1:]
    tone = float(args.pop(0))
    extra = []
    if args and args[0] == "--joins":
        args.pop(0)
        extra = [int(v) for v in args.pop(0).split(",") if v]
    files, streams = [], []
    rate = channels = None
    for path in args:
        entry, bits, rate, channels = read_file(path)
        files.append(entry)
        streams.append(bits)
    joined = np.concatenate(streams, axis=1)
    joins = sorted(set(extra + list(np.cumsum([s.shape[1] for s in streams])[:-1])))

    with tempfile.TemporaryDirectory() as folder:
        album = os.path.join(folder, "album.dsf")
        write_dsf(album, joined, rate)
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", album, "-ar", "44100", "-f", "f64le", "-"],
                             check=True, capture_output=True).stdout
    y = np.frombuffer(raw, dtype="<f8").reshape(-1, channels)
    ratio = rate / 44100.0
    at = [int(round(j / ratio)) for j in joins]

    # The tone fitted to every channel away from the ends (least squares).
    n = np.arange(y.shape[0])
    edge = 8820
    body = slice(edge, y.shape[0] - edge)
    basis = np.stack([np.sin(2 * np.pi * tone * n / 44100), np.cos(2 * np.pi * tone * n / 44100),
                      np.ones_like(n, dtype=float)], axis=1)
    coef, *_ = np.linalg.lstsq(basis[body], y[body], rcond=None)
    residual = y - basis @ coef

    step = np.max(np.abs(np.diff(y, axis=0)), axis=1)
    rstep = np.max(np.abs(np.diff(residual, axis=0)), axis=1)
    away = np.zeros(step.size, dtype=bool)
    away[edge:step.size - edge] = True
    for a in at:
        away[max(0, a - 64):a + 64] = False
    window = lambda s, a: float(np.max(s[max(0, a - 5):a + 4]))
    print(json.dumps({"files": files, "total": int(joined.shape[1]), "rate": int(rate),
                      "join_steps": [window(step, a) for a in at], "own_step": float(np.max(step[away])),
                      "join_residuals": [window(rstep, a) for a in at],
                      "own_residual": float(np.max(rstep[away]))}))


main()
