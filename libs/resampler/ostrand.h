#pragma once

#include "ostrand_global.h"
#include "tcplx_double.h"
#include "tsmartpointerarr.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class OstrandRings;
struct OstrandBlockTable;

// The vector lanes' input that a table stage's call leaves in its scratch
// or its rings for the next call (ostrand_fir.cpp, ostrandffa.cpp): the
// scratch or first ring it lies in, the lanes' width and rows of outputs
// per lane, the stream place of its first row (its first output's window
// start, or pair of outputs), the row of the room it starts at, and the rows
// from Lo to Rows in which every lane holds a sample. Scratch null: nothing
// kept.
struct OstrandKeptLanes
{
    // The room the lanes are kept in holds a call's rows and the moves of
    // this many calls after them: the rows slide on through it and move
    // back to its start every few calls. Rooms of a few calls' rows instead
    // (about 1.1 MB for a 2.8224 MHz chain's three stages that keep lanes,
    // per channel) crowded the chain's other stages out of the second-level
    // cache.
    static constexpr std::int64_t Moves = 2;
    // Rows of the room for calls of rows rows, each moving them by at most
    // move.
    static constexpr std::int64_t Room(std::int64_t rows, std::int64_t move) { return rows + Moves * move; }
    const double *Scratch = nullptr;
    std::int64_t Width = 0, Q = 0;
    std::uint64_t First = 0;
    std::int64_t Row0 = 0, Lo = 0, Rows = 0;
};

// One stage of a sample-rate conversion chain for one channel of doubles: it
// changes the rate by L/M (zero-stuffing by L, low-pass at the up-sampled rate,
// keeping every M-th sample). A table stage is a polyphase FIR over a
// caller-supplied coefficient table; an FFT stage is an overlap-save block
// filter whose window and mask it designs at creation from band parameters.
//
// A stage keeps everything a stream needs between calls, so a stream cut into
// blocks of any size gives the same samples, and a copy (deep, including the
// filter history; the block form's read-only tables shared) continues
// exactly as its source would.
class OSTRAND_EXPORT Ostrand
{
public:
    struct TParams
    {
        // Table stage: h[0..N-1]. Not read for an FFT stage.
        const double *Coeffs = nullptr;
        // Table stage: N. FFT stage: the transform size n, a power of two
        // from 2 to 2^29.
        std::uint64_t CoeffsLen = 0;
        // true: the stage reads the caller's table, which must outlive the
        // stage and all its copies; false: the stage keeps a private copy.
        bool CoeffsInPlace = false;
        // Table stage: true lines the table's centre up with the input
        // (linear-phase tables), false is an ordinary causal filter
        // (minimum-phase tables). FFT stages ignore it.
        bool Centred = true;
        std::uint64_t OverSample = 1;  // L >= 1
        std::uint64_t DownSample = 1;  // M >= 1
        QString Name;                  // a label only
        // FFT stage band, as fractions of the stage's output Nyquist
        // frequency (bin n/(2M) of its transform).
        double Passband = 0.9;
        double Transition = 0.1;
        // trunc(Overlap*n) positions at each block end are context only;
        // <= 0 means none; must be below 0.5.
        double Overlap = -0.1;
        // Fraction of the overlap shaped by the window's sine/cosine ramps.
        double Taper = 0.6;
        double StopBand_dB = -200;
        bool IsFFT = false;
        // Table stage: the outputs it is expected to give over its stream
        // (0: unknown), and the samples the buffers of the stages behind it
        // hold per output of it (their inputs and outputs): the block form's
        // rule weighs what the form costs to create against what it saves
        // over those outputs (ostrand_firblocks.cpp).
        std::uint64_t ExpectedOutputs = 0;
        double OutputsBehind = 0;
    };

    Ostrand();
    Ostrand(const Ostrand &other);
    Ostrand &operator=(const Ostrand &other);
    ~Ostrand();

    // Makes the stage usable; false (and the stage uncreated) for a created
    // stage, for parameters the engines cannot run (see ostrand.cpp) or when
    // memory runs out.
    bool Create(TParams params);
    // Releases the buffers, the private coefficients and the transform;
    // the window and mask arrays stay for reuse. Always true.
    bool Destroy();

