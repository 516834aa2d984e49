/*
 * Feeds the chat's list view with the current room's lines and decides when it scrolls. showRoom
 * switches rooms and followRoom wires one up, wrapping its lines in a model that adds the renderer
 * role; from then on each inserted line passes through rowsAdded, which either scrolls to the end
 * or raises the unread count. Scrolling to the end is queued, and m_pendingEnd makes the view
 * count as being at its end until it has run. The unread count is shared by all views, while room,
 * list view and animation belong to each one. Clicks on lines end up in the chat input, the editor
 * or a popup.
 */
#include "layout/chat/panel/chatrender.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "programme/programme.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"

#include <QQuickItem>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
// Changes go through setUnreadMessages, which tells the views; reset alone writes it without a
// signal.
int g_unread = 0;
QUrl g_joinRequestView;
// Every view shows the shared count.
QList<QPointer<ChatRender>> g_views;

// The ListView's position mode that moves the least to bring an item into view.
constexpr int kContain = 4;
// Both values go to the ListView as plain ints through invokeMethod, so they have to equal its own
// PositionMode numbers.
constexpr int kEnd = 2;

// Only NORMAL and BIG messages count as own lines; another type stays foreign here even when the
// own user is its sender. Without a logged-in id nothing is own.
bool isOwnLine(const ZTChatMessage* m)
{
    AppContext* app = AppContext::get();
    if (!m || !app || !app->me || app->me->id().isEmpty() || !m->sender())
        return false;
    return (m->type == ZTChatMessage::NORMAL || m->type == ZTChatMessage::BIG) && m->sender()->id() == app->me->id();
}

void openPopup(const QString& cls, const QVariantMap& fields)
{
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(cls, fields);
}

// The room's rows for the list, with the renderer each takes as the role "renderer". A row
// put in another's place (an edit, a removal) reaches the list as that row removed and a new
// one inserted, so the list makes the renderer of the new kind; every other change passes as
// it came, and rows already shown keep their delegates.
class ChatRows : public QAbstractListModel
{
public:
    // Must differ from the roles of the source model, since data() answers it before asking the
    // source.
    static constexpr int RendererRole = Qt::UserRole + 1000;

