import QtQuick
import "Theme.js" as Theme

// The headland-turn panel (turns/panels/AutoTurnPanel), shown while auto-steer is engaged: the turn
// buttons with the mode between them, how many lines away the target lies on its side, and the
// accept and cancel buttons.
Rectangle {
    id: panel
    property string path: "Canvas/AutoTurnPanel"
    readonly property int rev: bridge.revision
    objectName: path
    visible: rev, bridge.visible(path)
    width: line.implicitWidth + 32
    height: line.implicitHeight + 24
    radius: 12
    color: Theme.bar

    // The panel takes the taps on it: they neither pan the map nor pick what lies under it.
    MouseArea { anchors.fill: parent }

    Row {
        id: line
        anchors.centerIn: parent
        spacing: 12

        Text {
            objectName: panel.path + "/LeftOrderText"
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            horizontalAlignment: Text.AlignRight
            visible: panel.rev, bridge.visible(objectName)
            text: panel.rev, bridge.text(objectName)
            color: Theme.caution
            font.pixelSize: 30
            font.bold: true
        }
        ControlView { path: panel.path + "/LeftButton"; anchors.verticalCenter: parent.verticalCenter }
        ControlView { path: panel.path + "/ToggleDirectionButton"; anchors.verticalCenter: parent.verticalCenter }
        ControlView { path: panel.path + "/RightButton"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: panel.path + "/RightOrderText"
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            visible: panel.rev, bridge.visible(objectName)
            text: panel.rev, bridge.text(objectName)
            color: Theme.caution
            font.pixelSize: 30
            font.bold: true
        }
        Item { width: 12; height: 1 }
        ControlView { path: panel.path + "/AcceptButton"; anchors.verticalCenter: parent.verticalCenter }
        ControlView { path: panel.path + "/CancelButton"; anchors.verticalCenter: parent.verticalCenter }
    }
}