    // Joins the table stage next in a chain to this one, before either has
    // run: both causal, this one with M = 1, next with L = 1 and a table no
    // longer than this one's. This stage then sums over the two tables'
    // convolution at next's M, one dot product per output where the two
    // stages summed both rows, and emits what next would have emitted in
    // the same calls; next passes its input on untouched. Outputs differ
    // from the two stages' by rounding only. False where the two do not
    // qualify, both stages as they were; out of memory, this stage may be
    // left uncreated.
    bool Absorb(Ostrand &next);
    // Joined to the stage before it (Absorb).
    bool IsAbsorbed() const { return Absorbed; }

    // L and M when created, else 1.
    std::uint64_t GetCoeffOverSample() const;
    std::uint64_t GetCoeffDownSample() const;

    // Buffer growth rule of InBuf and OutBuf (exact growth, never shrinks,
    // keeps the first keep elements). BufferResize is the same on a created
    // stage and false otherwise.
    bool BufferResize(double **buf, std::uint64_t *size, std::uint64_t keep, std::uint64_t need);
    static bool BufferResize_int(double **buf, std::uint64_t *size, std::uint64_t keep, std::uint64_t need);

    // Runs the stage on count samples of in. Returns the number k of samples
    // delivered; for k > 0, *out points to them inside the stage's own buffer,
    // valid until the next call, assignment, Destroy or destruction of this
    // stage. The flag is ignored.
    std::uint64_t OversampleFilter(double **out, const double *in, std::uint64_t count, bool flag);
    std::uint64_t OversampleFilterFIR(double **out, const double *in, std::uint64_t count, bool flag);
    std::uint64_t OversampleFilterFP(double **out, const double *in, std::uint64_t count, bool flag);

    // Sizes InBuf and OutBuf for calls of up to count samples, so that such
    // calls grow neither (the engines grow them on demand otherwise). Like a
    // call, it may move the last call's output. False, with both buffers
    // as they were, on an uncreated stage or when memory runs out.
    bool Reserve(std::uint64_t count);

    // A table stage in the block form gives, by the direct sums, every
    // output whose window it holds but whose pair of blocks is not whole yet,
    // and starts its grid of pairs anew at the output after them: it then
    // keeps back no more than the sums do (a stream that ends its file here
    // gives that file everything its input has made). Returns the count k of
    // such outputs; for k > 0, *out points to them as after a call. The
    // samples differ from those the blocks would have given by rounding
    // only. Any other stage has none and returns 0. Like a call, it may
    // move the last call's output; where OutBuf cannot grow it gives none,
    // changes nothing and LastCallFailed() says so.
    std::uint64_t Settle(double **out);

    // True when the last engine call could not grow a buffer. If it could not
    // grow InBuf the block was not taken; otherwise its output is delayed.
    bool LastCallFailed() const { return AllocationFailed; }

    // At most this many samples come out of a call with count input samples,
    // whatever the stage's state (0 for an uncreated stage).
    std::uint64_t MaxOutput(std::uint64_t count) const;
    // At most this many output samples' worth of signal that the stage has
    // received stay inside it between calls (for a causal table stage its
    // delay is not counted: that stays in the signal).
    std::uint64_t HeldBackBound() const;

    // Read-only views for diagnostics and tests.
    bool IsCreated() const { return Created; }
    // Table stage: L = 1 and the table reads the same backwards, bit for
    // bit, so each output adds the taps that share a coefficient first.
    bool IsFolded() const { return RowsFolded; }
    // Table stage: how many times its rows are split into the half-length
    // sums of the fast FIR form (ostrandffa.h); 0 for the direct sums.
    int FastFirLevels() const { return FfaLevels; }
    // Table stage: the transform size of the block form
    // (ostrand_firblocks.cpp), 0 for the sums; and the outputs of a block.
    std::uint64_t TableBlockSize() const { return BlockSize; }
    std::uint64_t TableBlockOutputs() const { return BlockOuts; }
    // Table stage in the block form: its table's spectra and its transform's
    // factors (null for the sums). Stages made from the same rows and block
    // size while one of them lives share them, read-only (copies too).
    const TCplx_double *TableBlockSpectra() const;
    const TCplx_double *TableBlockFactors() const;
    // The transform size the block form takes for a table stage of this
    // shape (L, the M it runs, taps per phase row, rows folded or not)
    // created with the kernel set now chosen, 0 where it keeps the sums
    // (ostrand_firblocks.cpp).
    static std::uint64_t BlockSizeFor(std::uint64_t L, std::uint64_t M, std::uint64_t taps, bool folded);
    const TParams &GetParams() const { return Params; }
    std::uint64_t GetInCount() const { return InCount; }
    std::int64_t GetOutPos() const { return OutPos; }
    std::int32_t GetFFTPhase() const { return FFTPhase; }
    std::int32_t GetOverlapLen() const { return OverlapLen; }
    const TSmartPointerArr<double> &GetWindow() const { return Window; }
    const TSmartPointerArr<double> &GetMask() const { return Mask; }

