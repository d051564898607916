/*
 * Turns the name of a coefficient table into the figures its design needs. Parse cuts the name at
 * its underscores and works from left to right through family prefix, rate, edges, attenuation and
 * the parts after it, each step starting where the one before stopped. The helpers in the unnamed
 * namespace turn tokens into Hz and restore what a short kHz figure dropped, while the fixed lists
 * supply lengths and sums that the general rules do not give. The first mismatch ends the parse
 * with ErrorText set, so the fields are complete only after a return of true.
 */
#include "ttablename.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

// One row of a length list. The key is the whole name, marks included, so a row applies to one
// exact spelling.
struct TNamedCount
{
    const char *Name;
    int Count;
};

// Names whose length does not follow from the general rule ("lin", "min" and
// "_g4": the trailing number is N; other "H": it is the order, N - 1).
const TNamedCount kLengthExceptions[] = {
    {"H11289kHz_27_705kHz_200d_161", 161},
    {"H1152kHz_192000_285000kHz_200d_119", 100},
    {"H1411kHz_27000_176400Hz_200d_92", 92},
    {"H1612800_95000_115000_200dB_143_g4", 413},
    {"H352kHz_100000_149990Hz_200d_1em6_76", 76},
    {"H352kHz_44100_88200Hz_206d_1e6_88", 78},
    {"H384kHz_20400_48000kHz_200d_1em6_156", 152},
    {"H45158kHz_352800_11289600Hz_200d_1em6_67", 66},
    {"H5644kHz_100_1411kHz_200d_1em7_46", 93},
    {"H768kHz_88180_192000Hz_200d_1em6_205", 81},
};

// Names without a trailing number.
const TNamedCount kLengthsWithoutNumber[] = {
    {"F144kHz_10_69_11_45kHz_178d", 1682},
    {"F14MHz_11_30_6kHz_180d", 7319},
    {"F176kHz_10_70_11kHz_90d", 3137},
    {"F192kHz_10_69_11kHz_169d", 4441},
    {"F288kHz_11_22kHz_184d", 238},
    {"F28MHz_11_60kHz_168d_0001", 5604},
    {"F44kHz_10_70_11kHz_129d", 971},
    {"F48kHz_10_70_11kHz_131d", 1067},
    {"F576kHz_11_22kHz_184d", 476},
    {"F7MHz_11_24kHz_180d", 5521},
    {"F88kHz_10_70_11kHz_121d", 1865},
    {"F96kHz_10_69_11kHz_178d", 2327},
    {"H1008kHz_11_72kHz_83d_no_pre", 83},
    {"H1008kHz_20_72kHz_83d_no_pre", 103},
    {"H11289kHz_20_1411kHz_89d_no_pre", 43},
    {"H1411kHz_20_168kHz_83d_no_pre", 49},
    {"H144kHz_10700_24000Hz_83d_no_pre", 59},
    {"H144kHz_20_24Hz_83d_no_pre", 193},
    {"H176kHz_11_43kHz_83d_no_pre", 29},
    {"H176kHz_20_22_90d_no_pre", 501},
    {"H176kHz_20_24kHz_83d_no_pre", 241},
    {"H176kHz_20_41kHz_83d_no_pre", 45},
    {"H192kHz_10700_24000Hz_83d_no_pre", 79},
    {"H192kHz_20_24kHz_83d_no_pre", 261},
    {"H192kHz_20_48kHz_83d_no_pre", 37},
    {"H22579kHz_20_1411kHz_89d_no_pre", 65},
    {"H2822kHz_20_176kHz_91d_no_pre", 69},
    {"H2822kHz_20_352kHz_88d_no_pre", 41},
    {"H2822kHz_20_88kHz_89d_no_pre", 181},
    {"H352kHz_20010_22050Hz_179d", 1541},
    {"H352kHz_20_41kHz_83d_no_pre", 93},
    {"H352kHz_20_44kHz_83d_no_pre", 79},
    {"H352kHz_20_44kHz_92d_no_pre", 79},
    {"H384kHz_20000_38400Hz_89d_no_pre", 85},
    {"H384kHz_20_24kHz_83d_no_pre", 515},
    {"H384kHz_20_48kHz_88d_no_pre", 77},
    {"H44kHz_10_60_11kHz_83d_no_pre", 551},
    {"H451584kHz_384_11289kHz_77d_no_pre", 41},
    {"H5644kHz_20_176kHz_88d_no_pre", 83},
    {"H5644kHz_20_352kHz_88d_no_pre", 83},
    {"H576kHz_20_48kHz_86d_no_pre", 109},
    {"H705600_20000_88400_100dB_g4", 39},
    {"H7056kHz_11_504kHz_83d_no_pre", 65},
    {"H7056kHz_20_504kHz_83d_no_pre", 69},
    {"H7056kHz_20_704kHz_58d_no_pre", 31},
    {"H7056kHz_20_704kHz_83d_no_pre", 45},
    {"H705kHz_20_44kHz_89d_no_pre", 169},
    {"H88kHz_11_29kHz_83d_no_pre", 25},
    {"H88kHz_20_22kHz_83d_no_pre", 241},
    {"H88kHz_20_22kHz_90_6d_no_pre", 221},
    {"H96kHz_11_24Hz_83d_no_pre", 41},
    {"H96kHz_20_22kHz_83d_no_pre", 253},
    {"H96kHz_20_22kHz_89d_no_pre", 271},
    {"H96kHz_20_24kHz_83d_no_pre", 129},
    {"Hmin1008kHz_20_72kHz_87d", 105},
    {"Hmin144kHz_20_24kHz_87d", 209},
    {"Hmin192kHz_20_31kHz_86d", 77},
    {"Hmin2_8MHz_20_352kHz_87d", 41},
    {"Hmin5644MHz_20_352kHz_86d", 75},
    {"Hmin5644kHz_45_705kHz_86d", 37},
    {"Hmin7056kHz_20_504kHz_86d", 105},
    {"Hmin705kHz_20_88kHz_70d", 45},
    {"Hmin96kHz_20_24kHz_86d", 135},
};

