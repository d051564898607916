#!/usr/bin/env bash
# Seed corpora of the fuzz harnesses (tests/fuzz), one folder per harness
# under the given folder: small files that ffmpeg, sox, flac and mutagen
# write, and the tag and INFO payloads cut out of them. Safe to run again.
set -euo pipefail
out=${1:?usage: scripts/fuzz-seeds.sh <folder>}
python=/usr/bin/python3   # Debian's, with mutagen
mkdir -p "$out"/{wav,aiff,dsf,id3,listinfo,cddb,cdtoc,cue,cuepairing,cddbreply,sacd,extractor,dff,mp3,flaccomment,command}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -v error -y -f lavfi -i "sine=frequency=997:sample_rate=${rate:-44100}:duration=0.02" "$@"; }
meta=(-metadata title="Seed title" -metadata artist="Seed artist" -metadata album="Seed album"
      -metadata date=2001 -metadata genre=Test -metadata comment="seed")

# WAV and RF64
rate=44100 ff -c:a pcm_s16le "$out/wav/ffmpeg_s16.wav"
rate=48000 ff -ac 2 -c:a pcm_s24le "${meta[@]}" "$out/wav/ffmpeg_s24_info.wav"
rate=96000 ff -c:a pcm_f32le -rf64 always "$out/wav/ffmpeg_f32_rf64.wav"
rate=8000 ff -c:a pcm_u8 "$out/wav/ffmpeg_u8.wav"
rate=44100 ff -ac 6 -c:a pcm_s32le "$out/wav/ffmpeg_s32_6ch.wav"
rate=44100 ff -c:a pcm_f64le "$out/wav/ffmpeg_f64.wav"
rate=88200 ff -c:a pcm_s16le -write_bext 1 -metadata description="bext seed" -metadata originator=seed \
  "$out/wav/ffmpeg_bext.wav"
sox -n -r 44100 -b 24 -c 3 "$out/wav/sox_s24_3ch.wav" synth 0.01 sine 440
sox -n -r 22050 -b 16 -c 1 "$out/wav/sox_s16.wav" synth 0.01 sine 440
sox -n -r 44100 -b 16 -c 2 "$work/flac_src.wav" synth 0.01 sine 440
flac -s -f -o "$work/seed.flac" "$work/flac_src.wav"
flac -s -f -d -o "$out/wav/flac_decoded.wav" "$work/seed.flac"
cp "$out/wav/sox_s16.wav" "$out/wav/mutagen_id3.wav"

# AIFF and AIFF-C
rate=44100 ff -c:a pcm_s16be -write_id3v2 1 "${meta[@]}" "$out/aiff/ffmpeg_s16_id3.aif"
rate=48000 ff -ac 2 -c:a pcm_s24be "$out/aiff/ffmpeg_s24.aif"
rate=96000 ff -c:a pcm_f32be "$out/aiff/ffmpeg_f32.aifc"
rate=44100 ff -c:a pcm_f64be "$out/aiff/ffmpeg_f64.aifc"
sox -n -r 44100 -b 16 -c 2 "$out/aiff/sox_s16.aiff" synth 0.01 sine 440
sox -n -r 32000 -b 8 -c 1 "$out/aiff/sox_s8.aiff" synth 0.01 sine 440
sox -n -r 44100 -b 16 -c 1 "$out/aiff/sox_s16.aifc" synth 0.01 sine 440
cp "$out/aiff/sox_s16.aiff" "$out/aiff/mutagen_id3.aiff"

