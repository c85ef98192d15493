import QtQuick
import "Theme.js" as Theme

// A map panel (mapview/panels/MapCanvasManager: the minimap, and the archive report's map through
// ArchiveMap.qml): the core's picture of its own map, in the corner above the main bar or over the view. The finger's place goes to the core through the
// panel's "Pointer" before each press, drag step and release.
Item {
    id: minimap
    property string path: "Canvas/Minimap"
    readonly property int rev: bridge.revision
    readonly property bool full: rev, bridge.visible(path + "/SmallScreenButton")
    anchors.fill: parent
    visible: rev, bridge.visible(path)
    z: 7

    Rectangle {
        objectName: minimap.path
        width: minimap.full ? 960 : 320
        height: minimap.full ? 600 : 320
        x: minimap.full ? (minimap.width - width) / 2 : minimap.width - width - 12
        y: minimap.full ? (minimap.height - height) / 2 : minimap.height - height - 132
        color: "#20262b"
        border.color: Theme.darkMain
        border.width: 2

        Image {
            id: picture
            objectName: minimap.path + "/MapImage"
            property int tick: 0
            anchors.fill: parent
            cache: false
            visible: minimap.rev, bridge.visible(minimap.path + "/MapImage")
            source: minimap.visible ? "image://map/" + minimap.path.split("/")[1] + "/" + tick : ""
            Timer {
                interval: 100
                running: minimap.visible
                repeat: true
                onTriggered: picture.tick++
            }
        }

        MouseArea {
            readonly property string area: minimap.path + "/MapArea"
            objectName: area
            anchors.fill: parent
            enabled: minimap.rev, bridge.visible(area)
            function report(mouse) { bridge.moveTo(area + "/Pointer", mouse.x, mouse.y) }
            onPressed: function(mouse) { report(mouse); bridge.pointerDown(area) }
            onPositionChanged: function(mouse) { report(mouse) }
            onReleased: function(mouse) { report(mouse); bridge.pointerUp(area) }
            // Drawn by the picture itself; asked so that the binding check sees it.
            property bool pointerShown: minimap.rev, bridge.visible(area + "/Pointer")
        }

        // Two fingers zoom the map: their distance in window pixels goes to the core as they move.
        MultiPointTouchArea {
            readonly property string area: minimap.path + "/MapArea"
            anchors.fill: parent
            mouseEnabled: false
            minimumTouchPoints: 2
            maximumTouchPoints: 2
            touchPoints: [ TouchPoint { id: first }, TouchPoint { id: second } ]
            function report() {
                if (!first.pressed || !second.pressed) { bridge.fingers(area, 0, 0); return }
                const a = mapToItem(null, first.x, first.y)
                const b = mapToItem(null, second.x, second.y)
                bridge.fingers(area, 2, Math.hypot(a.x - b.x, a.y - b.y))
            }
            onPressed: report()
            onUpdated: report()
            onReleased: report()
            onCanceled: bridge.fingers(area, 0, 0)
        }

        Column {
            anchors { right: parent.right; top: parent.top; margins: 6 }
            spacing: 6
            Repeater {
                model: [["ZoomInButton", "+"], ["ZoomOutButton", "\u2212"], ["CenterButton", "\u25ce"],
                        ["FullScreenButton", "\u25a2"], ["SmallScreenButton", "\u25ab"]]
                delegate: BridgeButton {
                    required property var modelData
                    path: minimap.path + "/" + modelData[0]
                    label: modelData[1]
                    width: 44
                    height: 40
                    baseColor: Theme.neutral
                }
            }
        }
    }
}
