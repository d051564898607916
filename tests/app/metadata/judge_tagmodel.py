"""Tags of test files through mutagen.

  judge_tagmodel.py tag <file> TIT2=text ... [APIC3=<picture file>]
      writes an ID3 tag (WAV, AIFF, DSF, MP3) or Vorbis comments and
      pictures (FLAC) or MP4 atoms (M4A) with the given frames;
  judge_tagmodel.py read <file>
      prints {"TIT2": "...", ..., "APIC": [[type, mime, base64 data]]}.
"""
import base64
import json
import sys

import mutagen.aiff
import mutagen.dsf
import mutagen.flac
import mutagen.id3
import mutagen.mp3
import mutagen.mp4
import mutagen.wave

VORBIS = {"TIT2": "TITLE", "TALB": "ALBUM", "TPE1": "ARTIST", "TPE2": "ALBUM ARTIST", "TCON": "GENRE",
          "TRCK": "TRACKNUMBER"}
MP4 = {"TIT2": "\xa9nam", "TALB": "\xa9alb", "TPE1": "\xa9ART", "TPE2": "aART", "TCON": "\xa9gen"}


def open_file(path):
    low = path.lower()
    if low.endswith(".flac"):
        return mutagen.flac.FLAC(path)
    if low.endswith((".aif", ".aiff")):
        return mutagen.aiff.AIFF(path)
    if low.endswith(".dsf"):
        return mutagen.dsf.DSF(path)
    if low.endswith(".mp3"):
        return mutagen.mp3.MP3(path)
    if low.endswith(".m4a"):
        return mutagen.mp4.MP4(path)
    return mutagen.wave.WAVE(path)


def mime_of(name):
    return "image/png" if name.lower().endswith(".png") else "image/jpeg"


def tag_mp4(f, items):
    for item in items:
        key, value = item.split("=", 1)
        if key.startswith("APIC"):
            kind = mutagen.mp4.MP4Cover.FORMAT_PNG if value.lower().endswith(".png") else mutagen.mp4.MP4Cover.FORMAT_JPEG
            f.tags["covr"] = [mutagen.mp4.MP4Cover(open(value, "rb").read(), imageformat=kind)]
        elif key == "TRCK":
            n, _, total = value.partition("/")
            f.tags["trkn"] = [(int(n), int(total or 0))]
        else:
            f.tags[MP4[key]] = [value]
    f.save()


def read_mp4(f):
    out = {"APIC": []}
    for frame, name in MP4.items():
        if name in f.tags:
            out[frame] = f.tags[name][0]
    if "trkn" in f.tags:
        n, total = f.tags["trkn"][0]
        out["TRCK"] = "%d/%d" % (n, total) if total else str(n)
    for c in f.tags.get("covr", []):
        mime = "image/png" if c.imageformat == mutagen.mp4.MP4Cover.FORMAT_PNG else "image/jpeg"
        out["APIC"].append([3, mime, base64.b64encode(bytes(c)).decode()])
    print(json.dumps(out))


def tag(path, items):
    f = open_file(path)
    if isinstance(f, mutagen.mp4.MP4):
        if f.tags is None:
            f.add_tags()
        return tag_mp4(f, items)
    flac = isinstance(f, mutagen.flac.FLAC)
    if f.tags is None:
        f.add_tags()
    for item in items:
        key, value = item.split("=", 1)
        if key.startswith("APIC"):
            data = open(value, "rb").read()
            kind = int(key[4:])
            if flac:
                pic = mutagen.flac.Picture()
                pic.type, pic.mime, pic.data = kind, mime_of(value), data
                f.add_picture(pic)
            else:
                f.tags.add(mutagen.id3.APIC(encoding=3, mime=mime_of(value), type=kind, desc="", data=data))
        elif flac:
            f.tags[VORBIS[key]] = value
        else:
            f.tags.add(getattr(mutagen.id3, key)(encoding=3, text=value))
    f.save()


def read(path):
    f = open_file(path)
    if isinstance(f, mutagen.mp4.MP4):
        return read_mp4(f)
    out = {"APIC": []}
    if isinstance(f, mutagen.flac.FLAC):
        for frame, name in VORBIS.items():
            if f.tags is not None and name in f.tags:
                out[frame] = f.tags[name][0]
        out["APIC"] = [[p.type, p.mime, base64.b64encode(p.data).decode()] for p in f.pictures]
    elif f.tags is not None:
        for frame in f.tags.values():
            if frame.FrameID == "APIC":
                out["APIC"].append([int(frame.type), frame.mime, base64.b64encode(frame.data).decode()])
            elif hasattr(frame, "text"):
                out.setdefault(frame.FrameID, str(frame.text[0]))
    print(json.dumps(out))


if sys.argv[1] == "tag":
    tag(sys.argv[2], sys.argv[3:])
else:
    read(sys.argv[2])
