#pragma once

#include "layout/display/displayboxlive.h"
#include "user/ztuser.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// A clickable camera thumbnail of a user: his preview picture as the chat server gives it
// (`prevLoader` of the application), "over" while hovered; a click closes the shown popup
// and enters his room. Made in QML (the view CameraPrevView); once made with `autoLoad` and
// no `preview`, it asks for the user's preview and keeps the answer, none included.
class CameraPrev : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QByteArray preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(bool autoLoad READ autoLoad WRITE setAutoLoad NOTIFY autoLoadChanged)
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(media::VideoFrameSource* picture READ picture CONSTANT)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY previewChanged)
public:
    explicit CameraPrev(QObject* parent = nullptr);
    ~CameraPrev() override;

    QByteArray preview() const { return m_preview; }
    void setPreview(const QByteArray& bytes);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    bool autoLoad() const { return m_autoLoad; }
    void setAutoLoad(bool on);
    QString currentState() const { return m_state; }
    media::VideoFrameSource* picture() const { return m_picture; }
    bool hasPicture() const { return m_picture->videoHeight() > 0; }

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void setHovered(bool over);
    Q_INVOKABLE void click();

signals:
    void previewChanged();
    void userChanged();
    void autoLoadChanged();
    void currentStateChanged();

private:
    QByteArray m_preview;
    quint64 m_decodeSerial = 0;
    QPointer<ZTUser> m_user;
    bool m_autoLoad = true;
    QString m_state = QStringLiteral("normal");
    StillPicture* m_picture;
    QString m_asked;
};