    explicit ChatRows(QAbstractItemModel* source, QObject* parent)
        : QAbstractListModel(parent)
        , m_source(source)
    {
        auto* s = source;
        // The source announces a change before making it, so the begin call here still sees the
        // old row count and the end call the new one, as Qt's model contract demands.
        connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex&, int a, int b) { beginInsertRows({}, a, b); });
        connect(s, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int a, int b) { beginRemoveRows({}, a, b); });
        connect(s, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(s, &QAbstractItemModel::rowsAboutToBeMoved, this,
                [this](const QModelIndex&, int a, int b, const QModelIndex&, int to) {
            beginMoveRows({}, a, b, {}, to);
        });
        connect(s, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
        connect(s, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(s, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(s, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            if (!roles.isEmpty()) {
                emit dataChanged(index(from.row()), index(to.row()), roles);
                return;
            }
            // The source keeps its row count during dataChanged, so m_adjust supplies the count
            // that the list expects between the two steps. With 5 rows and row 2 replaced,
            // rowCount gives 5, then 4 after the removal, then 5 again after the insertion.
            for (int row = from.row(); row <= to.row(); ++row) {
                beginRemoveRows({}, row, row);
                m_adjust = -1;
                endRemoveRows();
                beginInsertRows({}, row, row);
                m_adjust = 0;
                endInsertRows();
            }
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list has no children, and a source already destroyed leaves zero rows.
        return parent.isValid() || !m_source ? 0 : m_source->rowCount() + m_adjust;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_source || !index.isValid())
            return {};
        const QModelIndex at = m_source->index(index.row(), 0);
        if (role == RendererRole)
            return ChatRender::rendererOf(at.data(ObjectListModelBase::ObjectRole).value<QObject*>());
        return m_source->data(at, role);
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> roles = m_source ? m_source->roleNames() : QHash<int, QByteArray>{};
        roles.insert(RendererRole, QByteArrayLiteral("renderer"));
        return roles;
    }

private:
    QPointer<QAbstractItemModel> m_source;
    int m_adjust = 0;
};
} // namespace

ChatRender::ChatRender(QObject* parent)
    : QObject(parent)
{
    g_views.append(this);
}

ChatRender::~ChatRender()
{
    // Done here, while the guarded pointer in the list still equals this view.
    g_views.removeAll(this);
    followRoom(nullptr);
}

void ChatRender::reset()
{
    g_unread = 0;
    g_joinRequestView = QUrl();
}

void ChatRender::setJoinRequestView(const QUrl& view) { g_joinRequestView = view; }

QUrl ChatRender::joinRequestView() { return g_joinRequestView; }

QVariantList ChatRender::serviceRows(QObject* packObject) const
{
    QVariantList rows;
    auto* pack = qobject_cast<TVServicesPack*>(packObject);
    if (!pack)
        return rows;
    for (QObject* o : pack->services()) {
        auto* s = qobject_cast<TVServiceModel*>(o);
        if (!s)
            continue;
        rows.append(QVariantMap{{QStringLiteral("title"), s->title()},
                                {QStringLiteral("price"), s->price()},
                                {QStringLiteral("service"), QVariant::fromValue<QObject*>(s)}});
    }
    return rows;
}

void ChatRender::openService(QObject* service)
{
    if (service && ChatRoom::services().showTVService)
        ChatRoom::services().showTVService(service);
}

ZT_STATIC_RESET(ChatRender::reset)

int ChatRender::unreadMessages() { return g_unread; }

void ChatRender::setUnreadMessages(int n)
{
    if (g_unread == n)
        return;
    g_unread = n;
    // Views destroyed without being taken out leave null pointers, which the loop below would call
    // through.
    g_views.removeAll(nullptr);
    for (const QPointer<ChatRender>& v : std::as_const(g_views))
        emit v->unreadMessagesChanged();
}

QObject* ChatRender::roomObject() const { return m_room.data(); }

QAbstractItemModel* ChatRender::dataGroup() const { return m_rows; }

QObject* ChatRender::dataGroupObject() const { return m_rows; }

// Rows with an index below this length are history to rowsAdded, which neither counts them as
// unread nor animates for them.
void ChatRender::setHistoryLength(int n)
{
    if (m_historyLength == n)
        return;
    m_historyLength = n;
    emit historyLengthChanged();
}

void ChatRender::setShown(bool on)
{
    if (m_shown == on)
        return;
    m_shown = on;
    emit shownChanged();
}

void ChatRender::setView(QQuickItem* view)
{
    if (m_view == view)
        return;
    for (const auto& c : std::as_const(m_viewLinks))
        disconnect(c);
    m_viewLinks.clear();
    // Has to come before the view is replaced, since it writes the final position into the old
    // one.
    finishAnimation();
    m_view = view;
    if (view) {
        // Connected by name, because contentY and contentHeight belong to the list type and are
        // not signals of QQuickItem.
        m_viewLinks << connect(view, SIGNAL(contentYChanged()), this, SLOT(onScrolled()));
        m_viewLinks << connect(view, SIGNAL(contentHeightChanged()), this, SLOT(onContentChanged()));
        m_viewLinks << connect(view, &QQuickItem::heightChanged, this, &ChatRender::onResized);
        m_viewLinks << connect(view, &QQuickItem::widthChanged, this, &ChatRender::onResized);
    }
    emit viewChanged();
}

double ChatRender::viewNumber(const char* name) const { return m_view ? m_view->property(name).toDouble() : 0; }

bool ChatRender::animating() const { return m_mover && m_mover->state() == QAbstractAnimation::Running; }

double ChatRender::animationTarget() const { return m_mover ? m_mover->endValue().toDouble() : 0; }

// During an animation the list counts as already at its target; otherwise it would pass for
// scrolled back while on its way down.
double ChatRender::position() const { return animating() ? animationTarget() : viewNumber("contentY"); }

bool ChatRender::isScrolled() const
{
    if (!m_view)
        return false;
    const double height = viewNumber("height");
    const double content = viewNumber("contentHeight");
    // Content that fits the view cannot be scrolled back, and a queued scroll to the end counts as
    // done.
    if (content <= height || m_pendingEnd)
        return false;
    // The distance from the view's lower edge to the end of the content: with origin 0, content
    // 2000, height 500 and position 1400, 100 px remain below.
    const double below = viewNumber("originY") + content - height - position();
    return below > SCROLLED_BACK_PX;
}

void ChatRender::setScrollY(double y)
{
    if (m_view)
        m_view->setProperty("contentY", y);
}

void ChatRender::finishAnimation()
{
    if (!animating())
        return;
    const double end = animationTarget();
    // The target is read before the stop. An animation stopped short of its end does not emit
    // finished, so animatingChanged is sent by hand.
    m_mover->stop();
    setScrollY(end);
    emit animatingChanged();
}

void ChatRender::updateScrolledBack()
{
    if (m_room)
        m_room->setScrolledBack(isScrolled());
}

void ChatRender::onScrolled()
{
    // Reaching the end by any means, the user's own scrolling included, marks all messages as
    // read.
    if (!isScrolled())
        setUnreadMessages(0);
    updateScrolledBack();
}

void ChatRender::onContentChanged() { updateScrolledBack(); }

void ChatRender::onResized()
{
    // The target was worked out for the old size, so the movement is ended at once.
    finishAnimation();
    updateScrolledBack();
}

void ChatRender::ensureIndexIsVisible(int index, bool animate) { moveToIndex(index, kContain, animate); }

void ChatRender::moveToIndex(int index, int mode, bool animate)
{
    if (!m_view || !m_rows || index < 0 || index >= m_rows->rowCount())
        return;
    // Lines just added may have no items yet; the layout is forced so that the positions measured
    // below include them.
    QMetaObject::invokeMethod(m_view, "forceLayout");
    const double from = viewNumber("contentY");
    // Where the list would stand with the item in view, moving the least ("contain"), or
    // with its end at the view's end: an item taller than the view is then shown by its end.
    QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, mode));
    const double placed = viewNumber("contentY");
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    double change = placed - from;
    // An item without height gives no usable position. At the top of the list the old position is
    // put back and nothing moves; further down a fixed step replaces the measured change.
    if (item && item->height() <= 0) {
        if (from <= viewNumber("originY")) {
            setScrollY(from);
            return;
        }
        change = UNLAID_STEP_PX;
    }
    if (change == 0)
        return;
    // If the list stood at 1000 and positioning moved it to 1240, the change is 240 and the target
    // 1240.
    const double target = from + change;
    if (animate) {
        // The measuring above has really moved the list, so it is put back before the animation
        // starts from there.
        setScrollY(from);
        if (!m_mover) {
            m_mover = std::make_unique<QVariantAnimation>();
            m_mover->setEasingCurve(QEasingCurve::OutCubic);
            connect(m_mover.get(), &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& v) { setScrollY(v.toDouble()); });
            connect(m_mover.get(), &QAbstractAnimation::finished, this, &ChatRender::animatingChanged);
        }
        // Restarting a running animation leaves animating() true, so the signal is sent only when
        // movement begins.
        const bool was = animating();
        m_mover->stop();
        m_mover->setDuration(SCROLL_ANIMATION_MS);
        m_mover->setStartValue(from);
        m_mover->setEndValue(target);
        m_mover->start();
        if (!was)
            emit animatingChanged();
        return;
    }
    if (animating()) {
        m_mover->stop();
        emit animatingChanged();
    }
    // A jump lands on a whole pixel: a target of 1240.6 becomes 1240.
    setScrollY(std::floor(target));
}

