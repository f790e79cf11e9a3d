/*
 * Computes when the 24 Chinese solar terms fall, each being the moment the sun's apparent
 * longitude reaches a multiple of 15°. apparentSunLongitude evaluates truncated VSOP87 series for
 * the Earth and corrects them for FK5, nutation and aberration. yearMoments solves for all 24
 * moments of a year by iteration, converts them from dynamical time to UT with deltaT, and caches
 * them per year behind a mutex. moment turns a cached Julian Day into a QDateTime at the offset
 * chinaOffsetSeconds gives for that year. date and termOn build on it.
 */
#include "SolarTerms.h"

#include <QHash>
#include <QMutex>
#include <QTimeZone>
#include <array>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;

struct Term {
    // a is the amplitude, b the phase and c the rate per Julian millennium, as series uses them.
    double a, b, c;
};

// Earth's heliocentric longitude, latitude and radius: VSOP87 periodic terms (units 1e-8 rad / AU).
constexpr Term L0[] = {
    {175347046, 0, 0}, {3341656, 4.6692568, 6283.07585}, {34894, 4.6261, 12566.1517}, {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231}, {3136, 3.6277, 77713.7715}, {2676, 4.4181, 7860.4194}, {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698}, {1273, 2.0371, 529.691}, {1199, 1.1096, 1577.3435}, {990, 5.233, 5884.927},
    {902, 2.045, 26.298}, {857, 3.508, 398.149}, {780, 1.179, 5223.694}, {753, 2.533, 5507.553},
    {505, 4.583, 18849.228}, {492, 4.205, 775.523}, {357, 2.92, 0.067}, {317, 5.849, 11790.629},
    {284, 1.899, 796.298}, {271, 0.315, 10977.079}, {243, 0.345, 5486.778}, {206, 4.806, 2544.314},
    {205, 1.869, 5573.143}, {202, 2.458, 6069.777}, {156, 0.833, 213.299}, {132, 3.411, 2942.463},
    {126, 1.083, 20.775}, {115, 0.645, 0.98}, {103, 0.636, 4694.003}, {102, 0.976, 15720.839},
    {102, 4.267, 7.114}, {99, 6.21, 2146.17}, {98, 0.68, 155.42}, {86, 5.98, 161000.69},
    {85, 1.3, 6275.96}, {85, 3.67, 71430.7}, {80, 1.81, 17260.15}, {79, 3.04, 12036.46},
    {75, 1.76, 5088.63}, {74, 3.5, 3154.69}, {74, 4.68, 801.82}, {70, 0.83, 9437.76},
    {62, 3.98, 8827.39}, {61, 1.82, 7084.9}, {57, 2.78, 6286.6}, {56, 4.39, 14143.5},
    {56, 3.47, 6279.55}, {52, 0.19, 12139.55}, {52, 1.33, 1748.02}, {51, 0.28, 5856.48},
    {49, 0.49, 1194.45}, {41, 5.37, 8429.24}, {41, 2.4, 19651.05}, {39, 6.17, 10447.39},
    {37, 6.04, 10213.29}, {37, 2.57, 1059.38}, {36, 1.71, 2352.87}, {36, 1.78, 6812.77},
    {33, 0.59, 17789.85}, {30, 0.44, 83996.85}, {30, 2.74, 1349.87}, {25, 3.16, 4690.48},
};
// The leading term of L1 times tau is the secular growth of the longitude, so L reaches many full
// turns and is reduced only at the end.
constexpr Term L1[] = {
    {628331966747, 0, 0}, {206059, 2.678235, 6283.07585}, {4303, 2.6351, 12566.1517}, {425, 1.59, 3.523},
    {119, 5.796, 26.298}, {109, 2.966, 1577.344}, {93, 2.59, 18849.23}, {72, 1.14, 529.69},
    {68, 1.87, 398.15}, {67, 4.41, 5507.55}, {59, 2.89, 5223.69}, {56, 2.17, 155.42},
    {45, 0.4, 796.3}, {36, 0.47, 775.52}, {29, 2.65, 7.11}, {21, 5.34, 0.98},
    {19, 1.85, 5486.78}, {19, 4.97, 213.3}, {17, 2.99, 6275.96}, {16, 0.03, 2544.31},
    {16, 1.43, 2146.17}, {15, 1.21, 10977.08}, {12, 2.83, 1748.02}, {12, 3.26, 5088.63},
    {12, 5.27, 1194.45}, {12, 2.08, 4694.0}, {11, 0.77, 553.57}, {10, 1.3, 6286.6},
    {10, 4.24, 1349.87}, {9, 2.7, 242.73}, {9, 5.64, 951.72}, {8, 5.3, 2352.87},
    {6, 2.65, 9437.76}, {6, 4.67, 4690.48},
};
constexpr Term L2[] = {
    {52919, 0, 0}, {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.3}, {16, 3.68, 155.42}, {10, 0.76, 18849.23}, {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34}, {4, 1.03, 7.11}, {4, 3.44, 5573.14},
    {3, 5.14, 796.3}, {3, 6.05, 5507.55}, {3, 1.19, 242.73}, {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57}, {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};
constexpr Term L3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0}, {17, 5.49, 12566.15}, {3, 5.2, 155.42},
    {1, 4.72, 3.52}, {1, 5.3, 18849.23}, {1, 5.97, 242.73},
};
constexpr Term L4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term L5[] = {{1, 3.14, 0}};
constexpr Term R0[] = {
    {100013989, 0, 0}, {1670700, 3.0984635, 6283.07585}, {13956, 3.05525, 12566.1517},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849}, {1576, 2.8469, 7860.4194},
};
constexpr Term R1[] = {{103019, 1.10749, 6283.07585}, {1721, 1.0644, 12566.1517}, {702, 3.142, 0}};

