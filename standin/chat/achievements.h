#pragma once

// The achievement counters of the world's users, as "get_user_actions" lists them, and the
// rewards of their levels. Every feature that moves a counter calls addAchievement:
//
//   addAchievement(standin(), *me, "ban_money", price);   // a ban bought
//
// Each level limit the counter passes credits that level's coins and fame (a money-log line
// "{95} <kind><level>") and pushes "achieveReward" (the kind and the level digit, coins,
// fame) and "updateMoneyAndFame" to the user's connections.

#include <QJsonObject>
#include <QString>

namespace standin {

class Standin;
struct User;

void addAchievement(Standin& s, User& u, const QString& kind, qint64 amount);

// A camera broadcast of the user that started at `startTS` (ms) ended: its whole minutes on
// air while this stand-in ran count towards "minutes_translated".
void countMinutesOnAir(Standin& s, const QString& userId, qint64 startTS);

// The control verb "achievements": {user, set: {counter: value}} sets counters without
// rewards; {user, add: {kind: amount}} adds as the features do; {user, reward: "buy_money1"}
// credits and pushes that level's reward. Answers the user's counters.
QJsonObject achievementsControl(const QJsonObject& request, Standin& s, QString* error);

} // namespace standin
