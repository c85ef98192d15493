import QtQuick
import "Theme.js" as Theme

// The import panel (geo/panels/ImportPanel), a drawer on the right: the tree of imported files, layers and
// objects with their colours, the list buttons, why a picked file was not imported, and the close button.
// The attribute list and the import window are canvas children of their own.
// Loaded over the whole screen; only the drawer on the right, between the top and the main bar, takes taps.
Item {
    id: overlay
    property string path: "Canvas/ImportPanel"
    readonly property int rev: bridge.revision
    readonly property string listContent: path + "/List/Content"
    visible: rev, bridge.visible(path)

    Rectangle {
        id: panel
        objectName: overlay.path + "/Drawer"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; topMargin: 56; bottomMargin: 88 }
        width: 600
        color: Theme.panel
        border.color: Theme.darkMain

        // The drawer takes the taps on it: they neither pan the map nor pick what lies under it.
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: content
                width: parent.width
                spacing: 12

                ControlView { path: overlay.path + "/TitleText"; lineWidth: content.width }

                Rectangle {
                    objectName: overlay.path + "/List"
                    visible: overlay.rev, bridge.visible(overlay.path + "/List")
                    width: parent.width
                    height: 400
                    color: "white"
                    border.color: Theme.greyish
                    clip: true
                    ChildNames { id: rowNames; path: overlay.listContent }
                    Flickable {
                        anchors.fill: parent
                        anchors.margins: 4
                        contentHeight: rows.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        Column {
                            id: rows
                            objectName: overlay.listContent
                            width: parent.width
                            spacing: 2
                            Repeater {
                                model: rowNames.names
                                delegate: GeoListRow {
                                    required property string modelData
                                    rowPath: overlay.listContent + "/" + modelData
                                    width: rows.width
                                }
                            }
                        }
                    }
                }

                ControlView { path: overlay.path + "/ListTools"; lineWidth: content.width }
                ControlView { path: overlay.path + "/FileError"; lineWidth: content.width }
                ControlView { path: overlay.path + "/CloseButton" }
            }
        }
    }
}