    // How an FFT stage evaluates its fixed filter. Each emitted sample of a
    // block is sum_j xw[j] G[(s + j) mod n] with xw the windowed block and
    // G = Re(FP(Mask)) / n: two real transforms of half the size (the
    // first of the block's input samples alone where L divides n) with the
    // mask made even (FormTransform), or that sum over the block's input
    // samples only (FormDirect), whichever costs fewer operations; both give
    // the same samples up to rounding.
    // Where the blocks step by whole input samples and every output is kept
    // (M = 1, L dividing n and the hop), the block's input samples may also
    // be cut into chunks of one hop, each transformed once for every block
    // that holds it where the window is flat there (FormSegments).
    enum TFFTForm : std::int32_t { FormAuto = 0, FormTransform = 1, FormDirect = 2, FormSegments = 3 };
    TFFTForm GetFFTForm() const { return FFTForm; }
    // FormTransform, from the first block on: the count of phases whose
    // positions the second transform makes apart (1: one transform).
    std::int32_t GetTransformPhases() const { return Phases; }
    // (The length of the first of its two tables of turns.)
    static constexpr std::uint32_t kPhaseLowTurns = 64;
    // Test seam: stages created from now on use this form (FormAuto: the
    // cheapest one; FormSegments where the stage allows it, else the
    // cheaper of the other two). Not thread-safe against stages being
    // created.
    static void ForceFFTForm(TFFTForm form);
    // Test and benchmark seam: table stages created from now on take the
    // fast FIR form where their shape does (true, the default), or the
    // direct sums. Not thread-safe against stages being created.
    static void UseFastFir(bool use);
    // Test and benchmark seam: L = 1 table stages with M = 1 or 2 created
    // from now on, folded or not, split their rows this many times (0 to 3;
    // negative: as their shape decides), where UseFastFir and the kernels
    // allow the form at all. Not thread-safe against stages being created.
    static void ForceFastFirLevels(int levels);
    // Test and benchmark seam: table stages created from now on take the
    // block form where the rule does (negative, the default), nowhere (0),
    // or wherever their shape allows it at all (positive). Not thread-safe
    // against stages being created.
    static void ForceTableBlocks(int use);
    // Test and benchmark seam: table stages keep the vector lanes that slide
    // on from call to call, or from run to run of a call, in rooms mapped
    // twice so that the rows never move (true, the default, where the
    // system can map them), or in their scratch, the rows moved back to its
    // start as they slide (false). The same samples either way. Not
    // thread-safe against stages running.
    static void UseLaneRings(bool use);
    // Test and benchmark seam: the portable dot-product and transform
    // kernels instead of the processor's fastest (the same samples up to
    // rounding), for every stage of the process.
    static void SetPortableKernel(bool portable);
    // Test and benchmark seam: the stages' kernel set (table stages, FFT
    // stages' transforms and direct sums), at most the processor's best
    // (each set the same samples run after run, whatever the calls; the sets
    // within -140 dB of each other: a table stage's form may follow the set
    // running at its creation).
    enum TKernel : std::int32_t { KernelPortable = 0, KernelAvx2 = 1, KernelAvx512 = 2 };
    static void UseKernel(TKernel kernel);
    static TKernel BestKernel();
    static TKernel CurrentKernel();
    // BlockSizeFor for a stage created with the given kernel set that is
    // expected to give expectedOutputs outputs (0: unknown, the rule
    // above), the stages behind it holding outputsBehind samples per output
    // of it: 0 also where the form would cost more to create than it saves
    // over those outputs.
    static std::uint64_t BlockSizeFor(std::uint64_t L, std::uint64_t M, std::uint64_t taps, bool folded,
                                      TKernel kernel, std::uint64_t expectedOutputs, double outputsBehind);

