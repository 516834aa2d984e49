#pragma once

// Which chat messages of a user (or of everybody) moderators removed: the first page of the
// message log's "remove_message" log, one row per removal ("removed": time, moderator,
// author, text), the last 30 of the page in the order read. `PopUpRemoveMessage` holds it;
// `PopUpLog` holds a user's account activity (PageLogMoney).

#include "app/layout/popup/ztpopup.h"
#include "ui/smarttext.h"
#include "utils/objectlistmodel.h"

#include <QMap>
#include <QPointer>
#include <QQmlEngine>

#include "user/ztuser.h"

class PageLogMoney;

class PageLogRemoveMessage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its popup")
    Q_PROPERTY(QAbstractItemModel* lines READ linesModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadingChanged)
public:
    static constexpr int SHOWN_LINES = 30;

    explicit PageLogRemoveMessage(QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user) { m_user = user; }
    // "remove_message" without a user: the log of every removal.
    QString logId() const;
    ObjectListModel<SmartText>* lines() { return &m_lines; }
    QAbstractItemModel* linesModel() { return &m_lines; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }

    Q_INVOKABLE void start();
    void onGetLog(const QStringList& lines);
    QList<SmartText*> buildRows(const QStringList& lines, const QMap<QString, ZTUser*>& users);

signals:
    void loadingChanged();

private:
    QPointer<ZTUser> m_user;
    ObjectListModel<SmartText> m_lines{ObjectListModelBase::OwnsItems};
    bool m_loading = true;
    bool m_started = false;
    QString m_error;
};

class PopUpRemoveMessage : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the moderator menu")
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/Tools/PopUpRemoveMessage.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(PageLogRemoveMessage* page READ page CONSTANT)
public:
    explicit PopUpRemoveMessage(QObject* parent = nullptr);
    QObject* userObject() const { return m_page->user(); }
    void setUserObject(QObject* user);
    PageLogRemoveMessage* page() const { return m_page; }

signals:
    void userChanged();

private:
    PageLogRemoveMessage* m_page;
};

class PopUpLog : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the moderator menu")
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/Tools/PopUpLog.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(QObject* page READ pageObject NOTIFY userChanged)
public:
    explicit PopUpLog(QObject* parent = nullptr);
    QObject* userObject() const { return m_user.data(); }
    void setUserObject(QObject* user);
    QObject* pageObject() const;
    PageLogMoney* page() const { return m_page; }

signals:
    void userChanged();

private:
    QPointer<ZTUser> m_user;
    PageLogMoney* m_page = nullptr;
};