void ChatRender::scrollToEnd(bool animate)
{
    // Cleared first, since isScrolled answers false for as long as it is set and the room would be
    // told so below.
    m_pendingEnd = false;
    if (m_rows && m_rows->rowCount() > 0)
        moveToIndex(m_rows->rowCount() - 1, kEnd, animate);
    // The list is shown only after it has been placed, so a newly opened room does not appear at
    // its top first.
    setShown(true);
    updateScrolledBack();
}

void ChatRender::queueScrollToEnd(bool animate)
{
    m_pendingEnd = true;
    FunctionUtils::callLater(this, &ChatRender::scrollToEnd, animate);
}

// Without force a reader who has scrolled back is left where he is, and his unread count stays.
void ChatRender::goDown(bool force, bool animate)
{
    if (isScrolled() && !force)
        return;
    setUnreadMessages(0);
    queueScrollToEnd(animate);
}

// Handles an inserted range line by line. Suppose the reader is scrolled back with 2 unread and
// three lines arrive, the second his own: the first raises the count to 3, his own sets it to 0
// and queues the scroll, and the third finds the scroll pending and is not counted.
void ChatRender::rowsAdded(int first, int last)
{
    if (!m_room)
        return;
    ObjectListModel<MessageRender>* lines = m_room->linesModel();
    for (int i = first; i <= last; ++i) {
        // History is jumped over without animation: with a length of 50, rows 0 to 49 end here and
        // row 50 is the first treated as new.
        if (i < m_historyLength) {
            queueScrollToEnd(false);
            continue;
        }
        MessageRender* line = lines->at(i);
        if (line && isOwnLine(line->message())) {
            goDown(true, true);
            continue;
        }
        if (isScrolled())
            setUnreadMessages(g_unread + 1);
        else
            queueScrollToEnd(true);
    }
}

