import QtQuick
import "Theme.js" as Theme

// The USB camera view (mapview/panels/CameraView): the host's live picture in a floating panel, dragged
// by the picture, two small sizes or the whole screen, with mirroring and recording. Its size follows the
// size buttons the core shows; its place is the core's presentation shift from the top-left corner.
Item {
    id: view
    property string path: "Canvas/CameraView"
    readonly property int rev: bridge.revision
    readonly property bool maximized: rev, bridge.visible(path + "/MinimizeButton")
    readonly property bool extended: rev, bridge.visible(path + "/ShrinkButton")
    readonly property int topInset: 56  // under the top bar
    anchors.fill: parent
    visible: rev, bridge.visible(path)
    z: 30

    Rectangle {
        id: panel
        objectName: view.path
        x: view.maximized ? 0 : (view.rev, bridge.offsetX(view.path))
        y: view.maximized ? 0 : view.topInset + (view.rev, bridge.offsetY(view.path))
        width: view.maximized ? view.width : (view.extended ? 640 : 480)
        height: view.maximized ? view.height : (view.extended ? 360 : 270)
        color: "black"
        border.color: Theme.darkMain

        Image {
            id: picture
            objectName: view.path + "/Display"
            property int tick: 0
            anchors.fill: parent
            anchors.margins: 2
            fillMode: Image.PreserveAspectFit
            cache: false
            asynchronous: false
            visible: view.rev, bridge.visible(view.path + "/Display")
            source: view.visible ? "image://camera/" + tick : ""
            Timer {
                interval: 66
                running: view.visible
                repeat: true
                onTriggered: picture.tick++
            }
        }

        BridgeText {
            path: view.path + "/NoCameraText"
            anchors.centerIn: parent
            color: "white"
        }

        // Dragging the picture moves the panel, unless it fills the screen.
        MouseArea {
            objectName: view.path + "/DragHandle"
            anchors.fill: parent
            enabled: view.rev, bridge.visible(view.path + "/DragHandle")
            property point grab
            onPressed: function(mouse) { grab = Qt.point(mouse.x, mouse.y) }
            onPositionChanged: function(mouse) {
                bridge.moveTo(view.path, panel.x + mouse.x - grab.x, panel.y - view.topInset + mouse.y - grab.y)
            }
        }

        Rectangle {
            objectName: view.path + "/RecordLed"
            anchors { left: parent.left; top: parent.top; margins: 12 }
            width: 18; height: 18; radius: 9
            color: "#d91a1a"
            visible: view.rev, bridge.visible(view.path + "/RecordLed")
        }

        Row {
            anchors { right: parent.right; top: parent.top; margins: 8 }
            spacing: 6
            Repeater {
                model: [["ExtendButton", "\u2922"], ["ShrinkButton", "\u2921"], ["MaximizeButton", "\u25a2"],
                        ["MinimizeButton", "\u25ab"], ["CloseButton", "\u2715"]]
                delegate: BridgeButton {
                    required property var modelData
                    path: view.path + "/" + modelData[0]
                    label: modelData[0] === "CloseButton" ? (view.rev, bridge.text(path + "/Caption")) : modelData[1]
                    width: modelData[0] === "CloseButton" ? 110 : 44
                    height: 40
                    baseColor: Theme.neutral
                }
            }
        }

        Row {
            anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
            spacing: 6
            Repeater {
                model: ["HorizontalFlipButton", "VerticalFlipButton", "StartRecordButton", "StopRecordButton"]
                delegate: BridgeButton {
                    required property string modelData
                    path: view.path + "/" + modelData
                    label: view.rev, bridge.text(path + "/Caption")
                    width: 130
                    height: 40
                    baseColor: modelData === "StopRecordButton" ? Theme.warning : Theme.neutral
                }
            }
        }
    }
}
