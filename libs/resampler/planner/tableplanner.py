#!/usr/bin/env python3
"""Plans the table-stage chains of the plain, Fs2 and Fs100 members whose
input rate has no tabulated chains, from the tabulated 88200 Hz chains, and
writes them as constant chain data.

    tableplanner.py OUTDIR           writes the planned chain sources into OUTDIR
    tableplanner.py --check OUTDIR   exits 1 unless OUTDIR holds what it would write

The output depends on nothing but this file and chains_plain_88k.cpp and
chains_plain_2822k.cpp in libs/resampler/chains (read, never written): rows
come out in a fixed order, so running it twice gives the same bytes. OUTDIR
is libs/resampler/chains/planned; the build target ostrand_tableplanner
writes there.

44100 Hz input, plain kind. The 88200 Hz chains begin by band-limiting at
88200 Hz: the minimum-phase ones with two passes of the no-pre-ringing
table, the linear-phase ones of the 44.1 kHz family with two 1/1 passes of
the 229-tap table. Input at 44100 Hz enters the first pass as a 2/1 stage
instead (the table runs at its own rate, 88200 Hz; the converter supplies
the factor 2), so each chain keeps its tables, its gain and its stage
count. The linear-phase chains of the 48 kHz family, which leave 88200 Hz at
once, get the two passes of the 229-tap table in front, the first one 2/1.
44100 Hz to 44100 Hz is the member's bypass and has no chain.

176400, 352800, 705600 and 1411200 Hz input, plain kind: decimators down to
88200 Hz (DECIMATORS), then the 88200 Hz chain of the output rate, gains
unchanged except for the one DSD-level chain of 705600 Hz input.

48000 and 96000 Hz input, plain kind: see plan_48k. 192000, 384000, 768000
and 1536000 Hz input: decimators (DECIMATORS_48K_FAMILY) in front of the 96000 Hz linear
and the 48000 Hz minimum-phase chains.

5644800, 11289600, 22579200 and 45158400 Hz input, plain kind: decimators
down to 2822400 Hz (DSD_DECIMATORS), then the tabulated 2822400 Hz chain of
the output rate with its DSD-level gain; some minimum-phase chains replace
the first pairs of that chain instead (DSD_MIN_FRONTS).

Every chain is checked against the rate rule and the 20-stage limit; the
tables' lengths are checked by the compiler (TableStageOf<N>).
"""

import re
import sys

import plannerio

SOURCE_88K = plannerio.chain_source('chains_plain_88k.cpp')

# The 88200 Hz band table of the linear-phase chains.
LIN_BAND_TABLE = ('H88200_20000_22050_100dB_229_g4', 229)

STAGE_RE = re.compile(r'TableStageOf<(\d+)>\((\d+), (\d+), (\w+), (kCentred|kCausal)\)')
CHAIN_RE = re.compile(r'Chain\((\d+), (true|false), ((?:GainDb\([^)]*\))|(?:NoGain\(\))), (k\w+)\)')


def read_tabulated(path, chain_re=CHAIN_RE, count=34):
    """The tabulated rows of one member: [(out_rate, min_phase, gain_text,
    [stage...])], stage = (length, L, M, table, centring)."""
    rows = [(int(out), minp == 'true', gain, stages)
            for out, minp, gain, stages in plannerio.read_chains('tableplanner', path, STAGE_RE, chain_re)]
    if len(rows) != count:
        raise SystemExit('tableplanner: expected %d rows in %s, found %d' % (count, path, len(rows)))
    return rows


def plan_44k(rows):
    planned = []
    for out, minp, gain, stages in rows:
        if out == 44100:
            continue  # bypass
        first = stages[0]
        if first[1] == 1 and first[2] == 1:
            # The first band-limiting pass at 88200 Hz becomes the 2/1 stage.
            new = [(first[0], 2, 1, first[3], first[4])] + stages[1:]
        elif not minp:
            n, table = LIN_BAND_TABLE[1], LIN_BAND_TABLE[0]
            new = [(n, 2, 1, table, 'kCentred'), (n, 1, 1, table, 'kCentred')] + stages
        else:
            raise SystemExit('tableplanner: no plan for 44100 -> %d min' % out)
        if len(new) > 20:
            raise SystemExit('tableplanner: 44100 -> %d has %d stages' % (out, len(new)))
        # Rate rule: 44100 times every L/M gives the output rate.
        num, den = 44100, 1
        for _, L, M, _, _ in new:
            num *= L
            den *= M
        if num % den or num // den != out:
            raise SystemExit('tableplanner: 44100 -> %d does not reach its rate' % out)
        planned.append((out, minp, gain, new))
    return planned


