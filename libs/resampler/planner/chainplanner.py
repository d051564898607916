#!/usr/bin/env python3
"""Plans the FFT-stage chains of the FP and FPtrans members for every input
rate other than 88200 Hz and writes them as constant chain data.

    chainplanner.py OUTDIR           writes chains_fp_planned.cpp and
                                     chains_fptrans_planned.cpp into OUTDIR
    chainplanner.py --check OUTDIR   exits 1 unless OUTDIR holds what it would write

The output depends on nothing but this file and, for the levels of DSD
input, what the plain kind's chains from DSD rates give (chains_plain_2822k.cpp,
the table planner's decimators and the coefficient sums of their tables):
rates are exact fractions, every double is printed in its shortest
round-trip form, and the rows come out in a fixed order, so running it twice
gives the same bytes. OUTDIR is libs/resampler/chains/planned; the build
target ostrand_chainplanner writes there.

FP chains. Rates of one family (multiples of 44100 or of 48000) meet at a
bottleneck B, the lower of the two rates brought down to 192000 Hz or less.
Wide stages lower the rate to B (stop edge at each output Nyquist frequency,
so nothing aliases), one sharp stage limits the band at B (pass 20000 Hz,
stop 23000 Hz or the Nyquist frequency if lower), and wide stages raise the
rate to the output (stop edge at each input Nyquist frequency, so no image
passes). Between the families the chain meets at 88200 or 96000 Hz and
crosses by 4/3 and 5/7 (to 84000 Hz) or by 7/8 and 7/5 (to 117600 Hz); the
stage that leaves 84000 or 117600 Hz is the sharp one, except towards 44100
Hz, where a wide 3/4 stage leads to the sharp 1/2 stage at 88200 Hz. From the
48000 Hz family the band ends at 24000 Hz before 7/8: the images of that
stage fold onto the passband, at its mask's floor (-200 dB) times its gain.

FPtrans chains. Every chain first brings the input to 88200 Hz with wide
stages (edges computed from the transposition ratio), then runs the 88200 Hz
chain of the same output rate, band-limiting stage included. Below the DSD
rates the band ends at 24000 Hz before the rate is lowered, for the same
reason: a stage that lowers the rate folds its stop band onto the passband
at its mask's floor.

Gains. The FFT stages pass the band at 1, so a chain's constant is its level:
that of the 88200 Hz chain of its kind and output rate (-0.001 to -0.004
dB), except from DSD rates, where both kinds take the net gain of the plain
kind's linear-phase chain of the same rates (about +0.4 dB), so that a DSD
file comes out at one level whatever the kind. The FP chains read
DSDLevel_dB as well; the FPtrans chains never do.

FFT sizes. A stage's mask is a raised-cosine edge df Hz wide at the
up-sampled rate f_up; how much of the stop band leaks through depends on
how many positions of the block are overlap (context only) against the
1/df-long ring of that edge. The planner takes the overlap 0.25 and a
transform of at least 4 * 512 * f_up / df points where that transform has
at most 131072 points and its overlap spans at most 20 ms: cheap (half of
every block is output) and well clear of the leak; this serves the wide
stages. The others take the overlap 0.47 and the smallest power of two that
holds 64 * f_up / df positions of overlap, as the 88200 Hz chains do.
Measured in steady state, the FP chains planned this way reach the alias
and image rejection of the 88200 Hz FP chain of the same output rate or
come within 1.5 dB of it; the FPtrans chains come within 2.5 dB of theirs
(8 dB for the alias rejection of DSD input at 48000 Hz output), and they
cost about what those 88200 Hz chains cost.
"""

import sys
from fractions import Fraction as Fr

import plannerio

OUT_RATES = [44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 705600,
             768000, 1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400]
IN_RATES = [44100, 48000, 96000, 176400, 192000, 352800, 384000, 705600, 768000,
            1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400]
