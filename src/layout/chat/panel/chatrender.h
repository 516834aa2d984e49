#pragma once

#include "layout/chat/chatroom.h"

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QVariantAnimation;
class ZTChatInput;

// The rules of the scrolling list that shows one chat room (the chat panel's `render`): which
// renderer each row gets, keeping to the newest line while the user does not read back,
// counting the lines that arrive while he does, the clicks on author lines, and the card of a
// room owner's paid services. The list itself is a ListView in QML that the view hands over
// as `view`; this object reads and moves its vertical position.
//
//   render->showRoom(room);          // the room's rows in the list, at its end
//   render->goDown(true, true);      // to the newest line, animated, even while reading back
//   ListView { id: list; model: render.dataGroup; Component.onCompleted: render.view = list }
//
// Reading back: more than 100 px of the rows lie below the visible part (`isScrolled`); the
// shown room then stops cutting itself to 30 rows (its `scrolledBack`), new lines from others
// raise `unreadMessages` instead of scrolling, and returning to within 100 px sets it to 0.
// While a scroll to the end is queued or animating, the position counted is its target, so
// lines that arrive before the list has caught up do not count as read back.
//
// New rows are those at or after `historyLength` (the rows the room had when shown, or 30
// after the room cut itself): a NORMAL or BIG line of the own user scrolls to the end with
// animation always; others scroll there animated unless the user reads back. Scrolls run once
// at the end of the frame however many lines came (FunctionUtils::callLater). A row that
// replaces another (an edit, a removal) is no new line. The delegates of rows already shown
// stay as they are: the list is the room's model, which only inserts, removes and changes rows.
class ChatRender : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the chat panel makes its view")
    Q_PROPERTY(QObject* room READ roomObject NOTIFY roomChanged)
    Q_PROPERTY(QObject* dataGroup READ dataGroupObject NOTIFY roomChanged)
    Q_PROPERTY(int unreadMessages READ unreadMessages NOTIFY unreadMessagesChanged)
    Q_PROPERTY(int historyLength READ historyLength WRITE setHistoryLength NOTIFY historyLengthChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(QUrl joinRequestView READ joinRequestView CONSTANT)
public:
    // The renderer of a row.
    enum Renderer {
        EmptyRenderer = 0, // anything else: nothing is drawn
        JoinRequestRenderer = 1, // a guest-camera request (AcceptSubCamElement)
        ServicesRenderer = 2, // a seller's paid services (TVServicesPackRender)
        AuthorRenderer = 3, // a line whose message has a sender (ChatRenderBlock)
        SystemRenderer = 4, // any other line (ChatRenderSystemBlock)
    };
    Q_ENUM(Renderer)

    static constexpr double SCROLLED_BACK_PX = 100;
    // The step towards an item that has no height yet.
    static constexpr double UNLAID_STEP_PX = 42;
    static constexpr int SCROLL_ANIMATION_MS = 250;
    // A line renderer lays its line out again only when its width moved by more than this.
    static constexpr int RELAYOUT_PX = 30;

    explicit ChatRender(QObject* parent = nullptr);
    ~ChatRender() override;

    void setInput(ZTChatInput* input) { m_input = input; }

    ChatRoom* room() const { return m_room; }
    QObject* roomObject() const;
    QAbstractItemModel* dataGroup() const;
    QObject* dataGroupObject() const;
    // Shared by every view: the count the chat panel shows on its newest-line link.
    static int unreadMessages();
    static void setUnreadMessages(int n);
    int historyLength() const { return m_historyLength; }
    void setHistoryLength(int n);
    bool shown() const { return m_shown; }
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    bool animating() const;
    // The target of the running scroll animation (the position while it runs).
    double animationTarget() const;

    // Shows a room (none hides the view); the room keeps its newest 30 rows.
    Q_INVOKABLE void showRoom(QObject* room);
    Q_INVOKABLE void goDown(bool force = false, bool animate = false);
    Q_INVOKABLE void ensureIndexIsVisible(int index, bool animate = false);
    Q_INVOKABLE bool isScrolled() const;
    Q_INVOKABLE int getItemRenderer(QObject* row) const;
    static int rendererOf(QObject* row);
    // Ends a running scroll animation at its end value.
    Q_INVOKABLE void finishAnimation();

    // A click on an author line: `renderer` is the row's item, `modifiers` the keys held.
    Q_INVOKABLE void lineClicked(QObject* line, QObject* renderer, int modifiers);
    // A click on a guest-camera request row outside its buttons: the requester becomes the
    // addressee, as with a click on an author line.
    Q_INVOKABLE void joinRequestClicked(QObject* line, QObject* requester);
    // The settings icon of an author line: the message actions popup.
    Q_INVOKABLE void settingsClicked(QObject* line, QObject* renderer);
    // The rows of a paid-services pack, lowest price first: {"title", "price", "service"}.
    Q_INVOKABLE QVariantList serviceRows(QObject* pack) const;
    // A service row's link: the own service's editor, another's order form.
    Q_INVOKABLE void openService(QObject* service);
    // The view of a guest-camera request row, which the guest-camera feature registers; none
    // leaves the row empty.
    static void setJoinRequestView(const QUrl& view);
    static QUrl joinRequestView();

    // The width a line renderer lays its line out at, given the width it was last laid out
    // at and its width now: the new width when it moved by more than 30 px, else the old one.
    Q_INVOKABLE static int layoutWidth(int laidOutWidth, int width);

    static void reset(); // tests: the shared unread count

signals:
    void roomChanged();
    void unreadMessagesChanged();
    void historyLengthChanged();
    void shownChanged();
    void viewChanged();
    void animatingChanged();
    // A room is shown (none: the view is hidden); the room's user list follows.
    void roomShown(ChatRoom* room);

private slots:
    void onScrolled();
    void onContentChanged();
    void onResized();

private:
    void scrollToEnd(bool animate);
    void queueScrollToEnd(bool animate);
    void rowsAdded(int first, int last);
    void followRoom(ChatRoom* room);
    void requestServices(ChatRoom* room);
    void setShown(bool on);
    double position() const;
    double viewNumber(const char* name) const;
    void setScrollY(double y);
    void updateScrolledBack();
    void moveToIndex(int index, int mode, bool animate);

    QPointer<ChatRoom> m_room;
    QPointer<QQuickItem> m_view;
    QPointer<ZTChatInput> m_input;
    QList<QMetaObject::Connection> m_roomLinks;
    QList<QMetaObject::Connection> m_viewLinks;
    std::unique_ptr<QVariantAnimation> m_mover;
    QAbstractListModel* m_rows = nullptr; // the room's rows with their renderers
    int m_historyLength = 0;
    bool m_shown = false;
    bool m_pendingEnd = false;
};
