#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// Str for views: Str.getBase(key, args). Reading `revision` in a binding makes it follow
// language and text changes.
class StrQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Str)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    static StrQml* instance();
    static StrQml* create(QQmlEngine*, QJSEngine*);

    int revision() const;
    Q_INVOKABLE QString getBase(const QString& key, const QVariantList& args = {}) const;
    Q_INVOKABLE QString formNum(double n) const;

signals:
    void revisionChanged();

private:
    StrQml() = default;
};
