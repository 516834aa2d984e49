/*
 * Turns preview bytes into a picture and a click into a room change. Bytes come in through
 * setPreview, either from QML or as the answer to the request made in componentComplete, and are
 * decoded asynchronously into m_picture. m_asked holds the user's id while that request is open.
 */
#include "layout/display/cameraprev.h"

#include "layout/display/ztdisplayboxes.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "layout/display/prevloader.h"
#include "platform/picture/picturedecoder.h"

CameraPrev::CameraPrev(QObject* parent)
    : QObject(parent)
    , m_picture(new StillPicture(this))
{}

CameraPrev::~CameraPrev()
{
    // The request is withdrawn under the id it was made with, because m_user may have changed or
    // gone since.
    AppContext* app = AppContext::get();
    if (app && app->prevLoader && !m_asked.isEmpty())
        app->prevLoader->stopLoadPrev(m_asked, this);
}

void CameraPrev::setPreview(const QByteArray& bytes)
{
    if (m_preview == bytes && !bytes.isEmpty())
        return;
    m_preview = bytes;
    // Ties a decode to its bytes: if decode 1 finishes after decode 2 has started, its serial no
    // longer matches and its picture is dropped. Empty bytes advance the serial too.
    const quint64 serial = ++m_decodeSerial;
    if (bytes.isEmpty())
        m_picture->setPicture(QImage());
    else
        picture::decodeAsync(bytes, picture::Limits::preview(), this, [this, serial](const QImage& img) {
            if (serial == m_decodeSerial)
                m_picture->setPicture(img);
        });
    emit previewChanged();
}

void CameraPrev::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void CameraPrev::setAutoLoad(bool on)
{
    if (m_autoLoad == on)
        return;
    m_autoLoad = on;
    emit autoLoadChanged();
}

void CameraPrev::componentComplete()
{
    AppContext* app = AppContext::get();
    if (!m_autoLoad || !m_preview.isEmpty() || !m_user || m_user->id().isEmpty() || !app || !app->prevLoader)
        return;
    m_asked = m_user->id();
    app->prevLoader->loadPrev(m_asked, this, [this](const QByteArray& bytes) {
        m_asked.clear();
        setPreview(bytes);
    });
}

void CameraPrev::setHovered(bool over)
{
    const QString s = over ? QStringLiteral("over") : QStringLiteral("normal");
    if (s == m_state)
        return;
    m_state = s;
    emit currentStateChanged();
}

void CameraPrev::click()
{
    AppContext* app = AppContext::get();
    if (app && app->popuper)
        app->popuper->hide();
    if (m_user && !m_user->id().isEmpty())
        RoomNavigator::play(m_user->id());
}
