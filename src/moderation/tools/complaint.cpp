/*
 * Collects a complaint about a user or a chat message and posts it as a multipart form with a
 * JPEG. Setting a user or a message decides the form: messageForm chooses the range of subjects
 * and targetUser the accused. sendUser uses the picture it was given, while sendMessage draws the
 * current chat with markedChat; both end in post, which builds the body and the request and hands
 * them to services().post. The reply closes the popup on success or leaves it open with an error.
 */
#include "moderation/tools/complaint.h"

#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "moderation/smarttextactions.h"
#include "social/socialhooks.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QBuffer>
#include <QHostAddress>
#include <QPainter>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {
PopUpComplaint::Services defaultServices()
{
    PopUpComplaint::Services s;
    // Reports failure at once, so a popup without an installed service shows the error and does
    // not wait.
    s.post = [](const QNetworkRequest&, const QByteArray&, std::function<void(bool)> done) {
        if (done)
            done(false);
    };
    return s;
}

constexpr int kRowX = 8; // a row's text starts here; its background 6 px left of it
constexpr int kRowPadding = 4;

// Two users with empty ids do not count as the same, and a missing author matches no row.
bool sameUser(const ZTUser* a, const ZTUser* b) { return a && b && !a->id().isEmpty() && a->id() == b->id(); }

// The token is a secret: only over https or to loopback.
bool maySendToken(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return QHostAddress(url.host()).isLoopback() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}
} // namespace

PopUpComplaint::Services& PopUpComplaint::services()
{
    static Services s = defaultServices();
    return s;
}

void PopUpComplaint::resetServices() { services() = defaultServices(); }

ZT_STATIC_RESET(PopUpComplaint::resetServices)
ZT_REGISTER_HOOK_TABLE(PopUpComplaint::Services, PopUpComplaint::services(), defaultServices())

QStringList PopUpComplaint::subjectCodes()
{
    // The order is shared with subjectLabels: the index chosen there is looked up here, and each
    // form offers a leading part of the list.
    return {QStringLiteral("spam"),     QStringLiteral("strong"),  QStringLiteral("threat"),
            QStringLiteral("private"),  QStringLiteral("other"),   QStringLiteral("porno"),
            QStringLiteral("children"), QStringLiteral("suicide"), QStringLiteral("drugs")};
}

PopUpComplaint::PopUpComplaint(QObject* parent)
    : ZTPopup(parent)
{}

QObject* PopUpComplaint::badUserObject() const { return m_badUser.data(); }
void PopUpComplaint::setBadUserObject(QObject* user)
{
    m_badUser = qobject_cast<ZTUser*>(user);
    emit fieldsSet();
}
void PopUpComplaint::setComplainBitmap(const QImage& image)
{
    m_bitmap = image;
    emit fieldsSet();
}
void PopUpComplaint::setIsVideo(bool on)
{
    m_isVideo = on;
    emit fieldsSet();
}
QObject* PopUpComplaint::messageObject() const { return m_message.data(); }
void PopUpComplaint::setMessageObject(QObject* message)
{
    m_message = qobject_cast<ZTChatMessage*>(message);
    // The message can change the form and with it the number of subjects, so the chosen index is
    // bounded again.
    setSubject(m_subject);
    emit fieldsSet();
}
void PopUpComplaint::setNoteArea(const QString& note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit noteAreaChanged();
}
void PopUpComplaint::setSubject(int index)
{
    const int count = messageForm() ? MESSAGE_SUBJECTS : USER_SUBJECTS;
    const int s = qBound(0, index, count - 1);
    if (s == m_subject)
        return;
    m_subject = s;
    emit subjectChanged();
}

// When both are set the user wins, here as in targetUser.
bool PopUpComplaint::messageForm() const { return m_message && !m_badUser; }

QStringList PopUpComplaint::subjectLabels() const
{
    // In the order of subjectCodes().
    QStringList out{Str::getBase(QStringLiteral("complaint_subject_spam")),
                    Str::getBase(QStringLiteral("complaint_subject_strong")),
                    Str::getBase(QStringLiteral("complaint_subject_threat")),
                    Str::getBase(QStringLiteral("complaint_subject_private")),
                    Str::getBase(QStringLiteral("complaint_subject_other")),
                    Str::getBase(QStringLiteral("complaint_subject_porno")),
                    Str::getBase(QStringLiteral("complaint_subject_children")),
                    Str::getBase(QStringLiteral("complaint_subject_suicide")),
                    Str::getBase(QStringLiteral("complaint_subject_drugs"))};
    return out.mid(0, messageForm() ? MESSAGE_SUBJECTS : USER_SUBJECTS);
}