# Decimators that bring 44.1 kHz-family input down to 88200 Hz ahead of the
# 88200 Hz chains: (length, L, M, table) per stage, linear then minimum
# phase. Each table runs at the rate entering its stage; every stop edge lies
# low enough that nothing folds into 0 to 22050 Hz at 88200 Hz (nor into the
# band a later decimator keeps), and the minimum-phase tables run twice as
# the chains of that phase do.
DECIMATORS = {
    176400: ([(80, 1, 2, 'H176kHz_20010_44100Hz_200d_1em6_79')],
             [(45, 1, 1, 'H176kHz_20_41kHz_83d_no_pre'), (45, 1, 2, 'H176kHz_20_41kHz_83d_no_pre')]),
    352800: ([(160, 1, 4, 'H352kHz_20020_44100Hz_200d_1em6_159')],
             [(79, 1, 1, 'H352kHz_20_44kHz_92d_no_pre'), (79, 1, 4, 'H352kHz_20_44kHz_92d_no_pre')]),
    705600: ([(113, 1, 2, 'H705kHz_20100_88200kHz_200d_1em6_112'), (160, 1, 4, 'H352kHz_20020_44100Hz_200d_1em6_159')],
             [(169, 1, 1, 'H705kHz_20_44kHz_89d_no_pre'), (169, 1, 8, 'H705kHz_20_44kHz_89d_no_pre')]),
    1411200: ([(230, 1, 4, 'H1411kHz_20070_88200Hz_200d_1em6_229'), (160, 1, 4, 'H352kHz_20020_44100Hz_200d_1em6_159')],
              [(49, 1, 1, 'H1411kHz_20_168kHz_83d_no_pre'), (49, 1, 4, 'H1411kHz_20_168kHz_83d_no_pre'),
               (79, 1, 1, 'H352kHz_20_44kHz_92d_no_pre'), (79, 1, 4, 'H352kHz_20_44kHz_92d_no_pre')]),
}

# The case whose gain reads DSDLevel_dB, by input and output rate, per phase:
# the linear chain adds 4.818 dB (its last table sums to 0.5733, which the
# constant makes up for); the minimum-phase one, whose tables sum to 1, adds
# the constant of its 88200 Hz row.
DSD_LEVEL_CHAINS = {(705600, 45158400, False): 'DSDLevelGain(4.818)',
                    (705600, 45158400, True): 'DSDLevelGain(0.003)'}


def check_rate(in_rate, out, stages):
    plannerio.check_rate('tableplanner', in_rate, out, stages)


def plan_decimated(rows, in_rate):
    lin, minp_stages = DECIMATORS[in_rate]
    planned = []
    for out, minp, gain, stages in rows:
        centring = 'kCausal' if minp else 'kCentred'
        front = [(n, L, M, t, centring) for n, L, M, t in (minp_stages if minp else lin)]
        new = front + stages
        check_rate(in_rate, out, new)
        gain = DSD_LEVEL_CHAINS.get((in_rate, out, minp), gain)
        planned.append((out, minp, gain, new))
    return planned


def row_of(rows, out, minp):
    for o, m, g, st in rows:
        if o == out and m == minp:
            return g, st
    raise SystemExit('tableplanner: no 88200 Hz row for %d' % out)


def with_ratio(stage, L, M):
    n, _, _, table, centring = stage
    return (n, L, M, table, centring)


def suffix_after_rate(stages, rate):
    """The stages after the first one that leaves the chain at rate."""
    num, den = 88200, 1
    for i, (_, L, M, _, _) in enumerate(stages):
        num *= L
        den *= M
        if num == rate * den:
            return stages[i + 1:]
    return None


