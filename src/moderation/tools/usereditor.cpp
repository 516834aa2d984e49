/*
 * Edits a user's record as rows of text while keeping each field's type. A reply map becomes one
 * UserEditModel per field, which holds the original value beside its shown text. On saving,
 * buildRecord() asks every row to turn its text back into a value, and the first misfit stops the
 * save before anything is sent. The user id has to be set before contentReady(), which asks once.
 */
#include "moderation/tools/usereditor.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "utils/str.h"

#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
bool isNested(const QVariant& v)
{
    return v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantList
           || v.typeId() == QMetaType::QVariantHash || v.typeId() == QMetaType::QStringList;
}
// Gives the text a row starts with. Null becomes an empty text, and nested values become compact
// JSON for display.
QString textOf(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Whole doubles are shown without a fraction or exponent, 5.0 as "5". The limit lies below
        // 2^53, about 9.007e15, so the cast to qint64 is exact.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        // 17 significant digits are enough for a double to be read back unchanged; 0.1 shows as
        // 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    if (isNumber(v))
        return v.toString();
    if (isNested(v))
        return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    return v.toString();
}
} // namespace

UserEditModel::UserEditModel(const QString& name, const QVariant& value, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_original(value)
    , m_title(textOf(value))
    , m_editable(!isNested(value))
{}

void UserEditModel::setTitle(const QString& title)
{
    if (!m_editable || title == m_title)
        return;
    m_title = title;
    // Stays set even when the first text is typed in again; value() then parses that text.
    m_edited = true;
    emit titleChanged();
}

bool UserEditModel::value(QVariant* out) const
{
    const QVariant& o = m_original;
    // An untouched row returns the original itself, so null, nested values and exact number types
    // don't pass through text.
    if (!m_edited || !m_editable) {
        *out = o;
        return true;
    }
    if (o.typeId() == QMetaType::Bool) {
        // Compared without trimming or case folding: "True" or "true " is refused.
        if (m_title != QLatin1String("true") && m_title != QLatin1String("false"))
            return false;
        *out = m_title == QLatin1String("true");
        return true;
    }
    if (isNumber(o)) {
        const QString t = m_title.trimmed();
        // The original decides the parser, not the text: a field that came as double 5.0 shows
        // "5", and typing "7" sends 7.0.
        const bool whole = o.typeId() != QMetaType::Double && o.typeId() != QMetaType::Float;
        bool ok = false;
        if (whole) {
            // Empty text, "12.0" and numbers beyond 64 bits fail here. The result is a qint64 even
            // where the field came as a narrower integer.
            const qint64 n = t.toLongLong(&ok);
            if (ok)
                *out = n;
            return ok;
        }
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    *out = m_title;
    return true;
}

PopUpUserEdit::PopUpUserEdit(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpUserEdit::setUserId(const QString& id)
{
    if (m_userId == id)
        return;
    m_userId = id;
    emit userIdChanged();
}

void PopUpUserEdit::contentReady()
{
    AppContext* app = AppContext::get();
    if (m_asked || !app)
        return;
    // Set only once there is a context to ask, so an earlier call without one doesn't use up the
    // single request.
    m_asked = true;
    QPointer<PopUpUserEdit> self(this);
    app->call(
        QStringLiteral("getUserForEdit"),
        [self](const QVariant& reply) {
        if (self)
            self->onRecord(reply);
        },
        {m_userId});
}

void PopUpUserEdit::onRecord(const QVariant& reply)
{
    m_readOk = reply.typeId() == QMetaType::QVariantMap;
    if (!m_readOk)
        SharedPopups::noAdmin();
    // A reply that is not a map converts to an empty one: the rows are cleared and the state still
    // becomes "normal", while m_readOk keeps canSave() false.
    const QVariantMap record = reply.toMap();
    QList<UserEditModel*> rows;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        rows.append(new UserEditModel(it.key(), it.value()));
    // Character codes, no locale: upper case before lower case.
    std::sort(rows.begin(), rows.end(), [](const UserEditModel* a, const UserEditModel* b) {
        return QString::compare(a->name(), b->name(), Qt::CaseSensitive) < 0;
    });
    m_rows.assign(rows);
    m_state = QStringLiteral("normal");
    emit stateChanged();
}

// On failure the output holds the rows before the bad one, so it is usable only when this returns
// true.
bool PopUpUserEdit::buildRecord(QVariantMap* out, QString* badField) const
{
    out->clear();
    for (const UserEditModel* row : m_rows.list()) {
        QVariant v;
        if (!row->value(&v)) {
            *badField = row->name();
            return false;
        }
        out->insert(row->name(), v);
    }
    return true;
}

void PopUpUserEdit::save()
{
    AppContext* app = AppContext::get();
    if (!app || !canSave())
        return;
    QVariantMap record;
    QString bad;
    if (!buildRecord(&record, &bad)) {
        SharedPopups::systemText(Str::getBase(QStringLiteral("user_edit_bad_value"), {bad}));
        return;
    }
    QPointer<PopUpUserEdit> self(this);
    app->call(
        QStringLiteral("saveUser"),
        [self](const QVariant& reply) {
        // The refusal is reported even if the popup is gone. An open popup stays open with its
        // edits; other replies close it.
        if (reply.toInt() == REFUSED) {
            SharedPopups::noAdmin();
            return;
        }
        if (self)
            self->hide();
        },
        {record});
}
