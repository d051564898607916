#!/usr/bin/env python3
"""Plans the table-stage chains of the Fs2 and Fs100 members at every input
rate but 88200 Hz from the tabulated 88200 Hz chains of the same kind, and
writes them as constant chain data.

    wideplanner.py OUTDIR           writes chains_fs2_planned.cpp and
                                    chains_fs100_planned.cpp into OUTDIR
    wideplanner.py --check OUTDIR   exits 1 unless OUTDIR holds what it would write

The output depends on nothing but this file, chains_fs2_88k.cpp,
chains_fs100_88k.cpp and (for the levels of DSD input) chains_plain_2822k.cpp
with the table planner's decimators in libs/resampler/chains, and the
coefficient sums of the tables in libs/resampler/tables (all read, never
written); rows come out in a fixed order, so running it twice gives the
same bytes. OUTDIR is libs/resampler/chains/planned; the build target
ostrand_wideplanner writes there.

Both kinds keep the input's band far wider than the plain kind: up to
43.1 kHz for PCM outputs above 88200 Hz (23 kHz to 48000 Hz, 20 kHz to
44100 Hz; at DSD rates Fs2 keeps 24 kHz, 27 kHz to 45158400 Hz, and Fs100
42 kHz). A chain is a front part that takes the input to 88200 Hz keeping
43.1 kHz, then the 88200 Hz chain of the same kind and output rate. Where
that detour is plainly wasteful the chain shortens it:

- PCM outputs of the 44.1 kHz family from 176400 Hz up: the input at
  176400 Hz (decimated, or from the 48 kHz family by the 88200 Hz to
  192000 Hz path run backwards, its last step 3/4), the three band stages
  the 88200 Hz chain runs there (all at 1/1; from the 48 kHz family the
  192 kHz pair has already limited the band), then the rest of that chain.
- Outputs of the 48 kHz family from 192000 Hz up, from that family: the
  input decimated to 192000 Hz (96000 Hz: the first pass 2/1), the 192 kHz
  pair, then the rest of the 88200 Hz chain. 96000 Hz output: the input
  decimated to 192000 Hz and the chain's own 1/1, 1/2 pair. 48000 Hz: the
  23 kHz pair at 96 kHz, 1/1 then 1/2, after a decimation to 96000 Hz.
  48000 Hz input: the 23 kHz pair as 2/1, 1/1, then (above 96000 Hz) one
  short 192 kHz table in place of the 43.1 kHz pair.
- Outputs of the 48 kHz family from the 44.1 kHz family: the input at
  176400 Hz, 4/3 to 235200 Hz, then the 88200 Hz chain after its 8/3 stage;
  its 192 kHz pair limits the band.
- Outputs that keep 27 kHz or less (44100 Hz, the Fs2 DSD rates): the input
  at 88200 Hz with nothing folding into 0 to 27 kHz, by narrower tables
  (176400 Hz: 1/2 on a 176.4 kHz table; the 48 kHz family: 3/8 on a
  705.6 kHz table that stops at 44.1 kHz, with no 192 kHz pair).
- The Fs100 DSD rates from the 44.1 kHz family: the input at 176400 Hz,
  the three 42 kHz passes at 1/1, then the rest of the 88200 Hz chain.

Gains keep the net gain of the 88200 Hz chain of the same kind and output
(its gain plus 20 log10 of every table's coefficient sum): the constant is
that net gain less the sums of the planned chain's own tables, rounded to
0.001 dB. Inputs at DSD rates read DSDLevel_dB as well, and their chains
take the net gain of the plain kind's linear-phase chain of the same input
and output rate instead (about +0.4 dB), so that a DSD file comes out at
one level whatever the kind. Fs2 768000 Hz to
45158400 Hz is the one DSD-level chain among the PCM inputs: DSDLevel_dB +
0.229 dB, and a last 1/1 pass at 45158400 Hz on the 36-tap table whose
coefficients sum to 0.9726 (-0.241 dB) takes its net gain back to the
88200 Hz chain's; that chain leaves the +0.116 dB table out to stay there.

Every chain is checked against the rate rule and the 20-stage limit; the
tables' lengths are checked by the compiler (TableStageOf<N>), the rate each
table runs at by tst_resampler_chainrows, and every chain's levels and
rejections by the tst_resampler_chains_fs2_* and _fs100_* tests.
"""