def plan_48k(rows, in_rate=48000):
    """48000 Hz input, plain kind, from the tables of the 88200 Hz chains.

    The 48 kHz-family rates: the 88200 Hz chains pass 48000 Hz (minimum
    phase, after the 144 kHz pair) and 96000 Hz (linear phase, before the
    96 kHz band pair); what follows there serves 48000 Hz input too, the
    linear chains entering the band pair by a 2/1 stage. 48000 Hz itself:
    2/1 and 1/2 on the 96 kHz table. The 44.1 kHz-family rates: the 88200 Hz
    path to 48000 Hz run backwards (each table now an interpolator or
    decimator at its own rate), then the 88200 Hz chain of the output rate
    (at most 20 stages: checked).

    96000 Hz input: the same with both 96 kHz passes at 1/1, the
    minimum-phase chains first decimating to 48000 Hz on that pair."""
    _, lin48 = row_of(rows, 48000, False)
    _, min48 = row_of(rows, 48000, True)
    _, min96 = row_of(rows, 96000, True)
    t1411, t4704, t672, t96 = lin48[0], lin48[1], lin48[2], lin48[3]
    t7056, t1008, t144 = min48[2], min48[4], min48[6]
    t96min = min96[8]
    lin_up = [with_ratio(t96, 2, 1), with_ratio(t96, 1, 1), with_ratio(t672, 7, 1),
              with_ratio(t4704, 7, 10), with_ratio(t1411, 3, 16)]
    # 1008000 Hz to 88200 Hz by 7/80 would need more taps than 80 at
    # 7056000 Hz: 7/10 to 705600 Hz, then the 705.6 kHz pair of the
    # 705600 Hz decimator.
    t705 = (DECIMATORS[705600][1][0][0], 1, 1, DECIMATORS[705600][1][0][3], 'kCausal')
    min_up = [with_ratio(t144, 3, 1), with_ratio(t144, 1, 1), with_ratio(t1008, 7, 1),
              with_ratio(t1008, 1, 1), with_ratio(t7056, 7, 10), with_ratio(t705, 1, 1), with_ratio(t705, 1, 8)]
    if in_rate == 96000:
        # 96000 Hz input: both 96 kHz passes at 1/1 (the minimum-phase second
        # one decimating to 48000 Hz where the chain goes on from there).
        lin_up = [with_ratio(t96, 1, 1)] + lin_up[1:]
        min_down = [with_ratio(t96min, 1, 1), with_ratio(t96min, 1, 2)]
        min_up = min_down + min_up
    else:
        min_down = []
    planned = []
    for out, minp, gain, stages in rows:
        if out == in_rate:
            table = t96min if minp else t96
            new = ([with_ratio(table, 2, 1), with_ratio(table, 1, 2)] if in_rate == 48000
                   else [with_ratio(table, 1, 1), with_ratio(table, 1, 1)])
        elif out == 48000:
            new = [with_ratio(t96min if minp else t96, 1, 1), with_ratio(t96min if minp else t96, 1, 2)]
        elif out % 48000 == 0 and minp:
            new = min_down + suffix_after_rate(stages, 48000)
        elif out % 48000 == 0:
            rest = suffix_after_rate(stages, 96000)
            new = [with_ratio(rest[0], 2 if in_rate == 48000 else 1, 1)] + rest[1:]
        elif minp:
            new = min_up + stages
        else:
            new = lin_up + stages
        check_rate(in_rate, out, new)
        planned.append((out, minp, gain, new))
    return planned


