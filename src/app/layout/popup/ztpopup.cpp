/*
 * Keeps a popup's appearance, placement and life cycle, and signals QML on changes. The manager
 * drives it: setHolder marks it shown or parked, placed records the layer limits on each showing,
 * and dismiss ends it for good.
 */
#include "app/layout/popup/ztpopup.h"
#include "app/layout/popup/ztpopuper.h"

#include <QMetaClassInfo>

ZTPopup::ZTPopup(QObject* parent)
    : QObject(parent)
{}

ZTPopup::~ZTPopup() = default;

void ZTPopup::setHard(bool hard)
{
    if (m_hard == hard)
        return;
    m_hard = hard;
    emit hardChanged();
}

void ZTPopup::setHideCloseBut(bool on)
{
    if (m_hideCloseBut == on)
        return;
    m_hideCloseBut = on;
    emit fieldsChanged();
}

void ZTPopup::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void ZTPopup::setPadding(int left, int right, int top, int bottom)
{
    m_paddingLeft = left;
    m_paddingRight = right;
    m_paddingTop = top;
    m_paddingBottom = bottom;
    emit fieldsChanged();
}

void ZTPopup::setBackgroundColor(uint rgb)
{
    m_backgroundColor = rgb & 0xFFFFFF;
    emit fieldsChanged();
}

// Pads to six hex digits, so 0x0000FF gives "#0000ff".
QString ZTPopup::backgroundColorName() const
{
    return QStringLiteral("#%1").arg(m_backgroundColor, 6, 16, QLatin1Char('0'));
}

// The lookup uses the object's real class and includes inherited entries; with no entry the
// address is empty.
QUrl ZTPopup::component() const
{
    const QMetaObject* mo = metaObject();
    const int i = mo->indexOfClassInfo("component");
    return i >= 0 ? QUrl(QString::fromUtf8(mo->classInfo(i).value())) : QUrl();
}

ZTPopuper* ZTPopup::holder() const { return static_cast<ZTPopuper*>(m_holder.data()); }

void ZTPopup::hide()
{
    if (ZTPopuper* h = holder(); h && h->currentPopup() == this)
        h->hide();
}

void ZTPopup::setHolder(ZTPopuper* holder)
{
    if (m_holder == holder)
        return;
    m_holder = holder;
    emit shownChanged();
}

void ZTPopup::placed(double maxW, double maxH, bool fills)
{
    m_maxWidth = maxW;
    m_maxHeight = maxH;
    m_fillsLayer = fills;
    ++m_openCount;
    emit layoutChanged();
    emit shownChanged();
}

void ZTPopup::dismiss()
{
    if (m_cleanedUp)
        return;
    // Set before cleanUp() and closed(), so a nested dismiss from either returns at once.
    // deleteLater keeps the object alive for callers still running its methods.
    m_cleanedUp = true;
    setHolder(nullptr);
    cleanUp();
    emit closed();
    deleteLater();
}
