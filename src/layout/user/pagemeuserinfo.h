#pragma once

// The own profile's first page: the own standing (fame and the way to the next level, PRO
// and its end) and the own switches and actions (PRO invisibility, the block level, the
// wages, the city game, achievements, editing, the own id, log-out). Every figure is the own
// user's (ZTUserMe); the page keeps none of its own.
//
//   auto* page = new PageMeUserInfo(popup);
//   page->act("invisibility");      // a control by its key, as the view names it
//   page->nextLevelText();          // "" at the top level, where there is no next one
//
// The PRO end counts from server time, the clock the own user's PRO flag follows, so the text
// and the switches never disagree. The invisibility flag ends as the last reply to arrive
// says (the cloud's, after the flip at the click).

#include "utils/hooktable.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <functional>

#include "user/ztuserme.h"

class PageMeUserInfo : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageMeUserInfoLogic)
    QML_UNCREATABLE("the own profile's page")
    Q_PROPERTY(ZTUserMe* user READ user CONSTANT)
    Q_PROPERTY(QString nextLevelText READ nextLevelText NOTIFY textsChanged)
    Q_PROPERTY(QString proEndText READ proEndText NOTIFY textsChanged)
    Q_PROPERTY(QString cityLvlText READ cityLvlText NOTIFY textsChanged)
    Q_PROPERTY(QString wagesText READ wagesText NOTIFY textsChanged)
    Q_PROPERTY(bool wagesReady READ wagesReady NOTIFY textsChanged)
    Q_PROPERTY(int fameLevel READ fameLevel NOTIFY textsChanged)
public:
    // How often the PRO end text is written again.
    static constexpr qint64 PRO_TEXT_REFRESH_MS = 1000;

    explicit PageMeUserInfo(QObject* parent = nullptr);
    ~PageMeUserInfo() override;

    ZTUserMe* user() const;
    // "to_next_level" with the points missing and the next level; none at the top level.
    QString nextLevelText() const;
    // "disabled" when PRO has ended or never was, else "pro_expiration_date" with the time left.
    QString proEndText() const;
    // "city_lvl2" with the city game's level, at least 1; none without a city.
    QString cityLvlText() const;
    // The wages button: the countdown while it runs, else the collect label.
    QString wagesText() const;
    bool wagesReady() const;
    int fameLevel() const;
    // The city game's page: its game with the own city's server, or its start page.
    QUrl cityGameUrl() const;

    // A control by key: "edit", "descr", "aboutPro", "invisibility", "blockLevel", "wages",
    // "cityGame", "achievements", "copyId", "logOut".
    Q_INVOKABLE void act(const QString& key);

    void clickInvisibility();
    void getWages();
    void logOut();

signals:
    void textsChanged();

private:
    QPointer<ZTUserMe> m_user;
    quint64 m_refresh = 0;
};
