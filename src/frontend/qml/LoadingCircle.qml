import QtQuick
import "Theme.js" as Theme

// The progress circle of a screen load or a download (ui/CircularLoading): a ring that fills with the
// progress and the percentage inside it, over a dimmed screen.
Item {
    id: loading
    property string path
    objectName: path
    anchors.fill: parent
    visible: bridge.revision, bridge.visible(path)
    z: 10

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 180
        height: 180
        radius: width / 2
        color: Theme.panel
        border.color: Theme.darkMain

        SpriteIcon {
            id: ring
            objectName: loading.path + "/LoadingImage"
            anchors.centerIn: parent
            size: 150
            sprite: bridge.revision, bridge.sprite(loading.path + "/LoadingImage")
            fill: bridge.revision, bridge.fill(loading.path + "/LoadingImage")
            visible: bridge.revision, bridge.visible(loading.path + "/LoadingImage")
        }
        Text {
            objectName: loading.path + "/LoadingText"
            anchors.centerIn: parent
            text: bridge.revision, bridge.text(loading.path + "/LoadingText")
            visible: bridge.revision, bridge.visible(loading.path + "/LoadingText")
            color: "#1e2a22"
            font.pixelSize: 34
            font.bold: true
        }
    }
}
