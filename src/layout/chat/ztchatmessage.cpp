#include "layout/chat/ztchatmessage.h"

#include "utils/smallutils.h"
#include "user/ztuser.h"

#include <cmath>

ZTChatMessage::ZTChatMessage(ZTUser* from, const QString& text, QObject* parent)
    : QObject(parent)
    , from(from)
    , text(restrict(text))
{}

QObject* ZTChatMessage::fromObject() const { return from.data(); }
QObject* ZTChatMessage::toObject() const { return to.data(); }

QString ZTChatMessage::restrict(const QString& text) { return TextFilter::restrict(text); }

ZTChatMessage* ZTChatMessage::createFromFMS(const QVariantMap& o, ZTUser* from, ZTUser* to)
{
    auto* m = new ZTChatMessage(from, o.value(QStringLiteral("text")).toString());
    m->to = to;
    bool ok = false;
    const double t = o.value(QStringLiteral("time")).toDouble(&ok);
    if (ok)
        m->time = t;
    const QVariant type = o.value(QStringLiteral("msgType"));
    const int ty = type.toInt();
    m->type = ty != 0 ? ty : NORMAL;
    m->options = o.value(QStringLiteral("options"));
    m->isPriv = o.value(QStringLiteral("priv")).toBool();
    if (o.contains(QStringLiteral("effect")))
        m->effect = o.value(QStringLiteral("effect"));
    return m;
}

QString ZTChatMessage::messageId() const
{
    if (std::isnan(time))
        return {};
    return QString::number(qint64(time));
}

void ZTChatMessage::setText(const QString& t)
{
    if (text == t)
        return;
    text = t;
    emit textChanged();
}

void ZTChatMessage::setTime(double t)
{
    if (time == t)
        return;
    time = t;
    emit timeChanged();
}
