import QtQuick
import "Theme.js" as Theme

// The attributes of the imported object chosen in the import panel (geo/panels/AttributeList), a card on
// the left: key and value per row, in the file's order, and the close button.
Item {
    id: overlay
    property string path: "Canvas/AttributeList"
    readonly property int rev: bridge.revision
    readonly property string listContent: path + "/List/Content"
    visible: rev, bridge.visible(path)

    Rectangle {
        id: card
        objectName: overlay.path + "/Card"
        anchors { left: parent.left; top: parent.top; leftMargin: 176; topMargin: 72 }
        width: 420
        height: Math.min(content.implicitHeight + 32, overlay.height - 180)
        color: Theme.panel
        border.color: Theme.darkMain
        radius: 10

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
                spacing: 8

                ControlView { path: overlay.path + "/TitleText"; lineWidth: content.width }

                Column {
                    objectName: overlay.path + "/List"
                    visible: overlay.rev, bridge.visible(overlay.path + "/List")
                    width: parent.width
                    spacing: 2
                    ChildNames { id: rowNames; path: overlay.listContent }
                    Column {
                        objectName: overlay.listContent
                        width: parent.width
                        Repeater {
                            model: rowNames.names
                            delegate: Rectangle {
                                required property string modelData
                                required property int index
                                readonly property string rowPath: overlay.listContent + "/" + modelData
                                objectName: rowPath
                                visible: overlay.rev, bridge.visible(rowPath)
                                width: parent.width
                                height: Math.max(keyText.implicitHeight, valueText.implicitHeight) + 8
                                color: index % 2 === 0 ? "white" : "#eef5e8"
                                Text {
                                    id: keyText
                                    objectName: parent.rowPath + "/KeyText"
                                    anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                                    width: parent.width * 0.4
                                    text: overlay.rev, bridge.text(parent.rowPath + "/KeyText")
                                    font.pixelSize: 18
                                    font.bold: true
                                    elide: Text.ElideRight
                                    color: "#1e2a22"
                                }
                                Text {
                                    id: valueText
                                    objectName: parent.rowPath + "/ValueText"
                                    anchors { left: keyText.right; leftMargin: 8; right: parent.right; rightMargin: 6
                                              verticalCenter: parent.verticalCenter }
                                    text: overlay.rev, bridge.text(parent.rowPath + "/ValueText")
                                    font.pixelSize: 18
                                    wrapMode: Text.Wrap
                                    color: "#1e2a22"
                                }
                            }
                        }
                    }
                }

                ControlView { path: overlay.path + "/CloseButton" }
            }
        }
    }
}
