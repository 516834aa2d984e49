import QtQuick
import ZT.Game

// The vote counter under the room's header (the video area's slot "roundCounter").
ZTRoundCounterMobile {
    objectName: "roundCounter"
    property var area
    implicitHeight: 4
    votes: Rounds.current ? Rounds.current.VotesCollected : 0
}