ZTUser* PopUpComplaint::targetUser() const
{
    if (m_badUser)
        return m_badUser;
    return m_message ? m_message->sender() : nullptr;
}
QObject* PopUpComplaint::targetUserObject() const { return targetUser(); }

QString PopUpComplaint::subjectCode() const
{
    const int count = messageForm() ? MESSAGE_SUBJECTS : USER_SUBJECTS;
    // Bounded again here, because setBadUserObject can change the form without touching m_subject.
    return subjectCodes().at(qBound(0, m_subject, count - 1));
}

QUrl PopUpComplaint::finesUrl() const
{
    QUrl url(PreloaderConfig::ZELVARA_SITE_URL() + QStringLiteral("administration/fines"));
    ZTUser* u = targetUser();
    QUrlQuery q;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, which form decoding reads
    // as a space; a+b goes out as a%2Bb.
    q.addQueryItem(QStringLiteral("userid"), QString::fromLatin1(QUrl::toPercentEncoding(u ? u->id() : QString())));
    url.setQuery(q);
    url.setFragment(QStringLiteral("fines-add"));
    return url;
}

QByteArray PopUpComplaint::body(const QString& boundary, const QByteArray& jpegBytes) const
{
    AppContext* app = AppContext::get();
    const ZTUser* me = app ? app->me : nullptr;
    const ZTUser* to = targetUser();
    const QString ownId = me ? me->id() : QString();
    // Missing users give empty fields, so the form has the same parts in each case. The picture is
    // named after the own id.
    return Multipart::build(boundary,
                            {{QStringLiteral("from_user"), me ? me->nick() : QString()},
                             {QStringLiteral("from_user_id"), ownId},
                             {QStringLiteral("to_user"), to ? to->nick() : QString()},
                             {QStringLiteral("to_user_id"), to ? to->id() : QString()},
                             {QStringLiteral("subject"), subjectCode()},
                             {QStringLiteral("note"), m_note}},
                            {{QStringLiteral("image"), jpegBytes, QStringLiteral("image/jpeg"),
                              ownId + QStringLiteral(".jpg")}});
}

QNetworkRequest PopUpComplaint::request(const QString& boundary) const
{
    const QUrl url(AppSettings::get().complaintsBase + QStringLiteral("api/complaints/"));
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=") + boundary);
    const QString token = AppSettings::get().complaintsToken;
    if (!token.isEmpty() && maySendToken(url))
        req.setRawHeader(QByteArrayLiteral("Auth-Token"), token.toUtf8());
    AppContext* app = AppContext::get();
    const QString sid = app && app->config ? app->config->sessionId() : QString();
    // The session id follows its own rule, separate from the token's; either header can be left
    // out alone.
    if (!sid.isEmpty() && JSONAPI::maySendSession(url))
        req.setRawHeader(JSONAPI::SESSION_HEADER, sid.toUtf8());
    return req;
}

