import QtQuick

// Every child of the canvas that the screen's QML does not draw itself (panels, dialogs, busy indicators,
// progress circles made while the screen runs) drawn over the screen: a child with a hand-made view of its
// name ("<Name>.qml", given the child's path) by that view, progress circles as a ring, the rest as dialogs.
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
            Component.onCompleted: {
                const view = bridge.viewFor(modelData)
                setSource(view.length > 0 ? view
                          : /^CircularLoading/.test(modelData) ? "LoadingCircle.qml" : "ModalView.qml",
                          { "path": "Canvas/" + modelData })
            }
        }
    }
}
