import QtQuick

// The tile source's credit and a quiet mark while the map's pictures cannot be fetched, in the corner
// above the main bar, shown while a map is on.
Item {
    id: credits
    property string path: "Canvas/MapCredits"
    readonly property int rev: bridge.revision
    anchors.fill: parent
    visible: rev, bridge.visible(path)
    z: 4

    Rectangle {
        objectName: credits.path
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 8; bottomMargin: 96 }
        width: line.width + 16
        height: line.height + 8
        radius: 4
        color: "#a0ffffff"
        visible: line.width > 0
        Row {
            id: line
            anchors.centerIn: parent
            spacing: 10
            Text {
                objectName: credits.path + "/OfflineText"
                text: credits.rev, bridge.text(credits.path + "/OfflineText")
                visible: credits.rev, bridge.visible(credits.path + "/OfflineText")
                color: "#7a3b2e"
                font.pixelSize: 14
                font.italic: true
            }
            Text {
                objectName: credits.path + "/AttributionText"
                text: credits.rev, bridge.text(credits.path + "/AttributionText")
                visible: text.length > 0
                color: "#303030"
                font.pixelSize: 14
            }
        }
    }
}
