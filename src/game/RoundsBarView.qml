import QtQuick
import ZT.Display
import ZT.Game
import ZT.Legions
import ZT.Ui
import ZT.Ui.Buts
import ZT.Utils

// The room action bar under the video (the video area's slot "roundsBar"): the round ring,
// the vote button, the round's text and the room's actions, by the bar's width. A state's
// controls are made on its first visit and kept; the legion emblem lives only in "normal",
// "big" and "huge".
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
    function madeFor(list) {
        for (var i = 0; i < list.length; ++i)
            if (bar.visited.indexOf(list[i]) >= 0)
                return true
        return false
    }

    Row {
        id: row
        height: root.height
        spacing: 0

        Loader {
            id: emblem
            objectName: "emblem"
            height: root.height
            active: root.shownIn(["normal", "big", "huge"])
            visible: active
            sourceComponent: Item {
                implicitWidth: root.height
                LegionEmblemaSimple {
                    objectName: "emblemButton"
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    legionId: root.owner ? root.owner.legionId : ""
                    onClicked: bar.onEmblemClick()
                }
            }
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

        Loader {
            objectName: "complainBut"
            height: root.height
            active: root.madeFor(["micro", "small", "normal", "big", "huge"])
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"]) && bar.canComplain
            sourceComponent: ButFlatBlack {
                icon: "\ue80a"
                label: (Str.revision, Str.getBase("rounds_complain"))
                hideLabel: true
                onClicked: bar.onComplainClick()
            }
        }
        Loader {
            objectName: "presentBut"
            height: root.height
            active: root.madeFor(["micro", "small", "normal", "big", "huge"])
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"])
            sourceComponent: ButFlatBlack {
                icon: "\ue81b"
                label: (Str.revision, Str.getBase("rounds_present"))
                hideLabel: root.barState !== "huge"
                onClicked: bar.onPresentClick()
            }
        }
        Loader {
            objectName: "fanBut"
            height: root.height
            active: root.madeFor(["small", "normal", "big", "huge"])
            visible: root.shownIn(["small", "normal", "big", "huge"])
            sourceComponent: ButFlatBlack {
                icon: "\ue808"
                label: (Str.revision, Str.getBase("rounds_fan"))
                hideLabel: root.barState === "small"
                onClicked: bar.onFanClick()
            }
        }
        Loader {
            objectName: "shareBut"
            height: root.height
            active: root.madeFor(["small", "normal", "big", "huge"])
            visible: root.shownIn(["small", "normal", "big", "huge"])
            sourceComponent: ButFlatBlack {
                icon: "\ue80b"
                label: (Str.revision, Str.getBase("rounds_share"))
                hideLabel: true
                onClicked: bar.onShareClick()
            }
        }
        Loader {
            objectName: "effectsBut"
            height: root.height
            active: root.madeFor(["small", "normal", "big", "huge"])
            visible: root.shownIn(["small", "normal", "big", "huge"])
            sourceComponent: ButFlatBlack {
                icon: "\ue80c"
                label: (Str.revision, Str.getBase("rounds_effects"))
                hideLabel: true
                onClicked: bar.onEffectsClick()
            }
        }
        Loader {
            objectName: "startGameBut"
            height: root.height
            active: root.madeFor(["micro", "small", "normal", "big", "huge"])
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"])
            sourceComponent: ZTStartGameButMobile {
                label: root.shownIn(["big", "huge"])
                       ? (root.area && root.area.gameRunning ? (Str.revision, Str.getBase("stop_game"))
                                                             : (Str.revision, Str.getBase("rounds_game"))) : ""
                onClicked: bar.onStartGameClick()
            }
        }
        Loader {
            objectName: "showBtn"
            height: root.height
            active: root.madeFor(["big", "huge"])
            visible: root.shownIn(["big", "huge"])
            sourceComponent: ButFlatBlack {
                icon: "\ue804"
                label: (Str.revision, Str.getBase("time_table"))
                hideLabel: root.barState !== "huge"
                onClicked: bar.onShowClick()
            }
        }
        Loader {
            objectName: "joinBut"
            height: root.height
            active: root.madeFor(["micro", "small", "normal", "big", "huge"])
            visible: root.shownIn(["micro", "small", "normal", "big", "huge"])
            sourceComponent: ZTJoinButMobile {
                label: root.shownIn(["big", "huge"]) ? (Str.revision, Str.getBase("rounds_join")) : ""
                onClicked: bar.onJoinClick()
            }
        }
        Loader {
            objectName: "moreBut"
            height: root.height
            active: root.madeFor(["nano", "micro"])
            visible: root.shownIn(["nano", "micro"])
            sourceComponent: ButFlatBlack {
                icon: "\ue810"
                label: (Str.revision, Str.getBase("rounds_more"))
                hideLabel: true
                onClicked: bar.onMoreClick()
            }
        }
    }
}
