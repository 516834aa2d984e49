#pragma once

#include <QObject>
#include <QString>

class ZTLayout : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
public:
    explicit ZTLayout(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    void clear();

signals:
    void currentStateChanged();
    void cleared();

private:
    QString m_state;
};
