#pragma once

// A user's private messages from the message log ("privs"), page by page: one row per
// line (the time, then the message from its sender to its addressee), newest first within
// a page, the more row while the service gives a further cursor, which stays as the divider
// of the page below it. Clearing costs coins and empties the list only when the server took
// it; copying puts every row's text on the clipboard.
//
//   auto* page = new PagePrivs(popup);
//   page->setUser(me);
//   page->start();
//
// A refused signature or a failed page ends the wait: the list shows its error.

#include "ui/pagedlistmodel.h"
#include "ui/smarttext.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "user/ztuser.h"

class PagePrivs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its host")
    Q_PROPERTY(ZTUser* user READ user NOTIFY userChanged)
    Q_PROPERTY(PagedListModel* allMessages READ allMessages CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    static constexpr int CLEAR_PRICE = 400;
    static constexpr int COPY_LAYOUT_WIDTH = 600;

    explicit PagePrivs(QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    PagedListModel* allMessages() const { return m_rows; }
    QString errorText() const { return m_error; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void loadPrivs();
    void onGetPrivs(const QStringList& lines, const QString& cursor);
    // The rows of a page's lines with the users the directory gave, newest first.
    QList<SmartText*> buildRows(const QStringList& lines, const QMap<QString, ZTUser*>& users);

    // The clear button: asks, then "clearPrivs".
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE QString copyText() const;
    Q_INVOKABLE void copyAll() const;

signals:
    void userChanged();
    void errorTextChanged();

private:
    void fetch(const QString& cursor);

    QPointer<ZTUser> m_user;
    PagedListModel* m_rows;
    QString m_error;
    int m_asked = 0;
};
