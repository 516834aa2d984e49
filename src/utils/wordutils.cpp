/*
 * Picks the word form that agrees with a number in Russian or English, and turns an arc into
 * points. The "Full" variants put the number and a space before the word their shorter counterpart
 * chooses. Nothing here keeps state between calls.
 */
#include "utils/wordutils.h"

#include <cmath>

const QString WordUtils::numbers = QStringLiteral("0123456789");
const QString WordUtils::nowhite = QString::fromUtf16(
    u"^\u202B\t\u000B\u000C\u00A0\r\u2028\u2029\u0008\t\u1680\u180E\u2000\u2001\u2002\u2003\u2004\u2005"
    u"\u2006\u2007\u2008\u2009\u200A\u202F\u205F\u3000\n\u0085");
const QString WordUtils::baseSimbols = QString::fromUtf8("0-9a-zA-Zа-яА-я ёЁ");

QString WordUtils::getCorrectWord(int count, const QStringList& forms)
{
    // QStringList::value gives an empty string for an index past the end, so a short list of forms
    // cannot crash.
    auto form = [&forms](int i) { return forms.value(i); };
    const int r = count % 100; // keeps the sign of the count
    if (r >= 6 && r <= 19)
        return form(2);
    // The last digit decides outside 6 to 19: 112 leaves 12 and takes form 2 above, 122 leaves 22,
    // ends in 2 and takes form 1.
    const QString digits = QString::number(r);
    switch (digits.back().unicode()) {
    case '1':
        return form(0);
    case '2':
    case '3':
    case '4':
        return form(1);
    default:
        return form(2);
    }
}

QString WordUtils::getFullCorrectWord(int count, const QStringList& forms)
{
    return QString::number(count) + QLatin1Char(' ') + getCorrectWord(count, forms);
}

QString WordUtils::getCorrectWord_EN(int count, const QString& singular, const QString& plural)
{
    return count == 1 ? singular : plural;
}

QString WordUtils::getFullCorrectWord_EN(int count, const QString& singular, const QString& plural)
{
    return QString::number(count) + QLatin1Char(' ') + getCorrectWord_EN(count, singular, plural);
}

QList<QPointF> WordUtils::draw_arc(double cx, double cy, double r, double a0, double a1, double stepsPerRadian)
{
    QList<QPointF> pts;
    const double delta = a1 - a0;
    const double nReal = std::round(delta * stepsPerRadian);
    pts.append(QPointF(cx + r * std::cos(a0), cy + r * std::sin(a0)));
    // Written as a negation so that NaN also stops here, with the start point alone.
    if (!(nReal >= 1))
        return pts;
    // Capped while still a double, as converting an out-of-range double to int is undefined.
    const int n = int(qMin(nReal, 100000.0));
    for (int i = 1; i <= n; ++i) {
        const double a = a0 + delta / n * i;
        pts.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return pts;
}
