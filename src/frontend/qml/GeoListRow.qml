import QtQuick
import "Theme.js" as Theme

// One row of a geo panel's list (geo/panels: the import tree, the export list), a SimpleListItem drawn by
// hand: indented by its content holder's offset, the front glyph of the icon font the core names (folder
// open or closed, area, path, point) drawn with the icons of this front end, the text, the first mark and
// the second mark as a swatch of the colour the core gives it.
Rectangle {
    id: row
    property string rowPath
    readonly property int rev: bridge.revision
    readonly property string holder: rowPath + "/ContentHolder"
    readonly property string glyphText: rev, bridge.text(holder + "/FrontIconText")
    objectName: rowPath
    visible: rev, bridge.visible(rowPath)
    height: visible ? 46 : 0
    color: rev, bridge.color(rowPath + "/Background")

    // The core's glyphs → [icon-font code point, stand-in without the font].
    function glyphLook(text) {
        switch (text) {
        case "\ue185": return [0xe2c7, "\u25b8"]   // folder, closed
        case "\uf07c": return [0xe2c8, "\u25be"]   // folder_open
        case "\uf0c8": return [0xe3c6, "\u25a0"]   // crop_square: a field boundary
        case "\uf018": return [0xe922, "\u223f"]   // timeline: a guidance line
        case "\uf3c5": return [0xe55f, "\u2022"]   // place: a point
        }
        return [0, text]
    }
    readonly property var look: glyphLook(glyphText)
    readonly property bool fromFont: typeof iconFont === "string" && iconFont.length > 0 && look[0] > 0

    Row {
        objectName: row.holder
        visible: row.rev, bridge.visible(row.holder)
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        anchors.leftMargin: 10 + (row.rev, bridge.offsetX(row.holder)) * 0.6
        spacing: 10
        Text {
            visible: row.rev, bridge.visible(row.holder + "/FrontIconText")
            text: row.fromFont ? String.fromCharCode(row.look[0]) : row.look[1]
            font.family: row.fromFont ? iconFont : ""
            font.pixelSize: 24
            color: Theme.darkMain
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            objectName: row.holder + "/Icon2"
            visible: row.rev, bridge.visible(row.holder + "/Icon2")
            width: 18; height: 18; radius: 4
            color: row.rev, bridge.color(row.holder + "/Icon2")
            border.color: Theme.darkMain
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: row.holder + "/ItemText"
            text: row.rev, bridge.text(row.holder + "/ItemText")
            color: "#1e2a22"
            font.pixelSize: 20
            anchors.verticalCenter: parent.verticalCenter
        }
        SpriteIcon {
            objectName: row.holder + "/Icon"
            visible: row.rev, bridge.visible(row.holder + "/Icon")
            sprite: row.rev, bridge.sprite(row.holder + "/Icon")
            size: 24
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (bridge.interactable(row.rowPath)) bridge.press(row.rowPath)
    }
}