void ChatRender::followRoom(ChatRoom* room)
{
    for (const auto& c : std::as_const(m_roomLinks))
        disconnect(c);
    m_roomLinks.clear();
    // The list lets go of the old rows when it reads the new ones: deleted at once, the next
    // rows could take the same address, and the list would take them for the rows it has.
    if (m_rows)
        m_rows->deleteLater();
    m_rows = nullptr;
    m_room = room;
    if (!room)
        return;
    // Created before the connections below. Qt calls slots in the order they were connected, so
    // the wrapper has passed an insertion on to the list before rowsAdded looks at it.
    m_rows = new ChatRows(room->linesModel(), this);
    ObjectListModel<MessageRender>* lines = room->linesModel();
    m_roomLinks << connect(lines, &QAbstractItemModel::rowsInserted, this,
                           [this](const QModelIndex&, int first, int last) { rowsAdded(first, last); });
    // A history given anew (a room announced again, a cleared chat) is shown from its end.
    m_roomLinks << connect(lines, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_room)
            return;
        // After a reset all lines present are history, so none of them may count as unread.
        setHistoryLength(m_room->linesModel()->count());
        queueScrollToEnd(false);
    });
    m_roomLinks << connect(room, &ChatRoom::historyCut, this, &ChatRender::setHistoryLength);
    // A room can be destroyed while shown; the view then lets go of its rows and hides, as it does
    // when given no room.
    m_roomLinks << connect(room, &QObject::destroyed, this, [this] {
        followRoom(nullptr);
        setShown(false);
        emit roomChanged();
    });
}

void ChatRender::showRoom(QObject* roomObject)
{
    auto* room = qobject_cast<ChatRoom*>(roomObject);
    setUnreadMessages(0);
    finishAnimation();
    emit roomShown(room);
    if (!room) {
        followRoom(nullptr);
        setShown(false);
        emit roomChanged();
        return;
    }
    room->onShow();
    // Counted after onShow and before followRoom, so lines that onShow may add belong to the
    // history.
    setHistoryLength(room->linesModel()->count());
    followRoom(room);
    emit roomChanged();
    // The room id serves as the seller's user id here, so services are asked for only while he is
    // online.
    if (room->id().size() == 32 && ZTUser::isOnline(room->id()))
        requestServices(room);
    goDown(true, false);
}

// Two requests follow one another, the owner's record and then his services. Room and seller are
// held by guarded pointers and tested at each answer, as either may be gone by then. The result
// goes to the room it was asked for, even if this view has moved on to another.
void ChatRender::requestServices(ChatRoom* room)
{
    QPointer<ChatRoom> target(room);
    const QString sellerId = room->id();
    UserLoaderGAE::load(sellerId, [target, sellerId](ZTUser* owner) {
        if (!target || !owner || !owner->paidServicesExist())
            return;
        AppContext* app = AppContext::get();
        const QString inst = app && app->config ? app->config->instId() : QString();
        QPointer<ZTUser> seller(owner);
        JSONAPI::GET(
            QStringLiteral("get_tvservices"),
            [target, seller](const QVariant& reply) {
            if (!target || !seller)
                return;
            const QVariantMap map = reply.toMap();
            QList<TVServiceModel*> services;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                // Entries that are not objects are passed over; if none remains, the room is not
                // told at all.
                if (it.value().typeId() != QMetaType::QVariantMap)
                    continue;
                TVServiceModel* s = TVServiceModel::createFromJSON(it.value().toMap(), it.key());
                s->setSeller(seller);
                services.append(s);
            }
            if (services.isEmpty())
                return;
            // Cheapest first: prices 30, 10 and 20 become 10, 20 and 30. Equal prices keep the key
            // order of the reply.
            std::stable_sort(services.begin(), services.end(),
                             [](const TVServiceModel* a, const TVServiceModel* b) { return a->price() < b->price(); });
            QList<QObject*> list(services.cbegin(), services.cend());
            target->showTVServices(list, seller);
            },
            {{QStringLiteral("sellerId"), sellerId}, {QStringLiteral("inst"), inst}});
    });
}

