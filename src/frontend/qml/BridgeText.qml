import QtQuick

// A label showing an engine Text by its path.
Text {
    property string path
    objectName: path
    visible: bridge.revision, bridge.visible(path)
    text: bridge.revision, bridge.text(path)
    color: "white"
    font.pixelSize: 20
}
