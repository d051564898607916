"""Prints what mutagen reads from a FLAC file as JSON: the Vorbis comments
in their order and every PICTURE block with its data in base64."""
import base64
import json
import sys

from mutagen.flac import FLAC

f = FLAC(sys.argv[1])
out = {
    "comments": [[k, v] for k, v in (f.tags or [])],
    "pictures": [
        {
            "type": p.type,
            "mime": p.mime,
            "width": p.width,
            "height": p.height,
            "depth": p.depth,
            "colors": p.colors,
            "data": base64.b64encode(p.data).decode("ascii"),
        }
        for p in f.pictures
    ],
}
print(json.dumps(out))