// The kind is tested before the sender, so a join request or a services pack gets its own renderer
// even if its message has a sender. The model's renderer role and getItemRenderer both answer from
// here and so cannot disagree.
int ChatRender::rendererOf(QObject* row)
{
    auto* line = qobject_cast<MessageRender*>(row);
    if (!line)
        return EmptyRenderer;
    if (line->kind() == MessageRender::JOIN_REQUEST)
        return JoinRequestRenderer;
    if (line->kind() == MessageRender::SERVICES_PACK)
        return ServicesRenderer;
    if (line->message() && line->message()->sender())
        return AuthorRenderer;
    return SystemRenderer;
}

int ChatRender::getItemRenderer(QObject* row) const { return rendererOf(row); }

void ChatRender::settingsClicked(QObject* lineObject, QObject* renderer)
{
    auto* line = qobject_cast<MessageRender*>(lineObject);
    if (!line || !line->message())
        return;
    openPopup(QStringLiteral("PopUpMessageActions"),
              {{QStringLiteral("message"), QVariant::fromValue<QObject*>(line->message())},
               {QStringLiteral("chatBlock"), QVariant::fromValue(renderer)}});
}

void ChatRender::lineClicked(QObject* lineObject, QObject* renderer, int modifiers)
{
    auto* line = qobject_cast<MessageRender*>(lineObject);
    ZTChatMessage* m = line ? line->message() : nullptr;
    if (!m)
        return;
    // Comes before the modifier keys, so a click on an own line means editing whichever keys are
    // held.
    if (isOwnLine(m)) {
        ZTChat::setEditState(m);
        return;
    }
    if (modifiers & Qt::ShiftModifier)
        settingsClicked(line, renderer);
    if (modifiers & Qt::ControlModifier) {
        // Only a line the own user may remove; the server decides, the line waits for it.
        if (m->isDeletable())
            ChatSender::deleteMessage(m);
        return;
    }
    if (!m_input)
        return;
    // A second click on the same line takes the addressee away again.
    if (ZTChatInput::lastClickId() == line) {
        m_input->setToUser(nullptr);
        return;
    }
    ZTUser* sender = m->sender();
    if (!sender)
        return;
    m_input->setToUser(sender, line);
    // The answer takes the manner of the line clicked. Private is tested first, so a private line
    // of type BIG is answered in a whisper and not a shout.
    m_input->setCurrentState(m->isPriv                       ? QStringLiteral("whisper")
                             : m->type == ZTChatMessage::BIG ? QStringLiteral("shout")
                                                             : QStringLiteral("normal"));
    // Clicking the newest line keeps the end in view; without force, a reader who has scrolled
    // back is not moved.
    if (m_room && m_room->linesModel()->indexOf(line) == m_room->linesModel()->count() - 1)
        goDown(false, true);
}

// The addressee is the requester passed in, not the message's sender. Unlike lineClicked, a second
// click does not take him away, and the answer is always in the normal state.
void ChatRender::joinRequestClicked(QObject* lineObject, QObject* requester)
{
    auto* line = qobject_cast<MessageRender*>(lineObject);
    auto* user = qobject_cast<ZTUser*>(requester);
    if (!line || !user || !m_input)
        return;
    m_input->setToUser(user, line);
    m_input->setCurrentState(QStringLiteral("normal"));
    if (m_room && m_room->linesModel()->indexOf(line) == m_room->linesModel()->count() - 1)
        goDown(false, true);
}

// Holds the old layout width until the difference exceeds RELAYOUT_PX, so small resizes cause no
// new layout. Laid out at 300, a width of exactly 300 + RELAYOUT_PX still gives 300, and one pixel
// more gives the new width. Narrowing works the same way.
int ChatRender::layoutWidth(int laidOutWidth, int width)
{
    return std::abs(width - laidOutWidth) > RELAYOUT_PX ? width : laidOutWidth;
}
