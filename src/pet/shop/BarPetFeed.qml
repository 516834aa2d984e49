import QtQuick
import ZT.Ui
import ZT.Utils

// The feed popup's tab bar: "shop" and "my", over the popup's own selection.
TabLineBar {
    objectName: "barPetFeed"
    height: 46
    tabs: [{id: "shop", text: (Str.revision, Str.getBase("pet_feed_tab_shop"))},
           {id: "my", text: (Str.revision, Str.getBase("pet_feed_tab_my"))}]
}
