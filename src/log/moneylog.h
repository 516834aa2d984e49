#pragma once

// The money log's line format (log type "logs", written by the server side) and the action
// table its event texts name by code.
//
//   auto line = MoneyLog::readLine(raw);      // nullopt: a line that gives no row
//   line->coinChange; line->fameChange;       // from the extra fields at the end
//   for (const MoneyLog::Token& t : MoneyLog::tokens(line->text)) ...
//   MoneyLog::decodeActions("{30} to", replacer) == "Sent a message  to"
//
// A line is tab-separated: time (ms since 1970), coins, fame, second and first
// recommendation figure, an unread field, the event text, then extra fields whose last one or
// two are the coin and fame changes. A line of fewer than seven fields, like an empty one,
// one holding «SAVE_USER» or one whose time is not a finite number, gives no row; nothing is
// ever read past a line's end.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace MoneyLog {

struct Line
{
    qint64 time = 0; // field 1
    QString coins; // field 2, shown as it stands
    QString fame; // field 3
    QString recAfter; // field 4, after the slash
    QString recBefore; // field 5, before the slash
    QString text; // field 7
    qint64 coinChange = 0;
    qint64 fameChange = 0;
};

std::optional<Line> readLine(const QString& raw);

struct Token
{
    enum Kind {
        Plain,
        User, // "u." and a 32-character id; `rest` is what follows the id
        Present, // "g." and a kind of the presents catalogue
    };
    Kind kind = Plain;
    QString text; // the token as written
    QString id; // the user id or the present kind
    QString rest;
};

// The event text's tokens, split at each single blank. A "u." token shorter than 34
// characters is plain text.
QList<Token> tokens(const QString& text);
// The ids of the user tokens of the lines' event texts, each once, in the order met.
QStringList userIds(const QStringList& lines);

struct Action
{
    const char* code;
    const char* name; // the action's English name, never shown
    const char* key; // the key of its text in the bundle "base"
    bool trailingBlank; // the text is followed by one blank
};
// The 95 actions, in code order.
const QList<Action>& actions();
// Code to text, the texts looked up in the bundle now.
QHash<QString, QString> getReplacer();
// Replaces the first "{code}" of the run: the table's text, else the bundle's text of the key
// of that name, else the code alone. A run without "{" and a later "}" comes back unchanged.
QString decodeActions(const QString& run, const QHash<QString, QString>& replacer);

} // namespace MoneyLog