// One row of kSums. Parse leaves Sum at its default of 1 for a name without a row.
struct TNamedSum
{
    const char *Name;
    double Sum;
};

// Tables whose gain at DC is part of their design. The two tables with sum -1
// always run on two consecutive stages, so a chain keeps the polarity.
const TNamedSum kSums[] = {
    {"min1411kHz_20000_176400Hz_110dB_83", -1.0},
    {"min1536kHz_20000_384000Hz_120dB_46", -1.0},
    {"H45158400_1728000_1728000_190dB_36_g4", 0.5733},
    {"H45158400_27000_30000_200dB_36_g4", 0.9726},
    {"H192kHz_20_24kHz_83d_no_pre", 0.99769},
    {"H7526400_27000_537600_200dB_102_g4", 1.0013},
    {"H22579200_1728000_1728000_190dB_66_g4", 1.0015},
    {"H5644800_1411200_1411200_190dB_26_g4", 1.0135},
    {"H22579200_1104000_1411200_200dB_106_g4", 1.0347},
};

// Linear search for an exact match. A result of 0 means there is no row: Parse then goes on to the
// general rule or, for a name without a trailing number, ends at the length check, which refuses
// anything below 3.
template <size_t n>
int countFor(const TNamedCount (&list)[n], const QString &name)
{
    const QByteArray key = name.toLatin1();
    for (const TNamedCount &entry : list)
        if (std::strcmp(entry.Name, key.constData()) == 0)
            return entry.Count;
    return 0;
}

bool isMultiple(long long value, long long step)
{
    return value % step == 0;
}

// A kHz figure with its fraction dropped: the rate-grid value (a multiple of
// 9600 Hz or of 11025 Hz) in [k kHz, k kHz + 1 kHz), else k kHz itself.
// With nearest set a grid value within half a kHz of k kHz also counts
// ("5645kHz" is 5644800 Hz).
double kiloFigure(long long k, bool nearest)
{
    // Steps of 25 Hz skip no grid value, because 1000, 9600 and 11025 are all multiples of 25. For
    // k = 88 the scan from 88000 stops at 88200, which is 8 * 11025; for k = 20 nothing from 20000
    // to 20999 fits and the result stays 20000.
    const long long base = k * 1000;
    for (long long v = base; v < base + 1000; v += 25)
        if (isMultiple(v, 9600) || isMultiple(v, 11025))
            return double(v);
    // Runs only when the figure's own kHz holds no grid value, so a dropped fraction takes
    // precedence over a rounded figure. 5645 finds nothing from 5645000 upwards, then meets
    // 5644800 in the scan that starts at 5644500.
    if (nearest)
        for (long long v = base - 500; v < base + 500; v += 25)
            if (v > 0 && (isMultiple(v, 9600) || isMultiple(v, 11025)))
                return double(v);
    return double(base);
}

