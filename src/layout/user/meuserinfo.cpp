#include "layout/user/meuserinfo.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/legions/legions.h"
#include "layout/user/sociallinks.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QMetaObject>

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

QHash<QString, MeUserInfoPages::Page>& pages()
{
    static QHash<QString, MeUserInfoPages::Page> all;
    return all;
}

// The bar's captions by state.
const QHash<QString, const char*> kTitles = {
    {QStringLiteral("info"), "me_info_info"},
    {QStringLiteral("activity"), "me_info_activity"},
    {QStringLiteral("presents"), "me_info_presents"},
    {QStringLiteral("pets"), "me_info_pets"},
    {QStringLiteral("subscriptions"), "me_info_subscriptions"},
    {QStringLiteral("fans"), "me_info_fans"},
    {QStringLiteral("legion"), "me_info_legion"},
    {QStringLiteral("privs"), "me_info_privs"},
    {QStringLiteral("friends"), "me_info_friends"},
    {QStringLiteral("edit_links"), "me_info_edit_links"},
};

// The entries that carry a counter.
const QStringList kCounted = {QStringLiteral("presents"), QStringLiteral("pets"), QStringLiteral("subscriptions"),
                              QStringLiteral("fans"), QStringLiteral("friends")};
} // namespace

MeUserInfoState& MeUserInfoState::get()
{
    static MeUserInfoState* state = new MeUserInfoState;
    return *state;
}

void MeUserInfoState::reset()
{
    MeUserInfoState& s = get();
    s.setCurrentPage(QStringLiteral("info"));
    s.setSocialLinks(nullptr);
    s.setTotalPresents(0);
    s.setTotalPets(0);
}

const QStringList& MeUserInfoPages::states()
{
    static const QStringList order = {QStringLiteral("info"),          QStringLiteral("activity"),
                                      QStringLiteral("presents"),      QStringLiteral("pets"),
                                      QStringLiteral("subscriptions"), QStringLiteral("fans"),
                                      QStringLiteral("legion"),        QStringLiteral("privs"),
                                      QStringLiteral("friends"),       QStringLiteral("edit_links")};
    return order;
}

void MeUserInfoPages::add(const QString& state, Page page) { pages().insert(state, std::move(page)); }
bool MeUserInfoPages::has(const QString& state) { return pages().contains(state); }
const MeUserInfoPages::Page* MeUserInfoPages::find(const QString& state)
{
    const auto it = pages().constFind(state);
    return it == pages().constEnd() ? nullptr : &it.value();
}
void MeUserInfoPages::reset() { pages().clear(); }

namespace {
void resetOwnProfile()
{
    MeUserInfoPages::reset();
    MeUserInfoState::reset();
}
} // namespace
ZT_STATIC_RESET(resetOwnProfile)

BarMeUserInfoItem::BarMeUserInfoItem(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{}

bool BarMeUserInfoItem::counted() const { return kCounted.contains(m_name); }

BarMeUserInfo::BarMeUserInfo(QObject* parent)
    : QObject(parent)
{
    for (const QString& name : MeUserInfoPages::states())
        if (MeUserInfoPages::has(name))
            m_items.append(new BarMeUserInfoItem(name));
    MeUserInfoState& s = MeUserInfoState::get();
    connect(&s, &MeUserInfoState::totalPresentsChanged, this, &BarMeUserInfo::refresh);
    connect(&s, &MeUserInfoState::totalPetsChanged, this, &BarMeUserInfo::refresh);
    if (ZTUserMe* m = me()) {
        connect(m, &ZTUserMe::idolsChanged, this, &BarMeUserInfo::refresh);
        connect(m, &ZTUser::fansChanged, this, &BarMeUserInfo::refresh);
        connect(m, &ZTUser::friends_uidsChanged, this, &BarMeUserInfo::refresh);
    }
    refresh();
}

BarMeUserInfoItem* BarMeUserInfo::item(const QString& name) const
{
    for (BarMeUserInfoItem* i : m_items.list())
        if (i->name() == name)
            return i;
    return nullptr;
}

void BarMeUserInfo::setForm(const QString& form)
{
    const QString f = form == QLatin1String("short") ? form : QStringLiteral("full");
    if (f == m_form)
        return;
    m_form = f;
    refresh();
    emit formChanged();
}

int BarMeUserInfo::countOf(const QString& name) const
{
    const MeUserInfoState& s = MeUserInfoState::get();
    const ZTUserMe* m = me();
    if (name == QLatin1String("presents"))
        return s.totalPresents();
    if (name == QLatin1String("pets"))
        return s.totalPets();
    if (!m)
        return 0;
    if (name == QLatin1String("subscriptions"))
        return int(m->idols().size());
    if (name == QLatin1String("fans"))
        return m->fans();
    if (name == QLatin1String("friends"))
        return int(m->friends_uids().size());
    return 0;
}

void BarMeUserInfo::refresh()
{
    const bool shortForm = m_form == QLatin1String("short");
    for (BarMeUserInfoItem* i : m_items.list()) {
        i->setTitle(Str::getBase(QString::fromLatin1(kTitles.value(i->name()))));
        i->setCount(i->counted() && !shortForm ? countOf(i->name()) : 0);
    }
}

PopUpMeUserInfo::PopUpMeUserInfo(QObject* parent)
    : ZTPopup(parent)
    , m_bar(new BarMeUserInfo(this))
{
    setPadding(0, 0, 0, 0);
    // Its content is made the first time the popup manager shows it; parked, it stays whole.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        if (isShown() && !m_created)
            contentCreated();
    });
    connect(&MeUserInfoState::get(), &MeUserInfoState::currentPageChanged, this, [this] {
        if (m_created)
            follow();
    });
    connect(&MeUserInfoState::get(), &MeUserInfoState::socialLinksChanged, this, &PopUpMeUserInfo::socialLinksChanged);
    if (AppContext* app = AppContext::get())
        if (app->api)
            QMetaObject::invokeMethod(app->api, "trackView", Q_ARG(QString, QStringLiteral("Info")));
}

