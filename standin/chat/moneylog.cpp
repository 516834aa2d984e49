// The money log as the servers write it: one line per coin or fame movement, in the format
// the client reads (log type "logs"):
//
//   time \t coins \t fame \t recs left \t reputation \t (unused) \t event \t 0 \t coin change \t fame change
//
// The event names its action by code in braces ("{37}"), other users by "u." and their id
// and presents by "g." and their kind: "{37} g.rose u.<id>". The demo world's users start
// with a few pages of such lines.

#include "standin/standin.h"

#include <QJsonArray>

namespace standin {

void Standin::addMoneyLine(const User& u, const QString& event, qint64 coinChange, qint64 fameChange)
{
    const QString line = QStringList{QString::number(m_world.now()), QString::number(u.money), QString::number(u.fame),
                                     QString::number(u.recs), QString::number(u.reputation), QString(),
                                     // A tab or line break would end the field or the line.
                                     QString(event).replace('\t', ' ').replace('\n', ' '), QStringLiteral("0"),
                                     QString::number(coinChange), QString::number(fameChange)}
                             .join('\t');
    addLogLine("logs", u.id, line);
}

void Standin::seedMoneyLogs()
{
    // Events of many kinds, each with another user where the action has one: the demo
    // history of every user with a session.
    struct Seed
    {
        const char* event; // "%u" becomes another user's token, "%g" a present kind
        qint64 coins;
        qint64 fame;
    };
    static const Seed seeds[] = {
        {"{94}", -300, 0}, {"{30} %u,", -10, 0},    {"{38} %u %g", 0, 0}, {"{37} %g %u", -50, 0}, {"{49}", 120, 0},
        {"{28} %u", 0, 0}, {"{26} 100", -100, 100}, {"{27} 5", -250, 0},  {"{63} %u", -20, 0},    {"{65}", 60, 0},
        {"{66}", 40, 10},  {"{17}", -200, 0},       {"{11}", 15, 0},      {"{20} %u", -30, 0},    {"{44}", -100, 0},
        {"{91}", 1000, 0}, {"{8} %u", -50, 0},      {"{93}", 25, 5},      {"{95}", 100, 50},      {"{35} %u", 0, 5},
        {"{60}", 30, 0},   {"{2} %u", 500, 0},      {"{31} %u", -100, 0}, {"{55} %g", 40, 0},
    };
    static const char* kinds[] = {"rose", "bear", "cake", "star"};
    QList<const User*> people;
    for (const User& u : m_world.users())
        if (u.anonymousOf.isEmpty())
            people << &u;
    const qint64 now = m_world.now();
    constexpr int kLines = 46; // two full pages and a part
    for (int p = 0; p < people.size(); ++p) {
        const User& u = *people.at(p);
        qint64 money = u.money, fame = u.fame;
        QStringList lines;
        for (int i = 0; i < kLines; ++i) {
            const Seed& s = seeds[(i + p) % std::size(seeds)];
            const User* other = people.at((p + 1 + i % (people.size() - 1)) % people.size());
            QString event = QString::fromLatin1(s.event);
            event.replace("%u", "u." + other->id);
            event.replace("%g", QString("g.") + kinds[i % std::size(kinds)]);
            // Newest last; the figures are those after each event.
            lines.prepend(QStringList{QString::number(now - qint64(i + 1) * 3 * 3600000), QString::number(money),
                                      QString::number(fame), QString::number(u.recs), QString::number(u.reputation),
                                      QString(), event, "0", QString::number(s.coins), QString::number(s.fame)}
                              .join('\t'));
            money = qMax<qint64>(0, money - s.coins);
            fame = qMax<qint64>(0, fame - s.fame);
        }
        for (int i = 0; i < lines.size(); ++i) {
            const qint64 t = lines.at(i).section('\t', 0, 0).toLongLong();
            m_logs.append({"logs", u.id, t, lines.at(i)});
        }
    }
}

} // namespace standin