// Draws the room's lines as a picture with the reported message marked. A first pass measures the
// rows, since the image needs its height before painting; the second lays them out again and
// draws.
QImage PopUpComplaint::markedChat(const ChatRoom* room, const ZTChatMessage* message, int width)
{
    struct Row
    {
        MessageRender* line;
        int height;
        QRgb fill;
        double opacity;
        bool hidden;
    };
    QList<Row> rows;
    int total = 0;
    const ZTUser* author = message ? message->sender() : nullptr;
    // A width of 400 leaves 384 for text; the floor of 40 applies below a width of 56.
    const int textWidth = qMax(40, width - kRowX - 8);
    if (room) {
        for (MessageRender* line : room->lines()) {
            if (!line || line->kind() != MessageRender::LINE)
                continue;
            // Opacity 0 means no background, which is what rows of other people keep.
            Row r{line, 0, 0, 0, false};
            const ZTChatMessage* m = line->message();
            if (m) {
                // The addressee counts too, so both sides of the author's conversations are
                // tinted.
                const bool involvesAuthor = sameUser(m->sender(), author) || sameUser(m->addressee(), author);
                // Private lines between other people are not drawn, but they keep their height and
                // leave a blank band in the picture.
                if (m->isPriv && !involvesAuthor)
                    r.hidden = true;
                else if (m == message)
                    r = {line, 0, TARGET_ROW, 1.0, false};
                else if (involvesAuthor)
                    r = {line, 0, AUTHOR_ROW, AUTHOR_ROW_OPACITY, false};
            }
            SmartTextLayout layout;
            line->layoutInto(layout, textWidth, false);
            // Padding above and below: a text 20 px high makes a row of 28.
            r.height = layout.height + 2 * kRowPadding;
            // Checked before adding, so the rows stay within the limit and none is cut through.
            if (total + r.height > MAX_PICTURE_HEIGHT)
                break;
            total += r.height;
            rows.append(r);
        }
    }
    // An image of height 0 would be null and could not be painted on, so an empty room gives one
    // white line of pixels.
    QImage out(width, qMax(1, total), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    int y = 0;
    for (const Row& r : rows) {
        if (!r.hidden) {
            if (r.opacity > 0) {
                QColor fill = QColor::fromRgb(r.fill);
                fill.setAlphaF(r.opacity);
                p.fillRect(QRect(kRowX - 6, y, width - (kRowX - 6), r.height), fill);
            }
            SmartTextLayout layout;
            // Uses the same textWidth as the measuring pass; another width could wrap differently
            // and overrun the row heights.
            r.line->layoutInto(layout, textWidth, true);
            for (int i = 0; i < layout.text.lineCount(); ++i)
                layout.text.lineAt(i).draw(&p, QPointF(kRowX, y + kRowPadding));
        }
        y += r.height;
    }
    p.end();
    return out;
}

QByteArray PopUpComplaint::jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the picture is brought to RGB32 first.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", JPEG_QUALITY);
    return bytes;
}

void PopUpComplaint::sendUser()
{
    // m_sending blocks a second click until the reply arrives.
    if (m_sending || !m_badUser || m_bitmap.isNull())
        return;
    post(m_bitmap);
}

void PopUpComplaint::sendMessage()
{
    if (m_sending || !m_message)
        return;
    post(markedChat(ZTChat::currentRoom(), m_message));
}

void PopUpComplaint::post(const QImage& picture)
{
    const QByteArray bytes = jpeg(picture);
    QString boundary;
    QByteArray content;
    // A boundary that the parts do not contain, so no note can end a part early.
    do {
        boundary = QString::number(QRandomGenerator::global()->generate64(), 16)
                   + QString::number(QRandomGenerator::global()->generate64(), 16);
        // Built anew in each round, since the boundary is part of the content.
        content = body(boundary, bytes);
    } while (m_note.contains(boundary) || bytes.contains(boundary.toLatin1()));
    // Set before the call below, because a service may answer at once, as the default one does;
    // set afterwards it would stay true and block further attempts.
    m_sending = true;
    m_error.clear();
    emit sendingChanged();
    // The popup can be destroyed while the request runs; a failure is then told in a system popup.
    QPointer<PopUpComplaint> self(this);
    services().post(request(boundary), content, [self](bool ok) {
        if (!ok) {
            if (self) {
                self->m_sending = false;
                self->m_error = Str::getBase(QStringLiteral("complaint_failed"));
                emit self->sendingChanged();
            } else {
                SharedPopups::system(QStringLiteral("complaint_failed"));
            }
            return;
        }
        if (self) {
            emit self->complaintSended();
            self->m_sending = false;
            emit self->sendingChanged();
            self->hide();
        }
        // Shown whether or not the popup still exists.
        SharedPopups::system(QStringLiteral("complaint_accept"));
    });
}

void PopUpComplaint::openFines()
{
    // The address is built from configuration, so it opens only if mayOpen accepts it.
    const QUrl url = finesUrl();
    if (!ModerLinks::mayOpen(url))
        return;
    if (const auto& open = SocialHooks::get().openUrl)
        open(url);
}
