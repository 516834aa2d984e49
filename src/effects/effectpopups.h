#pragma once

// The enchantment popups (the list for a target, the buy popup, the popup that lifts the
// enchantment on the own user) and the video-effects menu. Every action is a call of C++;
// prices are charged by the server, which answers with the codes below.

#include "app/layout/popup/ztpopup.h"
#include "effects/effectstable.h"
#include "utils/objectlistmodel.h"

#include <QPointer>
#include <functional>

#include "user/ztuser.h"

// The kinds the viewer may cast on `user`, cheapest first; a tile opens the buy popup.
class PopUpEffects : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Effects/PopUpEffects.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(ObjectListModelBase* meEffects READ meEffectsModel CONSTANT)
public:
    explicit PopUpEffects(QObject* parent = nullptr);

    QObject* userObject() const;
    void setUserObject(QObject* user);
    ObjectListModel<EffectSlot> meEffects{ObjectListModelBase::NotOwned};
    ObjectListModelBase* meEffectsModel() { return &meEffects; }

    // The kinds of the table the own user may cast: moderator-only ones only for permanent
    // moderators, sheriffs and administrators; cheapest first.
    static QList<EffectSlot*> listed(const QList<EffectSlot*>& all);
    // A tile: closes the list and opens the buy popup for the kind.
    Q_INVOKABLE void choose(EffectSlot* effect);

signals:
    void userChanged();

private:
    void build();
    QPointer<ZTUser> m_user;
};

// One kind for one target: "useEffect" on `buy`; its own close brings the list back.
class PopUpBuyEffect : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Effects/PopUpBuyEffect.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY fieldChanged)
    Q_PROPERTY(EffectSlot* effect READ effect WRITE setEffect NOTIFY fieldChanged)
    Q_PROPERTY(int price READ price NOTIFY fieldChanged)
public:
    using ZTPopup::ZTPopup;

    QObject* userObject() const;
    void setUserObject(QObject* user);
    EffectSlot* effect() const { return m_effect; }
    void setEffect(EffectSlot* e);
    // Ten times the kind's price on a PRO target.
    int price() const;
    static int priceFor(const EffectSlot* effect, const ZTUser* target);

    Q_INVOKABLE void buy();
    // The close cross and BACK: the list opens again for the same target.
    void hide() override;

    // The answer to "useEffect" (the amount charged for code 6).
    static void onUseEffect(int code, int amount);

signals:
    void fieldChanged();

private:
    QPointer<ZTUser> m_user;
    QPointer<EffectSlot> m_effect;
};

// Lifting the own enchantment for coins; it closes by itself once the enchantment is over.
class PopUpClearEffect : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Effects/PopUpClearEffect.qml")
    Q_PROPERTY(QObject* caster READ caster NOTIFY effectChanged)
    Q_PROPERTY(QString effectTitle READ effectTitle NOTIFY effectChanged)
    Q_PROPERTY(int price READ price NOTIFY effectChanged)
public:
    explicit PopUpClearEffect(QObject* parent = nullptr);

    QObject* caster() const;
    QString effectTitle() const;
    int price() const;

    // A moderator-only kind costs 200 times its price to lift, the others half of it.
    static int getPrice(const EffectSlot* effect);
    static QString getTitle(const ZTUser* caster, const QString& name, const QVariant& time);

    // The view is complete: from now the popup follows the own seconds left.
    Q_INVOKABLE void contentReady();
    Q_INVOKABLE void clear();

    static void onClearEffect(int code);

signals:
    void effectChanged();

protected:
    void cleanUp() override;

private:
    void followTime();
    EffectSlot* currentSlot() const;
    QMetaObject::Connection m_follow;
    QMetaObject::Connection m_effectFollow;
};

// The six video effects for a target, as shop tiles; a tile closes the menu and sends
// "makeEffect".
class PopUpVideoEffects : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Effects/PopUpVideoEffects.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(QStringList names READ names CONSTANT)
public:
    using ZTPopup::ZTPopup;

    QObject* userObject() const;
    void setUserObject(QObject* user);
    static QStringList names();
    // The tile's price for this target.
    Q_INVOKABLE int priceOf(const QString& name) const;
    Q_INVOKABLE void choose(const QString& name);
    void showItem(const QString& name, int price);

    static void onMakeEffect(int code, int price, const QString& name);

signals:
    void userChanged();

private:
    QPointer<ZTUser> m_user;
};