# 192000 to 1536000 Hz input: decimators in front of the planned 96000 Hz
# (linear) and 48000 Hz (minimum-phase, which then stays within 20 stages)
# chains, and what the minimum-phase chain gains add: the 192 kHz pair sums
# to 0.99769 per pass, and the gains make up the 0.040 dB of two passes.
DECIMATORS_48K_FAMILY = {
    192000: ([(88, 1, 2, 'H192kHz_24020_48000Hz_200d_1em6_87')],
             [(261, 1, 1, 'H192kHz_20_24kHz_83d_no_pre'), (261, 1, 4, 'H192kHz_20_24kHz_83d_no_pre')], 0.040),
    384000: ([(156, 1, 4, 'H384kHz_24000_48000Hz_200d_155')],
             [(515, 1, 1, 'H384kHz_20_24kHz_83d_no_pre'), (515, 1, 8, 'H384kHz_20_24kHz_83d_no_pre')], 0.0),
    768000: ([(78, 1, 2, 'H768kHz_96000_192000Hz_200d_77'), (156, 1, 4, 'H384kHz_24000_48000Hz_200d_155')],
             [(21, 1, 1, 'H768kHz_20000_192000Hz_84d_20_no_pre'), (21, 1, 2, 'H768kHz_20000_192000Hz_84d_20_no_pre'),
              (515, 1, 1, 'H384kHz_20_24kHz_83d_no_pre'), (515, 1, 8, 'H384kHz_20_24kHz_83d_no_pre')], 0.0),
    1536000: ([(97, 1, 1, 'lin1536kHz_20000_192000Hz_100dB_97'), (97, 1, 4, 'lin1536kHz_20000_192000Hz_100dB_97'),
               (156, 1, 4, 'H384kHz_24000_48000Hz_200d_155')],
              [(68, 1, 1, 'min1536kHz_20000_192000Hz_90dB_68'), (68, 1, 4, 'min1536kHz_20000_192000Hz_90dB_68'),
               (515, 1, 1, 'H384kHz_20_24kHz_83d_no_pre'), (515, 1, 8, 'H384kHz_20_24kHz_83d_no_pre')], 0.0),
}
# The 88.2 kHz band pass that the minimum-phase chains run twice first; a
# chain past 20 stages gives both up (its input holds nothing above 24 kHz
# by then).
BAND_88K_MIN = 'H88kHz_20_22kHz_83d_no_pre'


def gain_plus(gain, db):
    m = re.fullmatch(r'GainDb\(([-0-9.]+)\)', gain)
    base = float(m.group(1)) if m else 0.0
    return 'GainDb(%s)' % repr(round(base + db, 3))


def plan_48k_family(rows, in_rate):
    lin_base = {out: st for out, minp, _, st in plan_48k(rows, 96000) if not minp}
    min_base = {out: st for out, minp, _, st in plan_48k(rows, 48000) if minp}
    lin, minp_stages, min_extra_db = DECIMATORS_48K_FAMILY[in_rate]
    planned = []
    for out, minp, gain, _ in rows:
        centring = 'kCausal' if minp else 'kCentred'
        front = [(n, L, M, t, centring) for n, L, M, t in (minp_stages if minp else lin)]
        if minp:
            # 48000 Hz itself: the decimating pair alone.
            base = min_base[out] if out != 48000 else []
            if len(front) + len(base) > 20:
                base = [st for st in base if not (st[3] == BAND_88K_MIN and st[1] == 1 and st[2] == 1)]
            new = front + base
            if min_extra_db:
                gain = gain_plus(gain, min_extra_db)
        else:
            new = front + lin_base[out]
        check_rate(in_rate, out, new)
        planned.append((out, minp, gain, new))
    return planned


