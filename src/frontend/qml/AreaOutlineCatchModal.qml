import QtQuick

// A new field area tapped out on the map (field/panels/AreaOutlinePanel): a card at the top of the screen with no backdrop, so that
// taps on the map still reach the ground (corners are tapped and dragged there).
Item {
    id: card
    property string path
    anchors.fill: parent
    visible: bridge.revision, bridge.visible(path)
    z: 10

    Rectangle {
        anchors.top: parent.top
        anchors.topMargin: 90
        anchors.horizontalCenter: parent.horizontalCenter
        width: content.width + 32
        height: content.height + 32
        radius: 14
        color: "#dff0d0"
        border.color: "#839960"
        // The card takes the taps on it: they neither pan the map nor add a corner.
        MouseArea { anchors.fill: parent }
        ControlView {
            id: content
            x: 16
            y: 16
            path: card.path
        }
    }
}