TRANS = Fr(55, 54)
MAX_FFT = 131072
# Overlap positions per position of 1/df at the up-sampled rate: for the
# stages at overlap 0.25, and for the sharp ones at overlap 0.47.
WIDE_SPAN = 512
SHARP_SPAN = 64
# Seconds of overlap (a quarter of the block) beyond which an overlap-0.25
# stage would lengthen the chain's response and delay for no gain: such
# stages take the overlap 0.47 and a smaller transform instead.
MAX_WIDE_REACH = Fr(1, 50)
# 0.48 * 0.97 in double arithmetic, one unit in the last place below 0.4656.
OVERLAP_4656 = 0.48 * 0.97


def family(rate):
    return 44100 if rate % 44100 == 0 else 48000


def pow2ceil(x):
    n = 1
    while n < x:
        n *= 2
    return n


def fft_size(f_up, df, M):
    """Transform size and overlap for a transition df (Hz) at rate f_up."""
    n = pow2ceil(max(4 * WIDE_SPAN * Fr(f_up) / Fr(df), 64 * M, 256))
    if n <= MAX_FFT and Fr(n, 4) / Fr(f_up) <= MAX_WIDE_REACH:
        return n, 0.25
    need = Fr(SHARP_SPAN) * Fr(f_up) / Fr(df)
    n = pow2ceil(max(need / Fr(47, 100), 64 * M, 256))
    if n > MAX_FFT:
        raise ValueError('transition too narrow for one stage: %s Hz at %s Hz' % (df, f_up))
    return n, 0.47


def num(x):
    """Shortest round-trip decimal of a double (integers without a point)."""
    x = float(x)
    if x == int(x) and abs(x) < 1e15:
        return str(int(x))
    return repr(x)


def split_pow2(factor, largest):
    """Powers of two, each at most largest, whose product is factor; largest first."""
    parts = []
    while factor > 1:
        f = min(factor, largest)
        parts.append(f)
        factor //= f
    return parts


class Planner:
    """Collects the stages of one chain and keeps the running rate exact."""

    def __init__(self, rate, trans_kind=False):
        self.rate = Fr(rate)
        self.stages = []
        self.trans_kind = trans_kind

    def fft(self, L, M, P, S):
        rin = self.rate
        rout = rin * L / M
        nyq = rout / 2
        assert Fr(P) < Fr(S) <= max(rin, rout) / 2, (rin, L, M, P, S)
        n, ov = fft_size(rin * L, Fr(S) - Fr(P), M)
        self.stages.append('FFTStage(%d, %d, %d, %s, %s, %s, 0)' % (
            n, L, M, num(Fr(P) / nyq), num((Fr(S) - Fr(P)) / nyq), num(ov)))
        self.rate = rout

    def trans(self, L, M, P, S):
        """A stage whose edges the converter computes from the ratio: pass
        r*P, stop S, over the output Nyquist frequency (exact here: the
        prefix rates are whole numbers)."""
        rin = self.rate
        rout = rin * L / M
        nyq = rout / 2
        assert nyq.denominator in (1, 2)
        assert Fr(P) * TRANS < Fr(S) <= max(rin, rout) / 2, (rin, L, M, P, S)
        n, ov = fft_size(rin * L, Fr(S) - Fr(P) * TRANS, M)
        self.stages.append('TransposedStage(%d, %d, %d, %s, %s, %s, %s)' % (
            n, L, M, num(P), num(nyq), num(S), num(ov)))
        self.rate = rout

    def down_wide(self, to_rate, largest=16):
        for f in split_pow2(int(self.rate / to_rate), largest):
            P = 20000 if not self.stages else 20500
            self.fft(1, f, P, self.rate / f / 2)

    def band_limit_to(self, to_rate):
        """To 96000 Hz with the band ending at 24000 Hz: the 7/8 stage that
        follows would fold its images of anything above onto the passband,
        at its mask's floor (-200 dB) but with its gain of 7."""
        parts = split_pow2(int(self.rate / to_rate), 16) or [1]
        for k, f in enumerate(parts):
            P = 20000 if not self.stages else 20500
            S = 24000 if k == len(parts) - 1 else self.rate / f / 2
            if self.trans_kind:
                self.trans(1, f, 20000, S)
            else:
                self.fft(1, f, P, S)

    def up_wide(self, to_rate, P=20500, largest=16):
        for f in split_pow2(int(Fr(to_rate) / self.rate), largest):
            self.fft(f, 1, P, self.rate / 2)


