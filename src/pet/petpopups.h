#pragma once

// The two popups the pet menu opens for its pet: paying to beat it (`PopUpPetBeaten`,
// "petBeaten") and giving it a new name (`PopUpChangePetNick`, "changePetNick"). Each sends
// its one call, keeps its button locked until the reply (one call pending at most), and on
// a refusal shows the matching popup, which parks this one; any other code closes it. The
// records change only through the server's pet pushes.
//
//   PopUpNavigator::open("PopUpPetBeaten", {{"pet", QVariant::fromValue<QObject*>(pet)}});
//   beaten->beat();               // busy until the reply
//   nick->rename("  Rex  ");      // sends "Rex"

#include "app/layout/popup/ztpopup.h"
#include "pet/petmodel.h"

#include <QPointer>

class PetPopup : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a base of the pet popups")
    Q_PROPERTY(QObject* pet READ petObject WRITE setPetObject NOTIFY petChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The clip that draws the pet as it is now.
    Q_PROPERTY(QString clip READ clip NOTIFY petChanged)
public:
    using ZTPopup::ZTPopup;
    PetModel* pet() const { return m_pet; }
    QObject* petObject() const { return m_pet; }
    void setPetObject(QObject* pet);
    bool busy() const { return m_busy; }
    QString clip() const;

signals:
    void petChanged();
    void busyChanged();

protected:
    // Sends `call` unless one is pending; the reply unlocks first, then goes to `onCode`.
    void send(const QString& call, const QVariantList& args, std::function<void(int code)> onCode);
    void setBusy(bool busy);

private:
    QPointer<PetModel> m_pet;
    bool m_busy = false;
};

class PopUpPetBeaten : public PetPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shown through the popup manager")
    Q_CLASSINFO("component", "qrc:/ZT/Pet/PopUpPetBeaten.qml")
    Q_PROPERTY(int price READ price CONSTANT)
public:
    static constexpr int WIDTH = 280;
    explicit PopUpPetBeaten(QObject* parent = nullptr);
    int price() const { return PetModel::PET_BEATEN_PRICE; }
    Q_INVOKABLE void beat();
};

class PopUpChangePetNick : public PetPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shown through the popup manager")
    Q_CLASSINFO("component", "qrc:/ZT/Pet/PopUpChangePetNick.qml")
public:
    static constexpr int WIDTH = 300;
    explicit PopUpChangePetNick(QObject* parent = nullptr);
    // Sends the name without its outer blanks, empty too: the server judges it.
    Q_INVOKABLE void rename(const QString& text);
};