import math
import os
import re
import sys

import plannerio

SOURCES_88K = {'Fs2': plannerio.chain_source('chains_fs2_88k.cpp'),
               'Fs100': plannerio.chain_source('chains_fs100_88k.cpp')}

STAGE_RE = re.compile(r'TableStageOf<(\d+)>\((\d+), (\d+), (\w+), kCentred\)')
CHAIN_RE = re.compile(r'Chain\((\d+), false, GainDb\(([-0-9.]+)\), (k\w+)\)')

OUT_RATES = [44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 705600, 768000,
             1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400]
DSD_RATES = [2822400, 5644800, 11289600, 22579200, 45158400]
FAMILY_44K = [176400, 352800, 705600, 1411200] + DSD_RATES
FAMILY_48K = [96000, 192000, 384000, 768000, 1536000]
INPUTS = {'Fs2': [48000] + FAMILY_48K + FAMILY_44K[:4] + DSD_RATES,
          'Fs100': FAMILY_48K + FAMILY_44K[:4] + DSD_RATES}


def stage(L, M, table, n):
    return (n, L, M, table)


# The tables the fronts add, with their lengths.
T1177 = ('H192kHz_43100_44100Hz_200d_1177', 1178)
T877 = ('H176kHz_43100_44100Hz_67d_877', 878)
T1096 = ('H176kHz_43300_44100Hz_67d_1096', 1097)
T590 = ('H96kHz_23002_24000Hz_100d_590', 591)
T524 = ('H176kHz_42000_44100Hz_70d_1em6_524', 525)


def on(L, M, table):
    return stage(L, M, table[0], table[1])


# Decimators of the 44.1 kHz family down to 176400 Hz, each by as large a
# step as a catalogue table allows: every stop edge lies where nothing folds
# into the band that the next stage keeps (0 to 44.1 kHz at 176400 Hz, to
# 117.6 kHz at 705600 Hz, to 176.4 kHz at 1411200 Hz, to 352.8 kHz at
# 5644800 Hz and to 2822.4 kHz at 22579200 Hz), and every table is flat
# through the 43.1 kHz kept.
DOWN_TO_176K = {
    176400: [],
    352800: [stage(1, 2, 'H352kHz_44100_88200Hz_206d_77', 78)],
    705600: [stage(1, 4, 'H705kHz_44100_117600Hz_200d_94', 95)],
    1411200: [stage(1, 2, 'H1411kHz_100000_176400Hz_200d_1em6_204', 205)],
    2822400: [stage(1, 4, 'H2822kHz_100_352kHz_200d_1em6_127', 128)],
    5644800: [stage(1, 8, 'H5644kHz_100000_352800Hz_200d_1em6_244', 245)],
    11289600: [stage(1, 8, 'H11289kHz_100_806kHz_200d_1em6_173', 174)],
    22579200: [stage(1, 4, 'H22579kHz_100_2822kHz_200d_1em6_93', 94)],
    45158400: [stage(1, 2, 'H45158kHz_352800_11289600Hz_200d_1em6_67', 66)],
}
NEXT_DOWN = {352800: 176400, 705600: 176400, 1411200: 705600, 2822400: 705600, 5644800: 705600,
             11289600: 1411200, 22579200: 5644800, 45158400: 22579200}

# Decimators of the 48 kHz family down to 192000 Hz (0 to 44.1 kHz kept at
# 192000 Hz, to 96 kHz at 384000 Hz, to 176.4 kHz at 768000 Hz). The
# 1536 kHz table is flat to 1e-10 dB far above the 43.1 kHz kept, whatever
# its name's pass edge, and stops 163 dB from 384 kHz in one pass.
DOWN_TO_192K = {
    192000: [],
    384000: [stage(1, 2, 'H384kHz_44100_96000Hz_200d_71', 72)],
    768000: [stage(1, 2, 'H768kHz_48000_176400Hz_200d_1em6_64', 65)],
    1536000: [stage(1, 2, 'lin1536kHz_27000_384000Hz_100dB_64', 64)],
}

