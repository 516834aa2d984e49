#pragma once

#include "utils/property.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>
#include <functional>

class BoxLegions;
class ZTPopup;
class ZTUser;

// A legion (clan), one record per id for the whole run: its id is its owner's user id. The
// record is handed out before the cloud's "get_studio" has filled it, so views bind to its
// fields. A lookup of a record whose fetch failed or was refused asks again; a loaded one is
// never fetched again.
class LegionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("records come from createFromFMS and loadFromGAE")
    Q_PROPERTY(QString id READ id CONSTANT)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(int, fame, setFame, 0)
    ZT_PROPERTY(QString, level, setLevel)
    ZT_PROPERTY(int, numUsers, setNumUsers, 0)
    // Member id -> a true-like value (as the server sent it, or the ZTUser added here).
    ZT_PROPERTY(QVariantMap, users, setUsers)
    ZT_PROPERTY(QString, text, setText)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
public:
    explicit LegionModel(const QString& id, QObject* parent = nullptr);

    static LegionModel* createFromFMS(const QVariantMap& legion);
    static LegionModel* createFromFMS(const QVariant& legion) { return createFromFMS(legion.toMap()); }
    static LegionModel* loadFromGAE(const QString& id);
    static LegionModel* cached(const QString& id);
    static void reset();

    // The legion page of the own-profile popup when that popup is the one shown and its page
    // is initialised, with the popup; installed by the wiring.
    struct ShownPage
    {
        BoxLegions* page = nullptr;
        ZTPopup* popup = nullptr;
    };
    static std::function<ShownPage()> shownPage;

    QString id() const { return m_id; }
    bool loaded() const { return m_loaded; }
    Q_INVOKABLE bool isUser(const QString& userId) const;
    void addUser(ZTUser* user);
    void removeUser(const QString& userId);

    // Takes a "get_studio" reply.
    void fill(const QVariantMap& reply);

signals:
    void loadedChanged();

private:
    void fetch();

    QString m_id;
    bool m_loaded = false;
    bool m_fetching = false;
};
