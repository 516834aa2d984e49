#pragma once

// A user's links to six outside social networks and one free web link, the row of buttons
// that opens them, and the own profile's page that edits them.
//
//   SocialLinks* links = SocialLinks::GetLinks(userId);   // cached; loads once per run
//   SocialLinks::AddLinks(userId, directoryLinks);        // a directory record replaces it
//   SocialLinks::normalize("vk_link", "https://m.vk.com/id1?x") == "https://vk.com/id1"
//
// Network links are kept normalised over a fixed table of hosts, so what opens is always that
// network's own address; the free link is kept as typed and percent-encoded only to open it,
// so saving it again never changes it. The cache is reset with the other registries.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class ZTUser;

class SocialLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("from the cache: SocialLinks::GetLinks")
    Q_PROPERTY(QString vk_link READ vk_link NOTIFY linksChanged)
    Q_PROPERTY(QString ok_link READ ok_link NOTIFY linksChanged)
    Q_PROPERTY(QString fb_link READ fb_link NOTIFY linksChanged)
    Q_PROPERTY(QString tw_link READ tw_link NOTIFY linksChanged)
    Q_PROPERTY(QString yt_link READ yt_link NOTIFY linksChanged)
    Q_PROPERTY(QString mm_link READ mm_link NOTIFY linksChanged)
    Q_PROPERTY(QString any_link READ any_link NOTIFY linksChanged)
public:
    static constexpr int MAX_PATH = 200;
    // The seven keys, in the order the buttons show them.
    static const QStringList& fields();

    explicit SocialLinks(QObject* parent = nullptr);

    // The cached record of the user; a new empty one is cached and loaded with
    // "get_social_links". A failed load is asked again the next time the record is wanted.
    static SocialLinks* GetLinks(const QString& userId);
    // A new record from a parsed links object, made the cache entry of the user.
    static void AddLinks(const QString& userId, const QVariantMap& links);
    static void reset();

    // The stored form of a network's text: the scheme, the host and at most 200 characters of
    // path after it; empty when the text names no page on that network. The free link is
    // taken as it is (trimmed of nothing).
    static QString normalize(const QString& field, const QString& text);
    // The free link as it opens: every character outside RFC 2396's reserved and unreserved
    // ones and "#" as %-escapes of its UTF-8 bytes.
    static QString encodeAnyLink(const QString& text);

    QString value(const QString& field) const { return m_values.value(field); }
    // Sets every field from an object by the rules above (absent keys leave fields empty).
    void fill(const QVariantMap& links);
    // Sets the fields to texts as typed (the own edit page).
    void setTyped(const QVariantMap& texts);
    QVariantMap toMap() const;

    QString vk_link() const { return value(QStringLiteral("vk_link")); }
    QString ok_link() const { return value(QStringLiteral("ok_link")); }
    QString fb_link() const { return value(QStringLiteral("fb_link")); }
    QString tw_link() const { return value(QStringLiteral("tw_link")); }
    QString yt_link() const { return value(QStringLiteral("yt_link")); }
    QString mm_link() const { return value(QStringLiteral("mm_link")); }
    QString any_link() const { return value(QStringLiteral("any_link")); }

    bool loadFailed = false;

signals:
    void linksChanged();

private:
    QHash<QString, QString> m_values;
};

// The buttons of a user's links: set the user and the record is taken from the cache.
class SocialButtons : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SocialButtonsLogic)
    Q_PROPERTY(QObject* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(SocialLinks* links READ links NOTIFY userChanged)
    Q_PROPERTY(bool isHorizontal MEMBER m_horizontal NOTIFY horizontalChanged)
public:
    using QObject::QObject;
    QObject* user() const;
    void setUser(QObject* user);
    SocialLinks* links() const { return m_links; }
    // Opens the field's link: a network's at once, the free link after the "link_out" warning
    // and only when it is an http or https address with a host. False when nothing opens.
    Q_INVOKABLE bool open(const QString& field);

signals:
    void userChanged();
    void horizontalChanged();

private:
    QPointer<ZTUser> m_user;
    QPointer<SocialLinks> m_links;
    bool m_horizontal = true;
};

// The own profile's links page: seven inputs over the own record, sent once each time the
// page leaves the display with something changed.
class PageEditSocialLinks : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageEditSocialLinksLogic)
    Q_PROPERTY(SocialLinks* links READ links WRITE setLinks NOTIFY linksChanged)
public:
    using QObject::QObject;
    SocialLinks* links() const { return m_links; }
    void setLinks(SocialLinks* links);
    // The input of a field (its record's text until typed in).
    Q_INVOKABLE QString text(const QString& field) const;
    Q_INVOKABLE void setText(const QString& field, const QString& text);
    // The page leaves the display: true when "update_social_links" was sent.
    Q_INVOKABLE bool save();

signals:
    void linksChanged();
    void textsChanged();

private:
    QPointer<SocialLinks> m_links;
    QVariantMap m_typed;
};

// Opens web pages for the user's profile actions: only http and https addresses with a host.
namespace WebPages {
bool open(const QUrl& url);
}
