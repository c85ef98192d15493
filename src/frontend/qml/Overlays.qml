import QtQuick

// Every child of the canvas that the screen's QML does not draw itself (dialogs, busy indicators, progress
// circles made while the screen runs) drawn as a dialog over the screen.
Item {
    id: overlays
    property var handled: []
    anchors.fill: parent
    z: 20

    ChildNames { id: canvasNames; path: "Canvas" }

    Repeater {
        model: canvasNames.names.filter(function(name) { return overlays.handled.indexOf(name) < 0 })
        delegate: ModalView {
            required property string modelData
            path: "Canvas/" + modelData
        }
    }
}