    // Test seam: the block form's tables (spectra and factors) alive in the
    // process, each held by one stage or more.
    static int LiveBlockTables();

    // Test seam: the n-th next allocation of this thread inside libOstrand
    // fails (n = -1: none). Memory is overcommitted on Linux, so a real
    // failure is hard to provoke otherwise.
    static void FailAllocationAfter(long long n);

private:
    void Init();
    bool DesignFFT();
    bool DesignDirect();
    bool DesignRealTransform();
    bool DesignRows(const double *table, std::uint64_t N);
    static std::uint64_t LaneScratch(std::int64_t W, std::int64_t S, std::int64_t P, std::int64_t Q,
                                     std::int64_t taps);
    static std::uint64_t LaneScratchUpTo(std::int64_t W, std::int64_t S, std::int64_t P, std::int64_t Q,
                                         std::int64_t taps);
    static std::uint64_t LaneSlack(std::int64_t L, std::int64_t M);
    double *TableOut() const;
    void PhaseOutputs(std::int64_t K, std::int64_t q0, std::int64_t offset0);
    bool LanesRun(std::int64_t K) const;
    bool RowOutputs(std::int64_t K, std::int64_t q0, std::int64_t offset0, std::int64_t stored, const double *in,
                    std::int64_t blockCount);
    bool DesignFastFir();
    bool FastFirOutputs(std::int64_t K, std::int64_t q0, std::int64_t filled);
    bool DesignBlocks();
    bool MakeBlockSpectra();
    std::int64_t BlockOutputs(std::int64_t K, std::int64_t q0, std::int64_t offset0);
    // What a pair of blocks may keep back between calls beyond the sums'
    // bounds, in positions of the stage's output grid at RunM (0 for the
    // sums).
    std::uint64_t BlockPositions() const { return 2 * BlockOuts * RunM; }
    // FormTransform: the two work arrays of a call, this thread's (made or
    // grown for n; false when memory runs out), at their first cache line.
    static bool WorkArrays(std::uint64_t n, TCplx_double **work, TCplx_double **spectrum);
    std::uint64_t RunTransformBlocks(std::int64_t held, std::int64_t *next, TCplx_double *work,
                                     TCplx_double *spectrum);
    std::uint64_t TransformBlocks(std::int64_t held, std::int64_t *next, TCplx_double *work, TCplx_double *spectrum);
    std::uint64_t TransformBlocksAvx2(std::int64_t held, std::int64_t *next, TCplx_double *work,
                                      TCplx_double *spectrum);
    std::uint64_t RunDirectBlocks(std::int64_t held, std::int64_t *next);
    bool MaskResponse(TSmartPointerArr<TCplx_double> *spectrum) const;
    // FormSegments (ostrand_fftsegments.cpp): Hop input samples to a chunk,
    // Chunks of them to a block (the last maybe cut short), transforms of
    // Size, Pairs pairs of phases, Bins bins of each spectrum kept; Chunks 0
    // where the stage does not allow the form.
    struct TSegmentLayout
    {
        std::int64_t Hop, Chunks, Size, Pairs, Bins;
    };
    static TSegmentLayout SegmentLayout(std::uint64_t n, std::uint64_t L, std::uint64_t M, std::int64_t ov);
    // Operations per block of the form, counted as CheaperForm counts; below
    // zero where it does not pay (fewer than three chunks a block).
    static double SegmentOperations(std::uint64_t n, std::uint64_t L, std::uint64_t M, std::int64_t ov,
                                    double taper);
    bool DesignSegments();
    std::uint64_t RunSegmentBlocks(std::int64_t held, std::int64_t *next);
    // FormDirect: how a block's outputs run in vector lanes
    // (ostrand_fftdirect.cpp).
    struct TDirectLayout
    {
        std::int64_t S, T;   // M and L over their greatest common divisor
        std::int64_t Terms;  // most input samples in a block
        std::int64_t Pad;    // zeros in front of the windowed samples
        std::int64_t K;      // length of each of the S streams of them
        std::int64_t Lanes;  // most outputs of a block that read one phase row
        // Lanes fills at most half of an AVX-512 vector: two rows' outputs
        // share one vector, over the rows of pairs behind the L phase rows
        // and the streams with each sample twice.
        bool Paired;
    };
    TDirectLayout DirectLayout() const;
    void ReleaseCoefficients();