def sharp_stop(rate):
    return min(Fr(23000), Fr(rate) / 2)


def largest_sharp_factor(rate, D, df, down):
    """The largest power of two up to min(D, 8) for a sharp stage at rate
    (its output rate when lowering, its input rate when raising)."""
    d = 1
    while d * 2 <= min(D, 8):
        f_up = rate * d * 2
        try:
            fft_size(f_up, df, d * 2 if down else 1)
        except ValueError:
            break
        d *= 2
    return d


def plan_fp(fin, fout):
    p = Planner(fin)
    if family(fin) == family(fout):
        B = min(fin, fout)
        while B > 192000:
            B //= 2
        df = sharp_stop(B) - 20000
        if fin > B:
            D = fin // B
            d = largest_sharp_factor(B, D, df, True)
            p.down_wide(B * d)
            p.fft(1, d, 20000, sharp_stop(B))
        if fout > B or fin == fout == B and not p.stages:
            if fin == B:
                U = fout // B
                u = largest_sharp_factor(B, U, df, False)
                p.fft(u, 1, 20000, sharp_stop(B))
            p.up_wide(fout)
    else:
        X = 88200 if family(fin) == 44100 else 96000
        if fin < X:
            p.fft(2, 1, 20000, Fr(fin, 2))
        elif X == 96000:
            p.band_limit_to(96000)
        else:
            p.down_wide(X)
        first = 20000 if not p.stages else 20500
        if X == 88200:
            p.fft(4, 3, first, 44100)
            p.fft(5, 7, 20500, 42000)
            Y = min(fout, 192000)
            p.fft(Y // 12000, 7, 21500, min(Fr(Y, 2), Fr(24500)))
        else:
            p.fft(7, 8, first, 42000)
            p.fft(7, 5, 20500, 42000)
            if fout == 44100:
                # As the 88200 Hz chain does it: a wide 3/4 stage, then the
                # sharp 1/2 stage at 88200 Hz, where the transform stays small.
                p.fft(3, 4, 20500, 44100)
                p.fft(1, 2, 20000, 22050)
            else:
                Y = min(fout, 176400)
                ratio = Fr(Y, 117600)
                p.fft(ratio.numerator, ratio.denominator, min(Fr(21500), Fr(Y, 2) - 1550), min(Fr(Y, 2), Fr(24500)))
        p.up_wide(fout, 21500)
    assert p.rate == fout, (fin, fout, p.rate)
    return p.stages


# The 88200 Hz FPtrans chains, (n, L, M, P, N, S or None, transition or None,
# overlap) per stage; the prefix joins them at 88200 Hz.
def _t(n, L, M, P, N, S, ov):
    return 'TransposedStage(%d, %d, %d, %s, %s, %s, %s)' % (n, L, M, num(P), num(N), num(S), num(ov))


def _t0(n, L, M, transHz, ov):
    return 'TransposedFirstStage(%d, %d, %d, 20000, 44100, %d.0 / 44100.0, %s)' % (n, L, M, transHz, num(ov))


def fptrans88_rows():
    band1700 = _t0(4096, 1, 1, 1700, 0.48)
    band2000x2 = _t0(4096, 2, 2, 2000, 0.48)
    to147000 = _t(16384, 5, 3, 20000, 73500, 44100, 0.37)
    to539000 = _t(65536, 11, 3, 20000, 269500, 73500, 0.251)
    to252000 = _t(131072, 20, 7, 23000, 126000, 44100, 0.17)
    to396000 = _t(65536, 11, 7, 20000, 198000, 126000, 0.17)
    to440000 = _t(4096, 10, 9, 20000, 220000, 198000, OVERLAP_4656)
    to146666 = _t(8192, 1, 3, 23000, 73333, 73333, 0.17)
    dsd147000 = _t(16384, 5, 3, 20000, 73500, 44100, 0.37)
    dsd539000s = _t(16384, 11, 3, 20000, 269500, 73500, 0.251)
    dsd539000 = _t(32768, 11, 3, 20000, 269500, 73500, 0.251)
    dsd718666 = _t(131072, 4, 3, 20000, 359333, 269500, 0.17)
    dsd5749333 = _t(65536, 8, 1, 20000, 2874664, 359333, 0.17)
    dsdband2500 = _t0(2048, 1, 1, 2500, 0.48)
    fam48 = [band2000x2, to252000, to396000, to440000, to146666]
    dsd = [dsdband2500, dsd147000, dsd539000, dsd718666, dsd5749333]
    return {
        44100: [band1700, to147000, to539000, _t(32768, 1, 12, 20000, 22458, 22458, 0.48)],
        48000: [_t0(4096, 1, 1, 2500, 0.48), to252000, to396000, to440000, to146666,
                _t(4096, 1, 3, 20000, 24444, 24444, OVERLAP_4656)],
        88200: [band1700, to147000, to539000, _t(32768, 1, 6, 20000, 44916.5, 44916.5, 0.48)],
        96000: fam48 + [_t(16384, 2, 3, 20000, 48888.5, 48888.5, 0.34)],
        176400: [band1700, to147000, to539000, _t(65536, 1, 3, 20000, 89833, 89833, 0.17)],
        192000: fam48 + [_t(16384, 4, 3, 20000, 97777, 73333, 0.34)],
        352800: [band1700, to147000, to539000, _t(65536, 2, 3, 20000, 179666.5, 179666.5, 0.17)],
        384000: fam48 + [_t(16384, 8, 3, 20000, 195554.5, 73333, 0.34)],
        705600: [band1700, to147000, to539000, _t(65536, 4, 3, 20000, 359333, 269500, 0.17)],
        768000: [band2000x2, to252000, to396000, to440000, _t(8192, 1, 3, 25000, 73333, 73333, 0.17),
                 _t(32768, 16, 3, 20000, 391109, 73333, 0.34)],
        1411200: [band1700, to147000, to539000, _t(65536, 8, 3, 20000, 718666.5, 269500, 0.17)],
        1536000: [_t0(4096, 2, 2, 2500, 0.48), _t(131072, 20, 7, 20000, 126000, 44100, 0.34),
                  _t(65536, 11, 7, 20000, 198000, 126000, 0.34), to440000,
                  _t(8192, 2, 3, 25000, 146666.5, 146666.5, 0.17), _t(32768, 16, 3, 20000, 782221, 146666.5, 0.34)],
        2822400: [_t0(2048, 1, 1, 2000, 0.48), dsd147000, dsd539000s,
                  _t(32768, 8, 3, 20000, 718666.5, 269500, 0.17), _t(8192, 2, 1, 20000, 1437333, 718666.5, 0.17)],
        5644800: dsd,
        11289600: dsd + [_t(16384, 2, 1, 20000, 5749328, 2874664, 0.17)],
        22579200: dsd + [_t(32768, 4, 1, 20000, 11498656, 2874664, 0.17)],
        45158400: dsd + [_t(65536, 8, 1, 20000, 22997312, 2874664, 0.17)],
    }


def plan_fptrans(fin, fout, rows88):
    p = Planner(fin, trans_kind=True)
    if family(fin) == 44100:
        if fin < 88200:
            p.trans(2, 1, 20000, Fr(fin, 2))
        else:
            if fin <= 1411200:
                # Band-limited before any rate is lowered: a lowering stage
                # folds its stop band onto the passband at its mask's floor
                # (-200 dB). At DSD rates the transform would be too long.
                p.trans(1, 1, 20000, 24000)
            for f in split_pow2(fin // 88200, 16):
                p.trans(1, f, 20000, p.rate / f / 2)
    else:
        if fin == 48000:
            p.trans(7, 4, 20000, 24000)
        else:
            p.band_limit_to(96000)
            p.trans(7, 8, 20000, 42000)
        p.trans(7, 5, 20000, 42000)
        p.trans(3, 4, 20000, 44100)
    assert p.rate == 88200, (fin, p.rate)
    return p.stages + rows88[fout]


def fp_gain(fin, fout, dsd_levels):
    c = '-0.002' if fout == 44100 else '-0.001'
    if fin == 1411200 and fout == 44100:
        return 'DSDLevelGain(-0.001, -0.009)'
    if fin >= 2822400:
        # The FFT stages pass the band at 1: the plain chain's level.
        return 'DSDLevelGain(%s)' % dsd_level_db(dsd_levels, fin, fout)
    return 'GainDb(%s)' % c


def dsd_level_db(dsd_levels, fin, fout):
    """The net gain of the plain kind's linear-phase chain from a DSD input
    rate, to 0.001 dB: every kind gives a DSD file that one level."""
    return repr(round(dsd_levels[(fin, fout)], 3) + 0.0)


def fptrans_gain(fin, fout, dsd_levels):
    if fin >= 2822400:
        return 'GainDb(%s)' % dsd_level_db(dsd_levels, fin, fout)
    if fout == 44100:
        return 'GainDb(-0.004)'
    if fout in (705600, 1536000):
        return 'GainDb(-0.002)'
    if fout >= 2822400:
        return 'GainDb(-0.001)'
    return 'GainDb(-0.003)'


def set_name(kind, fin):
    return '%s%dChains' % (kind, fin // 1000)


BANNER = plannerio.banner('chainplanner.py', 'the input and output rates and the rules this planner holds, and the '
                          'levels of the plain chains from DSD rates',
                          plannerio.target('chainplanner'))
HEADER = BANNER + plannerio.INCLUDE_CHAINSETS + '''

// %s
namespace OstrandChains {
namespace {
'''


def planned_sets():
    return [('Kind' + kind, fin, set_name(kind, fin)) for kind in ('FP', 'FPtrans') for fin in IN_RATES]


def write_kind(kind, title, plan, gain):
    out = [HEADER % title]
    sets = []
    for fin in IN_RATES:
        rows = []
        for fout in OUT_RATES:
            stages = plan(fin, fout)
            if stages is None:
                continue
            assert 1 <= len(stages) <= 20
            name = 'k%s%d_%d' % (kind, fin, fout)
            out.append('constexpr TStageDesc %s[] = {\n    %s,\n};\n' % (name, ',\n    '.join(stages)))
            rows.append('    Chain(%d, false, %s, %s),\n' % (fout, gain(fin, fout), name))
        table = 'k%s%dChains' % (kind, fin)
        out.append('constexpr TChainDesc %s[] = {\n%s};\n\n' % (table, ''.join(rows)))
        sets.append('const TChainSet %s = {%s, sizeof %s / sizeof %s[0]};\n' % (set_name(kind, fin), table, table, table))
    out.append('} // namespace\n\n')
    out.extend(sets)
    out.append('\n} // namespace OstrandChains\n')
    return ''.join(out)


def outputs():
    rows88 = fptrans88_rows()

    def fp(fin, fout):
        # FP_FilterIn44kHz bypasses at its own rate.
        return None if fin == fout == 44100 else plan_fp(fin, fout)

    dsd_levels = plannerio.plain_dsd_levels(plannerio.read_table_sums('chainplanner'))

    return {
        'chains_fp_planned.cpp': write_kind(
            'FP', 'FP kind: FFT stages with constant band edges (fractions of each stage\'s\n'
            '// output Nyquist frequency).', fp, lambda fin, fout: fp_gain(fin, fout, dsd_levels)),
        'chains_fptrans_planned.cpp': write_kind(
            'FPtrans', 'FPtrans kind: to 88200 Hz, then the 88200 Hz transposing chain; edges\n'
            '// computed from the transposition ratio when the chain is built.',
            lambda fin, fout: plan_fptrans(fin, fout, rows88),
            lambda fin, fout: fptrans_gain(fin, fout, dsd_levels)),
    }


if __name__ == '__main__':
    sys.exit(plannerio.run(sys.argv, 'chainplanner', __doc__, outputs))
