#pragma once

// The texts of the my-legion page and the legion notices, for their views (the QML singleton
// `LegionTexts` of module ZT.Legions.Pages).
//
//   LegionTexts.notice(legion, user, true)   // "You joined the legion." / "joined the legion «X»."
//   LegionTexts.price(100000)                // "100 000"

#include <QObject>
#include <QQmlEngine>
#include <QString>

class LegionModel;
class ZTUser;

namespace LegionPageTexts {
// What a join (`joined`) or leave notice says: about me in the second person, about another
// user after the nick that the notice shows beside it.
QString notice(const LegionModel* legion, const ZTUser* user, bool joined);
// Coins with a thin group separator every three digits.
QString price(qint64 coins);
} // namespace LegionPageTexts

class LegionTextsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LegionTexts)
    QML_SINGLETON
public:
    LegionTextsQml() = default;
    Q_INVOKABLE QString notice(QObject* legion, QObject* user, bool joined) const;
    Q_INVOKABLE QString price(double coins) const;
};