    bool Created = false;
    TParams Params;
    double *InBuf = nullptr;   // owning; the input samples only, FFT stage: those not yet
                               // discarded (ostrand_fft.cpp), table stage: ostrand_fir.cpp
    std::uint64_t InBufSize = 0;
    std::uint64_t InStart = 0;  // table stage: where in InBuf the stored samples' room starts
    // Table stage: room in InBuf for count samples behind the stored ones
    // (ostrand_fir.cpp); false when it cannot grow.
    bool InRoom(std::uint64_t stored, std::uint64_t count);
    std::uint64_t InSpare() const;
    std::uint64_t InCount = 0;
    std::int64_t OutPos = 0;   // table stage: position in InBuf of the next output
    std::uint64_t InPhase = 0; // table stage: input samples sit at InPhase mod L
    double *OutBuf = nullptr;  // owning; the last call's output
    std::uint64_t OutBufSize = 0;
    std::uint64_t OutCount = 0;
    std::int32_t FFTPhase = 0;   // FFT stage: offset (0..M-1) of the next block's first output
    std::int32_t OverlapLen = 0; // FFT stage: ov
    bool FirstBlock = true;      // FFT stage: the next call starts the stream
    double *CoeffsBuf = nullptr; // private copy (owned) or, in place, the caller's table
    std::uint64_t CoeffsCnt = 0;
    // Table stage: the taps the rows hold and the M the engine runs
    // (CoeffsCnt and Params.DownSample, or with a stage absorbed, the length
    // of the two tables' convolution and that stage's M). Params stay the
    // stage's own, and with them MaxOutput and HeldBackBound.
    std::uint64_t RunTaps = 0;
    std::uint64_t RunM = 1;
    bool Absorbed = false;
    // FormTransform: the second work array holds this many values past n
    // (and its line slack), where the pairs' Q and R go when a pair's
    // spectrum of n / 2 leaves too little room behind it (ostrand_fft.cpp).
    static constexpr std::uint32_t kSpectrumRoom = 128;
    TSmartPointerArr<double> Window;
    // Every factor of Window is 1 (L = 1, no taper): the first transform
    // then reads the block alone, not the n doubles of the window beside it.
    bool WindowOnes = false;
    TSmartPointerArr<double> Mask;
    bool AllocationFailed = false;
    TFFTForm FFTForm = FormTransform;
    bool DirectDesigned = false;  // FormDirect: PhaseRows and Gathered made
    bool RealDesigned = false;    // FormTransform: RealTables made
    bool SegmentsDesigned = false; // FormSegments: the Segment tables made
    // FormSegments: per pair of phases and chunk, the spectrum the chunk's
    // spectrum is multiplied by (split by eights); the transform's factors
    // and the turns exp(-2 pi i k / Size), k < Size / 2; per chunk the
    // window over L at its samples and whether all are one.
    // SegmentWork holds the ring of the chunks' spectra (ostrand_fftsegments.cpp),
    // whose rooms SegmentBlock, the blocks the stream has run, tells; the
    // block before's flat chunks are in it when SegmentPrimed. Neither it
    // nor SegmentChunks, a call's scratch, is copied.
    std::int64_t SegmentBlock = 0;
    bool SegmentPrimed = false;
    TSmartPointerArr<double> SegmentKernels;
    TSmartPointerArr<TCplx_double> SegmentFactors;
    TSmartPointerArr<TCplx_double> SegmentTurns;
    TSmartPointerArr<double> SegmentRamps;
    std::vector<char> SegmentFlat;
    TSmartPointerArr<double> SegmentWork;
    std::vector<const double *> SegmentChunks;
    // Table stage: the table as L reversed phase rows of RowLen taps
    // (ostrand_fir.cpp). FFT stage in FormDirect: G as L rows of stride-L
    // samples, row r holding S zeros, then G[(r + m L) mod n] for m = 0 on,
    // so that every emitted sample is one contiguous dot product with the
    // block's windowed input samples (Gathered, split into S streams; see
    // TDirectLayout). Where the layout is Paired, L rows of pairs follow:
    // pair row r holds, entry by entry, row r and row (r - M) mod L moved by
    // the one or two positions between the two rows' outputs.
    TSmartPointerArr<double> PhaseRows;
    std::uint32_t RowLen = 0;
    // Table stage: L = 1 and the table reads the same backwards, bit for
    // bit (found at creation), so its outputs add mirrored taps first.
    bool RowsFolded = false;
    // Table stage: M = 1 and L >= 4; PhaseRows holds the rows a second time
    // behind them, transposed: RowLen rows of L rounded up to 8 entries, so
    // that one window's L outputs run side by side.
    bool PhaseCols = false;
    // Table stage: long L = 1 rows split FfaLevels times for the fast FIR
    // form (0: not), the split rows in FfaRows (ostrandffa.cpp). Which of its
    // two formulas an output takes follows the parity of OutIndex, the
    // outputs the stream has had before it.
    std::int32_t FfaLevels = 0;
    TSmartPointerArr<double> FfaRows;
    // Table stage in the block form (ostrand_firblocks.cpp; BlockSize 0:
    // not): the transform size, the outputs of one block, the table's
    // spectra over Size (one for each of the L places a block's first output
    // takes between samples) and the transform's factors, taken at creation
    // from the process's tables (made there by the first stage that needs
    // them, shared and never written after, freed with the last stage that
    // holds them); a call runs in the thread's work arrays (WorkArrays).
    // Absorb is designing the joined rows: they keep the sums, whose counts
    // per call are the two stages'.
    bool Joining = false;
    std::uint64_t BlockSize = 0;
    std::uint64_t BlockOuts = 0;
    // The output (counted as OutIndex) the pairs of blocks start from: 0,
    // or the next output after the last Settle.
    std::uint64_t BlockOrigin = 0;
    std::shared_ptr<const OstrandBlockTable> BlockSpectrum;
    std::shared_ptr<const OstrandBlockTable> BlockFactors;
    std::uint64_t OutIndex = 0;
    // Table stage: scratch of a call, its input interleaved for the vector
    // lanes and a run of their outputs (ostrand_fir.cpp); only the lanes
    // that LaneKeep describes outlive the call.
    TSmartPointerArr<double> Gathered;
    // Table stage, L = 1: the interleaved input a call left in Gathered, or
    // in Rings, for the next one (ostrand_fir.cpp, ostrandffa.cpp).
    OstrandKeptLanes LaneKeep;
    // Table stage (owning, made by the first call that keeps or slides its
    // lanes; null until then or where no rings can be had): the rooms of
    // those lanes (ostrandrings.h). Not copied, as the lanes are not.
    OstrandRings *Rings = nullptr;
    // Rings, made where missing; null (and none kept) while the rings are
    // not in use or cannot be had.
    OstrandRings *StageRings();
    // Rings with count rooms of rows rows of lanes of W (null where they
    // cannot be had); *fresh: made anew, nothing kept in them.
    OstrandRings *LaneRings(int count, std::int64_t rows, std::int64_t W, bool *fresh);
    // FormTransform: the factors exp(-2 pi i k / n), k < n / 2, as (re, im)
    // pairs, then the mask made even less its floor,
    // (Mask[k] + Mask[(n - k) mod n]) / 2 - floor for k <= n / 2, then the
    // floor, then the count of bins from 0 on beyond which that is zero
    // (ostrand.cpp); where L > 1, then Window[r + j L] at r c + j for r < L,
    // j < c = ceil(n / L) (zero past the window).
    TSmartPointerArr<double> RealTables;
    // FormTransform: the factors of the stage's own transform for sizes up
    // to n / 2 (ostrandradix4.h), which the two transforms of a block run.
    TSmartPointerArr<TCplx_double> RadixFactors;
    // FormTransform: where the product's bins lie below n / (2 Phases), the
    // second transform runs per pair of the positions mod Phases
    // (ostrand_fft.cpp). Per pair of phases a, a + 1: w^(l a) for
    // l < kPhaseLowTurns, then w^(h kPhaseLowTurns a) for h kPhaseLowTurns
    // below the product's bin count, w = exp(-2 pi i / n); a turn w^(k a) is
    // the product of the two for k mod kPhaseLowTurns and the rest.
    std::int32_t Phases = 1;
    TSmartPointerArr<TCplx_double> PhaseFactors;
    // FormTransform, where the first transform takes every stride-th
    // position (stride > 1): its factors w^(i stride), i < n / (2 stride),
    // in a row of their own (in the table above they lie a cache line or
    // more apart).
    TSmartPointerArr<TCplx_double> SplitFactors;
};