# DSF: no tool here writes one, so the stdlib builds a two-block file as the
# format lays it out, and mutagen adds the tag at its end.
"$python" - "$out/dsf/stereo.dsf" "$out/dsf/mono_tagged.dsf" <<'PY'
import struct, sys
def dsf(path, channels, blocks, rate=2822400):
    block = 4096
    data = bytes((0x69 if (i // 7) % 2 else 0x96) for i in range(block * channels * blocks))
    samples = block * 8 * blocks
    fmt = struct.pack('<4sQIIIIIIQII', b'fmt ', 52, 1, 0, [0, 1, 2][channels], channels, rate, 1, samples, block, 0)
    data_chunk = struct.pack('<4sQ', b'data', 12 + len(data)) + data
    total = 28 + len(fmt) + len(data_chunk)
    head = struct.pack('<4sQQQ', b'DSD ', 28, total, 0)
    open(path, 'wb').write(head + fmt + data_chunk)
dsf(sys.argv[1], 2, 2)
dsf(sys.argv[2], 1, 1)
PY

# Tags by mutagen: in files, and as bare ID3v2.3 / 2.4 tags.
"$python" - "$out" "$work" <<'PY'
import struct, sys, zlib
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TYER, TDRC, TCON, COMM, TXXX, WXXX, WOAR, APIC
import mutagen.wave, mutagen.aiff, mutagen.dsf
out, work = sys.argv[1], sys.argv[2]
def png():
    raw = b'\x00\x00\x00\x00'
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
def fill(tags):
    tags.add(TIT2(encoding=3, text='Seed title ä'))
    tags.add(TPE1(encoding=1, text='Seed artist'))
    tags.add(TALB(encoding=0, text='Seed album'))
    tags.add(TRCK(encoding=3, text='3/12'))
    tags.add(TCON(encoding=3, text='Test'))
    tags.add(COMM(encoding=1, lang='eng', desc='d', text='a comment'))
    tags.add(TXXX(encoding=3, desc='key', text='value'))
    tags.add(WXXX(encoding=0, desc='home', url='http://example.invalid/'))
    tags.add(WOAR(url='http://example.invalid/artist'))
    tags.add(APIC(encoding=3, mime='image/png', type=3, desc='cover', data=png()))
for name, kind in (('wav/mutagen_id3.wav', mutagen.wave.WAVE), ('aiff/mutagen_id3.aiff', mutagen.aiff.AIFF),
                   ('dsf/mono_tagged.dsf', mutagen.dsf.DSF)):
    f = kind(f'{out}/{name}')
    f.add_tags()
    fill(f.tags)
    f.save()
for version in (3, 4):
    tags = ID3()
    fill(tags)
    if version == 3:
        tags.add(TYER(encoding=0, text='2001'))
    else:
        tags.add(TDRC(encoding=3, text='2001-02-03'))
    tags.save(f'{work}/v2{version}.id3', v2_version=version, padding=lambda info: 0)
    open(f'{out}/id3/mutagen_v2{version}.id3', 'wb').write(open(f'{work}/v2{version}.id3', 'rb').read())
PY

# The tag and INFO payloads the WAV and AIFF files carry, cut out.
"$python" - "$out" <<'PY'
import glob, os, struct, sys
out = sys.argv[1]
def chunks(path):
    d = open(path, 'rb').read()
    big = d[:4] == b'FORM'
    p = 12
    while p + 8 <= len(d):
        cid, size = struct.unpack('>4sI' if big else '<4sI', d[p:p + 8])
        yield cid, d[p + 8:p + 8 + size]
        p += 8 + size + (size & 1)
for path in sorted(glob.glob(f'{out}/wav/*') + glob.glob(f'{out}/aiff/*')):
    base = os.path.basename(path)
    for cid, payload in chunks(path):
        if cid == b'LIST' and payload[:4] == b'INFO':
            open(f'{out}/listinfo/{base}.info', 'wb').write(payload)
        if cid in (b'ID3 ', b'id3 '):
            open(f'{out}/id3/{base}.id3', 'wb').write(payload)
PY

# CD database text files in the form the CD metadata tool saves.
cat > "$out/cddb/audio.cddb" <<'TXT'
# xmcd
#
# Track frame offsets:
#       150
#       15000
#       32000
#
# Disc length: 600 seconds
#
DISCID=1a02b403
DTITLE=Seed Artist / Seed Album
DYEAR=1999
DGENRE=Rock
TTITLE0=First
TTITLE1=Second 'quoted'
TTITLE2=Third, a title long enough
TTITLE2= to be continued on a second line
EXTD=
EXTT0=
PLAYORDER=
TXT
printf 'DTITLE=Only a title\r\nTTITLE0=One\r\n' > "$out/cddb/crlf.cddb"
# Full-TOC replies as a drive returns them (big-endian length, 11-byte
# descriptors); no tool here writes one, so the stdlib lays them out.
"$python" - "$out/cdtoc" <<'PY'
import struct, sys
out = sys.argv[1]
def desc(s, ac, p, pm, ps, pf): return bytes([s, ac, 0, p, 0, 0, 0, 0, pm, ps, pf])
def at(s, ac, p, sector):
    f = sector + 150
    return desc(s, ac, p, f // 4500, f // 75 % 60, f % 75)
def reply(first, last, ds):
    body = b''.join(ds)
    return struct.pack('>HBB', 2 + len(body), first, last) + body
def session(s, ac, tracks, leadout):
    return [desc(s, ac, 0xA0, tracks[0][0], 0, 0), desc(s, ac, 0xA1, tracks[-1][0], 0, 0),
            at(s, ac, 0xA2, leadout)] + [at(s, ac, n, start) for n, start in tracks]
open(f'{out}/two_tracks.bin', 'wb').write(reply(1, 1, session(1, 0x10, [(1, 0), (2, 15000)], 30000)))
open(f'{out}/fifteen_tracks.bin', 'wb').write(
    reply(1, 1, session(1, 0x12, [(n, (n - 1) * 9000) for n in range(1, 16)], 135000)))
enhanced = session(1, 0x10, [(n, (n - 1) * 15000) for n in range(1, 13)], 180000)
enhanced += [desc(1, 0x50, 0xB0, 41, 54, 0), desc(1, 0x50, 0xC0, 97, 26, 66)]
enhanced += session(2, 0x14, [(13, 191400)], 200000)
open(f'{out}/enhanced_cd.bin', 'wb').write(reply(1, 2, enhanced))
PY

# Cue sheets: album lines, FILE groups, pre-gaps, a data track, lower case,
# a byte-order mark and CRLF line ends.
printf 'REM GENRE "Classic Rock"\nREM DATE 1999\nPERFORMER "The Band"\nTITLE "Best Of"\nCATALOG 0123456789012\nFILE "a.wav" WAVE\n  TRACK 01 AUDIO\n    TITLE "One"\n    PERFORMER "X"\n    ISRC USABC9900001\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    FLAGS DCP\n    INDEX 00 03:10:00\n    INDEX 01 03:12:00\nFILE "b.flac" WAVE\n  TRACK 03 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 04 AUDIO\n    INDEX 01 01:00:74\n' >"$out/cue/album.cue"
printf '\xef\xbb\xbffile a.wav wave\r\ntrack 1 audio\r\ntitle "x:y/z?"\r\nindex 01 3:2:1\r\ntrack 100 audio\r\nindex 01 ::\r\n' >"$out/cue/bom_crlf.cue"
# FILE lines as the pairing reads them: quoted and bare names, a name of a
# missing file (its stem stands for other formats), a path into another
# folder, lower case, and a sheet that names nothing.
cp "$out/cue/album.cue" "$out/cue/bom_crlf.cue" "$out/cuepairing/"
printf 'FILE "a.flac" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nfile b.flac wave\nFILE "other/c.wav" WAVE\nFILE "../x/../a.wav" WAVE\nFILE "" WAVE\n' >"$out/cuepairing/names.cue"
printf 'TITLE "no files"\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >"$out/cuepairing/no_file_line.cue"

# CDDB server replies as the CD metadata tool judges them: a stage byte
# (stage + 1), the lengths of the disc id and the category, both, the reply.
reply() { printf "\\x$1\\x08\\x0406019002rock%b" "$3" > "$out/cddbreply/$2"; }
reply 01 discid '200 Disc ID is 06019002\r\n'
reply 02 single '200 rock 06019002 Artist / Album\r\n'
reply 02 list "210 Found exact matches, list follows (until terminating \`.')\r\nrock 06019002 A / B\r\njazz 06019002 C / D\r\n.\r\n"
reply 02 nomatch '202 No match for disc ID 06019002.\n'
reply 03 read "210 rock 06019002 CD database entry follows (until terminating \`.')\n# xmcd\n#\n# Track frame offsets:\n#\t150\n#\t15150\n#\n# Disc length: 402 seconds\n#\nDISCID=06019002\nDTITLE=A / B\nDYEAR=1999\nDGENRE=Rock\nTTITLE0=One\nTTITLE1=Two\nEXTD=\nPLAYORDER=\n.\n"
reply 03 corrupt '403 Database entry is corrupt\r\n'

# SACD table sectors from sector 510 on, as the format lays them out (no
# tool here writes one): master table, eight text sectors, manufacturer
# sector, then a 2-channel and a multichannel area table at sectors 520 and
# 526 (header, texts, SACDTRL1, SACDTRL2; the first with SACD_IGL too).
"$python" - "$out/sacd" <<'PY'
import struct, sys
out, S = sys.argv[1], 2048
def sector(sig, fill=b''):
    return (sig + fill).ljust(S, b'\0')
def area(sig, channels, charset, tracks, igl):
    texts = bytearray(sector(b'SACDTTxt'))
    at = 520
    for t, (title, performer) in enumerate(tracks):
        struct.pack_into('>H', texts, 8 + 2 * t, at)
        block = bytes([2, 0, 0, 0]) + bytes([1, 0x20]) + title + b'\0\0' + bytes([2, 0x20]) + performer + b'\0'
        texts[at:at + len(block)] = block
        at += (len(block) + 3) // 4 * 4
    trl1, trl2 = bytearray(sector(b'SACDTRL1')), bytearray(sector(b'SACDTRL2'))
    for t in range(len(tracks)):
        struct.pack_into('>II', trl1, 8 + 4 * t, 1000 * t, 0)
        struct.pack_into('>I', trl1, 1028 + 4 * t, 1000)
        trl2[1028 + 4 * t:1032 + 4 * t] = bytes([t, 30, 12, 0])
    body = (sector(b'SACD_IGL') + bytes(S) if igl else b'') + bytes(texts) + bytes(trl1) + bytes(trl2)
    head = bytearray(sector(sig))
    head[8:10] = bytes([1, 20])
    struct.pack_into('>H', head, 10, 1 + len(body) // S)
    head[32], head[69], head[90] = channels, len(tracks), charset
    return bytes(head) + body
stereo = area(b'TWOCHTOC', 2, 1, [(b'Caf\xe9', b'Anna'), (b'Two', b'Bert')], True)
multi = area(b'MULCHTOC', 6, 3, [(bytes.fromhex('93fa967b'), b'Cora')], False)
master = bytearray(sector(b'SACDMTOC'))
master[8:10] = bytes([1, 20])
struct.pack_into(">IIIIHH", master, 64, 520, 0, 526, 0, len(stereo) // S, len(multi) // S)
master[88:104] = b'CAT-0001        '
struct.pack_into('>HBB', master, 120, 2004, 6, 21)
master[128] = 2
master[136:144] = b'en\x01\0ja\x03\0'
text = [bytearray(sector(b'SACDText')) for _ in range(8)]
for i, title in ((0, b'Album'), (1, bytes.fromhex('93fa967b82cc89cc'))):
    struct.pack_into('>HH', text[i], 16, 64, 80)
    text[i][64:64 + len(title)] = title
    text[i][80:84] = b'Band'
region = bytes(master) + b''.join(map(bytes, text)) + sector(b'SACD_Man')
open(f'{out}/two_areas.bin', 'wb').write(region + stereo + multi)
open(f'{out}/master_only.bin', 'wb').write(region)
PY

# External decoders: a parameter template, a file name and what an SACD
# extractor leaves (its sheet, or the names of its files), split by zero
# bytes.
printf -- '-i %%inputfile%% %%mch%% -p -o %%outgroupdir%%\x00-x "Live" at Ten.iso\x00FILE "x.dff" WAVE\nTRACK 1 AUDIO\nTITLE "One"\nINDEX 01 00:00:00\nTRACK 2 AUDIO\nINDEX 01 00:04:00\n' >"$out/extractor/sheet.bin"
printf -- '"%%inputfile%%" --out=%%outputfile%% %%itisgroup%% x%%mch%%y\x00a b\x00' >"$out/extractor/quoted.bin"
printf -- '%%inputfile%%\x00n\x0001 - A.dsf\n02 - B.dsf\n2147483648 - C.dsf\nBonus.dsf\n' >"$out/extractor/names.bin"

# MP3 by lame: constant bitrate (Info frame), VBR (Xing), no tag frame,
# MPEG 2 and 2.5 rates, mono; one with an ID3v2.4 tag by mutagen.
sox -n -r 44100 -b 16 -c 2 "$work/mp3_src.wav" synth 0.2 sine 440
sox -n -r 22050 -b 16 -c 1 "$work/mp3_22k.wav" synth 0.2 sine 440
sox -n -r 8000 -b 16 -c 2 "$work/mp3_8k.wav" synth 0.2 sine 440
lame --quiet -b 128 --cbr "$work/mp3_src.wav" "$out/mp3/lame_cbr.mp3"
lame --quiet -V 2 "$work/mp3_src.wav" "$out/mp3/lame_vbr.mp3"
lame --quiet -t -b 64 "$work/mp3_src.wav" "$out/mp3/lame_notag.mp3"
lame --quiet -b 32 "$work/mp3_22k.wav" "$out/mp3/lame_22k_mono.mp3"
lame --quiet -b 16 "$work/mp3_8k.wav" "$out/mp3/lame_8k.mp3"
cp "$out/mp3/lame_notag.mp3" "$out/mp3/mutagen_v24.mp3"
"$python" - "$out/mp3/mutagen_v24.mp3" <<'PY'
import sys
from mutagen.id3 import ID3, TIT2, TPE1, APIC
t = ID3()
t.add(TIT2(encoding=3, text='Seed title'))
t.add(TPE1(encoding=1, text='Seed artist'))
t.add(APIC(encoding=3, mime='image/png', type=3, desc='c', data=b'\x89PNG' + bytes(60)))
t.save(sys.argv[1], v2_version=4)
PY

# DSDIFF in the version 1.5 layout (no tool here writes one): stereo DSD64,
# six channels DSD128 with comment and ID3 chunks, and a DST-compressed one.
"$python" - "$out/dff" <<'PY'
import struct, sys
out = sys.argv[1]
def chunk(cid, body):
    return cid + struct.pack('>Q', len(body)) + body + (b'\0' if len(body) % 2 else b'')
def dff(path, rate, channels, frames, compression=b'DSD ', extra=b''):
    ids = [b'SLFT', b'SRGT', b'C   ', b'LFE ', b'LS  ', b'RS  '][:channels]
    name = b'not compressed' if compression == b'DSD ' else b'DST Encoded'
    prop = b'SND ' + chunk(b'FS  ', struct.pack('>I', rate)) \
        + chunk(b'CHNL', struct.pack('>H', channels) + b''.join(ids)) \
        + chunk(b'CMPR', compression + bytes([len(name)]) + name)
    sound = bytes([0x69]) * (frames // 8 * channels)
    body = b'DSD ' + chunk(b'FVER', struct.pack('>I', 0x01050000)) + chunk(b'PROP', prop) + extra
    body += chunk(b'DSD ', sound) if compression == b'DSD ' else chunk(b'DST ', chunk(b'DSTF', sound[:64]))
    open(path, 'wb').write(chunk(b'FRM8', body))
dff(f'{out}/stereo_dsd64.dff', 2822400, 2, 2048)
comment = struct.pack('>HHBBBBHHI', 1, 2026, 1, 2, 3, 4, 0, 0, 5) + b'hello'
tag = b'ID3\x04\x00\x00\x00\x00\x00\x0f' + b'TIT2\x00\x00\x00\x05\x00\x00\x03Six'
dff(f'{out}/six_dsd128_comt_id3.dff', 5644800, 6, 1024, extra=chunk(b'COMT', comment) + chunk(b'ID3 ', tag))
dff(f'{out}/dst.dff', 2822400, 2, 2048, compression=b'DST ')
PY

# FLAC comment entries: a table of contents and plain names.
printf 'CDTOC=3+96+4B66+9A3F+D3C7' >"$out/flaccomment/cdtoc.txt"
printf 'TITLE=a=b' >"$out/flaccomment/title.txt"
printf 'CATALOG #=C1' >"$out/flaccomment/catalog.txt"

# Command-line templates and a value for their macros, split by a zero byte.
printf -- '-i %%inputfile%% %%metadataartworkfilef%% -metadata title=%%tracktitle%% "%%ptracktitle%%" -y %%outputfile%%\x00AC\\DC\\' >"$out/command/title.bin"
printf -- '--ti %%metadataartworkfile%% --tt %%tracktitle%% %%metadataartworkfilewp%% %%urlwp%% ""a""\x00x" -o "y' >"$out/command/quotes.bin"

# The codec tables: the shipped templates, and a hand-edited group with
# quoting, list characters and an older key name.
mkdir -p "$out/codectable"
cp resources/templates/extensions_in.ini resources/templates/extensions_out.ini "$out/codectable/"
printf -- '[a b]\nNameExtention=X\nNameExtensionDisplayed="q, \\"x\\" = y"\nExeName=/e\nParams=-a, b ; c\nAllowedSampleRates_Hz=96000%%%%44100%%%%x\nAllowedSampleRatesCodes=1!%%%%!2\nAllowedBitDepth=24 bit%%%%16 bit%%%%32 bit float\n' >"$out/codectable/edited.ini"

# Input decoders' tag files: ffmpeg's ffmetadata of MP3, FLAC and Opus
# files that mutagen tagged with the characters the format escapes.
mkdir -p "$out/decodertagfile"
sox -n -r 48000 -b 16 -c 1 "$work/tagfile_src.wav" synth 0.05 sine 440
lame --quiet -b 64 "$work/tagfile_src.wav" "$work/tagfile.mp3"
flac -s -f -o "$work/tagfile.flac" "$work/tagfile_src.wav"
opusenc --quiet "$work/tagfile_src.wav" "$work/tagfile.opus"
"$python" - "$work/tagfile.mp3" "$work/tagfile.flac" "$work/tagfile.opus" <<'PY'
import sys, mutagen
from mutagen.id3 import ID3, TIT2, TPE1, TPE2, TALB, TDRC, COMM
texts = dict(title='Don\'t "12" AC\\DC, Pt. 1', artist='Earth, Wind & Fire', album='a=b;c#d\\e',
             albumartist='Bj\u00f6rk \u65e5\u672c', date='2001', comment='two\nlines')
t = ID3()
t.add(TIT2(encoding=3, text=texts['title'])); t.add(TPE1(encoding=3, text=texts['artist']))
t.add(TALB(encoding=3, text=texts['album'])); t.add(TPE2(encoding=3, text=texts['albumartist']))
t.add(TDRC(encoding=3, text=texts['date'])); t.add(COMM(encoding=3, lang='eng', desc='', text=texts['comment']))
t.save(sys.argv[1])
for path in sys.argv[2:]:
    f = mutagen.File(path)
    for k, v in texts.items():
        f[k.upper()] = v
    f.save()
PY
# Track numbers with their totals apart, as Vorbis comments keep them, and
# padded with blanks: the reader joins them as "3/12", trimmed.
cp "$work/tagfile.flac" "$work/tagfile_total.flac"
cp "$work/tagfile.flac" "$work/tagfile_padded.flac"
"$python" - "$work/tagfile_total.flac" "$work/tagfile_padded.flac" <<'PY'
import sys, mutagen
f = mutagen.File(sys.argv[1]); f['TRACKNUMBER'] = '3'; f['TRACKTOTAL'] = '12'; f.save()
f = mutagen.File(sys.argv[2]); f['TRACKNUMBER'] = ' 3 '; f['TOTALTRACKS'] = '\t12 '; f.save()
PY
for f in mp3 flac opus; do
  ffmpeg -v error -y -i "$work/tagfile.$f" -f ffmetadata "$out/decodertagfile/$f.txt"
done
ffmpeg -v error -y -i "$work/tagfile_total.flac" -f ffmetadata "$out/decodertagfile/track_total.txt"
ffmpeg -v error -y -i "$work/tagfile_padded.flac" -f ffmetadata "$out/decodertagfile/track_padded.txt"
printf ';FFMETADATA1\ntrack= 4/9 \nTRACKTOTAL=12\nTOTALTRACKS=10\ntrack=5\n' >"$out/decodertagfile/track_twice.txt"

mkdir -p "$out/downloadname"
printf -- 'https://codec.test/dl/..%%2F..%%2Fx' >"$out/downloadname/climb.bin"
printf -- 'https://codec.test/.profile?x=1#y' >"$out/downloadname/hidden.bin"
printf -- 'tool.tar.gz' >"$out/downloadname/name.bin"

# A download's reply headers: coding lists (once, twice, with parameters and
# other codings) and Content-Length values (one number, a list of it, two
# numbers, no number, the edge of qint64).
mkdir -p "$out/codinglist" "$out/contentlength"
printf -- 'chunked' >"$out/codinglist/chunked.bin"
printf -- 'gzip, chunked' >"$out/codinglist/gzip_chunked.bin"
printf -- 'chunked, Chunked' >"$out/codinglist/chunked_twice.bin"
printf -- ' identity ;q=1, br' >"$out/codinglist/identity_br.bin"
printf -- '218480' >"$out/contentlength/one.bin"
printf -- '218480, 218480' >"$out/contentlength/repeated.bin"
printf -- '218480,218481' >"$out/contentlength/two.bin"
printf -- '218480x' >"$out/contentlength/trailing.bin"
printf -- '9223372036854775807' >"$out/contentlength/largest.bin"
printf -- '9223372036854775808' >"$out/contentlength/past_largest.bin"
printf -- '+0, 00' >"$out/contentlength/signed.bin"

# The media probe's text: what ffmpeg says of M4A files it wrote.
mkdir -p "$out/mediaprobe"
rate=44100 ff -ac 2 -c:a alac "${meta[@]}" -metadata track=3/12 "$work/probe_alac.m4a"
rate=48000 ff -ac 1 -c:a aac -metadata album_artist="Seed band" "$work/probe_aac.m4a"
for f in "$work"/probe_*.m4a; do
  ffmpeg -hide_banner -i "$f" 2>"$out/mediaprobe/$(basename "$f" .m4a).txt" || true
done

# What ffmpeg says while it decodes: a whole MP3, one cut short, and texts
# that announce an estimated length or none; then the shipped input
# template's two outputs (tag file and WAV) on inputs with a longer stream
# beside the audio (MP4 video, a second Matroska track), a header-less MP3
# zeroed half way, and one in a folder "Terror" titled "Trial and Error"
# with a cover; and the decoded-length test's texts of real runs.
mkdir -p "$out/decodedlength"
head -c 2000 "$out/mp3/lame_cbr.mp3" >"$work/cut.mp3"
for f in "$out/mp3/lame_cbr.mp3" "$out/mp3/lame_notag.mp3" "$work/cut.mp3"; do
  ffmpeg -hide_banner -i "$f" -f null - 2>"$out/decodedlength/$(basename "$f" .mp3).txt" || true
done
printf '  Duration: 00:04:12.05, start: 0.000000, bitrate: 128 kb/s\n[mp3 @ 0x1] Estimating duration from bitrate, this may be inaccurate\n' \
  >"$out/decodedlength/estimated.txt"
printf '  Duration: N/A, bitrate: N/A\n[mp3float @ 0x2] Header missing\nError while decoding stream #0:0: Invalid data found when processing input\r\n' \
  >"$out/decodedlength/noduration.txt"
printf '[aist#0:0/mp3 @ 0x5616a4b1e2c0] [dec:mp3float @ 0x5616a4b20a40] Error submitting packet to decoder: Invalid data found when processing input\n' \
  >"$out/decodedlength/nested.txt"
decode() { ffmpeg -nostdin -hide_banner -y -i "$1" -an "${@:3}" -f ffmetadata "$work/dl.txt" -map 0:a:0 -c:a pcm_f32le \
  "$work/dl.wav" 2>"$out/decodedlength/$2.txt" || true; }
ffmpeg -nostdin -v error -y -f lavfi -i testsrc=duration=1:size=64x48:rate=10 -f lavfi -i sine=duration=0.3 -c:v mpeg4 \
  -c:a aac -movflags +faststart "$work/longer_video.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=0.3 -f lavfi -i sine=frequency=500:duration=1 -map 0 -map 1 -c:a flac \
  "$work/two_tracks.mka"
lame --quiet -t -b 128 "$work/mp3_src.wav" "$work/headerless.mp3"
"$python" - "$work/headerless.mp3" <<'PY'
import os, sys
with open(sys.argv[1], "r+b") as f:
    size = os.fstat(f.fileno()).st_size
    f.seek(size // 2)
    f.write(bytes(size - size // 2))
PY
mkdir -p "$work/Terror"
lame --quiet -b 64 --tt "Trial and Error" "$work/mp3_src.wav" "$work/Terror/Whole.mp3"
ffmpeg -nostdin -v error -y -f lavfi -i color=size=16x16 -frames:v 1 "$work/cover.png"
ffmpeg -nostdin -v error -y -i "$work/Terror/Whole.mp3" -i "$work/cover.png" -map 0 -map 1 -c copy \
  -disposition:v attached_pic "$work/Terror/Cover.mp3"
decode "$work/longer_video.mp4" longer_video
decode "$work/two_tracks.mka" two_tracks
decode "$work/headerless.mp3" headerless_zeroed
decode "$work/Terror/Cover.mp3" titled_error_cover -vcodec copy "$work/dl.png"
cp "$(dirname "$0")"/../tests/engine/decoderconsole/*.txt "$out/decodedlength/"

echo "seeds in $out: $(find "$out" -type f | wc -l) files"