# 192000 Hz to 88200 Hz, the 88200 Hz to 96000 Hz chain run backwards: 7/2
# to 672 kHz, 7/20 to 235.2 kHz, 3/8 (nothing from 44.1 kHz up at 705600 Hz
# is left to fold: the 192 kHz pair stopped it).
FROM_192K_TO_88K = [stage(7, 2, 'H1344kHz_44100_96000Hz_200d_255', 256),
                    stage(7, 20, 'H4704kHz_44100_336000Hz_200d_155', 156),
                    stage(3, 8, 'H705kHz_44100_117600Hz_200d_94', 95)]
# 96000 Hz to 192000 Hz where the chain keeps 24 kHz at most: images of the
# input's band from 48 kHz up.
UP_96K_NARROW = stage(2, 1, 'H192kHz_24020_48000Hz_200d_1em6_87', 88)
# 192000 Hz to 96000 Hz ahead of the 23 kHz pair: nothing from 72 kHz up
# may fold into 0 to 24 kHz.
DOWN_192K_NARROW = stage(1, 2, 'H192kHz_24020_48000Hz_200d_1em6_87', 88)
# 192000 Hz to 176400 Hz: the 3/8 stage as 3/4 (nothing from 132.3 kHz up
# at 705600 Hz, which would fold into 0 to 44.1 kHz).
FROM_192K_TO_176K = stage(3, 4, 'H705kHz_44100_117600Hz_200d_94', 95)
# Down to 88200 Hz ahead of the chains that keep 24 kHz (27 kHz for
# 45158400 Hz) or 20 kHz: nothing from 61.2 kHz up may fold into 0 to
# 27 kHz. From 176400 Hz in one stage; from 235200 Hz by 3/8 on a 705.6 kHz
# table that stops at 44.1 kHz, so that the 48 kHz family needs no 43.1 kHz
# pair at 192000 Hz.
DOWN_176K_NARROW = stage(1, 2, 'H176kHz_27060_44100Hz_200d_1em6_114', 115)
FROM_235K_NARROW = stage(3, 8, 'H705kHz_27010_44100Hz_200d_1em6_456', 457)
# 176400 Hz to 235200 Hz for the 48 kHz-family outputs: 4/3 on the 705.6 kHz
# table of the 88200 Hz chains' 8/3 stage (images from 132.3 kHz up, nothing
# from 117.6 kHz up left to fold at 235200 Hz).
UP_176K_TO_235K = stage(4, 3, 'H705kHz_44100_117600Hz_200d_94', 95)

# Fs2 768000 Hz to 45158400 Hz (see the module text).
T26 = 'H5644800_1411200_1411200_190dB_26_g4'
T26_STANDIN = stage(2, 1, 'H5644kHz_100_1411kHz_200d_1em7_46', 93)
T36_LAST = stage(1, 1, 'H45158400_27000_30000_200dB_36_g4', 36)


def down_to_176k(rate):
    stages = []
    while rate != 176400:
        stages += DOWN_TO_176K[rate]
        rate = NEXT_DOWN[rate]
    return stages


def down_to_192k(rate):
    stages = []
    while rate > 192000:
        stages += DOWN_TO_192K[rate]
        rate //= 2
    return stages


def band_176k(table_first=T1096, table_rest=T877):
    """The 88200 Hz chains' three band stages at 176400 Hz, all at 1/1."""
    return [on(1, 1, table_first), on(1, 1, table_rest), on(1, 1, table_rest)]


def to_192k_band(rate):
    """A 48 kHz-family input (or 48000 Hz) at 192000 Hz, band 0 to 43.1 kHz
    (48000 Hz: 23 kHz)."""
    if rate == 48000:
        return [on(2, 1, T590), on(1, 1, T590), UP_96K_NARROW]
    if rate == 96000:
        return [on(2, 1, T1177), on(1, 1, T1177)]
    return down_to_192k(rate) + [on(1, 1, T1177), on(1, 1, T1177)]


