import QtQuick
import "Theme.js" as Theme

// The field-area panel (field/panels/AreaOutlinePanel), a drawer on the right: the list of areas with the
// pinned ones and the field boundary marked, the selected area's values, the area buttons, and the
// recording tabs. Its name and question dialogs are drawn over the screen; the tap-out and edit dialogs
// have views of their own that leave the map free.
Item {
    id: holder
    property string path: "Canvas/AreaOutlinePanel"
    anchors.fill: parent

    Rectangle {
        id: panel
        property string path: holder.path
        readonly property int rev: bridge.revision
        readonly property string tabA: path + "/TabA"
        readonly property string listContent: tabA + "/List/Content"
        objectName: path
        visible: rev, bridge.visible(path)
        // Beside the map, between the top bar and the main bar, as the guidance-line drawer.
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; topMargin: 56; bottomMargin: 88 }
        width: 600
        color: Theme.panel
        border.color: Theme.darkMain
        z: 5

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

                ControlView { path: panel.path + "/TitleText"; lineWidth: content.width }

                Column {
                    objectName: panel.tabA
                    width: content.width
                    spacing: 10
                    visible: panel.rev, bridge.visible(panel.tabA)

                    Rectangle {
                        objectName: panel.tabA + "/List"
                        visible: panel.rev, bridge.visible(panel.tabA + "/List")
                        width: parent.width
                        height: 240
                        color: "white"
                        border.color: Theme.greyish
                        clip: true
                        ChildNames { id: rowNames; path: panel.listContent }
                        Flickable {
                            anchors.fill: parent
                            anchors.margins: 4
                            contentHeight: rows.implicitHeight
                            boundsBehavior: Flickable.StopAtBounds
                            Column {
                                id: rows
                                width: parent.width
                                spacing: 2
                                Repeater {
                                    model: rowNames.names
                                    delegate: Rectangle {
                                        id: row
                                        required property string modelData
                                        readonly property string rowPath: panel.listContent + "/" + modelData
                                        readonly property string holder: rowPath + "/ContentHolder"
                                        objectName: rowPath
                                        visible: panel.rev, bridge.visible(rowPath)
                                        width: rows.width
                                        height: 48
                                        color: panel.rev, bridge.color(rowPath + "/Background")
                                        Row {
                                            objectName: row.holder
                                            visible: panel.rev, bridge.visible(row.holder)
                                            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                                            spacing: 10
                                            Text {
                                                visible: panel.rev, bridge.visible(row.holder + "/FrontIconText")
                                                text: panel.rev, bridge.text(row.holder + "/FrontIconText")
                                                font.pixelSize: 20
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            Text {
                                                objectName: row.holder + "/ItemText"
                                                text: panel.rev, bridge.text(row.holder + "/ItemText")
                                                color: "#1e2a22"
                                                font.pixelSize: 20
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            // The pinned mark and the field boundary's mark.
                                            SpriteIcon {
                                                objectName: row.holder + "/Icon"
                                                visible: panel.rev, bridge.visible(row.holder + "/Icon")
                                                sprite: panel.rev, bridge.sprite(row.holder + "/Icon")
                                                size: 24
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            SpriteIcon {
                                                visible: panel.rev, bridge.visible(row.holder + "/Icon2")
                                                sprite: panel.rev, bridge.sprite(row.holder + "/Icon2")
                                                size: 24
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                        }
                                        MouseArea {
                                            anchors.fill: parent
                                            onClicked: if (bridge.interactable(row.rowPath)) bridge.press(row.rowPath)
                                        }
                                    }
                                }
                            }
                        }
                    }

                    ControlView { path: panel.tabA + "/DataPanel" }
                    ControlView { path: panel.tabA + "/AreaButtons" }
                    ControlView { path: panel.tabA + "/EditButtons" }
                    ControlView { path: panel.tabA + "/NewAreaButtons" }
                }

                ControlView { path: panel.path + "/TabB"; lineWidth: content.width }
                ControlView { path: panel.path + "/TabC"; lineWidth: content.width }
                ControlView { path: panel.path + "/AreaError"; lineWidth: content.width }
                ControlView { path: panel.path + "/CloseButton" }
            }
        }
    }
}
