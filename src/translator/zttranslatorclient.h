#pragma once

#include <QObject>
#include <QVariant>

// The object the chat server calls back: one method per server call, spelled as the server
// knows it, arguments in the server's order (missing ones come as invalid values). It keeps
// no state; each callback acts on the application object and the registries.
class ZTTranslatorClient : public QObject
{
    Q_OBJECT
public:
    explicit ZTTranslatorClient(QObject* parent = nullptr);

    // Start-up and session.
    Q_INVOKABLE void init(const QVariant& fameTable, const QVariant& version, const QVariant& presentPrices, const QVariant& pageUrl, const QVariant& queenId, const QVariant& kingId, const QVariant& moderators, const QVariant& effects, const QVariant& serverTime, const QVariant& settings);
    Q_INVOKABLE void logIn(const QVariant& user, const QVariant& second, const QVariant& superadmin, const QVariant& compUid);
    Q_INVOKABLE void onLogIn(const QVariant& code);
    Q_INVOKABLE void updateInitData(const QVariant& queenId, const QVariant& kingId, const QVariant& moderators);
    Q_INVOKABLE void close();
    Q_INVOKABLE void noSeats();
    Q_INVOKABLE void banClient();
    Q_INVOKABLE void blockClient();
    Q_INVOKABLE void setPenalty(const QVariant& info);
    Q_INVOKABLE void onRedirectURL(const QVariant& url);
    Q_INVOKABLE void closePWWindow(const QVariant& info);

    // Users, presence and money.
    Q_INVOKABLE void updateUser(const QVariant& user);
    Q_INVOKABLE void onChangeUserInfo(const QVariant& userId);
    Q_INVOKABLE void onChangeNick(const QVariant& userId, const QVariant& nick);
    Q_INVOKABLE void setOnline(const QVariant& userId, const QVariant& online);
    Q_INVOKABLE void off(const QVariant& userId);
    Q_INVOKABLE void onlineUpdate(const QVariant& cameOnline, const QVariant& wentOffline);
    Q_INVOKABLE void onSetInvis(const QVariant& userId, const QVariant& invisible);
    Q_INVOKABLE void SetSexAndPhoto(const QVariant& a, const QVariant& b);
    Q_INVOKABLE void becamePro(const QVariant& userId);
    Q_INVOKABLE void addDescr(const QVariant& userId, const QVariant& descr);
    Q_INVOKABLE void setStars(const QVariant& userId, const QVariant& stars);
    Q_INVOKABLE void updateMoney(const QVariant& money);
    Q_INVOKABLE void updateMoneyAndFame(const QVariant& money, const QVariant& fame);
    Q_INVOKABLE void acceptOffer(const QVariant& value);
    Q_INVOKABLE QVariant onBWCheck(const QVariantList& args);
    Q_INVOKABLE void onBWDone(const QVariantList& args);
    Q_INVOKABLE void onMetaData(const QVariant& info);
    Q_INVOKABLE void onCuePoint(const QVariant& info);

    // Chat.
    Q_INVOKABLE void addMessage(const QVariant& roomId, const QVariant& message);
    Q_INVOKABLE void removeMessage(const QVariant& roomId, const QVariant& messageId, const QVariant& removerId);
    Q_INVOKABLE void editMes(const QVariant& messageId, const QVariant& text, const QVariant& roomId);
    Q_INVOKABLE void all(const QVariant& message);
    Q_INVOKABLE void remall(const QVariant& messageId);
    Q_INVOKABLE void clearChatHistory(const QVariant& roomId);
    Q_INVOKABLE void chatUserIn(const QVariant& roomId, const QVariant& user, const QVariant& count);
    Q_INVOKABLE void chatUserOut(const QVariant& roomId, const QVariant& userId, const QVariant& count);
    Q_INVOKABLE void addChatRoom(const QVariant& room, const QVariant& userIds);
    Q_INVOKABLE void removeChatRoom(const QVariant& roomId);
    Q_INVOKABLE void setDelayGeneral(const QVariant& seconds);
    Q_INVOKABLE void setDelayPrivate(const QVariant& seconds);
    Q_INVOKABLE void setStickers(const QVariant& data);
    Q_INVOKABLE void ShowNoStickers(const QVariant& info);