// Nutation in longitude: the largest terms of the IAU 1980 series (0.0001″), arguments D, M, M', F, Ω.
struct NutationTerm {
    // Integer multipliers of the five arguments. a is the constant amplitude and b its change per
    // century, both in 0.0001″.
    int d, m, mp, f, om;
    double a, b;
};
constexpr NutationTerm Nutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},         {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},         {0, 0, -1, 0, 1, -58, -0.1},    {0, 0, 1, 2, 1, -51, 0},
};

template <std::size_t N>
double series(const Term (&terms)[N], double tau)
{
    // Sums a·cos(b + c·tau) over the whole table.
    double s = 0;
    for (const Term &t : terms)
        s += t.a * std::cos(t.b + t.c * tau);
    return s;
}

double normalized(double degrees)
{
    // fmod keeps the sign of its argument, so negatives are shifted up: -30 becomes 330.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Ordered by index, so index 0 matches longitude 285° and index 5 matches 0°.
const char *const Names[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                               "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                               "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

constexpr double UnixEpochJd = 2440587.5;

// The 24 moments of a year as Julian Days (UT), computed once per year.
std::array<double, 24> yearMoments(int year)
{
    // Function-local statics, so several threads share one cache and the lock covers both the
    // lookup and the insert.
    static QMutex mutex;
    static QHash<int, std::array<double, 24>> cache;
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(year); it != cache.constEnd())
        return *it;
    std::array<double, 24> out{};
    // toJulianDay counts whole days; subtracting 0.5 moves the value to the start of the calendar
    // day in Julian Day terms.
    const double jan6 = QDate(year, 1, 6).toJulianDay() - 0.5;
    for (int i = 0; i < 24; ++i) {
        const double target = SolarTerms::longitudeOf(i);
        // The start guess spaces the terms at a 24th of a tropical year apart (365.2422 / 24 ≈
        // 15.2184 days). Each step turns the remaining angle into days at the sun's mean rate of
        // 360° per 365.2422 days.
        double jde = jan6 + i * 15.2184; // mean spacing; Newton's method finds the moment
        for (int step = 0; step < 30; ++step) {
            double diff = target - SolarTerms::apparentSunLongitude(jde);
            // Wraps the difference into [-180, 180) so the step takes the short way round. With
            // target 0 and longitude 359, -359 becomes (181 mod 360) - 180 = 1°.
            diff = std::fmod(diff + 540.0, 360.0) - 180.0;
            jde += diff * 365.2422 / 360.0;
            if (std::fabs(diff) < 1e-8)
                break;
        }
        // The solution is in dynamical time. deltaT seconds, taken at the middle of this term's
        // 24th of the year, are subtracted to get UT.
        out[i] = jde - SolarTerms::deltaT(year + (i + 0.5) / 24.0) / 86400.0;
    }
    cache.insert(year, out);
    return out;
}

} // namespace

int SolarTerms::chinaOffsetSeconds(int year)
{
    // From 1929 on the offset is 8 h; before that it is 7 h 45 min 40 s.
    return year < 1929 ? 7 * 3600 + 45 * 60 + 40 : 8 * 3600;
}

QString SolarTerms::name(int index)
{
    return index >= 0 && index < 24 ? QString::fromUtf8(Names[index]) : QString();
}

