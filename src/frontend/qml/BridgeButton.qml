import QtQuick

// A button drawn for an engine Button: shown, enabled and pressed through the bridge by its path. The
// caption is translated by `langId` when the language has it.
Rectangle {
    id: button
    property string path
    property string label
    property string langId
    property color baseColor: "#38a048"
    property bool showSprite: false
    readonly property int rev: bridge.revision
    readonly property bool interactable: rev, bridge.interactable(path)

    objectName: path
    visible: rev, bridge.visible(path)
    width: 200
    height: 64
    radius: 12
    opacity: interactable ? 1.0 : 0.45
    color: area.pressed ? Qt.darker(baseColor, 1.3) : baseColor

    function report() {
        if (!visible) return
        // In window units, so that a scaled interface reports what it covers on screen.
        const r = mapToItem(null, 0, 0, width, height)
        bridge.place(path, r.x, r.y, r.width, r.height)
    }
    onWidthChanged: report()
    onVisibleChanged: report()
    onRevChanged: report()

    Row {
        anchors.centerIn: parent
        spacing: 8
        SpriteIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.showSprite && sprite.length > 0
            sprite: button.rev, bridge.sprite(button.path)
            size: 30
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.rev, (button.langId.length > 0 ? bridge.lang(button.langId, button.label) : button.label)
            color: "white"
            font.pixelSize: 24
            visible: text.length > 0
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onPressed: bridge.pointerDown(button.path)
        onReleased: bridge.pointerUp(button.path)
        onExited: if (pressed) bridge.pointerExit(button.path)
        onClicked: if (button.interactable) bridge.press(button.path)
    }
}