bool isDigits(const QString &s)
{
    // Two underscores in a row leave an empty token, which must not count as a number.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// One edge token: digits with an optional "kHz" or "Hz".
bool edgeValue(const QString &token, double &hz)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)(kHz|Hz)?$"));
    const QRegularExpressionMatch m = re.match(token);
    if (!m.hasMatch())
        return false;
    const long long n = m.captured(1).toLongLong();
    const QString unit = m.captured(2);
    // The size of the figure outweighs its unit. From 20000 up, a figure marked kHz is taken as Hz
    // ("285000kHz" is 285000 Hz), while "11289kHz" becomes 11289600 Hz. Below 1000, a bare figure
    // or one marked Hz is taken as kHz, so "24Hz" is 24000 Hz.
    if (unit == QLatin1String("kHz"))
        hz = n < 20000 ? kiloFigure(n, false) : double(n);
    else
        hz = n >= 1000 ? double(n) : kiloFigure(n, false);
    return true;
}

// An edge written as one token or, with an underscore for the decimal point,
// as two ("10_70" is 10.70 kHz, "30_6kHz" 30.6 kHz).
bool edgeFromTokens(const QStringList &tokens, double &hz)
{
    if (tokens.size() == 1)
        return edgeValue(tokens[0], hz);
    if (tokens.size() != 2 || !isDigits(tokens[0]))
        return false;
    static const QRegularExpression re(QStringLiteral("^(\\d+)(kHz)?$"));
    const QRegularExpressionMatch m = re.match(tokens[1]);
    if (!m.hasMatch())
        return false;
    const QString fraction = m.captured(1);
    const long long whole = tokens[0].toLongLong();
    // The scale follows the number of digits, so leading zeros keep their weight: "70" has scale
    // 100 and adds 700 Hz, "05" would add 50 Hz.
    long long scale = 1;
    for (int i = 0; i < fraction.size(); ++i)
        scale *= 10;
    // Whole Hz: 1000 * (whole + fraction / scale).
    hz = double(whole * 1000 + fraction.toLongLong() * 1000 / scale);
    return true;
}

// Also true for "kHz", which ends in the same two letters.
bool hasUnit(const QString &token)
{
    return token.endsWith(QLatin1String("Hz"));
}

} // namespace

const char *TTableName::FamilyName(TFamily family)
{
    // There is no default label, so a compiler that checks enum switches can report a new family
    // without a case here.
    switch (family) {
    case FamilyF: return "F";
    case FamilyH: return "H";
    case FamilyHG4: return "H _g4";
    case FamilyHNoPre: return "H _no_pre";
    case FamilyHmin: return "Hmin";
    case FamilyLin: return "lin";
    case FamilyMin: return "min";
    case FamilyCount: break;
    }
    return "";
}

// No two families share a key; a new one must keep to that, or generated file names could collide.
const char *TTableName::FamilyKey(TFamily family)
{
    switch (family) {
    case FamilyF: return "f";
    case FamilyH: return "h";
    case FamilyHG4: return "g4";
    case FamilyHNoPre: return "nopre";
    case FamilyHmin: return "hmin";
    case FamilyLin: return "lin";
    case FamilyMin: return "min";
    case FamilyCount: break;
    }
    return "";
}

