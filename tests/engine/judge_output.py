"""Independent judge of a converted file: ffprobe for the stream format,
ffmpeg for the samples, mutagen for the tags, numpy for level and SNR.

Usage: judge_output.py FILE TONE_HZ
Prints one JSON object: codec, rate, channels, bits, samples (per channel,
at the file's own rate), level_db (dBFS of a full-scale sine, middle half of
channel 0), snr_db (tone against everything else from 20 Hz to 20 kHz) and
title/album/artist from the tags (empty when absent).
"""
import json
import subprocess
import sys

import numpy as np
import mutagen

path = sys.argv[1]
tone = float(sys.argv[2])

probe = json.loads(subprocess.run(
    ["ffprobe", "-v", "error", "-select_streams", "a:0", "-count_packets",
     "-show_entries", "stream=codec_name,sample_rate,channels,duration_ts,bits_per_sample,bits_per_raw_sample",
     "-of", "json", path], check=True, capture_output=True).stdout)["streams"][0]
codec = probe["codec_name"]
channels = int(probe["channels"])
rate = int(probe["sample_rate"])
bits = int(probe.get("bits_per_raw_sample") or probe.get("bits_per_sample") or 0)

try:
    info = mutagen.File(path)
except mutagen.MutagenError:
    info = None  # a container mutagen does not know (RF64): no tags to read
dsd = codec.startswith("dsd")
if dsd:
    # ffmpeg reports DSD as 1/8 of the bit rate; mutagen reads the header.
    rate = info.info.sample_rate
    bits = info.info.bits_per_sample

# Decoded at a PCM rate that the measurement can use.
decode_rate = 352800 if dsd else rate
raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-ar", str(decode_rate), "-f", "f64le", "-"],
                     check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype="<f8").reshape(-1, channels)
if dsd:
    samples = round(info.info.length * rate)
else:
    samples = x.shape[0]

mid = x[x.shape[0] // 4: 3 * x.shape[0] // 4, 0]
rms = float(np.sqrt(np.mean(mid ** 2))) if mid.size else 0.0
level_db = 20 * np.log10(rms * np.sqrt(2)) if rms > 0 else -999.0

snr_db = -999.0
if mid.size > 1000:
    w = np.hanning(mid.size)
    spec = np.abs(np.fft.rfft(mid * w)) ** 2
    freqs = np.fft.rfftfreq(mid.size, 1.0 / decode_rate)
    band = (freqs >= 20) & (freqs <= 20000)
    tone_bins = np.abs(freqs - tone) <= 30
    signal = spec[band & tone_bins].sum()
    noise = spec[band & ~tone_bins].sum()
    if noise > 0:
        snr_db = float(10 * np.log10(signal / noise))


def tag(keys):
    tags = getattr(info, "tags", None)
    if not tags:
        return ""
    for k in keys:
        if k in tags:
            v = tags[k]
            return str(v.text[0]) if hasattr(v, "text") else str(v[0])
    return ""


print(json.dumps({"codec": codec, "rate": rate, "channels": channels, "bits": bits, "samples": samples,
                  "level_db": level_db, "snr_db": snr_db, "title": tag(["TIT2", "title"]),
                  "album": tag(["TALB", "album"]), "artist": tag(["TPE1", "artist"])}))