PopUpMeUserInfo::~PopUpMeUserInfo() = default;

QString PopUpMeUserInfo::currentPage() { return MeUserInfoState::get().currentPage(); }
void PopUpMeUserInfo::setCurrentPage(const QString& state) { MeUserInfoState::get().setCurrentPage(state); }

void PopUpMeUserInfo::select(const QString& state) { setCurrentPage(state); }

QUrl PopUpMeUserInfo::pageComponent() const
{
    const MeUserInfoPages::Page* p = m_page ? MeUserInfoPages::find(m_pageState) : nullptr;
    return p ? p->component : QUrl();
}

SocialLinks* PopUpMeUserInfo::socialLinks() const { return MeUserInfoState::get().socialLinks(); }

QObject* PopUpMeUserInfo::pageOf(const QString& state) const
{
    return m_page && state == m_pageState ? m_page.data() : nullptr;
}

void PopUpMeUserInfo::contentCreated()
{
    m_created = true;
    ZTUserMe* m = me();
    if (!m || m->isGuest()) {
        // Closed from the event loop, not from inside the manager's own show.
        QMetaObject::invokeMethod(this, &PopUpMeUserInfo::refusedGuest, Qt::QueuedConnection);
        return;
    }
    MeUserInfoState::get().setSocialLinks(SocialLinks::GetLinks(m->id()));
    follow();
}

void PopUpMeUserInfo::refusedGuest()
{
    hide();
    // A popup that never got its turn (parked under another) goes too: nothing of it stays.
    if (!isCleanedUp())
        if (AppContext* app = AppContext::get())
            if (app->popuper)
                app->popuper->hideIf([this](const ZTPopup* p) { return p == this; });
    SharedPopups::guest();
}

void PopUpMeUserInfo::follow()
{
    const QString state = currentPage();
    if (m_page && state == m_pageState)
        return;
    discardPage();
    m_pageState = state;
    if (const MeUserInfoPages::Page* p = MeUserInfoPages::find(state)) {
        if (p->make)
            m_page = p->make(this);
        setField(state, m_page);
    }
    emit pageChanged();
}

void PopUpMeUserInfo::discardPage()
{
    if (!m_page)
        return;
    QObject* gone = m_page;
    if (const MeUserInfoPages::Page* p = MeUserInfoPages::find(m_pageState))
        if (p->leave)
            p->leave(gone);
    setField(m_pageState, nullptr);
    m_page = nullptr;
    gone->deleteLater();
}

void PopUpMeUserInfo::setField(const QString& state, QObject* page)
{
    if (state == QLatin1String("presents"))
        presentsLayout = page;
    else if (state == QLatin1String("pets"))
        petsLayout = page;
    else if (state == QLatin1String("legion"))
        legions = qobject_cast<BoxLegions*>(page);
}

void PopUpMeUserInfo::addPresent(QObject* present)
{
    if (presentsLayout)
        QMetaObject::invokeMethod(presentsLayout, "addPresent", Q_ARG(QObject*, present));
}

void PopUpMeUserInfo::removePresent(const QString& presentId)
{
    if (presentsLayout)
        QMetaObject::invokeMethod(presentsLayout, "removePresent", Q_ARG(QString, presentId));
}

void PopUpMeUserInfo::removePet(const QString& petId)
{
    if (petsLayout)
        QMetaObject::invokeMethod(petsLayout, "removePet", Q_ARG(QString, petId));
}

void PopUpMeUserInfo::cleanUp()
{
    discardPage();
    emit pageChanged();
}
