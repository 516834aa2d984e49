import QtQuick
import ZT.Display
import ZT.Game
import ZT.Legions
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The room action bar under the video (the video area's slot "roundsBar"): the round ring,
// the vote button, the round's text and the room's actions, by the bar's width. The legion
// emblem lives only in "normal", "big" and "huge".
Rectangle {
    id: root
    objectName: "roundsBar"
    // The room's video area.
    property ZTDisplayStream area
    readonly property ZTGameRoundsUI logic: bar
    readonly property string barState: bar.currentState
    readonly property RoundInfo round: Rounds.current
    readonly property var owner: root.area ? root.area.ownerUser : null
    color: "#2f3237"
    implicitHeight: 40

    ZTGameRoundsUI {
        id: bar
        width: root.width
    }

    function shownIn(list) { return list.indexOf(root.barState) >= 0 }

    Row {
        id: row
        height: root.height
        spacing: 0

        // Made anew whenever a state with it returns.
        Loader {
            id: emblem
            objectName: "emblem"
            width: active ? 40 : 0
            height: root.height
            active: root.shownIn(["normal", "big", "huge"])
            visible: active
            // The bar is 40 high: a 30-pixel emblem in its middle.
            sourceComponent: LegionEmblemaSimple {
                objectName: "emblemButton"
                x: 5
                y: 5
                width: 30
                height: 30
            }
        }
        Binding {
            target: emblem.item
            property: "legionId"
            value: root.owner ? root.owner.legionId : ""
            when: emblem.status === Loader.Ready
        }
        Connections {
            target: emblem.item
            ignoreUnknownSignals: true
            function onClicked() { bar.onEmblemClick() }
        }
        Item {
            objectName: "roundIndicator"
            height: root.height
            width: indicatorRow.width + 8
            Row {
                id: indicatorRow
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                ZTRoundIndicatorMobile {
                    id: ring
                    objectName: "RoundTimer"
                    width: 34
                    height: 34
                    label: root.barState === "huge" && root.round
                           ? (Str.revision, Str.getBase("rounds_round_p", [root.round.RoundNum])) : ""
                }
                Text {
                    objectName: "indicatorLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: ring.label !== ""
                    text: ring.label
                    textFormat: Text.PlainText
                    color: "#ffffff"
                    font.family: UiStyle.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        ZTRoundVoteMobileBtn {
            id: vote
            height: root.height
            width: root.barState === "nano" ? 90 : 130
            onClicked: bar.onRateClick()
        }
        Text {
            id: info
            objectName: "infoText"
            height: root.height
            leftPadding: 8
            rightPadding: 8
            verticalAlignment: Text.AlignVCenter
            text: root.round ? (Str.revision, Str.getBase("rounds_votes_p", [root.round.VotesCollected, root.round.VotesNeeded])) : ""
            textFormat: Text.PlainText
            color: "#b5b9c2"
            font.family: UiStyle.fontFamily
            font.pixelSize: 12
        }

        ButFlatBlack {
            objectName: "complainBut"
            height: root.height
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"]) && bar.canComplain
            icon: "\ue80a"
            label: (Str.revision, Str.getBase("rounds_complain"))
            hideLabel: true
            onClicked: bar.onComplainClick()
        }
        ButFlatBlack {
            objectName: "presentBut"
            height: root.height
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"])
            icon: "\ue81b"
            label: (Str.revision, Str.getBase("rounds_present"))
            hideLabel: root.barState !== "huge"
            onClicked: bar.onPresentClick()
        }
        ButFlatBlack {
            objectName: "fanBut"
            height: root.height
            visible: root.shownIn(["small", "normal", "big", "huge"])
            icon: "\ue808"
            label: (Str.revision, Str.getBase("rounds_fan"))
            hideLabel: root.barState === "small"
            onClicked: bar.onFanClick()
        }
        ButFlatBlack {
            objectName: "shareBut"
            height: root.height
            visible: root.shownIn(["small", "normal", "big", "huge"])
            icon: "\ue80b"
            label: (Str.revision, Str.getBase("rounds_share"))
            hideLabel: true
            onClicked: bar.onShareClick()
        }
        ButFlatBlack {
            objectName: "effectsBut"
            height: root.height
            visible: root.shownIn(["small", "normal", "big", "huge"])
            icon: "\ue80c"
            label: (Str.revision, Str.getBase("rounds_effects"))
            hideLabel: true
            onClicked: bar.onEffectsClick()
        }
        ZTStartGameButMobile {
            objectName: "startGameBut"
            height: root.height
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"])
            label: root.shownIn(["big", "huge"])
                   ? (root.area && root.area.gameRunning ? (Str.revision, Str.getBase("stop_game"))
                                                         : (Str.revision, Str.getBase("rounds_game"))) : ""
            onClicked: bar.onStartGameClick()
        }
        ButFlatBlack {
            objectName: "showBtn"
            height: root.height
            visible: root.shownIn(["big", "huge"])
            icon: "\ue804"
            label: (Str.revision, Str.getBase("time_table"))
            hideLabel: root.barState !== "huge"
            onClicked: bar.onShowClick()
        }
        ZTJoinButMobile {
            objectName: "joinBut"
            height: root.height
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"])
            label: root.shownIn(["big", "huge"]) ? (Str.revision, Str.getBase("rounds_join")) : ""
            onClicked: bar.onJoinClick()
        }
        ButFlatBlack {
            objectName: "moreBut"
            height: root.height
            visible: root.shownIn(["nano", "micro"])
            icon: "\ue810"
            label: (Str.revision, Str.getBase("rounds_more"))
            hideLabel: true
            onClicked: bar.onMoreClick()
        }
    }
}
