/*
 * Drives the main screen from one named state, which decides the pages that exist, the contents of
 * the main area, the tab shown and the URL fragment. Resizing is a separate path: it works out the
 * orientation and the user list's size and passes them to the chat parts. The parts and pages are
 * children of the layout, and the pages are held by guarded pointers, so a deleted page reads as
 * null. The registry of QML views is static and shared by all layouts.
 */
#include "app/layout/ztlayout.h"

#include "app/lang/langtable.h"
#include "core/staticreset.h"
#include "core/roomnavigator.h"
#include "core/appcontext.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/display/views/displayviews.h"
#include "layout/legions/legions.h"
#include "programme/programme.h"
#include "user/ztuserme.h"

namespace {
QString appMyId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}
} // namespace

// A replaceable function pointer; fragment() also accepts null here and then treats the own id as
// empty.
QString (*ZTLayout::myId)() = appMyId;

const QStringList& ZTLayout::stateNames()
{
    // Built on the first call instead of at program start, so it does not depend on the order in
    // which static strings are initialized.
    static const QStringList s = {AFISHA, MY, MY_SCENE, SCENE, STUDIO, TIMETABLE, NEWS, CITY};
    return s;
}

ZTLayout::ZTLayout(QObject* parent)
    : QObject(parent)
    , bar(new ZTChatTabBar(this))
    , chat(new ZTChatPanel(this))
    , general(new ZTDisplaySelectCam(this))
    , stream(new ZTDisplayStream(this))
    , OnlineUsersList(new BoxChatUsers(this))
{
    LangTable::install();
    // A room already entered: the layout starts on it.
    setCurrentState(RoomNavigator::currentRoomId().isEmpty() ? AFISHA : SCENE);
    // Changing the layout's state does not touch the chat's state, so it is set here once. The
    // orientation flag starts as landscape, which gives the chat "portrait" until the first
    // resize.
    chat->setCurrentState(chatState());
}

ZTLayout::~ZTLayout() = default;

QObject* ZTLayout::timetableObject() const { return m_timetable; }
QObject* ZTLayout::pageUserNewsObject() const { return m_pageUserNews; }

// Unknown names and the present state are ignored without a signal. The new state is stored before
// any signal goes out, so listeners that read mainArea() or fragment() get the new values.
void ZTLayout::setCurrentState(const QString& state)
{
    if (!stateNames().contains(state) || m_state == state)
        return;
    const QString old = m_state;
    m_state = state;

    // Pages made per entry go on leaving; the others are made on first use and kept.
    if (old == TIMETABLE && m_timetable)
        delete m_timetable.data();
    // The delete also empties the guarded pointer, so the page reads as null until the state is
    // entered again.
    if (old == STUDIO && m_legions)
        delete m_legions.data();
    if (state == TIMETABLE)
        m_timetable = new PageTimeTable(this);
    if (state == STUDIO)
        m_legions = new BoxLegions(this);
    // Without the null test each entry would add another page, and the earlier ones would stay as
    // children until the layout is destroyed.
    if (state == NEWS && !m_pageUserNews)
        m_pageUserNews = new PageUserNews(this);
    if (state == MY && !m_controlPanel)
        m_controlPanel = new PageMyControlPanel(this);
    // Sent before the state signal, so views that react to the new state already find its page.
    emit pagesChanged();

    bar->setCurrentState(barState());
    emit currentStateChanged();
    emit urlUpdateRequested();
}

// Both states of the own room share one tab.
QString ZTLayout::barState() const { return m_state == MY_SCENE ? MY : m_state; }

QStringList ZTLayout::mainArea() const
{
    if (m_state == AFISHA || m_state == CITY)
        return {QStringLiteral("general"), QStringLiteral("chat")};
    if (m_state == MY)
        return {QStringLiteral("controlPanel"), QStringLiteral("chat")};
    if (m_state == MY_SCENE || m_state == SCENE)
        return {QStringLiteral("stream"), QStringLiteral("chat")};
    if (m_state == STUDIO)
        return {QStringLiteral("legions"), QStringLiteral("chat")};
    if (m_state == TIMETABLE)
        return {QStringLiteral("timetable")};
    if (m_state == NEWS)
        return {QStringLiteral("pageUserNews")};
    return {};
}

