import QtQuick

// The names of a control's children, replaced only when they change, so that a repeater over them keeps
// its items (and an edited text field its focus) while the controls change.
QtObject {
    id: childNames
    property string path
    property var names: []

    function refresh() {
        const now = bridge.children(path)
        if (now.length === names.length && now.every(function(n, i) { return n === names[i] })) return
        names = now
    }
    onPathChanged: refresh()
    Component.onCompleted: refresh()

    property Connections watcher: Connections {
        target: bridge
        function onChanged() { childNames.refresh() }
    }
}
