#pragma once

// The king and queen elections and the weekly tops of the chat server.
//
//   addWeekly(standin(), me->id, "buy_money", price);  // addAchievement does this for every feature
//   weeklyTop(s);                                      // what "get_weekly_top" answers
//
// Two elections run side by side, the king's among men and the queen's among women: stakes
// of 500 coins until the countdown ends, a counting phase, then the coronation (the push
// "onQueenWin" to every client; the ruler is kept for the next connections' "init") and the
// next election. The week closes at Monday 00:00 in the service's time zone: the push
// "weeklyTopResults" and one more weekly-top win ("top_" + kind) for each kind's leader.

#include <QJsonObject>
#include <QString>

namespace standin {

class Standin;

void addWeekly(Standin& s, const QString& userId, const QString& kind, qint64 amount);
// {"<kind>Top": {user id: value}} for the eight kinds, the leaders of this week.
QJsonObject weeklyTop(Standin& s);

// The control verb "elections": {action: "end", king} crowns now; {action: "remove", user}
// takes a candidate out as an administrator's call does; {action: "closeWeek"} closes the
// week now; {action: "stake", user, candidate} stakes as that user would. Answers the state.
QJsonObject electionsControl(const QJsonObject& request, Standin& s, QString* error);

} // namespace standin