# DSD-rate input above 2822400 Hz, plain kind: decimators down to 2822400 Hz
# (DSD_DECIMATORS), then the tabulated 2822400 Hz chain of the output rate
# with its gain. Every decimating table sums to 1, so the DSD-level constants
# stay those of the 2822400 Hz rows.
#
# After a 1/M stage from rate R, whatever lies at k*R/M +- f folds onto f.
# The 2822400 Hz chains keep nothing above about 100 kHz of their input, so
# each decimating table stops k*R/M +- 100 kHz: the linear tables there by
# 200 dB and more, the minimum-phase ones, run twice as that phase's chains
# run their tables (1/1, then 1/M), by 170 dB and more. Up to 20 kHz they
# are flat to 0.005 dB (minimum phase: both passes).
#
# Linear phase, one stage per table; minimum phase, (length, 1, 1, table)
# then (length, 1, M, table), or None where DSD_MIN_FRONTS says instead.
SOURCE_2822K = plannerio.chain_source('chains_plain_2822k.cpp')
DSD_CHAIN_RE = re.compile(r'Chain\((\d+), (true|false), (DSDLevelGain\([^)]*\)), (k\w+)\)')
DSD_DECIMATORS = {
    5644800: ([(93, 1, 2, 'H5644kHz_100_1411kHz_200d_1em7_46')],
              [(37, 2, 'Hmin5644kHz_45_705kHz_86d')]),
    11289600: ([(94, 1, 4, 'H11289kHz_100_1411kHz_200d_1em6_93')], None),
    22579200: ([(66, 1, 4, 'H22579kHz_80060_3763200Hz_200d_1em6_65'), (93, 1, 2, 'H5644kHz_100_1411kHz_200d_1em7_46')],
               [(65, 8, 'H22579kHz_20_1411kHz_89d_no_pre')]),
    45158400: ([(66, 1, 2, 'H45158kHz_352800_11289600Hz_200d_1em6_67'),
                (66, 1, 4, 'H22579kHz_80060_3763200Hz_200d_1em6_65'), (93, 1, 2, 'H5644kHz_100_1411kHz_200d_1em7_46')],
               [(41, 2, 'H451584kHz_384_11289kHz_77d_no_pre'), (65, 8, 'H22579kHz_20_1411kHz_89d_no_pre')]),
}
# Minimum phase, where a pair in front would make a chain longer than it
# need be: the leading pairs of the 2822400 Hz chain are replaced by pairs
# that leave the input rate for the same rate, (leading tables and their M)
# -> (length, M, table) per pair; chains that match no rule get the pairs of
# DSD_DECIMATORS in front. 5644800 Hz: the 1/4 pair to 705600 Hz becomes a
# 1/8 pair on the 5.6 MHz table of the same edges (178 dB against what folds
# into 0 to 24 kHz, as the pair in front). 11289600 Hz: every chain (a pair in
# front would take the longest past 15 stages); the 1/8 and 1/4 pairs of the
# chains that climb to DSD rates become the 1/16 pair and then the 705.6 kHz
# 1/8 pair of the 2822400 Hz row. The 148-tap table keeps 184 dB against what
# folds into 0 to 24 kHz, more than the pairs it replaces.
DSD_MIN_FRONTS = {
    5644800: [([('Hmin2_8MHz_20_352kHz_87d', 4)], [(75, 8, 'Hmin5644MHz_20_352kHz_86d')])],
    11289600: [([('Hmin2_8MHz_20_352kHz_87d', 4)], [(149, 16, 'H11289kHz_20_352kHz_89d_no_pre_148')]),
               ([('H2822kHz_20_352kHz_88d_no_pre', 4)], [(149, 16, 'H11289kHz_20_352kHz_89d_no_pre_148')]),
               ([('H2822kHz_20_176kHz_91d_no_pre', 8), ('H352kHz_20_44kHz_92d_no_pre', 4)],
                [(149, 16, 'H11289kHz_20_352kHz_89d_no_pre_148'), (169, 8, 'H705kHz_20_44kHz_89d_no_pre')])],
}
DSD_TOKENS = {5644800: '5_6MHz', 11289600: '11_2MHz', 22579200: '22_5MHz', 45158400: '45_1MHz'}


def min_pairs(pairs):
    stages = []
    for n, M, t in pairs:
        stages += [(n, 1, 1, t, 'kCausal'), (n, 1, M, t, 'kCausal')]
    return stages


def replace_min_front(in_rate, stages):
    for leading, pairs in DSD_MIN_FRONTS[in_rate]:
        found = [(st[3], st[2]) for st in stages[1:2 * len(leading):2]]
        if found == leading:
            return min_pairs(pairs) + stages[2 * len(leading):]
    return None


def plan_dsd(rows, in_rate):
    lin, pairs = DSD_DECIMATORS[in_rate]
    front_lin = [(n, L, M, t, 'kCentred') for n, L, M, t in lin]
    planned = []
    for out, minp, gain, stages in rows:
        if not minp:
            new = front_lin + stages
        else:
            new = replace_min_front(in_rate, stages) if in_rate in DSD_MIN_FRONTS else None
            if new is None and pairs is None:
                raise SystemExit('tableplanner: no front for %d Hz starting with %s' % (in_rate, stages[0][3]))
            if new is None:
                new = min_pairs(pairs) + stages
        check_rate(in_rate, out, new)
        planned.append((out, minp, gain, new))
    return planned


BANNER = plannerio.banner('tableplanner.py', 'libs/resampler/chains/chains_plain_88k.cpp and chains_plain_2822k.cpp',
                          plannerio.target('tableplanner'))

# The members planned here, by input rate: the file and the set.
PLAIN_INPUTS = ([44100, 48000, 96000] + sorted(DECIMATORS_48K_FAMILY) + sorted(DECIMATORS)
                + sorted(DSD_DECIMATORS))


