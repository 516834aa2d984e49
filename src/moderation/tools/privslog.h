#pragma once

// The lines of the message log's "privs" and "remove_message" logs: TAB-separated fields,
// user ids of 32 characters [a-z0-9], times in ms since 1970.
//
// "privs", by the number of fields (">" before the id: the log's user sent it to that id):
//   2   ">"? id time(13) | text
//   3   ">"? id | time | text            (the first field 32 characters or longer)
//   3   address | ">"? id time(13) | text (the first field shorter)
//   4   address | ">"? id | time | text
//   5   ">"? id | address | - | time | text
// Other counts are skipped. A time that is not a number leaves the line without one.
//
// "remove_message": time | "u." moderator id, three characters, the removed text | "u." author.

#include <QString>
#include <QStringList>
#include <optional>

namespace PrivsLog {

struct Line
{
    bool outgoing = false; // the log's user sent it
    QString otherId;
    std::optional<qint64> time;
    QString text;
};
std::optional<Line> readLine(const QString& line);
// The first run of 32 [a-z0-9] of every line, each once, in the order met.
QStringList userIds(const QStringList& lines);

struct Removal
{
    qint64 time = 0;
    QString moderId;
    QString authorId;
    QString text;
};
std::optional<Removal> readRemoval(const QString& line);
// The ids of every field that begins with "u.", each once.
QStringList removalIds(const QStringList& lines);

} // namespace PrivsLog
