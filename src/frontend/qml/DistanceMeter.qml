import QtQuick
import "Theme.js" as Theme

// The cross-track distance display (guidance/panels/DistanceMeter): the distance and the followed line's
// number between two rows of five indicators, lit on the side where the line lies, the innermost first.
Rectangle {
    id: meter
    property string path: "Canvas/DistanceMeter"
    readonly property int rev: bridge.revision
    objectName: path
    visible: rev, bridge.visible(path)
    width: line.implicitWidth + 24
    height: 96
    radius: 12
    color: Theme.bar

    Row {
        id: line
        anchors.centerIn: parent
        spacing: 8

        Repeater {
            // Outermost on the far left.
            model: [4, 3, 2, 1, 0]
            delegate: Rectangle {
                required property int modelData
                readonly property string itemPath: meter.path + "/LeftSide/Item" + modelData
                readonly property bool lit: meter.rev, bridge.visible(itemPath)
                objectName: itemPath + (lit ? "/Lit" : "")
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 28 + modelData * 8
                radius: 4
                color: lit ? Theme.caution : "#40ffffff"
                visible: meter.rev, bridge.visible(meter.path + "/LeftSide")
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: 110
            Text {
                objectName: meter.path + "/DistanceText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                // The value and its unit on two lines.
                text: meter.rev, bridge.text(meter.path + "/DistanceText").replace(/\r/g, "")
                color: meter.rev, bridge.color(meter.path + "/DistanceText")
                font.pixelSize: 26
                font.bold: true
                lineHeight: 0.9
            }
            Text {
                objectName: meter.path + "/LineNumberText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: meter.rev, bridge.text(meter.path + "/LineNumberText")
                color: "white"
                font.pixelSize: 16
            }
        }

        Repeater {
            model: [0, 1, 2, 3, 4]
            delegate: Rectangle {
                required property int modelData
                readonly property string itemPath: meter.path + "/RightSide/Item" + modelData
                readonly property bool lit: meter.rev, bridge.visible(itemPath)
                objectName: itemPath + (lit ? "/Lit" : "")
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 28 + modelData * 8
                radius: 4
                color: lit ? Theme.caution : "#40ffffff"
                visible: meter.rev, bridge.visible(meter.path + "/RightSide")
            }
        }
    }
}
