"""ID3 tags of the editor's test files through mutagen.

  judge_editor.py tag <file> TIT2=text COMM:desc=text APIC3=<picture> ...
      adds the frames to the ID3 tag of a WAV, AIFF or DSF file (UTF-8);
  judge_editor.py read <file>
      prints {"TIT2": "...", "COMM": [[desc, text], ...],
              "APIC": [[type, md5 of the data], ...]} (frames in file order).
"""
import hashlib
import json
import sys

import mutagen.aiff
import mutagen.dsf
import mutagen.id3
import mutagen.wave


def open_file(path):
    low = path.lower()
    if low.endswith((".aif", ".aiff")):
        return mutagen.aiff.AIFF(path)
    if low.endswith(".dsf"):
        return mutagen.dsf.DSF(path)
    return mutagen.wave.WAVE(path)


def tag(path, items):
    f = open_file(path)
    if f.tags is None:
        f.add_tags()
    for item in items:
        key, value = item.split("=", 1)
        if key.startswith("APIC"):
            data = open(value, "rb").read()
            mime = "image/png" if value.lower().endswith(".png") else "image/jpeg"
            f.tags.add(mutagen.id3.APIC(encoding=3, mime=mime, type=int(key[4:]), desc="", data=data))
        elif key.startswith("COMM:"):
            f.tags.add(mutagen.id3.COMM(encoding=3, lang="eng", desc=key[5:], text=value))
        else:
            f.tags.add(getattr(mutagen.id3, key)(encoding=3, text=value))
    f.save(v2_version=3)


def read(path):
    f = open_file(path)
    out = {"APIC": [], "COMM": []}
    if f.tags is not None:
        for frame in f.tags.values():
            if frame.FrameID == "APIC":
                out["APIC"].append([int(frame.type), hashlib.md5(frame.data).hexdigest()])
            elif frame.FrameID == "COMM":
                out["COMM"].append([frame.desc, str(frame.text[0]) if frame.text else ""])
            elif hasattr(frame, "text"):
                out.setdefault(frame.FrameID, "/".join(str(t) for t in frame.text))
    print(json.dumps(out, ensure_ascii=False))


if sys.argv[1] == "tag":
    tag(sys.argv[2], sys.argv[3:])
else:
    read(sys.argv[2])