def to_176k_band(rate):
    """Input rate to 176400 Hz, band 0 to 43.1 kHz."""
    if rate in FAMILY_44K:
        return down_to_176k(rate) + band_176k()
    return to_192k_band(rate) + FROM_192K_TO_88K[:2] + [FROM_192K_TO_176K]


def to_88k_band(rate):
    """Input rate to 88200 Hz, band 0 to 43.1 kHz."""
    if rate in FAMILY_44K:
        return down_to_176k(rate) + [on(1, 1, T877), on(1, 1, T877), on(1, 2, T1096)]
    return to_192k_band(rate) + FROM_192K_TO_88K


def to_88k_narrow(rate):
    """Input rate to 88200 Hz, nothing folding into 0 to 27 kHz: ahead of
    the chains that keep 24 kHz (27 kHz) or 20 kHz."""
    if rate in FAMILY_44K:
        return down_to_176k(rate) + [DOWN_176K_NARROW]
    if rate == 48000:
        start = [on(2, 1, T590), on(1, 1, T590), UP_96K_NARROW]
    elif rate == 96000:
        start = [UP_96K_NARROW]
    else:
        start = down_to_192k(rate)
    return start + FROM_192K_TO_88K[:2] + [FROM_235K_NARROW]


def read_tabulated(path):
    """The 88200 Hz rows: {out_rate: (gain_db, [stage...])}, stage = (n, L, M, table)."""
    rows = {int(out): (float(gain), stages)
            for out, gain, stages in plannerio.read_chains('wideplanner', path, STAGE_RE, CHAIN_RE)}
    if sorted(rows) != [r for r in OUT_RATES if r != 88200]:
        raise SystemExit('wideplanner: %s lacks rows' % path)
    return rows


def after_rate(stages, rate, count):
    """The stages of an 88200 Hz chain after the count-th stage that leaves it
    at rate."""
    num, den = 88200, 1
    for i, (_, L, M, _) in enumerate(stages):
        num *= L
        den *= M
        if num == rate * den:
            count -= 1
            if count == 0:
                return stages[i + 1:]
    raise SystemExit('wideplanner: the chain does not pass %d Hz' % rate)


def plan_chain(kind, rows, in_rate, out):
    f88 = rows[out][1] if out != 88200 else []
    if out == 88200:
        return to_88k_band(in_rate)
    if out == 44100 or (out in DSD_RATES and kind == 'Fs2'):
        # The 88200 Hz chain band-limits to 20 kHz or 24 (27) kHz itself.
        return to_88k_narrow(in_rate) + f88
    if out in DSD_RATES:
        if in_rate in FAMILY_44K:
            # The three 42 kHz passes, the first one no longer 2/1.
            return down_to_176k(in_rate) + band_176k(T524, T524) + after_rate(f88, 176400, 3)
        return to_176k_band(in_rate) + after_rate(f88, 176400, 3)
    if out in FAMILY_44K:
        # 176400 Hz and up: the 88200 Hz chain's band stages at 176400 Hz.
        return to_176k_band(in_rate) + after_rate(f88, 176400, 3)
    if in_rate in FAMILY_44K:
        # 176400 Hz to 235200 Hz in one step, then the 88200 Hz chain after
        # its 8/3 stage; the 48 kHz-family band stages come later.
        return down_to_176k(in_rate) + [UP_176K_TO_235K] + f88[1:]
    if out == 48000:
        pair = [on(1, 1, T590), on(1, 2, T590)]
        if in_rate == 96000:
            return pair
        return down_to_192k(in_rate) + [DOWN_192K_NARROW] + pair
    if out == 96000:
        if in_rate == 48000:
            return [on(2, 1, T590), on(1, 1, T590)]
        # The 88200 Hz chain's pair: 1/1 then 1/2 at 192000 Hz.
        return down_to_192k(in_rate) + f88[-2:]
    return to_192k_band(in_rate) + after_rate(f88, 192000, 3)


def check_rate(in_rate, out, stages):
    plannerio.check_rate('wideplanner', in_rate, out, stages)


def net_db(gain, stages, sums):
    return gain + sum(20 * math.log10(abs(sums[t])) for _, _, _, t in stages)