    // Driven by the features they concern; nothing to do here.
    Q_INVOKABLE void onPublishBroadcast(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onUnpublishBroadcast(const QVariant&) {}
    Q_INVOKABLE void cameraOff(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void promo(const QVariant&) {}
    Q_INVOKABLE void onAllowEnterRoom(const QVariant&) {}
    Q_INVOKABLE void onDisallowEnterRoom(const QVariant&) {}
    Q_INVOKABLE void onQuestSubCam(const QVariant&) {}
    Q_INVOKABLE void onMeQuestSubCam(const QVariant&) {}
    Q_INVOKABLE void onUnquestSubCam(const QVariant&) {}
    Q_INVOKABLE void onMeUnquestSubCam(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onAddMeInvite(const QVariant&) {}
    Q_INVOKABLE void onRemoveMeInvite(const QVariant&) {}
    Q_INVOKABLE void addPresent(const QVariant&) {}
    Q_INVOKABLE void appendPresent(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void unAppendPresent(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void sellPresent(const QVariant&) {}
    Q_INVOKABLE void onMakeEffect(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void startEffect(const QVariant&) {}
    Q_INVOKABLE void endEffect(const QVariant&) {}
    Q_INVOKABLE void addPet(const QVariant&) {}
    Q_INVOKABLE void appendPet(const QVariant&) {}
    Q_INVOKABLE void onUpdatePet(const QVariant&) {}
    Q_INVOKABLE void unAppendPet(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void removePet(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onFeedPet(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void petBeaten(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void createLegion(const QVariant&) {}
    Q_INVOKABLE void removeLegion(const QVariant&) {}
    Q_INVOKABLE void inLegion(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void outLegion(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void sendLegionInvite(const QVariant&) {}
    Q_INVOKABLE void cancelLegionInvite(const QVariant&) {}
    Q_INVOKABLE void updateLegionText(const QVariant&) {}
    Q_INVOKABLE void onChangeTitleLegion(const QVariant&) {}
    Q_INVOKABLE void onChangeEmblemaLegion(const QVariant&) {}
    Q_INVOKABLE void updateLegionMoney(const QVariant&) {}
    Q_INVOKABLE void updateLegionStats(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void clearStats() {}
    Q_INVOKABLE void onAddQueenStake(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onRemoveQueenCandidate(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onQueenWin(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void weeklyTopResults(const QVariant&) {}
    Q_INVOKABLE void achieveReward(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void roundStart(const QVariant&) {}
    Q_INVOKABLE void roundMoney(const QVariant&) {}
    Q_INVOKABLE void onStartGame(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void updateGame(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onRemoveGame(const QVariant&) {}
    Q_INVOKABLE void onBuyGame(const QVariant&) {}
    Q_INVOKABLE void updateCityGame(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void RightCity(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void CityGameWinner(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void DublicateCity(const QVariant&) {}
    Q_INVOKABLE void noMoneyForCity(const QVariant&) {}
    Q_INVOKABLE void updateGamePeerIDFirst(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void updateGamePeerIDSecond(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onNesGamePlayersUpdate(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void requestGamepad(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onRequesNesGamepadCancel(const QVariant&) {}
    Q_INVOKABLE void onAllowGamepad(const QVariant&) {}
    Q_INVOKABLE void onDisallowGamepad(const QVariant&) {}
    Q_INVOKABLE void onNesGameKickOff(const QVariant&) {}
    Q_INVOKABLE void onAddModer(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onRemoveModer(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onBanUser(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void updateBanTime(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void unban(const QVariant&) {}
    Q_INVOKABLE void unbanUser(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void updateCameraBanTime(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onLockRoom(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void offerTVOrder(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void cancelTVOrder(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void acceptTVOrder(const QVariant&) {}
    Q_INVOKABLE void rejectTVOrder(const QVariant&) {}
    Q_INVOKABLE void addedTVOrder(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void newTipsReceive(const QVariant&) {}
    Q_INVOKABLE void onReceivedLetter(const QVariant&) {}
    Q_INVOKABLE void onAskFriendship(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onAddFan(const QVariant&) {}
    Q_INVOKABLE void onRemoveFan(const QVariant&) {}
    Q_INVOKABLE void removeFriend(const QVariant&) {}
    Q_INVOKABLE void addRec(const QVariant&) {}
    Q_INVOKABLE void appendRec(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void money_bought(const QVariant&) {}
    Q_INVOKABLE void onBuySecureCoins(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onEnablePro(const QVariant&, const QVariant&) {}

    // The launch parameter "broadcast_id" enters its room once per run.
    static bool broadcastIdUsed;
};