double SolarTerms::longitudeOf(int index)
{
    // Index 0 is at 285°, index 5 at 0° and index 23 at 630 mod 360 = 270°.
    return std::fmod(285.0 + 15.0 * index, 360.0);
}

double SolarTerms::deltaT(double y)
{
    // Year ranges are checked from the newest down, so each branch only has to test its lower
    // bound. The 2050–2150 branch comes first because it sits inside the y >= 2005 range. Every
    // year before 1860 uses the final quadratic.
    if (y >= 2050 && y < 2150) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    }
    if (y >= 2005) {
        const double t = y - 2000;
        return y < 2050 ? 62.92 + 0.32217 * t + 0.005589 * t * t : -20 + 32 * std::pow((y - 1820) / 100, 2);
    }
    if (y >= 1986) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) + 0.000651814 * std::pow(t, 4)
               + 0.00002373599 * std::pow(t, 5);
    }
    if (y >= 1961) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - std::pow(t, 3) / 718;
    }
    if (y >= 1941) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + std::pow(t, 3) / 2547;
    }
    if (y >= 1920) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
    }
    if (y >= 1900) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) - 0.000197 * std::pow(t, 4);
    }
    if (y >= 1860) {
        const double t = y - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * std::pow(t, 3) - 0.0004473624 * std::pow(t, 4)
               + std::pow(t, 5) / 233174;
    }
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u;
}

double SolarTerms::apparentSunLongitude(double jde)
{
    // T counts Julian centuries from the Julian Day 2451545.0, and tau counts millennia, which is
    // the unit the series use.
    const double T = (jde - 2451545.0) / 36525.0;
    const double tau = T / 10.0;
    const double L = (series(L0, tau) + tau * (series(L1, tau) + tau * (series(L2, tau)
                     + tau * (series(L3, tau) + tau * (series(L4, tau) + tau * series(L5, tau)))))) / 1e8;
    const double R = (series(R0, tau) + tau * series(R1, tau)) / 1e8;

    // Geocentric longitude of the sun, FK5 correction.
    double theta = L / Deg + 180.0 - 0.09033 / 3600.0;

    // Nutation in longitude.
    const double D = 297.85036 + 445267.111480 * T - 0.0019142 * T * T + T * T * T / 189474;
    // Mean anomalies and arguments in degrees; they are converted to radians only inside sin.
    const double M = 357.52772 + 35999.050340 * T - 0.0001603 * T * T - T * T * T / 300000;
    const double Mp = 134.96298 + 477198.867398 * T + 0.0086972 * T * T + T * T * T / 56250;
    const double F = 93.27191 + 483202.017538 * T - 0.0036825 * T * T + T * T * T / 327270;
    const double Om = 125.04452 - 1934.136261 * T + 0.0020708 * T * T + T * T * T / 450000;
    double dpsi = 0;
    for (const NutationTerm &n : Nutation)
        dpsi += (n.a + n.b * T) * std::sin((n.d * D + n.m * M + n.mp * Mp + n.f * F + n.om * Om) * Deg);
    // The nutation sum is in units of 0.0001″; this converts it to degrees.
    theta += dpsi * 1e-4 / 3600.0;

    // Aberration.
    theta -= 20.4898 / 3600.0 / R;
    // Aberration is divided by the radius vector R in AU, so a larger distance gives a slightly
    // smaller shift.
    return normalized(theta);
}

QDateTime SolarTerms::moment(int year, int index)
{
    // Out-of-range input gives an invalid QDateTime, which date passes on as an invalid QDate.
    if (index < 0 || index > 23 || year < 1 || year > 9999)
        return QDateTime();
    const double jd = yearMoments(year)[index];
    // Turns days since the Julian Day of the Unix epoch into seconds, rounded to the nearest
    // second.
    const qint64 secs = qint64(std::llround((jd - UnixEpochJd) * 86400.0));
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(chinaOffsetSeconds(year)));
}

QDate SolarTerms::date(int year, int index)
{
    const QDateTime m = moment(year, index);
    return m.isValid() ? m.date() : QDate();
}

QString SolarTerms::termOn(const QDate &day)
{
    if (!day.isValid())
        return QString();
    // Two terms a month: the first between the 3rd and 9th, the second between the 18th and 24th.
    const int first = (day.month() - 1) * 2;
    // Each month holds two terms: for month m they are indices 2(m−1) and 2(m−1)+1, so January
    // checks 0 and 1. The day matches only if the term's date at the China offset is exactly that
    // day.
    for (int i : {first, first + 1})
        if (date(day.year(), i) == day)
            return name(i);
    return QString();
}