bool ZTLayout::hasUserList() const { return m_state != TIMETABLE && m_state != NEWS; }

QString ZTLayout::userListState() const { return m_userListState; }

QString ZTLayout::chatState() const
{
    // The chat's state names the opposite of the application's orientation.
    return m_landscape ? QStringLiteral("portrait") : QStringLiteral("landscape");
}

void ZTLayout::clear()
{
    general->clear();
    emit cleared();
}

// The orientation comes first because it picks the width limits. 1200x800 has a ratio of 1.5, so
// it is landscape, and 1200 is above 1000: "normal". 800x600 is also landscape but lies between
// 600 and 1000: "small". 400x800 is portrait and below 460, so the list is hidden. A width exactly
// on a limit gives "small".
void ZTLayout::resize(double w, double h)
{
    // A zero height would divide by zero below; such a call leaves everything as it was.
    if (w <= 0 || h <= 0)
        return;
    const bool landscape = w / h > 1.3;
    const double wide = landscape ? 1000 : 600;
    const double narrow = landscape ? 600 : 460;
    // Starts from the last size name, which is therefore kept while the list is hidden.
    QString state = m_userListState;
    bool shown = true;
    if (w > wide)
        state = QStringLiteral("normal");
    else if (w < narrow)
        shown = false;
    else
        state = QStringLiteral("small");

    // Has to be worked out before the fields are overwritten, or it would always be false.
    const bool changed = landscape != m_landscape || shown != m_userListShown || state != m_userListState;
    m_landscape = landscape;
    m_userListShown = shown;
    m_userListState = state;
    OnlineUsersList->setShowed(shown);
    if (shown)
        OnlineUsersList->setCurrentState(state);
    chat->setCurrentState(chatState());
    emit orientationComputed(landscape);
    if (changed)
        emit sizeRuleChanged();
}

QString ZTLayout::fragment(bool* unchanged) const
{
    // Written for every state, so the caller need not initialize it.
    if (unchanged)
        *unchanged = m_state == CITY;
    if (m_state == AFISHA)
        return QStringLiteral("main");
    if (m_state == MY || m_state == MY_SCENE) {
        const QString id = myId ? myId() : QString();
        // Without an own id the fragment is empty, not a bare "cam=".
        return id.isEmpty() ? QString() : QStringLiteral("cam=") + id;
    }
    // The id comes from the owner of the broadcast on screen, not from the navigator's room id. A
    // missing broadcast, owner or id gives an empty fragment.
    if (m_state == SCENE) {
        QObject* b = ZTDisplayStream::currentBroadcast;
        QObject* owner = b ? b->property("user").value<QObject*>() : nullptr;
        const QString id = owner ? owner->property("id").toString() : QString();
        return id.isEmpty() ? QString() : QStringLiteral("cam=") + id;
    }
    if (m_state == NEWS)
        return QStringLiteral("archived");
    if (m_state == TIMETABLE)
        return QStringLiteral("upcoming");
    if (m_state == STUDIO)
        return QStringLiteral("studio");
    return {};
}

namespace {
QMap<QString, QUrl>& views()
{
    // Made on first use, so a view can be registered at any point of start-up.
    static QMap<QString, QUrl> v;
    return v;
}
} // namespace

// Registering a slot again replaces its earlier view.
void ZTLayout::registerView(const QString& slot, const QUrl& view) { views().insert(slot, view); }

QMap<QString, QUrl> ZTLayout::registeredViews() { return views(); }

void ZTLayout::resetViews() { views().clear(); }

QUrl ZTLayout::slotUrl(const QString& slot) const { return views().value(slot, PLACEHOLDER); }
bool ZTLayout::hasView(const QString& slot) const { return views().contains(slot); }
ZT_STATIC_RESET(ZTLayout::resetViews)
