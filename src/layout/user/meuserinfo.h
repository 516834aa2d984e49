#pragma once

// The own profile: one popup with a menu bar of pages on the left and the chosen page right
// of it.
//
//   MeUserInfoPages::add("fans", {QUrl("qrc:/.../PageUsersView.qml"),
//                                 [](PopUpMeUserInfo* p) -> QObject* { return new PageFans(p); }});
//   PopUpMeUserInfo::setCurrentPage("fans");      // an opener that wants a given page
//   popuper->show(new PopUpMeUserInfo(popuper));  // the page is made when the popup shows
//
// The page shown is the run's `currentPage` (MeUserInfoState), which outlives every popup:
// the popup follows each change of it at once, making the new page and discarding the old
// one, so a page loads afresh each time it is entered and one that is not on screen gets
// nothing. Pages come from the registry by state name; a page whose state is not registered
// is neither made nor offered in the bar. A guest's popup closes itself once shown and the
// guest prompt follows; no page is made for a guest.

#include "app/layout/popup/ztpopup.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <functional>

class BoxLegions;
class PopUpMeUserInfo;
#include "layout/user/sociallinks.h"

// What the own profile keeps for the whole run; reset with the other registries.
class MeUserInfoState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the one state: PopUpMeUserInfo's")
    ZT_PROPERTY(QString, currentPage, setCurrentPage, QStringLiteral("info"))
    ZT_PROPERTY(SocialLinks*, socialLinks, setSocialLinks, nullptr)
    ZT_PROPERTY(int, totalPresents, setTotalPresents, 0)
    ZT_PROPERTY(int, totalPets, setTotalPets, 0)
public:
    static MeUserInfoState& get();
    static void reset();
};

// The pages of the own profile by state name.
class MeUserInfoPages
{
public:
    struct Page
    {
        QUrl component; // the page's view; it gets the page object as its property `page`
        std::function<QObject*(PopUpMeUserInfo* popup)> make; // the page object, parented to the popup
        std::function<void(QObject* page)> leave = {}; // before the page is discarded
    };
    // The states in the order of the bar.
    static const QStringList& states();
    static void add(const QString& state, Page page);
    static bool has(const QString& state);
    static const Page* find(const QString& state);
    static void reset();
};

// One entry of the bar.
class BarMeUserInfoItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the bar")
    Q_PROPERTY(QString name READ name CONSTANT)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(int, count, setCount, 0)
public:
    BarMeUserInfoItem(const QString& name, QObject* parent = nullptr);
    QString name() const { return m_name; }
    // Whether the entry carries a counter.
    bool counted() const;

private:
    QString m_name;
};

// The menu bar: one entry per registered page, in the order of the states. Presents and pets
// count what their pages loaded (MeUserInfoState), subscriptions, fans and friends the own
// user's sets. In the short form the counters read 0.
class BarMeUserInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the popup's bar")
    Q_PROPERTY(ObjectListModelBase* items READ itemsModel CONSTANT)
    Q_PROPERTY(QString form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(int barWidth READ barWidth NOTIFY formChanged)
public:
    static constexpr int FULL_WIDTH = 170;
    static constexpr int SHORT_WIDTH = 110;

    explicit BarMeUserInfo(QObject* parent = nullptr);
    ObjectListModelBase* itemsModel() const { return &m_items; }
    const ObjectListModel<BarMeUserInfoItem>& items() const { return m_items; }
    BarMeUserInfoItem* item(const QString& name) const;
    QString form() const { return m_form; }
    void setForm(const QString& form);
    int barWidth() const { return m_form == QLatin1String("short") ? SHORT_WIDTH : FULL_WIDTH; }
    // Counters and titles again (the texts or the own sets changed).
    Q_INVOKABLE void refresh();

signals:
    void formChanged();

private:
    int countOf(const QString& name) const;

    mutable ObjectListModel<BarMeUserInfoItem> m_items{ObjectListModelBase::OwnsItems};
    QString m_form = QStringLiteral("full");
};

class PopUpMeUserInfo : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigator")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpMeUserInfo.qml")
    Q_PROPERTY(BarMeUserInfo* bar READ bar CONSTANT)
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY pageChanged)
    Q_PROPERTY(QObject* page READ page NOTIFY pageChanged)
    Q_PROPERTY(QUrl pageComponent READ pageComponent NOTIFY pageChanged)
    Q_PROPERTY(bool hasPageView READ hasPageView NOTIFY pageChanged)
    Q_PROPERTY(SocialLinks* socialLinks READ socialLinks NOTIFY socialLinksChanged)
public:
    static constexpr int WIDTH = 840;
    static constexpr int HEIGHT = 500;

    explicit PopUpMeUserInfo(QObject* parent = nullptr);
    ~PopUpMeUserInfo() override;

    // The run's page (MeUserInfoState).
    static QString currentPage();
    static void setCurrentPage(const QString& state);
    // A bar row's click.
    Q_INVOKABLE void select(const QString& state);

    BarMeUserInfo* bar() const { return m_bar; }
    QObject* page() const { return m_page; }
    QString pageState() const { return m_pageState; }
    QUrl pageComponent() const;
    bool hasPageView() const { return m_page && !pageComponent().isEmpty(); }
    SocialLinks* socialLinks() const;
    // The page of a state while it is on screen, else none.
    QObject* pageOf(const QString& state) const;

    // For other code while this popup is the current one: to the page on screen, else nothing.
    void addPresent(QObject* present);
    void removePresent(const QString& presentId);
    void removePet(const QString& petId);
    QPointer<QObject> presentsLayout;
    QPointer<QObject> petsLayout;
    QPointer<BoxLegions> legions;

signals:
    void pageChanged();
    void socialLinksChanged();

protected:
    void cleanUp() override;

private:
    void contentCreated();
    void refusedGuest();
    void follow();
    void discardPage();
    void setField(const QString& state, QObject* page);

    BarMeUserInfo* m_bar;
    QPointer<QObject> m_page;
    QString m_pageState;
    bool m_created = false;
};