def plan_member(kind, rows, sums, dsd_levels, in_rate):
    planned = []
    for out in OUT_RATES:
        if out == in_rate and in_rate < 2822400:
            continue  # bypass
        stages = plan_chain(kind, rows, in_rate, out)
        dsd_level = in_rate >= 2822400
        if kind == 'Fs2' and in_rate == 768000 and out == 45158400:
            stages = [T26_STANDIN if st[3] == T26 else st for st in stages] + [T36_LAST]
            const = 0.229
            dsd_level = True
        else:
            if dsd_level:
                # One level per DSD input whatever the kind: the plain chain's.
                target = dsd_levels[(in_rate, out)]
            else:
                # 88200 Hz output: that member bypasses; the kind's -0.001 dB.
                target = net_db(rows[out][0], rows[out][1], sums) if out != 88200 else -0.001
            const = round(target - net_db(0.0, stages, sums), 3) + 0.0
        check_rate(in_rate, out, stages)
        gain = ('DSDLevelGain(%s)' if dsd_level else 'GainDb(%s)') % repr(const)
        planned.append((out, gain, stages))
    return planned


def set_name(kind, in_rate):
    return '%s_%dChains' % (kind, in_rate // 1000)


BANNER = plannerio.banner('wideplanner.py', 'libs/resampler/chains/chains_fs2_88k.cpp, chains_fs100_88k.cpp and '
                          'chains_plain_2822k.cpp and the coefficient sums of the tables in libs/resampler/tables',
                          plannerio.target('wideplanner'))


def planned_sets():
    return [('Kind' + kind, in_rate, set_name(kind, in_rate)) for kind in ('Fs2', 'Fs100') for in_rate in INPUTS[kind]]


def write_kind(kind, members):
    lines = [BANNER + plannerio.INCLUDE_CHAINSETS,
             plannerio.INCLUDE_TABLES,
             '',
             '// The %s chains of every input rate but 88200 Hz: linear-phase table' % kind,
             '// stages that take the input to 88200 Hz keeping its band up to 43.1 kHz,',
             '// then the 88200 Hz chain of the output rate, or shorter ways where that',
             '// detour is wasteful (see wideplanner.py). Equal rates below',
             '// 2822400 Hz bypass and have no chain.',
             'namespace OstrandChains {',
             'namespace {',
             '',
             'constexpr bool kCentred = true;',
             '']
    for in_rate, rows in members:
        for out, _, stages in rows:
            lines.append('constexpr TStageDesc kIn%d_Out%d[] = {' % (in_rate // 1000, out))
            for n, L, M, table in stages:
                lines.append('    TableStageOf<%d>(%d, %d, %s, kCentred),' % (n, L, M, table))
            lines.append('};')
        lines.append('constexpr TChainDesc kIn%dChains[] = {' % (in_rate // 1000))
        for out, gain, _ in rows:
            lines.append('    Chain(%d, false, %s, kIn%d_Out%d),' % (out, gain, in_rate // 1000, out))
        lines.append('};')
        lines.append('')
    lines.append('} // namespace')
    lines.append('')
    for in_rate, _ in members:
        lines.append('const TChainSet %s = {kIn%dChains, sizeof kIn%dChains / sizeof kIn%dChains[0]};'
                     % (set_name(kind, in_rate), in_rate // 1000, in_rate // 1000, in_rate // 1000))
    lines.append('')
    lines.append('} // namespace OstrandChains')
    return '\n'.join(lines) + '\n'


def outputs():
    sums = plannerio.read_table_sums('wideplanner')
    dsd_levels = plannerio.plain_dsd_levels(sums)
    files = {}
    for kind in ('Fs2', 'Fs100'):
        rows = read_tabulated(SOURCES_88K[kind])
        members = [(in_rate, plan_member(kind, rows, sums, dsd_levels, in_rate)) for in_rate in INPUTS[kind]]
        files['chains_%s_planned.cpp' % kind.lower()] = write_kind(kind, members)
    return files


if __name__ == '__main__':
    sys.exit(plannerio.run(sys.argv, 'wideplanner', __doc__, outputs))
