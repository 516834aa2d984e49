/*
 * Reads tab-separated lines of the message log, with the number of fields deciding where the id,
 * time and text stand. readLine() handles private messages and readRemoval() removed ones, while
 * userIds() and removalIds() gather ids from the raw lines so that users can be loaded before rows
 * are built. The functions keep no state between calls.
 */
#include "moderation/tools/privslog.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace PrivsLog {

namespace {
// The pattern in userIds() repeats this length and has to change with it.
constexpr int kIdLength = 32;
// Used where the time follows the id in the same field without a separator.
constexpr int kTimeLength = 13;

std::optional<qint64> timeOf(const QString& field)
{
    bool ok = false;
    const double d = field.trimmed().toDouble(&ok);
    // The bound lies just under 2^53, so whole numbers convert exactly; a fraction is cut off.
    // Empty text, infinity and NaN give no time.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

// ">"? and the id at the start of a field; the rest after the id.
bool readId(const QString& field, Line* line, QString* rest)
{
    QString f = field;
    if (f.startsWith(QLatin1Char('>'))) {
        line->outgoing = true;
        f = f.mid(1);
    }
    // A field that is too short fails here, after `outgoing` may have been set, so callers discard
    // the line on false.
    if (f.size() < kIdLength)
        return false;
    line->otherId = f.left(kIdLength);
    *rest = f.mid(kIdLength);
    return true;
}
} // namespace

std::optional<Line> readLine(const QString& raw)
{
    if (raw.isEmpty())
        return std::nullopt;
    const QStringList f = raw.split(QLatin1Char('\t'));
    Line line;
    QString rest;
    switch (f.size()) {
    case 2:
        if (!readId(f[0], &line, &rest))
            return std::nullopt;
        // For ">", 32 id characters and "1500", the rest is "1500" and the message is outgoing. An
        // unreadable time leaves the line valid, just without a time.
        line.time = timeOf(rest.left(kTimeLength));
        line.text = f[1];
        break;
    case 3:
        // Two layouts have three fields. A first field long enough for an id means id, time, text;
        // a shorter one means that the second field holds the id and time together.
        if (f[0].size() >= kIdLength) {
            if (!readId(f[0], &line, &rest))
                return std::nullopt;
            line.time = timeOf(f[1]);
        } else {
            if (!readId(f[1], &line, &rest))
                return std::nullopt;
            line.time = timeOf(rest.left(kTimeLength));
        }
        line.text = f[2];
        break;
    case 4:
        if (!readId(f[1], &line, &rest))
            return std::nullopt;
        line.time = timeOf(f[2]);
        line.text = f[3];
        break;
    case 5:
        if (!readId(f[0], &line, &rest))
            return std::nullopt;
        line.time = timeOf(f[3]);
        line.text = f[4];
        break;
    default:
        return std::nullopt;
    }
    return line;
}

QStringList userIds(const QStringList& lines)
{
    static const QRegularExpression id(QStringLiteral("[a-z0-9]{32}"));
    QStringList out;
    QSet<QString> seen;
    for (const QString& l : lines) {
        // Only the first run of 32 matching characters in a line counts. A leading ">" is passed
        // over, and digits of a time joined to the id stay outside the match.
        const QRegularExpressionMatch m = id.match(l);
        if (m.hasMatch() && !seen.contains(m.captured())) {
            seen.insert(m.captured());
            out.append(m.captured());
        }
    }
    return out;
}

std::optional<Removal> readRemoval(const QString& raw)
{
    const QStringList f = raw.split(QLatin1Char('\t'));
    if (f.size() < 3)
        return std::nullopt;
    Removal r;
    // An unreadable time becomes 0 here, whereas readLine() leaves it unset.
    r.time = timeOf(f[0]).value_or(0);
    const QString& moder = f[1];
    if (moder.startsWith(QLatin1String("u.")))
        r.moderId = moder.mid(2, kIdLength);
    // The text begins at the 38th character: "u.", the id and three characters read past.
    r.text = moder.mid(2 + kIdLength + 3);
    // The author's id is the whole remainder of the field, while the moderator's is cut at 32
    // characters because text follows it.
    if (f[2].startsWith(QLatin1String("u.")))
        r.authorId = f[2].mid(2);
    return r;
}

QStringList removalIds(const QStringList& lines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& l : lines) {
        // Every field is checked, so one line can give both the moderator and the author. Ids keep
        // the order in which they first appear.
        for (const QString& field : l.split(QLatin1Char('\t'))) {
            if (!field.startsWith(QLatin1String("u.")))
                continue;
            const QString id = field.mid(2, kIdLength);
            // A field holding only "u." gives an empty id and is skipped.
            if (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                out.append(id);
            }
        }
    }
    return out;
}

} // namespace PrivsLog
