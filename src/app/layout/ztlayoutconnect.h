#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The screen of the state connect: the preloader graphic with a status title. The title is
// a text key, read in the language of the moment whenever it is shown. It also gives the
// display scale of the whole application by the screen's density class.
class ZTLayoutConnect : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the connect screen")
    Q_PROPERTY(QString titleKey READ titleKey WRITE setTitleKey NOTIFY titleChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor NOTIFY scaleFactorChanged)
public:
    explicit ZTLayoutConnect(QObject* parent = nullptr);

    QString titleKey() const { return m_titleKey; }
    void setTitleKey(const QString& key);
    // The title in the current language (empty for no key).
    QString title() const;
    double scaleFactor() const;
    static double scaleFactorForDpi(double dpi);

signals:
    void titleChanged();
    void scaleFactorChanged();

private:
    QString m_titleKey;
};
