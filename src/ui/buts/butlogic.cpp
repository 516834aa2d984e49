/*
 * Button states, colours and click effects are worked out here and announced by signals; the
 * drawing is left to whoever listens. In BaseButLogic the pointer calls all pass through
 * setCurrentState(), which takes listed names only. ZTRectbutLogic holds its painting back until
 * it is initialized, then recomputes the colours in updateBG() on each change. BgButTable reads
 * the same colour table with a fallback of its own.
 */
#include "ui/buts/butlogic.h"

#include "core/appcontext.h"
#include "ui/uicontext.h"
#include "ui/buts/uisound.h"

#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>

const QStringList& BaseButLogic::baseStates()
{
    static const QStringList s = {QStringLiteral("normal"), QStringLiteral("over"), QStringLiteral("down"),
                                  QStringLiteral("disable")};
    return s;
}

BaseButLogic::BaseButLogic(QObject* parent)
    : QObject(parent)
    , m_states(baseStates())
{}

void BaseButLogic::setCurrentState(const QString& state)
{
    // An unlisted name is ignored silently: with a list that lacks "down", press() leaves the
    // state as it was.
    if (!m_states.contains(state) || m_state == state)
        return;
    m_state = state;
    emit currentStateChanged();
}

void BaseButLogic::setStates(const QStringList& states)
{
    // Never cleared again, so even handing in the four base names here ends disabledLook() for
    // this object.
    m_ownStates = true;
    m_states = states;
    if (!m_states.contains(m_state)) {
        // Assigned directly, past the check in setCurrentState(), because the new list may not
        // contain "normal" either.
        m_state = QStringLiteral("normal");
        emit currentStateChanged();
    }
    emit statesChanged();
}

bool BaseButLogic::disabledLook() const { return !m_ownStates && m_state == QLatin1String("disable"); }

void BaseButLogic::press() { setCurrentState(QStringLiteral("down")); }
void BaseButLogic::release() { setCurrentState(QStringLiteral("normal")); }

void BaseButLogic::enter()
{
    setCurrentState(QStringLiteral("over"));
    if (m_raisesDepth) {
        // The depth is a running sum, so enter() and leave() must come in pairs, with
        // m_raisesDepth unchanged in between: 0, 100, 0. Two enters in a row give 200.
        m_depth += 100;
        emit depthChanged();
        emit redrawRequested();
    }
}

void BaseButLogic::leave()
{
    setCurrentState(QStringLiteral("normal"));
    if (m_raisesDepth) {
        m_depth -= 100;
        emit depthChanged();
        emit redrawRequested();
    }
}

namespace {
struct Colours
{
    // The values carry no alpha byte; QColor::fromRgb() ignores alpha and makes them opaque.
    QRgb border, fill, borderOver, fillOver;
};
const QHash<QString, Colours>& colourTable()
{
    static const QHash<QString, Colours> t = {
        {QStringLiteral("primary"), {0x357EBD, 0x428BCA, 0x2C679C, 0x3174B0}},
        {QStringLiteral("success"), {0x4CAE4C, 0x5CB85C, 0x409140, 0x47A347}},
        {QStringLiteral("warning"), {0xED9927, 0xEFA33A, 0xD88412, 0xEC8F13}},
        {QStringLiteral("danger"), {0xD43F3A, 0xD9534F, 0xBB2C28, 0xD0312D}},
        {QStringLiteral("info"), {0x46B8DA, 0x5BC0DE, 0x29A8CD, 0x37B3D7}},
        {QStringLiteral("default"), {0xCCCCCC, 0xFFFFFF, 0xB6B6B6, 0xF4F4F4}},
        {QStringLiteral("purple"), {0x9659B7, 0xAA66CC, 0x8E54AF, 0x9659B7}},
    };
    return t;
}
} // namespace

const QStringList& ZTRectbutLogic::types()
{
    // The order matters: BgButTable::types() takes the first six, so "purple" has to stay last and
    // a new shared type has to go before it, with the count there raised.
    static const QStringList t = {QStringLiteral("primary"), QStringLiteral("success"), QStringLiteral("warning"),
                                  QStringLiteral("danger"),  QStringLiteral("info"),    QStringLiteral("default"),
                                  QStringLiteral("purple")};
    return t;
}

QColor ZTRectbutLogic::border(const QString& type, bool over)
{
    const auto it = colourTable().constFind(type);
    if (it == colourTable().constEnd())
        return QColor(Qt::black);
    return QColor::fromRgb(over ? it->borderOver : it->border);
}

QColor ZTRectbutLogic::fill(const QString& type, bool over)
{
    const auto it = colourTable().constFind(type);
    if (it == colourTable().constEnd())
        return QColor(Qt::black);
    return QColor::fromRgb(over ? it->fillOver : it->fill);
}

QColor ZTRectbutLogic::text(const QString& type)
{
    return type == QLatin1String("default") ? QColor(Qt::black) : QColor(Qt::white);
}

ZTRectbutLogic::ZTRectbutLogic(QObject* parent)
    : QObject(parent)
{
    // m_text is still an invalid colour here and differs from any real one, so the first call sets
    // it.
    setTextColor(); // pre-initialisation: the colour of the stored type
}

void ZTRectbutLogic::setType(const QString& type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
    // Before initialization just the name is stored; setInitialized() catches up with the text
    // colour and the paint.
    if (m_initialized) {
        setTextColor();
        updateBG();
    }
}

void ZTRectbutLogic::setCurrentState(const QString& state)
{
    if (m_state == state)
        return;
    // Any name is accepted here, unlike in BaseButLogic; "down" and "disable" get the same colours
    // as "over".
    m_state = state;
    if (m_initialized)
        updateBG();
}

void ZTRectbutLogic::setInitialized(bool on)
{
    // Works one way and once: false is ignored, and a second true does not repaint.
    if (m_initialized == on || !on)
        return;
    m_initialized = true;
    setTextColor();
    updateBG(); // creation complete
}

void ZTRectbutLogic::setTextColor()
{
    const QColor c = text(m_type);
    if (c == m_text)
        return;
    m_text = c;
    emit textColorChanged();
}

void ZTRectbutLogic::updateBG()
{
    const bool over = m_state != QLatin1String("normal");
    m_border = border(m_type, over);
    m_fill = fill(m_type, over);
    // Counts each call, also when the colours came out the same.
    ++m_repaints;
    emit painted();
}

const QStringList& BgButTable::types()
{
    static const QStringList t = ZTRectbutLogic::types().mid(0, 6);
    return t;
}

QColor BgButTable::border(const QString& type, bool over)
{
    // An unknown type, "purple" included, looks like "primary" here instead of turning black.
    return isType(type) ? ZTRectbutLogic::border(type, over) : ZTRectbutLogic::border(QStringLiteral("primary"), over);
}

QColor BgButTable::fill(const QString& type, bool over)
{
    return isType(type) ? ZTRectbutLogic::fill(type, over) : ZTRectbutLogic::fill(QStringLiteral("primary"), over);
}

void ButActions::playClick()
{
    // Without an application context the click still plays; only an existing context can mute it.
    if (AppContext* app = AppContext::get(); app && !app->systemSoundsEnabled)
        return;
    UiSound::play(QStringLiteral("qrc:/zt/sounds/click.wav"));
}

void ButActions::flipCamera() { UiContext::flipCamera(); }

void ButActions::updateAfterEvent(QObject* item)
{
    // A null object, another kind of object or an item outside a window is passed over. update()
    // schedules a frame and does not paint at once.
    if (auto* q = qobject_cast<QQuickItem*>(item); q && q->window())
        q->window()->update();
}