// Starts from a default object, so one instance can read several names in turn. The argument must
// not be this object's own Name, which the reset empties before it is read. After a failure the
// fields hold whatever was read up to that point.
bool TTableName::Parse(const QString &name)
{
    *this = TTableName();
    Name = name;
    const auto fail = [this](const QString &why) {
        ErrorText = QStringLiteral("Table name '%1': %2").arg(Name, why);
        return false;
    };

    QString rest;
    // "Hmin" has to be tested before the single "H", which would match it too and leave "min" in
    // front of the rate.
    if (name.startsWith(QLatin1String("Hmin"))) {
        Family = FamilyHmin;
        rest = name.mid(4);
    } else if (name.startsWith(QLatin1String("lin"))) {
        Family = FamilyLin;
        rest = name.mid(3);
    } else if (name.startsWith(QLatin1String("min"))) {
        Family = FamilyMin;
        rest = name.mid(3);
    } else if (name.startsWith(QLatin1Char('F'))) {
        Family = FamilyF;
        rest = name.mid(1);
    } else if (name.startsWith(QLatin1Char('H'))) {
        Family = FamilyH;
        rest = name.mid(1);
    } else {
        return fail(QStringLiteral("unknown family"));
    }
    QStringList tokens = rest.split(QLatin1Char('_'));
    // The shortest name has a rate, two edges and an attenuation.
    if (tokens.size() < 4)
        return fail(QStringLiteral("too few parts"));

    // Rate.
    static const QRegularExpression rateRe(QStringLiteral("^(\\d+)(kHz|MHz)?$"));
    QRegularExpressionMatch m = rateRe.match(tokens[0]);
    if (!m.hasMatch())
        return fail(QStringLiteral("no rate"));
    const long long figure = m.captured(1).toLongLong();
    const QString rateUnit = m.captured(2);
    int next = 1;
    // "2_8MHz" gives 2 + 8 / 10 = 2.8; the search below then takes the first rate from 2800000 up
    // to but not including 2900000, which is 44100 * 64 = 2822400. The rate has used two tokens
    // here, so the edges start at index 2.
    if (rateUnit.isEmpty() && tokens[1].endsWith(QLatin1String("MHz")) && isDigits(tokens[1].chopped(3))) {
        // "2_8MHz": MHz with an underscore for the decimal point.
        const double mhz = double(figure) + tokens[1].chopped(3).toDouble() / std::pow(10.0, tokens[1].size() - 3);
        Rate = 0;
        for (long long base : {44100LL, 441000LL})
            for (long long r = base; r < 100000000LL; r *= 2)
                if (Rate == 0 && r >= mhz * 1e6 && r < mhz * 1e6 + 100000)
                    Rate = double(r);
        next = 2;
    } else if (rateUnit.isEmpty()) {
        Rate = double(figure);
    } else if (rateUnit == QLatin1String("MHz") && figure < 1000) {
        // Whole MHz with the fraction dropped: a 44.1 kHz multiple of the form
        // 44100 * 2^k or 441000 * 2^k ("7MHz" is 7056000 Hz).
        Rate = 0;
        // For "7MHz" the first series jumps from 5644800 to 11289600, and the second supplies
        // 441000 * 16 = 7056000. Without a hit Rate stays 0 and is refused below.
        for (long long base : {44100LL, 441000LL})
            for (long long r = base; r < 100000000LL; r *= 2)
                if (Rate == 0 && r >= figure * 1000000 && r < (figure + 1) * 1000000)
                    Rate = double(r);
    } else {
        // kHz, or a kHz figure mislabelled MHz ("5644MHz"). A figure above
        // 50 MHz has lost its decimal point ("451584kHz" is 45158.4 kHz).
        long long k = figure;
        // Despite its name this is a power of ten by which the figure is divided. 451584 gives
        // 451584000 Hz, above the limit, so it becomes 10 and the rate 45158400 Hz. The remainder
        // test passes for 10 and 100; for 1000 the figure must end in 0.
        long long tenths = 1;
        while (k * 1000 / tenths > 50000000)
            tenths *= 10;
        if (tenths > 1) {
            if (k * 100 % tenths != 0)
                return fail(QStringLiteral("rate %1 kHz has too many digits").arg(k));
            Rate = double(k * 1000 / tenths);
        } else {
            Rate = kiloFigure(k, true);
        }
    }
    // The loop that mends the stop edge relies on this check: with a rate of 0 it would have no
    // positive limit to reach.
    if (Rate <= 0)
        return fail(QStringLiteral("rate unknown"));

    // Edges: the tokens before the attenuation.
    static const QRegularExpression attRe(QStringLiteral("^(\\d+)(d|dB)$"));
    static const QRegularExpression attLeadRe(QStringLiteral("^d(\\d+)$"));
    // The first token that looks like an attenuation ends the edges; what follows it is read as
    // tolerance, number or marks.
    int attIndex = -1;
    for (int i = next; i < tokens.size() && attIndex < 0; ++i)
        if (attRe.match(tokens[i]).hasMatch() || attLeadRe.match(tokens[i]).hasMatch())
            attIndex = i;
    if (attIndex < 0)
        return fail(QStringLiteral("no attenuation"));
    QStringList edgeTokens = tokens.mid(next, attIndex - next);
    // "90_6d": with a unit on an edge, the digits between it and the
    // attenuation are the attenuation's whole part.
    QString attWhole;
    int lastUnit = -1;
    for (int i = 0; i < edgeTokens.size(); ++i)
        if (hasUnit(edgeTokens[i]))
            lastUnit = i;
    // In "20_22kHz_90_6d" the last unit is at index 1 of three tokens, so "90" is moved out and
    // the edges are "20" and "22kHz". The size test makes sure two edge tokens remain.
    if (lastUnit >= 0 && lastUnit == edgeTokens.size() - 2 && edgeTokens.size() > 2 && isDigits(edgeTokens.last())) {
        attWhole = edgeTokens.takeLast();
    }
    if (edgeTokens.size() < 2 || edgeTokens.size() > 4)
        return fail(QStringLiteral("edges unclear"));
    bool edgesFound = false;
    // A pass edge of two tokens is tried first, then one of a single token. "10_70_11kHz" fits at
    // once as 10700 and 11025 Hz. "11_30_6kHz" would give 11300 and 6000 Hz, which the order test
    // below refuses, so the second try reads 11025 and 30600 Hz.
    for (int split = qMin(2, int(edgeTokens.size()) - 1); split >= 1 && !edgesFound; --split) {
        const QStringList pass = edgeTokens.mid(0, split);
        const QStringList stop = edgeTokens.mid(split);
        if (stop.size() > 2)
            continue;
        // edgeFromTokens accepts "kHz" on a second token, but inside the pass edge a unit there
        // means that the token belongs to the stop edge.
        if (pass.size() == 2 && hasUnit(pass[1]))
            continue;
        double p = 0;
        double s = 0;
        if (!edgeFromTokens(pass, p) || !edgeFromTokens(stop, s))
            continue;
        // Equal edges are let through, since some names state the same frequency twice.
        if (p > s)
            continue;
        PassEdge = p;
        StopEdge = s;
        edgesFound = true;
    }
    if (!edgesFound)
        return fail(QStringLiteral("edges unclear"));

    // Attenuation.
    m = attRe.match(tokens[attIndex]);
    if (!m.hasMatch())
        m = attLeadRe.match(tokens[attIndex]);
    // The digits before the "d" are the fraction when a whole part was split off: 90 and "6" give
    // 90 + 6 / 10 = 90.6 dB.
    if (attWhole.isEmpty()) {
        Attenuation = m.captured(1).toDouble();
    } else {
        const QString fraction = m.captured(1);
        Attenuation = attWhole.toDouble() + fraction.toDouble() / std::pow(10.0, fraction.size());
    }

    // Tolerance, order or length, marks.
    bool noPre = false;
    bool g4 = false;
    long long trailing = -1;
    // The order of the tests matters: "0001" has to be caught before the digit test, which would
    // store it as the trailing number and keep the length list from being searched. Only one
    // trailing number is accepted; a second is an unknown part.
    for (int i = attIndex + 1; i < tokens.size(); ++i) {
        const QString &t = tokens[i];
        if (t == QLatin1String("1em6") || t == QLatin1String("1e6"))
            Tolerance = 1e-6;
        else if (t == QLatin1String("1em7"))
            Tolerance = 1e-7;
        else if (t == QLatin1String("1e5"))
            Tolerance = 1e-5;
        else if (t == QLatin1String("no") && i + 1 < tokens.size() && tokens[i + 1] == QLatin1String("pre")) {
            noPre = true;
            ++i;
        } else if (t == QLatin1String("g4"))
            g4 = true;
        else if (t == QLatin1String("0001") && Family == FamilyF)
            ; // a variant mark with no meaning for the design
        else if (isDigits(t) && trailing < 0)
            trailing = t.toLongLong();
        else
            return fail(QStringLiteral("unknown part '%1'").arg(t));
    }
    if (Family == FamilyH && noPre && g4)
        return fail(QStringLiteral("both _no_pre and _g4"));
    // The marks turn a plain "H" into its own family. This must come before MinimumPhase and the
    // length rule, since both depend on the final family.
    if (Family == FamilyH && noPre)
        Family = FamilyHNoPre;
    else if (Family == FamilyH && g4)
        Family = FamilyHG4;
    else if (noPre || g4)
        return fail(QStringLiteral("mark outside the H family"));
    MinimumPhase = Family == FamilyHNoPre || Family == FamilyHmin || Family == FamilyMin;

    // Length.
    if (const int n = countFor(kLengthExceptions, name)) {
        Length = n;
    } else if (trailing < 0) {
        Length = countFor(kLengthsWithoutNumber, name);
    } else if (Family == FamilyLin || Family == FamilyMin || Family == FamilyHG4) {
        Length = int(trailing);
    } else if (Family == FamilyH || Family == FamilyHNoPre) {
        Length = int(trailing) + 1;
    }
    if (Length < 3 || Length > 100000)
        return fail(QStringLiteral("length unknown"));

    for (const TNamedSum &entry : kSums)
        if (name == QLatin1String(entry.Name))
            Sum = entry.Sum;

    // The figure as written has to be saved before the loop changes StopEdge.
    StatedStopEdge = StopEdge;
    while (StopEdge > Rate / 2) {
        StopEdge /= 10;
        StopEdgeMended = true;
    }
    // Compared after the mending, so the flag describes the edges the design will use. Dividing by
    // ten can also push the stop edge below the pass edge, which the next test refuses.
    EqualEdges = PassEdge == StopEdge;
    if (PassEdge <= 0 || PassEdge > StopEdge)
        return fail(QStringLiteral("pass edge above stop edge"));
    if (Attenuation <= 0)
        return fail(QStringLiteral("no attenuation"));
    return true;
}
