#pragma once

// A client with fake chat, directory and video links (as the display tests have them), logged
// in as user 1, with the broadcast kinds' hooks recording what they are asked: popups of other
// subsystems by class and parent, the guest-camera wait popup, the copied texts and the
// previews handed to the uploader.

#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "platform/bridge/pagebridge.h"
#include "unit/display/displayfixture.h"
#include "utils/functionutils.h"

// A host page that records the calls made to it.
class RecordingBridge : public PageBridge
{
public:
    struct Call
    {
        QString function;
        QVariantList args;
    };
    bool isAvailable() const override { return true; }
    bool call(const QString& function, const QVariantList& args, Answer) override
    {
        calls.append({function, args});
        return true;
    }
    QList<Call> calls;
};

struct KindsFixture : DisplayFixture
{
    struct Wait
    {
        QPointer<Broadcast> broadcast;
        KindHooks::StartPublish start;
    };
    QList<Wait> waits;
    QStringList opened;
    QList<QPointer<Broadcast>> openedParents;
    QStringList copied;
    QList<QImage> previews;
    bool recordAllow = true;
    QString storedKey;
    bool keyStoreWorks = true;

    void setUpKinds()
    {
        waits.clear();
        opened.clear();
        openedParents.clear();
        copied.clear();
        previews.clear();
        recordAllow = true;
        storedKey.clear();
        keyStoreWorks = true;
        setUpDisplay();
        logInAs(uid(1));
        KindHooks& k = KindHooks::get();
        k.waitForRoomOwner = [this](Broadcast* b, KindHooks::StartPublish start) {
            waits.append({b, std::move(start)});
        };
        k.openPopup = [this](const QString& className, Broadcast* parent) {
            opened << className;
            openedParents << parent;
            return true;
        };
        k.hasPopup = [](const QString&) { return true; };
        k.copyText = [this](const QString& text) { copied << text; };
        k.updateGDPreview = [this](const QImage& picture) { previews << picture; };
        k.isRecordAllow = [this] { return recordAllow; };
        k.setRecordAllow = [this](bool on) { recordAllow = on; };
        k.streamKey = [this] { return storedKey; };
        k.setStreamKey = [this](const QString& key) {
            if (keyStoreWorks)
                storedKey = key;
        };
        chat->calls.clear();
    }

    void tearDownKinds()
    {
        PageBridge::setInstance(nullptr);
        tearDownDisplay();
    }

    void enterRoom(int owner)
    {
        RoomNavigator::setCurrentRoomId(uid(owner));
        area()->setRoomId(uid(owner));
        FunctionUtils::update();
    }

    ZTPopup* shown() const { return zt->popuper->currentPopup(); }
    template<class T>
    T* shownAs() const
    {
        return qobject_cast<T*>(shown());
    }
    // The arguments of the last "publishBroadcast" sent, and its responder.
    QVariantList lastPublish() const
    {
        const auto calls = chatCalls("publishBroadcast");
        return calls.isEmpty() ? QVariantList{} : calls.last().args;
    }
    void answerLastPublish(const QVariant& reply)
    {
        const auto calls = chatCalls("publishBroadcast");
        if (!calls.isEmpty() && calls.last().onResult)
            calls.last().onResult(reply);
    }
};
