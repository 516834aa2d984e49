#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ZTPopuper;

class ZTPopup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hard READ hard WRITE setHard NOTIFY hardChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
public:
    explicit ZTPopup(QObject* parent = nullptr);

    bool hard() const { return m_hard; }
    void setHard(bool hard);
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    virtual void hide();

    ZTPopuper* holder() const;
    void setHolder(ZTPopuper* holder);

signals:
    void hardChanged();
    void titleChanged();

private:
    bool m_hard = false;
    QString m_title;
    QPointer<QObject> m_holder;
};
