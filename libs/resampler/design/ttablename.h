#pragma once

#include <QString>

// What the name of a coefficient table states about its design. A name is
// built from a family prefix, the rate, the pass and stop edges, the
// attenuation, an optional passband tolerance, an optional order or length and
// the marks "_no_pre", "_g4" and "_0001"; TTableName::Parse reads all of them.
//
// Frequencies are in Hz. Rates and edges written in kHz drop their fraction
// ("88kHz" is 88200 Hz, "22" as an edge is 22050 Hz); the parser restores it
// from the sample-rate grid (multiples of 9600 Hz and of 11025 Hz).
class TTableName
{
public:
    enum TFamily {
        FamilyF,        // "F": long linear-phase designs, edges with decimals
        FamilyH,        // "H" without "_no_pre" and "_g4": linear phase
        FamilyHG4,      // "H" with "_g4": rate and edges in whole Hz, length given
        FamilyHNoPre,   // "H" with "_no_pre": minimum phase
        FamilyHmin,     // "Hmin": minimum phase
        FamilyLin,      // "lin": linear phase, length given
        FamilyMin,      // "min": minimum phase, length given
        FamilyCount
    };

    QString Name;
    TFamily Family = FamilyH;
    double Rate = 0;          // Hz, the rate at which the table runs
    double PassEdge = 0;      // Hz
    double StopEdge = 0;      // Hz; see StopEdgeMended
    double Attenuation = 0;   // dB
    double Tolerance = 0;     // passband bound as a fraction of DC gain, 0 when not named
    int Length = 0;           // N, the number of coefficients
    bool MinimumPhase = false;
    double Sum = 1;           // the sum of the coefficients (the gain at DC)
    // Pass and stop edge are the same frequency (five "_g4" names): the
    // designer centres its transition band on that frequency.
    bool EqualEdges = false;
    // The name's stop edge lies above half the rate; it was written with one
    // digit too many and StopEdge holds it divided by ten until it fits
    // (3528000 Hz becomes 352800 Hz at 1536000 Hz). StatedStopEdge keeps the
    // figure as written.
    bool StopEdgeMended = false;
    double StatedStopEdge = 0;

    QString ErrorText;

    // Reads every part of name. Returns false, with ErrorText set, for a name
    // that does not follow the naming rule.
    bool Parse(const QString &name);

    static const char *FamilyName(TFamily family);
    // A short lower-case key per family, used for generated file names.
    static const char *FamilyKey(TFamily family);
};
