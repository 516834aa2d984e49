#pragma once

// The complaint form, posted to the complaints service with a JPEG of what the complaint is
// about. Two forms by what the caller sets: the user form (`badUser` and `complainBitmap`:
// nine subjects) and the message form (`message`: five subjects, and a picture of the
// current room's chat drawn off screen with the message and its author's lines marked and
// whispers not involving the author left out). The fines link opens the platform site's
// fines page for the user complained about.
//
//   auto* form = new PopUpComplaint(popuper);
//   form->setProperty("message", QVariant::fromValue<QObject*>(line));
//   popuper->show(form);
//   form->sendMessage();            // hides only when the service took it
//
// The access token (setting complaints/token, no built-in value) goes in "Auth-Token" only
// over https or to loopback; the session goes in the session header. When the service takes
// the post, "complaint_accept" shows and `complaintSended()` tells the caller, whose
// follow-ups (hiding the user, deleting a letter) run then; a failed post says so, keeps the
// form open and may be sent again.

#include "app/layout/popup/ztpopup.h"
#include "utils/hooktable.h"

#include <QImage>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <functional>

class ChatRoom;
class ZTChatMessage;
class ZTUser;

class PopUpComplaint : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by class name")
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/Tools/PopUpComplaint.qml")
    Q_PROPERTY(QObject* badUser READ badUserObject WRITE setBadUserObject NOTIFY fieldsSet)
    Q_PROPERTY(QImage complainBitmap READ complainBitmap WRITE setComplainBitmap NOTIFY fieldsSet)
    Q_PROPERTY(bool isVideo READ isVideo WRITE setIsVideo NOTIFY fieldsSet)
    Q_PROPERTY(QObject* message READ messageObject WRITE setMessageObject NOTIFY fieldsSet)
    Q_PROPERTY(QString noteArea READ noteArea WRITE setNoteArea NOTIFY noteAreaChanged)
    Q_PROPERTY(int subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(bool messageForm READ messageForm NOTIFY fieldsSet)
    Q_PROPERTY(QStringList subjectLabels READ subjectLabels NOTIFY fieldsSet)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY sendingChanged)
    Q_PROPERTY(QObject* targetUser READ targetUserObject NOTIFY fieldsSet)
public:
    // The post, made by the composition root: `done(true)` when the service took it.
    struct Services
    {
        std::function<void(const QNetworkRequest& request, const QByteArray& body, std::function<void(bool ok)> done)> post;

        ZT_HOOK_TABLE(Services, post)
    };
    static Services& services();
    static void resetServices();

    static constexpr int JPEG_QUALITY = 80;
    static constexpr int USER_SUBJECTS = 9;
    static constexpr int MESSAGE_SUBJECTS = 5;
    static constexpr int MARKED_WIDTH = 460; // the chat's width the picture is drawn at
    static constexpr int MAX_PICTURE_HEIGHT = 8000;
    static constexpr QRgb TARGET_ROW = 0xFFF000;
    static constexpr QRgb AUTHOR_ROW = 0xFFFF00;
    static constexpr double AUTHOR_ROW_OPACITY = 0.3;
    static QStringList subjectCodes();

    explicit PopUpComplaint(QObject* parent = nullptr);

    QObject* badUserObject() const;
    void setBadUserObject(QObject* user);
    QImage complainBitmap() const { return m_bitmap; }
    void setComplainBitmap(const QImage& image);
    bool isVideo() const { return m_isVideo; }
    void setIsVideo(bool on);
    QObject* messageObject() const;
    void setMessageObject(QObject* message);
    QString noteArea() const { return m_note; }
    void setNoteArea(const QString& note);
    int subject() const { return m_subject; }
    void setSubject(int index);
    bool messageForm() const;
    QStringList subjectLabels() const;
    bool sending() const { return m_sending; }
    QString errorText() const { return m_error; }
    // The user complained about: `badUser`, or the message's sender.
    ZTUser* targetUser() const;
    QObject* targetUserObject() const;

    // The subject code sent: among the nine for the user form, the first five for the other.
    QString subjectCode() const;
    QUrl finesUrl() const;
    // The body's parts, in the service's order, with the picture's bytes.
    QByteArray body(const QString& boundary, const QByteArray& jpeg) const;
    QNetworkRequest request(const QString& boundary) const;

    // The room's chat, drawn off screen at `width` on white: whispers that do not involve
    // the author left out (blank space), the message's row in TARGET_ROW, the author's other
    // rows in AUTHOR_ROW at 30 %. The room's own lines are not touched.
    static QImage markedChat(const ChatRoom* room, const ZTChatMessage* message, int width = MARKED_WIDTH);
    static QByteArray jpeg(const QImage& image);

    Q_INVOKABLE void sendUser();
    Q_INVOKABLE void sendMessage();
    Q_INVOKABLE void openFines();

signals:
    void fieldsSet();
    void noteAreaChanged();
    void subjectChanged();
    void sendingChanged();
    // The service took the complaint: the caller's follow-ups run now.
    void complaintSended();

private:
    void post(const QImage& picture);

    QPointer<ZTUser> m_badUser;
    QImage m_bitmap;
    bool m_isVideo = false;
    QPointer<ZTChatMessage> m_message;
    QString m_note;
    int m_subject = 0;
    bool m_sending = false;
    QString m_error;
};
