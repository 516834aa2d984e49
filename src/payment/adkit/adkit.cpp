/*
 * Lets the user pick an advertising network, take banner pictures at its sizes, save them as PNG
 * and open its advert page. PopUpAdSelect creates a PopUpAd and sets its network state before
 * showing it; sizes and page address both follow from that state. A picture travels from
 * snapshot() through onTakePhoto() into m_png, where it waits for saveTo() or cancelSave().
 * Without a popuper the buttons that open popups do nothing.
 */
#include "payment/adkit/adkit.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "layout/user/takephoto.h"
#include "social/sharelinks.h"
#include "social/socialhooks.h"
#include "user/ztuserme.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace AdKit {

QStringList networkOrder(const QString& lang)
{
    if (lang == QLatin1String("ru"))
        return {QStringLiteral("vk"), QStringLiteral("mm"), QStringLiteral("fb")};
    return {QStringLiteral("vk"), QStringLiteral("fb"), QStringLiteral("mm")};
}

QList<QSize> bannerSizes(const QString& state)
{
    if (state == QLatin1String("vk"))
        return {{90, 65}, {90, 120}, {90, 160}};
    if (state == QLatin1String("fb"))
        return {{600, 314}};
    if (state == QLatin1String("mm"))
        return {{90, 75}};
    // The empty list doubles as the test for an unknown state in setCurrentState(), so a new
    // network needs its sizes here to be selectable.
    return {};
}

QUrl advertPage(const QString& state)
{
    const AppSettings& s = AppSettings::get();
    QString site;
    QString path;
    if (state == QLatin1String("vk")) {
        site = s.adsVk;
        path = QStringLiteral("/adscreate");
    } else if (state == QLatin1String("fb")) {
        site = s.adsFb;
        path = QStringLiteral("/ads/create");
    } else if (state == QLatin1String("mm")) {
        site = s.adsMm;
        path = QStringLiteral("/ads/create/");
    } else {
        return {};
    }
    // The paths start with a slash, so the slashes at the end of a configured site are dropped:
    // "site//" and "/adscreate" join as "site/adscreate".
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + path);
}

// A null picture can't be saved and gives empty bytes, which the popup treats as no picture
// pending.
QByteArray encodePng(const QImage& picture)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return out;
}

} // namespace AdKit

namespace {
ZTPopuper* popuper()
{
    AppContext* a = AppContext::get();
    return a ? a->popuper : nullptr;
}
} // namespace

PopUpAdSelect::PopUpAdSelect(QObject* parent)
    : ZTPopup(parent)
    , m_socials(AdKit::networkOrder(PreloaderConfig::LANG()))
{}

void PopUpAdSelect::openNetwork(const QString& code)
{
    ZTPopuper* p = popuper();
    // Only codes from the chooser's own list are accepted.
    if (!p || !m_socials.contains(code))
        return;
    // The kit is a child of the popuper, not of the chooser, so its life doesn't hang on the
    // chooser's.
    auto* kit = new PopUpAd(p);
    kit->setCurrentState(code);
    p->show(kit);
}

void PopUpAdSelect::openPartner()
{
    SocialHooks::get().openUrl(QUrl(PreloaderConfig::ZELVARA_SITE_URL() + QStringLiteral("partner")));
}

PopUpAd::PopUpAd(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpAd::setCurrentState(const QString& state)
{
    if (state == m_state || AdKit::bannerSizes(state).isEmpty())
        return;
    m_state = state;
    emit stateChanged();
}

QVariantList PopUpAd::snapshots() const
{
    QVariantList out;
    // Built from the same list that snapshot() indexes, so a button's position is the index to
    // pass.
    for (const QSize& s : AdKit::bannerSizes(m_state))
        out.append(QVariantMap{{QStringLiteral("width"), s.width()},
                               {QStringLiteral("height"), s.height()},
                               {QStringLiteral("label"), QStringLiteral("%1 × %2").arg(s.width()).arg(s.height())}});
    return out;
}

QUrl PopUpAd::suggestedFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + SUGGESTED_NAME);
}

QString PopUpAd::refLink() const
{
    AppContext* a = AppContext::get();
    return a && a->me ? ShareLinks::getRefLink(a->me->id()) : QString();
}

void PopUpAd::snapshot(int index)
{
    const QList<QSize> sizes = AdKit::bannerSizes(m_state);
    ZTPopuper* p = popuper();
    // The index is checked against the current state's sizes: 2 is valid for "vk" with its three,
    // but not for "fb" with one.
    if (!p || index < 0 || index >= sizes.size())
        return;
    auto* photo = new PopUpTakePhoto(p);
    photo->setPhotoSize(sizes.at(index).width(), sizes.at(index).height());
    QPointer<PopUpAd> self(this);
    // The camera popup is not owned by this kit, so the picture may arrive after the kit is gone
    // and is then dropped.
    photo->onTakePhoto = [self](const QImage& picture) {
        if (self)
            self->onTakePhoto(picture);
    };
    p->show(photo);
}

void PopUpAd::onTakePhoto(const QImage& picture)
{
    // A new picture replaces one still waiting to be saved.
    m_png = AdKit::encodePng(picture);
    emit pendingSaveChanged();
}

bool PopUpAd::saveTo(const QUrl& file)
{
    // The picture is taken out before anything is written, so it is no longer pending whether the
    // save succeeds or fails; another try needs a new snapshot.
    const QByteArray png = std::exchange(m_png, {});
    emit pendingSaveChanged();
    const QString path = file.toLocalFile();
    // A URL that is not a local file gives an empty path and is refused here.
    if (png.isEmpty() || path.isEmpty())
        return false;
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an existing file as it was. A short write counts as a failure.
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) {
        AppContext::setLastError(QStringLiteral("PopUpAd.saveTo: ") + out.errorString());
        return false;
    }
    return true;
}

void PopUpAd::cancelSave()
{
    // Nothing pending means no change to announce, for example when the cancel follows a finished
    // save.
    if (m_png.isEmpty())
        return;
    m_png.clear();
    emit pendingSaveChanged();
}

void PopUpAd::copyLink() { SocialHooks::get().copyText(refLink()); }

void PopUpAd::openAdvertPage()
{
    const QUrl page = AdKit::advertPage(m_state);
    // An unknown state gives an empty URL, which is not valid, so nothing is opened.
    if (page.isValid())
        SocialHooks::get().openUrl(page);
}
