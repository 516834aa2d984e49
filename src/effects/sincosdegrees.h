#pragma once

#include <QtGlobal>
#include <QtMath>
#include <cmath>
#include <initializer_list>

// The sine and cosine of an angle in degrees, within 1e-12 of std::sin and std::cos of it less
// whole turns, in radians: whole quarter turns taken off exactly, then short series over the
// eighth of a turn left. The library's sincos, which reduces any double, took a tenth of the
// pieces' drawing.
inline void sinCosDegrees(double degrees, double& sn, double& cs)
{
    const double q = degrees * (1.0 / 90);
    if (!(std::fabs(q) < 1e9)) { // far beyond any fall's turns
        const double a = qDegreesToRadians(std::fmod(degrees, 360)); // exact, unlike the product
        sn = std::sin(a), cs = std::cos(a);
        return;
    }
    const qint64 n = qint64(q + (q < 0 ? -0.5 : 0.5)); // the nearest quarter turn
    const double r = qDegreesToRadians(degrees - double(n) * 90), r2 = r * r; // |r| <= pi / 4
    // Taylor series by Horner's rule.
    double s = 1.0 / 6227020800, c = -1.0 / 87178291200;
    for (const double k : {-1.0 / 39916800, 1.0 / 362880, -1.0 / 5040, 1.0 / 120, -1.0 / 6, 1.0})
        s = s * r2 + k;
    for (const double k : {1.0 / 479001600, -1.0 / 3628800, 1.0 / 40320, -1.0 / 720, 1.0 / 24, -1.0 / 2, 1.0})
        c = c * r2 + k;
    s *= r;
    switch (n & 3) {
    case 0:
        sn = s, cs = c;
        break;
    case 1:
        sn = c, cs = -s;
        break;
    case 2:
        sn = -s, cs = -c;
        break;
    default:
        sn = -c, cs = s;
        break;
    }
}
