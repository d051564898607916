/*
 * Mixes planar 5- or 6-channel blocks to a left and a right row by weighted sums. Create must
 * succeed first: it turns the dB levels into linear gains and chooses the table that maps speaker
 * roles to input rows. DownMix then uses both for each block and writes into a buffer the mixer
 * reuses. Destroy allows another Create.
 */
#include "engine/dsp/tdownmixer.h"

#include <cmath>

namespace {

// Positions in ChannelIndex, not input rows; the row is what the table holds there.
enum { kL = 0, kR = 1, kLs = 2, kRs = 3, kLfe = 6, kC = 7 };

float FactorTodB(double factor)
{
    return float(TDownMixer::TimesTodB(factor));
}

} // namespace

void TDownMixer::TParams::FrontPair()
{
    const float levels[9] = {0.0f, -100.0f, -100.0f, -100.0f, -100.0f, 0.0f, -100.0f, -100.0f, -100.0f};
    std::copy(levels, levels + 9, Levels_dB);
}

void TDownMixer::TParams::Mode1()
{
    // The factors return as linear gains in Create, so left is about (L + 0.45 R + 0.75 Ls + 0.3
    // Rs + 0.8 C + LFE) * 0.708, the last being -3 dB.
    const float levels[9] = {0.0f,  FactorTodB(0.75), -100.0f, 0.0f, FactorTodB(0.8),
                             -3.0f, FactorTodB(0.45), FactorTodB(0.3), -100.0f};
    std::copy(levels, levels + 9, Levels_dB);
}

void TDownMixer::TParams::Mode2()
{
    const float levels[9] = {0.0f,  FactorTodB(0.75), -100.0f, 0.0f, FactorTodB(0.8),
                             -2.5f, -100.0f,          -100.0f, -100.0f};
    std::copy(levels, levels + 9, Levels_dB);
}

TDownMixer::TDownMixer()
{
    for (double &gain : Gains)
        gain = -1.0;
    for (int &index : ChannelIndex)
        index = -1;
}

double TDownMixer::TimesTodB(double x)
{
    return 20.0 * std::log10(x);
}

double TDownMixer::Convert_dB(double x)
{
    return std::pow(10.0, x / 20.0);
}

bool TDownMixer::Create(TParams &params)
{
    // A created mixer keeps its setup; new parameters are refused until Destroy.
    if (mCreated)
        return false;
    mParams = params;
    if (mParams.InChannels == 0 || mParams.OutChannels == 0)
        return false;
    // The mix writes two rows: a smaller output would be overrun.
    if (mParams.OutChannels < 2)
        return false;
    for (int e = 0; e < 6; ++e) {
        const double dB = double(mParams.Levels_dB[e]);
        // A level of 0 dB gives a gain of 1, and -100 dB gives exactly 0 rather than 0.00001.
        Gains[e] = dB > -99.0 ? Convert_dB(dB) : 0.0;
    }
    for (int e = 6; e < 9; ++e)
        Gains[e] = Convert_dB(double(mParams.Levels_dB[e]));
    // Indexed by role: with five channels Ls is row 3 and LFE is absent (-1); with six LFE is row
    // 3 and Ls moves to row 4.
    static const int five[8] = {0, 1, 3, 4, -1, -1, -1, 2};
    static const int six[8] = {0, 1, 4, 5, -1, -1, 3, 2};
    if (mParams.InChannels == 5)
        std::copy(five, five + 8, ChannelIndex);
    else if (mParams.InChannels == 6)
        std::copy(six, six + 8, ChannelIndex);
    else
        return false;
    mCreated = true;
    return true;
}

bool TDownMixer::Destroy()
{
    OutBuffer.Create(0, 0);
    mCreated = false;
    return true;
}

double **TDownMixer::DownMix(double **in, int channels, int n)
{
    // The channel table fits only the created layout; another count could index rows that `in`
    // does not have.
    if (!mCreated || channels != mParams.InChannels || !in)
        return nullptr;
    // Must come before the cast below, where a negative count would become a huge unsigned one.
    if (n <= 0) {
        OutBuffer.Create(0, 0);
        return nullptr;
    }
    double **out = OutBuffer.Create(std::uint32_t(mParams.OutChannels), std::uint32_t(n));
    if (!out)
        return nullptr;
    const double g0 = Gains[0], g1 = Gains[1], g3 = Gains[3], g4 = Gains[4], g5 = Gains[5];
    const double g6 = Gains[6], g7 = Gains[7];
    const double *L = in[ChannelIndex[kL]];
    const double *R = in[ChannelIndex[kR]];
    const double *Ls = in[ChannelIndex[kLs]];
    const double *Rs = in[ChannelIndex[kRs]];
    const double *C = in[ChannelIndex[kC]];
    double *left = out[0];
    double *right = out[1];
    // An absent LFE has index -1, which must not be used on `in`. Testing once here keeps the
    // branch out of the loops.
    if (ChannelIndex[kLfe] >= 0) {
        const double *Lfe = in[ChannelIndex[kLfe]];
        for (int i = 0; i < n; ++i) {
            const double common = C[i] * g4 + Lfe[i] * g3;
            // Right mirrors left with the sides swapped and the same order of additions, so equal
            // left and right inputs give identical outputs.
            left[i] = ((((L[i] * g0 + R[i] * g6) + Ls[i] * g1) + Rs[i] * g7) + common) * g5;
            right[i] = ((((R[i] * g0 + L[i] * g6) + Rs[i] * g1) + Ls[i] * g7) + common) * g5;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const double common = C[i] * g4;
            left[i] = ((((L[i] * g0 + R[i] * g6) + Ls[i] * g1) + Rs[i] * g7) + common) * g5;
            right[i] = ((((R[i] * g0 + L[i] * g6) + Rs[i] * g1) + Ls[i] * g7) + common) * g5;
        }
    }
    return out;
}
