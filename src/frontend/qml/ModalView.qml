import QtQuick

// A dialog of the core drawn over the screen: a dimmed backdrop that swallows taps and a card with the
// dialog's controls, shown while the dialog's root control is visible.
Item {
    id: modal
    property string path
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
        width: content.width + 48
        height: Math.min(content.height + 48, modal.height - 32)
        radius: 14
        color: "#dff0d0"
        border.color: "#839960"
        clip: true
        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentWidth: content.width
            contentHeight: content.height
            boundsBehavior: Flickable.StopAtBounds
            ControlView {
                id: content
                path: modal.path
            }
        }
    }
}
