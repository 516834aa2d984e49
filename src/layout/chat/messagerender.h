#pragma once

#include "utils/hooktable.h"
#include "ui/smarttext.h"

#include <QPointer>
#include <functional>

class ZTChatMessage;
class ZTUser;

// One line of a chat room: a SmartText block that remembers the message it shows and fills
// itself from it by the message's type. A room makes one line per message (NORMAL and BIG
// messages a normal line, every other type a system line) and keeps the lines as its rows;
// the same class holds the other rows of a room (a camera-join request, a paid-services pack)
// by their `kind`, and the notices the client writes itself (a line without a message).
//
//   MessageRender* line = MessageRender::getSystem();
//   line->addMessage(message);          // fills it; the line owns the message from now on
//   line->messageId();                  // the message's id, "" without one
//   SmartTextItem { block: line }       // on screen
//
// Filling reads the message and the client's state at that moment (the own user's friends,
// idols and recommendations, the double-fame event, presence) and never changes the
// message's options, so filling a second line from the same message gives the same line.
class MessageRender : public SmartText
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rooms make their lines")
    Q_PROPERTY(ZTChatMessage* message READ message CONSTANT)
    Q_PROPERTY(QString messageId READ messageId NOTIFY messageIdChanged)
    Q_PROPERTY(int kind READ kind CONSTANT)
    Q_PROPERTY(QObject* item READ item CONSTANT)
public:
    // What a row of a room is.
    enum Kind {
        LINE = 0, // a rendered line (with or without a message)
        JOIN_REQUEST = 1, // a camera-join request: `item` is its UserToJoin
        SERVICES_PACK = 2, // a seller's paid services: `item` is the pack (seller, services)
    };
    Q_ENUM(Kind)

    // A present or food kind as the presents table gives it.
    struct PresentKind
    {
        bool found = false;
        int price = 0;
        SmartPicture icon; // the kind's chat icon, 44 x 44
    };
    // What lines ask of other features, installed by the composition root; each default is
    // harmless (no present kinds are known, links do nothing).
    struct Services
    {
        // The present kind of a present line ("present_symbol" with its symbol is a letter present).
        std::function<PresentKind(const QString& presentId, const QString& symbol)> presentKind;
        // The food of a fed-pet line.
        std::function<PresentKind(const QString& presentType)> foodKind;
        // A pet record of a server pet object (the pets subsystem).
        std::function<QObject*(const QVariantMap& pet, QObject* parent)> petFromFMS;
        std::function<void(ZTUser* banned)> openUnban;
        std::function<void()> openClearEffect;
        // The owner of the room being watched (the quiz line's "nick").
        std::function<ZTUser*()> roomOwner;
        std::function<void(const QString& category, const QString& action, const QString& label, double value)> trackEvent;

        ZT_HOOK_TABLE(Services, presentKind, foodKind, petFromFMS, openUnban, openClearEffect, roomOwner, trackEvent)
    };
    static Services& services();
    static void resetServices();

    explicit MessageRender(int type = NORMAL, QObject* parent = nullptr);
    ~MessageRender() override;

    static MessageRender* getNormal();
    static MessageRender* getSystem();
    // The other rows of a room.
    static MessageRender* joinRequest(QObject* broadcast);
    static MessageRender* servicesPack(QObject* pack);

    // Stores the message (the line takes it) and appends its elements. Once per line.
    void addMessage(ZTChatMessage* message);
    ZTChatMessage* message() const { return m_message; }
    // Hands the message to another line (an edit rebuilds the line around the same message).
    ZTChatMessage* takeMessage();
    QString messageId() const;
    int kind() const { return m_kind; }
    QObject* item() const { return m_item; }

    // The text of a punishment for its addressee ("you" text with the fame) or for others.
    static QString getPenaltyStr(int penaltyType, const QString& addresseeId, int fame);

signals:
    // The message's time changed (the echo of a sent message takes the server's); its
    // message emits it.
    void messageIdChanged();

private:
    void fill();
    void fillNormal(bool shout);
    void fillBan();
    void fillPresent();
    void fillPresentPet();
    void fillRoundWin();
    void fillFeedPet();
    void fillPenalty();
    void fillCasino();
    void fillQuizQuestion();
    void fillQuizWin();
    void fillRec();
    void fillChangeRec();
    void fillStartEffect();
    void fillSystem();
    void track(const QString& action, double value);

    ZTChatMessage* m_message = nullptr;
    QPointer<QObject> m_item;
    int m_kind = LINE;
};
