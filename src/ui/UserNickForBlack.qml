import QtQuick
import ZT.Ui

// The nick line for dark backgrounds (the room's video area).
ZTUserNick {
    textColor: "#F06D24"
    textOnlineColor: "#45B73A"
}
