/*
 * Gives views the strings they show for ratings, flags and icons, and passes popup requests on to
 * UiContext. The UiKit methods forward to static helpers and keep no state, so one shared object
 * serves both C++ and QML.
 */
#include "ui/uikit.h"

#include "ui/flagtable.h"
#include "ui/icons.h"
#include "ui/uicontext.h"

#include <QJSEngine>

int RatingStars::count(int rating)
{
    // The bounds are exclusive: 11 still gives four stars and 12 gives five. Zero and negative
    // ratings fall through to one star.
    if (rating > 11)
        return 5;
    if (rating > 8)
        return 4;
    if (rating > 5)
        return 3;
    if (rating > 2)
        return 2;
    return 1;
}

QString RatingStars::text(int rating)
{
    QStringList stars;
    for (int i = count(rating); i > 0; --i)
        stars << QString(QChar(Glyph::STAR));
    return stars.join(QLatin1Char(' '));
}

UiKit* UiKit::instance()
{
    static UiKit* k = [] {
        auto* u = new UiKit;
        // The object has no parent, so an engine that receives it through create() could otherwise
        // garbage-collect it while the static pointer is still in use.
        QJSEngine::setObjectOwnership(u, QJSEngine::CppOwnership);
        return u;
    }();
    return k;
}

QString UiKit::flagUrl(const QString& countryCode) const { return FlagTable::url(FlagTable::getFlag(countryCode)); }

QString UiKit::langFlagUrl(const QString& langCode) const { return FlagTable::url(FlagTable::getLangFlag(langCode)); }

QString UiKit::iconUrl(const QString& name) const { return Icons::url(name); }

void UiKit::openPopup(const QString& className) const { UiContext::openPopup(className); }
