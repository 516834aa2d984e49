#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QVariant>
#include <functional>

// The generic message or confirmation box: text, optional bold headline, optional sad cat,
// an OK button with an optional label and coin amount, and an action run once after OK.
class PopUpSystem : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SystemPopups::show")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Popup/PopUpSystem.qml")
    Q_PROPERTY(QString text MEMBER text NOTIFY popupChanged)
    Q_PROPERTY(QString BoldText MEMBER BoldText NOTIFY popupChanged)
    Q_PROPERTY(QString okBtnText MEMBER okBtnText NOTIFY popupChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY popupChanged)
    Q_PROPERTY(bool isCatSad MEMBER isCatSad NOTIFY popupChanged)
public:
    explicit PopUpSystem(QObject* parent = nullptr);

    QString text;
    QString BoldText;
    QString okBtnText;
    QVariant price; // as the caller formats it; none when null
    bool isCatSad = false;
    std::function<void()> onOkClick;

    QString priceText() const { return price.isNull() || !price.isValid() ? QString() : price.toString(); }
    // OK: the popup hides first, then the action runs, at most once.
    Q_INVOKABLE void okClick();

signals:
    void popupChanged();
};

// A lighter message box: a cat, a title, the text and an OK link with an action.
class PopUpSystemMsg : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SystemPopups::showMsg")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Popup/PopUpSystemMsg.qml")
    Q_PROPERTY(QString text MEMBER text NOTIFY popupChanged)
    Q_PROPERTY(QString TitleText MEMBER TitleText NOTIFY popupChanged)
    Q_PROPERTY(QString okBtnText MEMBER okBtnText NOTIFY popupChanged)
public:
    explicit PopUpSystemMsg(QObject* parent = nullptr);

    QString text;
    QString TitleText;
    QString okBtnText;
    std::function<void()> onOkClick;

    Q_INVOKABLE void okClick();

signals:
    void popupChanged();
};

// Tells a guest that the feature needs an account; its button asks the portal's log-in.
class PopUpNeedAuth : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SystemPopups::showGuest")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Popup/PopUpNeedAuth.qml")
public:
    explicit PopUpNeedAuth(QObject* parent = nullptr);
    // The portal bridge's log-in with its text; the answer does not matter here.
    static std::function<bool(const QString& text)> showLogIn;
    Q_INVOKABLE void loginClick();
};

// The shared popups every feature shows (through AppHooks and SharedPopups); texts already
// localised. Nothing shows without an application object.
namespace SystemPopups {
void show(const QString& text, std::function<void()> onOk = {}, const QString& boldText = {},
          const QString& okLabel = {}, bool catSad = true, const QVariant& price = {});
void showMsg(const QString& text, std::function<void()> onOk = {}, const QString& title = {}, const QString& okLabel = {});
// The portal's own log-in where it has one, else PopUpNeedAuth.
void showGuest();
void showNoAdmin();
// Only the text of "clones_cant_vote", without the sad cat.
void showClone();
} // namespace SystemPopups
