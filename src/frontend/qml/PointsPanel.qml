import QtQuick
import "Theme.js" as Theme

// The points panel (field/panels/PointsPanel), a drawer on the right: the points with the pinned ones
// marked and their buttons.
// Loaded over the whole screen; only the drawer on the right, between the top and the main bar, takes taps.
Item {
    id: overlay
    property string path: "Canvas/PointsPanel"
    readonly property int rev: bridge.revision
    visible: rev, bridge.visible(path)

    Rectangle {
        id: panel
        objectName: overlay.path + "/Drawer"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; topMargin: 56; bottomMargin: 88 }
        width: 600
        color: Theme.panel
        border.color: Theme.darkMain

        // The drawer takes the taps on it: they neither pan the map nor pick what lies under it.
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ControlView {
                id: content
                path: overlay.path
                lineWidth: panel.width - 32
            }
        }
    }
}
