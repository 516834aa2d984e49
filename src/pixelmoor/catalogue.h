#pragma once

#include "app/layout/popup/ztpopup.h"
#include "user/ztuser.h"
#include "utils/property.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PagedListModel;


// One game of the shared catalogue.
class TVGameModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("catalogue games come from the catalogue's pages")
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString previewURL MEMBER previewURL CONSTANT)
    Q_PROPERTY(int rating MEMBER rating CONSTANT)
    Q_PROPERTY(QString system MEMBER system CONSTANT)
    Q_PROPERTY(QString region MEMBER region CONSTANT)
    Q_PROPERTY(QString stars READ stars CONSTANT)
    Q_PROPERTY(ZTUser* ownerUser READ ownerUser CONSTANT)
public:
    using QObject::QObject;
    // One game of a "get_tvgames_top" reply; none when its fields cannot be a game.
    static TVGameModel* fromReply(const QString& id, const QVariantMap& game, const QMap<QString, ZTUser*>& users,
                                  QObject* parent);
    // One to five star glyphs (U+E82A) separated by blanks: above 33 five, above 24 four,
    // above 15 three, above 6 two.
    static QString getStars(int rating);
    // The catalogue id of the game the own broadcast plays, empty when it came from a file.
    static QString& lastGameId();

    QString stars() const { return getStars(rating); }
    // The row's click and its delete icon: the catalogue popup that listed it starts or
    // deletes it.
    Q_INVOKABLE void start();
    Q_INVOKABLE void remove();
    ZTUser* ownerUser() const { return m_owner; }

    QString id;
    QString title;
    QString romURL;
    QString previewURL;
    int rating = 0;
    QString system;
    QString region;
    QPointer<ZTUser> m_owner;
};

// The shared catalogue: pages of games by rating, a click starts one, a button loads a ROM
// from a file instead.
class PopUpNesGameSelect : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpNesGameSelect.qml")
    Q_PROPERTY(QObject* gamesList READ gamesList CONSTANT)
    ZT_PROPERTY(QString, viewState, setViewState, QStringLiteral("loading"))
public:
    static constexpr qint64 ROM_TIMEOUT_MS = 30000;
    explicit PopUpNesGameSelect(QObject* parent = nullptr);
    QObject* gamesList() const;
    PagedListModel* games() const { return m_games; }
    // One page of a reply (the first without a cursor).
    void addReply(const QVariant& reply);

    Q_INVOKABLE void loadMoreGames();
    Q_INVOKABLE void startGame(TVGameModel* game);
    Q_INVOKABLE void deleteGame(TVGameModel* game);
    Q_INVOKABLE void loadFromFile();

private:
    void fetch(const QString& cursor);
    PagedListModel* m_games;
    QPointer<QObject> m_divider;
    bool m_starting = false;
};
