/*
 * Takes a popup list from its C++ model to a click on screen. A PopUpList is filled and handed to
 * ZTPopuper, its QML view is created from the component the list names, and clicking a row must
 * both call onSelect and leave the popuper without a current popup.
 */
#include "app/layout/popup/ztpopuper.h"
#include "ui/popups/uipopups.h"
#include "ui/uisetup.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZT_UiPlugin)
Q_IMPORT_QML_PLUGIN(ZT_Ui_PopupsPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UtilsPlugin)
Q_IMPORT_QML_PLUGIN(ZT_Layout_PopupPlugin)
Q_IMPORT_QML_PLUGIN(ZT_Ui_ButsPlugin)

class TestPopupViews : public QObject
{
    Q_OBJECT
private slots:
    void listViewChoosesARow()
    {
        QQuickView view;
        installUiKit(view.engine());
        ZTPopuper popuper;
        auto* list = new PopUpList;
        for (int y = 1930; y <= 2010; ++y)
            list->dataProvider << QVariantMap{{"label", QString::number(y)}, {"value", y}};
        // Index 75 counted from 1930 is 2005, five rows before the last, so the view has to scroll
        // to show it.
        list->currentIndex = 75;
        list->setTitle("Year");
        QVariant chosen;
        list->onSelect = [&](const QVariant& item) { chosen = item; };
        popuper.show(list);
        QQmlComponent c(view.engine(), list->component());
        if (!c.isReady())
            qWarning() << c.errors();
        // Passed as an initial property so that the view's bindings already see the list when they
        // first run.
        QObject* obj = c.createWithInitialProperties({{"popup", QVariant::fromValue<QObject*>(list)}});
        QVERIFY2(obj, qPrintable(c.errorString()));
        auto* item = qobject_cast<QQuickItem*>(obj);
        view.setContent(QUrl(), nullptr, item);
        view.resize(260, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem* lv = item->findChild<QQuickItem*>("list");
        QVERIFY(lv);
        QTRY_VERIFY_WITH_TIMEOUT(lv->property("contentY").toReal() > 2000, 30000);
        const QPoint at = lv->mapToScene(QPointF(40, 20)).toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
        // The row under the click depends on where the scrolling stopped, so only a range is
        // checked; an unscrolled list would give a year near 1930.
        QVERIFY(chosen.toMap().value("value").toInt() > 1990);
        QVERIFY(popuper.currentPopup() == nullptr);
    }
};

QTEST_MAIN(TestPopupViews)
#include "test_popup_views.moc"
