import QtQuick
import "Theme.js" as Theme

// The pictures of the engine's sprite names: a glyph of the icon font in the sprite's colour (a lettered
// disc when the font is missing), or a ring filled to `fill` for radially filled images (progress
// circles). A sprite drawn as progress ("circular_loading") always shows its ring.
Item {
    id: icon
    property string sprite
    property color tint: "white"
    property real fill: 1.0
    property int size: 28

    implicitWidth: size
    implicitHeight: size

    readonly property var look: Theme.look(sprite)
    readonly property bool asProgress: fill < 1.0 || sprite === "circular_loading"
    // What the tests and the screen read: the family the glyph is drawn in, and the glyph itself.
    readonly property string glyphFamily: (typeof iconFont === "string" && look[1] > 0) ? iconFont : ""
    readonly property bool fromFont: glyphFamily.length > 0
    readonly property string glyph: fromFont ? String.fromCharCode(look[1]) : look[2]

    Text {
        objectName: "glyph"
        anchors.centerIn: parent
        visible: icon.fromFont && !icon.asProgress
        text: icon.glyph
        font.family: icon.glyphFamily
        font.pixelSize: icon.size
        color: icon.look[0]
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: !icon.fromFont && !icon.asProgress
        color: icon.look[0]
        border.color: Qt.darker(color, 1.4)
        Text {
            anchors.centerIn: parent
            text: icon.glyph
            color: "white"
            font.pixelSize: icon.size * 0.6
            font.bold: true
        }
    }

    Canvas {
        id: ring
        anchors.fill: parent
        visible: icon.asProgress
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const line = Math.max(3, width / 10)
            const r = width / 2 - line / 2 - 1
            ctx.lineWidth = line
            ctx.strokeStyle = "#dfe0d0"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = Theme.ok
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.max(0, Math.min(1, icon.fill)))
            ctx.stroke()
        }
        onWidthChanged: requestPaint()
        Connections {
            target: icon
            function onFillChanged() { ring.requestPaint() }
        }
    }
}
