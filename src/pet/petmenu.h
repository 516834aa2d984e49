#pragma once

// The pet menu (`MenuPet`) that the top overlay (ZTMenuShower) makes for one pet record, and
// the four meters its view shows. The menu decides which of its seven items show for whom,
// places itself at the pointer, closes itself before every action and sends the three work
// calls; beating, feeding and renaming open popups by class name.
//
//   auto* menu = new MenuPet(pet, overlay);     // loads the giver when the record has none
//   QPoint at = MenuPet::placement(pointer, menuSize, overlaySize);
//   menu->toWork();                             // hides the menu, then sends "toWorkPet"
//
// The menu never changes the record: the server's pet pushes do. The meters follow the
// record's notifications while the menu lives.

#include "pet/petmodel.h"
#include "utils/hooktable.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

// What the pet menu asks of the rest of the client, installed by the composition root.
struct PetMenuHooks
{
    // Closes the open pet menu (ZTMenuShower::hidePet).
    std::function<void()> hideMenu;
    // A popup by class name with its fields, shown; false when no such class is registered.
    std::function<bool(const QString& className, const QVariantMap& fields)> openPopup;
    ZT_HOOK_TABLE(PetMenuHooks, hideMenu, openPopup)
    static PetMenuHooks& get();
    static void reset();
};

class MenuPet : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MenuPetObject)
    QML_UNCREATABLE("made by the top overlay for a pet")
    Q_CLASSINFO("component", "qrc:/ZT/Pet/MenuPet.qml")
    Q_PROPERTY(PetModel* pet READ pet CONSTANT)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY itemsChanged)
    Q_PROPERTY(bool beatShown READ beatShown NOTIFY itemsChanged)
    Q_PROPERTY(bool feedShown READ feedShown CONSTANT)
    Q_PROPERTY(bool takeOutShown READ takeOutShown NOTIFY itemsChanged)
    Q_PROPERTY(bool renameShown READ isOwner NOTIFY itemsChanged)
    Q_PROPERTY(bool toWorkShown READ toWorkShown NOTIFY itemsChanged)
    Q_PROPERTY(bool finishWorkShown READ finishWorkShown NOTIFY itemsChanged)
    Q_PROPERTY(bool cancelWorkShown READ cancelWorkShown NOTIFY itemsChanged)
public:
    static constexpr int MIN_WIDTH = 160;
    static constexpr int EDGE = 30; // pixels kept free above and below
    static constexpr int RAISE = 10; // the menu stands this much above its place
    static inline const QString FEED_POPUP = QStringLiteral("PopUpPetFeed");

    explicit MenuPet(PetModel* pet, QObject* parent = nullptr);

    PetModel* pet() const { return m_pet; }
    bool isOwner() const;
    bool beatShown() const { return !isOwner(); }
    bool feedShown() const { return true; }
    bool takeOutShown() const;
    bool toWorkShown() const;
    bool finishWorkShown() const;
    bool cancelWorkShown() const;

    // Where the menu's top left goes in the overlay for a pointer there: whole pixels.
    static QPoint placement(QPointF pointer, QSizeF menu, QSizeF overlay);
    Q_INVOKABLE static QPoint place(double pointerX, double pointerY, double width, double height,
                                    double overlayWidth, double overlayHeight)
    {
        return placement({pointerX, pointerY}, {width, height}, {overlayWidth, overlayHeight});
    }

    // The seven actions, each closing the menu first.
    Q_INVOKABLE void beat();
    Q_INVOKABLE void feed();
    Q_INVOKABLE void takeOut();
    Q_INVOKABLE void rename();
    Q_INVOKABLE void toWork();
    Q_INVOKABLE void finishWork();
    Q_INVOKABLE void cancelWork();

    // The refusal key of a work call's code: empty for none, "guest" for the log-in prompt.
    static QString workRefusal(const QString& call, int code);

signals:
    void itemsChanged();

private:
    void close();
    void openPopup(const QString& className);
    void sendWork(const QString& call);

    QPointer<PetModel> m_pet;
};

// The meters: each reads one record and gives its bars' fills (0 to 1) for a bar view.
class PetMeter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a base of the meters")
    Q_PROPERTY(PetModel* pet READ pet WRITE setPet NOTIFY petChanged)
public:
    using QObject::QObject;
    PetModel* pet() const { return m_pet; }
    void setPet(PetModel* pet);

signals:
    void petChanged();
    void valuesChanged();

protected:
    static double fill(double v);
    virtual void follow(PetModel* pet) = 0;
    QPointer<PetModel> m_pet;
};

class ExpLine : public PetMeter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double activeLine READ activeLine NOTIFY valuesChanged)
    Q_PROPERTY(int level READ level NOTIFY valuesChanged)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY valuesChanged)
public:
    using PetMeter::PetMeter;
    double activeLine() const;
    int level() const;
    QString toolTip() const { return m_pet ? getToolTip(m_pet->ownerId(), m_pet->exps()) : QString(); }
    // The own user's id gives "exps_tooltip1", any other "exps_tooltip2".
    Q_INVOKABLE static QString getToolTip(const QString& userId, int exps);
    static bool isOwn(const QString& userId);

protected:
    void follow(PetModel* pet) override;
};

class MoodLine : public PetMeter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double activeLine READ activeLine NOTIFY valuesChanged)
    Q_PROPERTY(double beatenLine READ beatenLine NOTIFY valuesChanged)
public:
    using PetMeter::PetMeter;
    double activeLine() const { return m_pet ? fill(m_pet->mood()) : 0; }
    double beatenLine() const { return m_pet ? fill(m_pet->beaten()) : 0; }

protected:
    void follow(PetModel* pet) override;
};

class DrunkLine : public PetMeter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double activeLine READ activeLine NOTIFY valuesChanged)
    Q_PROPERTY(double hangoverLine READ hangoverLine NOTIFY valuesChanged)
    Q_PROPERTY(double illLine READ illLine NOTIFY valuesChanged)
public:
    using PetMeter::PetMeter;
    double activeLine() const { return m_pet ? fill(m_pet->alcohol()) : 0; }
    double hangoverLine() const { return m_pet ? fill(m_pet->hangover()) : 0; }
    double illLine() const { return m_pet ? fill(m_pet->ill()) : 0; }

protected:
    void follow(PetModel* pet) override;
};

class WorkLine : public PetMeter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double activeLine READ activeLine NOTIFY valuesChanged)
    Q_PROPERTY(bool showed READ showed NOTIFY valuesChanged)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY valuesChanged)
public:
    static constexpr int JOB_SECONDS = int(PetModel::PET_WORK_TIME / 1000);

    using PetMeter::PetMeter;
    // The seconds left out of the job's 1200.
    double activeLine() const;
    // While a job runs or is done.
    bool showed() const { return m_pet && m_pet->workTime() >= 0; }
    QString toolTip() const { return m_pet ? getToolTip(qMax(0, m_pet->workTime())) : QString(); }
    Q_INVOKABLE static QString getToolTip(int secondsLeft);

protected:
    void follow(PetModel* pet) override;
};
