#pragma once

// The pets' control verb: {user, id} and what to do with that pet of the user:
//   "set": {field: value, ...}  changes its members (a new id makes a new pet) and tells
//                               the owner's room ("onUpdatePet", "appendPet" for a new one);
//   "feed": {presentType, feeder, drunk, exps, cancelWork}  pushes "onFeedPet";
//   "beat": {attacker, defended, damage, escaped}            pushes "petBeaten".

#include <QJsonObject>
#include <QString>

namespace standin {

class Standin;

// False with `error` set when the verb cannot be done; `answer` gets the pet as it stands.
bool petControl(Standin& s, const QJsonObject& request, QJsonObject* answer, QString* error);

} // namespace standin
