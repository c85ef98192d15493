import QtQuick
import "Theme.js" as Theme

// The device panel (backend/panels/ConnectivityPanel): per device its glyph and a state dot with the
// device's name beside them, and the search button or, while a search runs, the busy circle.
Column {
    id: panel
    property string path: "Canvas/ConnectivityPanel"
    property color textColor: "white"
    objectName: path
    spacing: 12
    visible: bridge.revision, bridge.visible(path)

    BridgeText {
        path: panel.path + "/Title"
        color: panel.textColor
        font.pixelSize: 24
        font.bold: true
    }

    Repeater {
        model: ["Gnss", "Imu", "Steer", "Switch"]
        delegate: Row {
            id: row
            required property string modelData
            readonly property string rowPath: panel.path + "/" + modelData
            readonly property int rev: bridge.revision
            readonly property string iconSprite: rev, bridge.sprite(rowPath + "/Icon")
            readonly property bool connected: /_on$/.test(iconSprite)
            objectName: rowPath
            visible: rev, bridge.visible(rowPath)
            spacing: 10
            height: 52

            SpriteIcon {
                objectName: row.rowPath + "/Icon"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.rev, bridge.visible(row.rowPath + "/Icon")
                sprite: row.iconSprite
                size: 32
            }
            Rectangle {
                objectName: row.rowPath + "/StateDot"
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 7
                color: row.connected ? Theme.ok : Theme.off
                border.color: Qt.darker(color, 1.4)
            }
            Text {
                objectName: row.rowPath + "/Name"
                anchors.verticalCenter: parent.verticalCenter
                width: 230
                text: row.rev, bridge.text(row.rowPath + "/Name")
                visible: row.rev, bridge.visible(row.rowPath + "/Name")
                color: panel.textColor
                font.pixelSize: 20
                elide: Text.ElideRight
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 150
                height: 48
                BridgeButton {
                    path: row.rowPath + "/SearchButton"
                    anchors.fill: parent
                    label: row.rev, bridge.text(row.rowPath + "/SearchButton/Caption")
                    baseColor: Theme.neutral
                }
                SpriteIcon {
                    id: busy
                    objectName: row.rowPath + "/BusyCircle"
                    anchors.centerIn: parent
                    visible: row.rev, bridge.visible(row.rowPath + "/BusyCircle")
                    sprite: "busy_indicator"
                    size: 34
                    RotationAnimation on rotation {
                        running: busy.visible
                        from: 0
                        to: 360
                        duration: 1200
                        loops: Animation.Infinite
                    }
                }
            }
        }
    }
}
