#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QJSValue>
#include <QVariantList>
#include <functional>

// A popup with a plain list of choices: a click on a row hides the popup first, then hands
// the row's item to onSelect. Items are records with at least "label".
class PopUpList : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Ui/Popups/PopUpListView.qml")
    QML_ELEMENT
    QML_UNCREATABLE("made in C++ and shown through the popup manager")
    Q_PROPERTY(QVariantList dataProvider MEMBER dataProvider NOTIFY changed)
    Q_PROPERTY(uint currentIndex MEMBER currentIndex NOTIFY changed)
    Q_PROPERTY(int width MEMBER width NOTIFY changed)
    Q_PROPERTY(int height MEMBER height NOTIFY changed)
    Q_PROPERTY(bool loading MEMBER loading NOTIFY changed)
public:
    explicit PopUpList(QObject* parent = nullptr);

    QVariantList dataProvider;
    uint currentIndex = 0;
    int width = 260;
    int height = 400;
    bool loading = false;
    std::function<void(const QVariant& item)> onSelect;

    // The height that fits a short list: 39 px a row plus 55.
    static int heightFor(int rows) { return rows * 39 + 55; }

    // A click on the row at index.
    Q_INVOKABLE void choose(int index);

signals:
    void changed();
};

// A popup that shows a line of text while something loads; the user cannot close it.
class PopUpPreloader : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Ui/Popups/PopUpPreloaderView.qml")
    QML_ELEMENT
    QML_UNCREATABLE("made in C++ and shown through the popup manager")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int width MEMBER width NOTIFY sizeChanged)
    Q_PROPERTY(int height MEMBER height NOTIFY sizeChanged)
public:
    explicit PopUpPreloader(QObject* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& t);
    int width = 240;
    int height = 240;

signals:
    void textChanged();
    void sizeChanged();

private:
    QString m_text;
};
