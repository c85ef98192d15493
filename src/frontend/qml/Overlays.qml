import QtQuick

// Every child of the canvas that the screen's QML does not draw itself (dialogs, busy indicators, progress
// circles made while the screen runs) drawn over the screen: progress circles as a ring, the rest as
// dialogs.
Item {
    id: overlays
    property var handled: []
    anchors.fill: parent
    z: 20

    ChildNames { id: canvasNames; path: "Canvas" }

    Repeater {
        model: canvasNames.names.filter(function(name) { return overlays.handled.indexOf(name) < 0 })
        delegate: Loader {
            required property string modelData
            anchors.fill: parent
            Component.onCompleted: setSource(/^CircularLoading/.test(modelData) ? "LoadingCircle.qml" : "ModalView.qml",
                                             { "path": "Canvas/" + modelData })
        }
    }
}
