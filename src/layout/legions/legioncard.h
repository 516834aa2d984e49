#pragma once

// The legion card, the info popup of a legion that is not mine, and my legion's editor.
//
//   auto* card = new LegionCard(legion, page);   // loads the owner's record once
//   LegionCard { id: card; legion: popup.legion }  LegionCardView { card: card }   // in QML
//   card->wages();  card->leave();  card->edit(); // a member's and the owner's actions
//   PopUpNavigator::open("PopUpLegionInfo", {{"legion", QVariant::fromValue<QObject*>(legion)}});
//   editor->saveTitle("  Wolves ");   // trimmed, saved over HTTP, shown at once, editor closes
//   editor->saveText(text);           // button off until the reply; "ok" stores the text
//   editor->chooseFile(url);          // the preview shows it; buyEmblem() uploads the preview
//
// The card shows the legion's money as its owner's record's money; the server's pushes keep
// that record and the legion record current. The editor acts on my own legion only; the
// server checks that I own it.

#include "app/layout/popup/ztpopup.h"
#include "layout/legions/legionmodel.h"
#include "layout/legions/legionwidgets.h"
#include "user/ztuser.h"
#include "utils/property.h"

#include <QPointer>
#include <QUrl>

class LegionCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LegionModel* legion READ legion WRITE setLegion NOTIFY legionChanged)
    Q_PROPERTY(ZTUser* user READ userRecord NOTIFY userChanged)
    ZT_PROPERTY(bool, isEditButtonsVisible, setIsEditButtonsVisible, false)
    ZT_PROPERTY(int, statsMoney, setStatsMoney, 0)
    ZT_PROPERTY(int, statsFame, setStatsFame, 0)
    Q_PROPERTY(LegionEmblema* emblema MEMBER emblema NOTIFY emblemaChanged)
    // Whether I am a member of the shown legion, and whether I own it.
    Q_PROPERTY(bool isMember READ isMember NOTIFY membershipChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY membershipChanged)
    Q_PROPERTY(QString wagesText READ wagesText NOTIFY wagesTextChanged)
public:
    explicit LegionCard(LegionModel* legion = nullptr, QObject* parent = nullptr);

    LegionModel* legion() const { return m_legion; }
    void setLegion(LegionModel* legion);
    ZTUser* userRecord() const { return user; }
    bool isMember() const { return isOutLegion(m_legion); }
    bool isOwner() const { return m_legion && isMeLegion(m_legion->id()); }
    QString wagesText() const;

    // The owner's record, once loaded.
    QPointer<ZTUser> user;
    QPointer<LegionEmblema> emblema;

    Q_INVOKABLE static bool isOutLegion(LegionModel* legion);
    Q_INVOKABLE static bool isMeLegion(const QString& id);
    Q_INVOKABLE static QString getLegionWagesText(int secondsLeft, int stars);

    // The emblem widget loads its picture again (a new one is in the emblem cache).
    Q_INVOKABLE void updateEmblema();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void wages();

signals:
    void legionChanged();
    void userChanged();
    void emblemaChanged();
    void membershipChanged();
    void wagesTextChanged();

private:
    void loadOwner();

    QPointer<LegionModel> m_legion;
    QMetaObject::Connection m_usersWatch;
    bool m_ownerAsked = false;
};

// The card of a legion that is not mine.
class PopUpLegionInfo : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Legions/PopUpLegionInfo.qml")
    Q_PROPERTY(QObject* legion READ legionObject WRITE setLegionObject NOTIFY legionChanged)
    Q_PROPERTY(LegionCard* card READ cardObject NOTIFY legionChanged)
public:
    explicit PopUpLegionInfo(QObject* parent = nullptr);
    QObject* legionObject() const { return legion; }
    void setLegionObject(QObject* legion);
    LegionCard* cardObject() const { return card; }

    QPointer<LegionModel> legion;
    QPointer<LegionCard> card;

signals:
    void legionChanged();
};

// My legion's editor: title, text, a new emblem, clearing the figures, dissolving.
class PopUpChangeTitleLegion : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Legions/PopUpChangeTitleLegion.qml")
    Q_PROPERTY(QObject* legion READ legionObject WRITE setLegionObject NOTIFY legionChanged)
    // What the text area holds now (the view writes it as the user types).
    ZT_PROPERTY(QString, inputText, setInputText)
    ZT_PROPERTY(bool, changeTextEnabled, setChangeTextEnabled, true)
    // A line under the text area: why the last save did not go through; empty otherwise.
    ZT_PROPERTY(QString, textNote, setTextNote)
    // Why the chosen file is not shown; empty otherwise.
    ZT_PROPERTY(QString, fileNote, setFileNote)
    // The chosen file's bytes, for the preview.
    ZT_PROPERTY(QByteArray, emblemaSource, setEmblemaSource)
    Q_PROPERTY(EmblemaPrev* emblemaPrev MEMBER emblemaPrev NOTIFY emblemaPrevChanged)
public:
    static constexpr int WIDTH = 640;
    static inline const QString DISSOLVE_PRICE = QStringLiteral("+40.000");

    explicit PopUpChangeTitleLegion(QObject* parent = nullptr);
    QObject* legionObject() const { return legion; }
    void setLegionObject(QObject* legion);

    QPointer<LegionModel> legion;
    QPointer<EmblemaPrev> emblemaPrev;
    // The PNG last sent for the emblem.
    QByteArray sentEmblem;

    Q_INVOKABLE void saveTitle(const QString& title);
    Q_INVOKABLE void saveText();
    Q_INVOKABLE void chooseFile(const QUrl& file);
    Q_INVOKABLE void buyEmblem();
    Q_INVOKABLE void clearStats();
    Q_INVOKABLE void dissolve();

signals:
    void legionChanged();
    void emblemaPrevChanged();
};
