#pragma once

#include "layout/display/displaybox.h"
#include "layout/display/ztdisplayboxes.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The base of the room boxes of the broadcast kinds (channels, studio, and the video and slide
// kinds built on it): the viewer's state, the buttons it offers, the per-frame step while on
// the stage, the viewer's preview request and a remove that runs once.
//
// States: "loading" (no broadcast, or no owner record), "my" (the user's own broadcast),
// "owner" (another user's broadcast in the user's own room) and "other". The state is worked
// out when the box initialises (its broadcast is set), when it goes on the stage, on every
// frame there and after each layout; a kind acts on a change in stateEntered().
//
// A kind overrides initialize() (once, when the broadcast is set), stateEntered(), release()
// (what remove() frees; remove() calls it once however often it runs) and onEnterFrame().
class KindBox : public DisplayBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(QStringList controls READ controls NOTIFY currentStateChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    static inline const QString LOADING = QStringLiteral("loading");
    static inline const QString MY = QStringLiteral("my");
    static inline const QString OWNER = QStringLiteral("owner");
    static inline const QString OTHER = QStringLiteral("other");

    explicit KindBox(QObject* parent = nullptr);
    ~KindBox() override;

    virtual QString stateFor() const;
    // The state for now; a change runs stateEntered.
    Q_INVOKABLE void checkState();
    // The buttons of the state, in their order: "cameraOff", "sound", "settings".
    virtual QStringList controls() const;
    // A clear line in place of the picture (a channel the tables lack, a stream that fails).
    QString notice() const { return m_notice; }

    void remove() final;
    bool isRemoved() const { return m_removed; }
    void onEnterFrame() override { checkState(); }

    // The broadcast's stream name read as a whole number (0 when it is not one).
    int channelId() const;
    bool isOwn() const;

    // Ends the broadcast: the box goes at once and the server is asked to remove it.
    Q_INVOKABLE virtual void onCameraOffClick();

signals:
    void noticeChanged();

protected:
    virtual void initialize() {}
    virtual void stateEntered(const QString& state) { Q_UNUSED(state) }
    virtual void release() {}
    void addedToStage() override;
    void removedFromStage() override;
    void setNotice(const QString& keyOrText, bool isKey = true);
    // The broadcast becomes the room's current one and the boxes are laid out again; with
    // onlyWhenOther, nothing happens while it is current already.
    void makeCurrent(bool onlyWhenOther);
    // A viewer's box asks for the broadcast's preview, so the shared picture cache has it;
    // the box refits once it arrives.
    void requestPreview();

private:
    void onBroadcastSet();

    QMetaObject::Connection m_frameTick;
    QString m_notice;
    bool m_initialized = false;
    bool m_removed = false;
};
