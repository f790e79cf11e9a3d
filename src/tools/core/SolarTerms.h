#pragma once
// The 24 solar terms: the moments the sun's apparent ecliptic longitude reaches a multiple of 15°,
// found from the VSOP87 planetary theory (Earth, truncated as in Meeus' tables, about one second of
// arc), the main nutation terms and the aberration, with ΔT from the Espenak–Meeus polynomials.
// Days are counted in China's time as the official calendars count them: UTC+8 from 1929, the local
// mean time of Beijing (UTC+7:45:40) before.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace SolarTerms {

// Term index 0..23 of a Gregorian year, in calendar order: 0 "小寒" (285°), 1 "大寒", 2 "立春", ...,
// 5 "春分" (0°), ..., 23 "冬至" (270°).
QString name(int index);
double longitudeOf(int index); // degrees

// The moment of the term in China's time (as a date-time with that offset), and its day.
QDateTime moment(int year, int index);
QDate date(int year, int index);

// The term falling on that day (Beijing time), or an empty text.
QString termOn(const QDate &day);

// Apparent geocentric longitude of the sun in degrees [0, 360) at a Julian Ephemeris Day.
double apparentSunLongitude(double jde);
// ΔT = TT − UT in seconds for a decimal year.
double deltaT(double year);
// The offset from UTC of China's calendar day in that year, in seconds.
int chinaOffsetSeconds(int year);

} // namespace SolarTerms
