import QtQuick

// A button drawn for an engine Button: shown, enabled and pressed through the bridge by its path.
Rectangle {
    id: button
    property string path
    property string label
    property color baseColor: "#38a048"
    readonly property bool interactable: bridge.revision, bridge.interactable(path)

    visible: bridge.revision, bridge.visible(path)
    width: 200
    height: 64
    radius: 12
    opacity: interactable ? 1.0 : 0.45
    color: area.pressed ? Qt.darker(baseColor, 1.3) : baseColor

    Text {
        anchors.centerIn: parent
        text: button.label
        color: "white"
        font.pixelSize: 26
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.interactable
        onClicked: bridge.press(button.path)
    }
}