def set_name(in_rate):
    return 'Plain%dChains' % (in_rate // 1000)


def planned_sets():
    return [('KindPlain', in_rate, set_name(in_rate)) for in_rate in PLAIN_INPUTS]


def array_name(out, minp):
    return 'k%s%d' % ('Min' if minp else 'Lin', out)


def write_member(rows, chain_set, member, summary):
    # Leaving the gain alone is the tabulated 88200 Hz member's own case; a
    # planned chain states its 0 dB.
    rows = [(o, m, 'GainDb(0)' if g == 'NoGain()' else g, st) for o, m, g, st in rows]
    lines = [BANNER + plannerio.INCLUDE_CHAINSETS,
             plannerio.INCLUDE_TABLES,
             '',
             '// ' + member + ': ' + summary,
             'namespace OstrandChains {',
             'namespace {',
             '',
             'constexpr bool kCentred = true;',
             'constexpr bool kCausal = false;',
             '']
    for out, minp, _, stages in rows:
        lines.append('constexpr TStageDesc %s[] = {' % array_name(out, minp))
        for n, L, M, table, centring in stages:
            lines.append('    TableStageOf<%d>(%d, %d, %s, %s),' % (n, L, M, table, centring))
        lines.append('};')
    lines.append('')
    lines.append('constexpr TChainDesc kChains[] = {')
    for out, minp, gain, _ in rows:
        lines.append('    Chain(%d, %s, %s, %s),' % (out, 'true' if minp else 'false', gain, array_name(out, minp)))
    lines.append('};')
    lines.append('')
    lines.append('} // namespace')
    lines.append('')
    lines.append('const TChainSet %s = {kChains, sizeof kChains / sizeof kChains[0]};' % chain_set)
    lines.append('')
    lines.append('} // namespace OstrandChains')
    return '\n'.join(lines) + '\n'


def outputs():
    rows = read_tabulated(SOURCE_88K)
    files = {
        'chains_plain_44k.cpp': write_member(
            plan_44k(rows), set_name(44100), 'FilterIn44kHz',
            'the 88200 Hz chains entered by a 2/1 first pass\n// (44100 Hz itself bypasses).'),
    }
    files['chains_plain_48k.cpp'] = write_member(
        plan_48k(rows), set_name(48000), 'FilterIn48kHz',
        'the tables of the 88200 Hz chains, their 48 kHz path run\n'
        '// backwards for the 44.1 kHz-family rates.')
    files['chains_plain_96k.cpp'] = write_member(
        plan_48k(rows, 96000), set_name(96000), 'FilterIn96kHz',
        'as FilterIn48kHz, the 96 kHz passes at 1/1.')
    for in_rate in sorted(DECIMATORS_48K_FAMILY):
        k = in_rate // 1000
        files['chains_plain_%dk.cpp' % k] = write_member(
            plan_48k_family(rows, in_rate), set_name(in_rate), 'FilterIn%dkHz' % k,
            'decimation to 96000 Hz (linear phase) or 48000 Hz\n'
            '// (minimum phase), then the chains planned for that input rate.')
    for in_rate in sorted(DECIMATORS):
        k = in_rate // 1000
        files['chains_plain_%dk.cpp' % k] = write_member(
            plan_decimated(rows, in_rate), set_name(in_rate), 'FilterIn%dkHz' % k,
            'decimation to 88200 Hz, then the 88200 Hz chains.')
    dsd_rows = read_tabulated(SOURCE_2822K, DSD_CHAIN_RE)
    for in_rate in sorted(DSD_DECIMATORS):
        k = in_rate // 1000
        files['chains_plain_%dk.cpp' % k] = write_member(
            plan_dsd(dsd_rows, in_rate), set_name(in_rate), 'FilterIn%s' % DSD_TOKENS[in_rate],
            'decimation to 2822400 Hz, then the 2822400 Hz\n'
            '// chains with their DSD-level gains' + (' (minimum phase: some first pairs\n'
                                                     '// replaced by pairs from this rate).'
                                                     if in_rate in DSD_MIN_FRONTS else '.'))
    if sorted(files) != sorted('chains_plain_%dk.cpp' % (r // 1000) for r in PLAIN_INPUTS):
        raise SystemExit('tableplanner: PLAIN_INPUTS does not list the planned members')
    return files


if __name__ == '__main__':
    sys.exit(plannerio.run(sys.argv, 'tableplanner', __doc__, outputs))
