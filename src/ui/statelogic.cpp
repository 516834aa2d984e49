/*
 * Pointer, click and frame events are turned here into plain state that QML reads through
 * properties. In ChatTabLogic the owner's state and the skin on show are kept apart, and the
 * pointer changes only the skin. SpinnerLogic moves on the frame clock's signal, which it listens
 * to only while on the stage.
 */
#include "ui/statelogic.h"

#include "platform/clock/frameclock.h"

TabBlackLogic::TabBlackLogic(QObject* parent)
    : QObject(parent)
{}

void TabBlackLogic::setCurrentState(const QString& s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit changed();
}

void TabBlackLogic::pointerEnter()
{
    m_state = QStringLiteral("over");
    m_depth += 100;
    m_filled = true;
    emit changed();
}

void TabBlackLogic::pointerLeave()
{
    m_state = QStringLiteral("normal");
    m_depth -= 100;
    m_filled = false;
    emit changed();
}

void TabBlackLogic::press()
{
    m_state = QStringLiteral("down");
    emit changed();
}

void TabBlackLogic::release()
{
    m_state = QStringLiteral("normal");
    emit changed();
}

ChatTabLogic::ChatTabLogic(QObject* parent)
    : QObject(parent)
{
    // The skin starts empty, so this first pass makes it "normal".
    workOut();
}

void ChatTabLogic::setState(const QString& s)
{
    if (s != m_state) {
        m_state = s;
        emit stateChanged();
    }
    // Done even for an unchanged state: the pointer may have turned the skin to "over" while the
    // state stayed "normal", and setting "normal" again must still reach the skin.
    setSkin(s);
}

double ChatTabLogic::fillOpacity() const
{
    if (m_skin == QLatin1String("selected"))
        return 1.0;
    if (m_skin == QLatin1String("over"))
        return 0.3;
    return NORMAL_OPACITY;
}

void ChatTabLogic::setSkin(const QString& s)
{
    if (s == m_skin)
        return;
    m_skin = s;
    emit skinStateChanged();
}

void ChatTabLogic::workOut()
{
    // A selected skin ignores the pointer; only setState() or commit() can take it off.
    if (m_skin == QLatin1String("selected"))
        return;
    setSkin(m_hovered ? QStringLiteral("over") : QStringLiteral("normal"));
}

void ChatTabLogic::pointerEnter()
{
    m_hovered = true;
    workOut();
    // The hovered property shares this signal and changes even when workOut() leaves a selected
    // skin alone.
    emit skinStateChanged();
}

void ChatTabLogic::pointerLeave()
{
    m_hovered = false;
    workOut();
    emit skinStateChanged();
}

void ChatTabLogic::commit() { setSkin(m_state); }

MoreRowLogic::MoreRowLogic(QObject* parent)
    : QObject(parent)
{}

void MoreRowLogic::setState(const QString& s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged();
}

void MoreRowLogic::click(const QJSValue& loader)
{
    if (m_state != QLatin1String("normal"))
        return;
    // The state changes before the call, so a loader that calls dataChanged() at once leaves the
    // row normal, not stuck in loading.
    setState(QStringLiteral("loading"));
    if (loader.isCallable())
        QJSValue(loader).call();
}

void MoreRowLogic::dataChanged() { setState(QStringLiteral("normal")); }

SpinnerLogic::SpinnerLogic(QObject* parent)
    : QObject(parent)
{}

void SpinnerLogic::setOnStage(bool on)
{
    if (on == m_onStage)
        return;
    m_onStage = on;
    disconnect(m_tick);
    if (on) {
        m_opacity = 0;
        m_tick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &SpinnerLogic::step);
        emit frame();
    }
    emit onStageChanged();
}

void SpinnerLogic::step()
{
    m_angle += 4;
    // 356 + 4 gives 360, which wraps to 0.
    if (m_angle >= 360)
        m_angle -= 360;
    if (m_opacity < 1)
        m_opacity = std::min(1.0, m_opacity + 0.05);
    emit frame();
}
