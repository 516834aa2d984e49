#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ZTPopuper;

// The base of every popup: its public fields and its QML component (the class info
// "component" of the subclass, a qrc address). The object keeps the popup's state while it
// is parked; the view is made each time the popup is shown.
// Every way the popup goes away runs cleanUp() once (a subclass releases its camera,
// player or server request there); a popup is dropped after it.
class ZTPopup : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ZTPopupObject)
    QML_UNCREATABLE("popups are made in C++ and shown through the popup manager")
    Q_PROPERTY(bool hard READ hard WRITE setHard NOTIFY hardChanged)
    Q_PROPERTY(bool hideCloseBut READ hideCloseBut WRITE setHideCloseBut NOTIFY fieldsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(int paddingLeft MEMBER m_paddingLeft NOTIFY fieldsChanged)
    Q_PROPERTY(int paddingRight MEMBER m_paddingRight NOTIFY fieldsChanged)
    Q_PROPERTY(int paddingTop MEMBER m_paddingTop NOTIFY fieldsChanged)
    Q_PROPERTY(int paddingBottom MEMBER m_paddingBottom NOTIFY fieldsChanged)
    Q_PROPERTY(uint backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY fieldsChanged)
    Q_PROPERTY(QString backgroundColorName READ backgroundColorName NOTIFY fieldsChanged)
    Q_PROPERTY(QUrl component READ component CONSTANT)
    Q_PROPERTY(double maxWidth READ maxWidth NOTIFY layoutChanged)
    Q_PROPERTY(double maxHeight READ maxHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool fillsLayer READ fillsLayer NOTIFY layoutChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY shownChanged)
public:
    explicit ZTPopup(QObject* parent = nullptr);
    ~ZTPopup() override;

    bool hard() const { return m_hard; }
    void setHard(bool hard);
    bool hideCloseBut() const { return m_hideCloseBut; }
    void setHideCloseBut(bool on);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    void setPadding(int left, int right, int top, int bottom);
    void setBackgroundColor(uint rgb);
    int paddingLeft() const { return m_paddingLeft; }
    int paddingTop() const { return m_paddingTop; }
    uint backgroundColor() const { return m_backgroundColor; }
    QString backgroundColorName() const;

    QUrl component() const;
    double maxWidth() const { return m_maxWidth; }
    double maxHeight() const { return m_maxHeight; }
    bool fillsLayer() const { return m_fillsLayer; }
    bool isShown() const { return !m_holder.isNull(); }
    // How often it was put on the layer (each time its opening sound plays).
    int openCount() const { return m_openCount; }
    bool isCleanedUp() const { return m_cleanedUp; }

    // Closes the popup when it is the one shown; a parked or never shown popup has no
    // holder and nothing happens.
    Q_INVOKABLE virtual void hide();

    ZTPopuper* holder() const;

signals:
    void hardChanged();
    void titleChanged();
    void fieldsChanged();
    void layoutChanged();
    void shownChanged();
    // After the clean-up, whichever way it went away.
    void closed();

protected:
    // Releases what the popup holds; runs once, on every way the popup goes away.
    virtual void cleanUp() {}

private:
    friend class ZTPopuper;
    void setHolder(ZTPopuper* holder);
    void placed(double maxW, double maxH, bool fills);
    void dismiss();

    bool m_hard = false;
    bool m_hideCloseBut = false;
    QString m_title;
    int m_paddingLeft = 24;
    int m_paddingRight = 24;
    int m_paddingTop = 52;
    int m_paddingBottom = 24;
    uint m_backgroundColor = 0xFBFBFB; // 24-bit RGB
    double m_maxWidth = 0;
    double m_maxHeight = 0;
    bool m_fillsLayer = false;
    int m_openCount = 0;
    bool m_cleanedUp = false;
    QPointer<QObject> m_holder; // the ZTPopuper showing it
};
