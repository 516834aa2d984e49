import QtQuick
import ZT.Ui
import ZT.Utils
import ZT.Pet

// The pet menu: the pet's name, level and giver, its four meters and the items that apply.
// The overlay sets `menu`, places the view and closes it when the pointer leaves.
Item {
    id: root
    objectName: "menuPet"
    property MenuPetObject menu: null
    readonly property PetModel pet: menu ? menu.pet : null

    width: 180
    implicitHeight: content.implicitHeight + 12
    height: implicitHeight

    ExpLine { id: expLine; pet: root.pet }
    MoodLine { id: moodLine; pet: root.pet }
    DrunkLine { id: drunkLine; pet: root.pet }
    WorkLine { id: workLine; pet: root.pet }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 4
        color: "white"
        border.width: 1
        border.color: "#B8B2AC"
    }
    // Clicks between the items stay on the menu.
    MouseArea { anchors.fill: parent }

    Column {
        id: content
        x: 0
        y: 6
        width: root.width
        spacing: 6

        Column {
            x: 10
            width: root.width - 20
            spacing: 2
            Text {
                objectName: "petTitle"
                width: parent.width
                elide: Text.ElideRight
                text: root.pet ? root.pet.title : ""
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: UiStyle.text
            }
            Text {
                objectName: "level"
                text: (Str.revision, Str.getBase("pet_menu_level", [expLine.level]))
                textFormat: Text.PlainText
                font.family: UiStyle.fontFamily
                font.pixelSize: 12
                color: UiStyle.textMuted
            }
            Row {
                objectName: "giver"
                visible: root.pet !== null && root.pet.fromUser !== null
                spacing: 4
                Text {
                    text: (Str.revision, Str.getBase("pet_menu_from"))
                    textFormat: Text.PlainText
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                    color: UiStyle.textMuted
                }
                ZTUserNick {
                    objectName: "giverNick"
                    user: root.pet ? root.pet.fromUser : null // qmllint disable type
                    fontSize: 12
                }
            }
        }

        Column {
            id: lines
            objectName: "lines"
            x: 10
            width: root.width - 20
            spacing: 4
            PetMeterBar {
                objectName: "expLine"
                label: (Str.revision, Str.getBase("pet_menu_exps"))
                fills: [expLine.activeLine]
                pictures: ["qrc:/zt/petmenu/fill_exp.png"]
                toolTip: expLine.toolTip
            }
            PetMeterBar {
                objectName: "moodLine"
                label: (Str.revision, Str.getBase("pet_menu_mood"))
                fills: [moodLine.activeLine, moodLine.beatenLine]
                pictures: ["qrc:/zt/petmenu/fill_mood.png", "qrc:/zt/petmenu/fill_beaten.png"]
            }
            PetMeterBar {
                objectName: "drunkLine"
                label: (Str.revision, Str.getBase("pet_menu_drunk"))
                fills: [drunkLine.activeLine, drunkLine.hangoverLine, drunkLine.illLine]
                pictures: ["qrc:/zt/petmenu/fill_alcohol.png", "qrc:/zt/petmenu/fill_hangover.png",
                           "qrc:/zt/petmenu/fill_ill.png"]
            }
            PetMeterBar {
                objectName: "workLine"
                showed: workLine.showed
                label: (Str.revision, Str.getBase("pet_menu_work"))
                fills: [workLine.activeLine]
                pictures: ["qrc:/zt/petmenu/fill_work.png"]
                toolTip: workLine.toolTip
            }
        }

        Column {
            id: items
            objectName: "items"
            width: root.width
            ZTPetMenuItem {
                objectName: "beatItem"
                showed: root.menu !== null && root.menu.beatShown
                icon: "qrc:/zt/petmenu/hammer.png"
                title: (Str.revision, Str.getBase("pet_menu_beat"))
                onClicked: root.menu.beat()
            }
            ZTPetMenuItem {
                objectName: "feedItem"
                showed: root.menu !== null && root.menu.feedShown
                icon: "qrc:/zt/petmenu/present.png"
                title: (Str.revision, Str.getBase("pet_menu_feed"))
                onClicked: root.menu.feed()
            }
            ZTPetMenuItem {
                objectName: "takeOutItem"
                showed: root.menu !== null && root.menu.takeOutShown
                icon: "qrc:/zt/petmenu/white_cross.png"
                title: (Str.revision, Str.getBase("pet_menu_take_out"))
                onClicked: root.menu.takeOut()
            }
            ZTPetMenuItem {
                objectName: "renameItem"
                showed: root.menu !== null && root.menu.renameShown
                icon: "qrc:/zt/petmenu/pencil_sheet.png"
                title: (Str.revision, Str.getBase("pet_menu_rename"))
                onClicked: root.menu.rename()
            }
            ZTPetMenuItem {
                objectName: "toWorkItem"
                showed: root.menu !== null && root.menu.toWorkShown
                icon: "qrc:/zt/petmenu/point.png"
                title: (Str.revision, Str.getBase("pet_menu_to_work"))
                onClicked: root.menu.toWork()
            }
            ZTPetMenuItem {
                objectName: "finishWorkItem"
                showed: root.menu !== null && root.menu.finishWorkShown
                icon: "qrc:/zt/petmenu/point.png"
                title: (Str.revision, Str.getBase("pet_menu_finish_work"))
                onClicked: root.menu.finishWork()
            }
            ZTPetMenuItem {
                objectName: "cancelWorkItem"
                showed: root.menu !== null && root.menu.cancelWorkShown
                icon: "qrc:/zt/petmenu/circle_cross.png"
                title: (Str.revision, Str.getBase("pet_menu_cancel_work"))
                onClicked: root.menu.cancelWork()
            }
        }
    }
}
