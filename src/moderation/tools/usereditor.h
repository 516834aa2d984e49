#pragma once

// The raw record editor: "getUserForEdit" gives a user's record as named fields, one row
// each, sorted by name in character-code order ("Zeta" before "alpha"); "saveUser" gets the
// whole record back with every field in the type it came in.
//
//   Booleans: "true" or "false" only.   Numbers: a number's text only (whole for integers).
//   Texts: as typed.   Null: null until edited, then text.   Objects and lists: sent back as
//   they came (they are not editable).
//
// A row whose text does not fit its type refuses the save and names the field. After a
// refused read the editor holds nothing and cannot save.

#include "app/layout/popup/ztpopup.h"
#include "utils/objectlistmodel.h"

#include <QQmlEngine>
#include <QVariant>

class UserEditModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rows of the record editor")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool editable READ editable CONSTANT)
public:
    UserEditModel(const QString& name, const QVariant& value, QObject* parent = nullptr);
    QString name() const { return m_name; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool editable() const { return m_editable; }
    bool edited() const { return m_edited; }
    // The value to send back in the field's own type; false when the text does not fit it.
    bool value(QVariant* out) const;
    QString toString() const { return m_name; }

signals:
    void titleChanged();

private:
    QString m_name;
    QVariant m_original;
    QString m_title;
    bool m_editable = true;
    bool m_edited = false;
};

class PopUpUserEdit : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the moderator menu")
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/Tools/PopUpUserEdit.qml")
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT)
public:
    static constexpr int WIDTH = 500;
    static constexpr int HEIGHT = 600;
    static constexpr int REFUSED = 1;

    explicit PopUpUserEdit(QObject* parent = nullptr);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    QString state() const { return m_state; }
    bool canSave() const { return m_state == QStringLiteral("normal") && m_readOk; }
    ObjectListModel<UserEditModel>* rows() { return &m_rows; }
    QAbstractItemModel* rowsModel() { return &m_rows; }

    // The view is complete: the record is asked for, once.
    Q_INVOKABLE void contentReady();
    // The reply of "getUserForEdit".
    void onRecord(const QVariant& reply);
    // The whole record in its types; false (with the field's name) when a row does not fit.
    bool buildRecord(QVariantMap* out, QString* badField) const;
    Q_INVOKABLE void save();

signals:
    void userIdChanged();
    void stateChanged();

private:
    QString m_userId;
    QString m_state = QStringLiteral("loading");
    bool m_asked = false;
    bool m_readOk = false;
    ObjectListModel<UserEditModel> m_rows{ObjectListModelBase::OwnsItems};
};
