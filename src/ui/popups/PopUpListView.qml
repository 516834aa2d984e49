import QtQuick
import ZT.Ui
import ZT.Layout.Popup

// The view of PopUpList: the kit's list of choices inside the popup skin.
ZTPopup {
    id: root
    implicitWidth: popup ? popup.width : 260
    implicitHeight: popup ? popup.height : 400

    ChoiceList {
        id: list
        objectName: "list"
        anchors.fill: parent
        model: root.popup ? root.popup.dataProvider : []
        currentIndex: root.popup ? root.popup.currentIndex : 0
        onChosen: index => root.popup.choose(index)
    }
    Preloader { anchors.centerIn: list; showed: root.popup ? root.popup.loading : false }
}
