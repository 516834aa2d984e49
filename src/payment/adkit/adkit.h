#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The advertising kit of the partner programme: a chooser of three advertising systems and,
// for one of them, banner pictures from the camera at its sizes, the room's referral link
// and the system's advert-creation page.
namespace AdKit {
// The networks in the chooser's order: "vk", "mm", "fb" in Russian; elsewhere "mm" and "fb"
// trade places.
QStringList networkOrder(const QString& lang);
// The banner sizes of a network's state, in the row's order (none for an unknown state).
QList<QSize> bannerSizes(const QString& state);
// The network's advert-creation page: its site (settings [ads]) and path; empty for an
// unknown state.
QUrl advertPage(const QString& state);
QByteArray encodePng(const QImage& picture);
} // namespace AdKit

// The chooser: three network buttons (group `socials`) and the link to the partner page.
class PopUpAdSelect : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the broadcast control panel")
    Q_CLASSINFO("component", "qrc:/ZT/Payment/AdKit/PopUpAdSelect.qml")
    Q_PROPERTY(QStringList socials READ socials CONSTANT)
public:
    static constexpr int WIDTH = 400;
    explicit PopUpAdSelect(QObject* parent = nullptr);

    QStringList socials() const { return m_socials; }
    // A network button: the kit in that network's state, this chooser parked beneath it.
    Q_INVOKABLE void openNetwork(const QString& code);
    Q_INVOKABLE void openPartner();

private:
    QStringList m_socials;
};

// The kit of one network, chosen by the view state ("vk", the start, "fb" or "mm") before it
// is shown. Each snapshot button opens the camera snapshot at its size; the picture comes
// back as PNG and is offered for saving as "photo.png" (the kit keeps nothing once saved or
// cancelled). The copy button puts the own referral link on the clipboard.
class PopUpAd : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the advertising chooser")
    Q_CLASSINFO("component", "qrc:/ZT/Payment/AdKit/PopUpAd.qml")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY stateChanged)
    Q_PROPERTY(QVariantList snapshots READ snapshots NOTIFY stateChanged)
    Q_PROPERTY(QString refLink READ refLink NOTIFY stateChanged)
    Q_PROPERTY(bool pendingSave READ pendingSave NOTIFY pendingSaveChanged)
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile CONSTANT)
public:
    static constexpr int WIDTH = 444;
    static inline const QString SUGGESTED_NAME = QStringLiteral("photo.png");

    explicit PopUpAd(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    // The row's buttons: "width", "height" and "label" ("90 × 65").
    QVariantList snapshots() const;
    QString refLink() const;
    bool pendingSave() const { return !m_png.isEmpty(); }
    // "photo.png" in the user's pictures folder (the home folder without one).
    static QUrl suggestedFile();
    QByteArray pendingPng() const { return m_png; }

    Q_INVOKABLE void snapshot(int index);
    // The snapshot's picture: kept as PNG until the save dialog answers.
    void onTakePhoto(const QImage& picture);
    // The save dialog's file; false when it could not be written.
    Q_INVOKABLE bool saveTo(const QUrl& file);
    Q_INVOKABLE void cancelSave();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void openAdvertPage();

signals:
    void stateChanged();
    void pendingSaveChanged();

private:
    QString m_state = QStringLiteral("vk");
    QByteArray m_png;
};
