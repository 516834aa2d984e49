#pragma once

// One user's account history from the message log (type "logs"), page by page: one rich-text
// row per event (time, recommendation, coin and fame figures with their changes, and what
// happened, with user names and present pictures), a divider above every page after the
// first, and the more row while the service gives a further cursor.
//
//   auto* page = new PageLogMoney(popup);
//   page->setUser(me);  page->setTitle(...);
//   page->start();                    // the first page; `rows` is "loading" until it comes
//   page->copyText();                 // every row's text, CR LF after each
//
// A page's rows are built once the user directory has answered twice for the page's user
// tokens (a record still incomplete after the first batch gets one more), and are appended in
// one step. A refused signature or a failed page ends the wait: the list shows its error.

#include "ui/pagedlistmodel.h"
#include "ui/smarttext.h"
#include "utils/hooktable.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>

#include "user/ztuser.h"

class PageLogMoney : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageLogMoneyLogic)
    QML_UNCREATABLE("made by its host")
    Q_PROPERTY(ZTUser* user READ user NOTIFY userChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(PagedListModel* allMessages READ allMessages CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    // What the page asks of features it cannot see; the composition root installs it.
    struct Services
    {
        // The small chat picture of a present or flag kind; invalid for an unknown kind.
        std::function<SmartPicture(const QString& kind)> presentIcon;

        ZT_HOOK_TABLE(Services, presentIcon)
    };
    static Services& services();
    static void resetServices();

    static constexpr int COPY_LAYOUT_WIDTH = 600;
    static inline const QString LOG_TYPE = QStringLiteral("logs");
    static inline const QString ICON_REC = QStringLiteral("\ue82c");
    static inline const QString ICON_COIN = QStringLiteral("\ue823");
    static inline const QString ICON_FAME = QStringLiteral("\ue80f");

    explicit PageLogMoney(QObject* parent = nullptr);

    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    PagedListModel* allMessages() const { return m_rows; }
    QString errorText() const { return m_error; }
    int loadPages() const { return m_rows->loadPages(); }
    QString nextCursor() const { return m_rows->nextCursor(); }
    const QHash<QString, QString>& replacer() const { return m_replacer; }

    // The first page; once.
    Q_INVOKABLE void start();
    // The next page (the more row's click).
    Q_INVOKABLE void loadHistory();
    // A page's lines have come (the log reader's answer).
    void onGetLog(const QStringList& lines, const QString& cursor);
    // The rows of lines with the users at hand (those the directory gave).
    QList<SmartText*> buildRows(const QStringList& lines, const QMap<QString, ZTUser*>& users);
    QString decodeActions(const QString& run) const;

    // Every row's plain text followed by CR LF; dividers and the more row are left out.
    Q_INVOKABLE QString copyText() const;
    // The copy button: copyText to the clipboard.
    Q_INVOKABLE void copyAll() const;

signals:
    void userChanged();
    void titleChanged();
    void errorTextChanged();

private:
    void fetch(const QString& cursor);
    void addFigure(SmartText* row, const QString& icon, int size, const QString& figure, qint64 change, bool blankFirst);

    QPointer<ZTUser> m_user;
    QString m_title;
    QString m_error;
    PagedListModel* m_rows;
    QHash<QString, QString> m_replacer;
    int m_asked = 0; // counts requests, so only the latest one's answer is taken
};
