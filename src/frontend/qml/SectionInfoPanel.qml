import QtQuick
import "Theme.js" as Theme

// The section panel (coverage/panels/SectionInfoPanel), on the map beside the feature buttons: the
// automatic switch and one tile per section, its number, its workable share and its state by colour
// (blue on, red off). Touching a tile switches that section by hand.
Item {
    id: view
    property string path: "Canvas/SectionInfoPanel"
    readonly property int rev: bridge.revision
    anchors.fill: parent

    ChildNames { id: tileNames; path: view.path + "/Content" }

    Rectangle {
        id: panel
        objectName: view.path
        visible: view.rev, bridge.visible(view.path)
        // Clear of the distance display under the top bar and of the vehicle in the middle of the map.
        anchors { left: parent.left; leftMargin: 200; top: parent.top; topMargin: 176 }
        width: Math.max(header.implicitWidth, tiles.width) + 32
        height: header.implicitHeight + tiles.height + 44
        radius: 12
        color: Theme.bar

        // The panel takes the taps on it: they neither pan the map nor pick what lies under it.
        MouseArea { anchors.fill: parent }

        Row {
            id: header
            anchors { left: parent.left; top: parent.top; margins: 16 }
            spacing: 20

            BridgeText {
                path: view.path + "/Title"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 24
                font.bold: true
            }

            // The automatic switch: a pill with its caption, the knob right while it is on.
            Item {
                id: autoToggle
                readonly property string path: view.path + "/AutoToggle"
                readonly property bool on: view.rev, bridge.isOn(path)
                objectName: path
                anchors.verticalCenter: parent.verticalCenter
                visible: view.rev, bridge.visible(path)
                implicitWidth: toggleLine.implicitWidth
                implicitHeight: toggleLine.implicitHeight
                opacity: (view.rev, bridge.interactable(path)) ? 1.0 : 0.45

                function report() {
                    if (!visible) return
                    const r = mapToItem(null, 0, 0, width, height)
                    bridge.place(path, r.x, r.y, r.width, r.height)
                }
                onWidthChanged: report()
                onVisibleChanged: report()
                onOnChanged: report()

                Row {
                    id: toggleLine
                    spacing: 10
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        height: 34
                        radius: 17
                        color: autoToggle.on ? Theme.ok : Theme.off
                        Rectangle {
                            width: 28
                            height: 28
                            radius: 14
                            y: 3
                            x: autoToggle.on ? parent.width - width - 3 : 3
                            color: "white"
                        }
                    }
                    BridgeText {
                        path: autoToggle.path + "/Caption"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bridge.press(autoToggle.path)
                }
            }

            BridgeButton {
                path: view.path + "/CloseButton"
                anchors.verticalCenter: parent.verticalCenter
                label: view.rev, bridge.text(path + "/Caption")
                width: 140
                height: 48
                baseColor: Theme.neutral
            }
        }

        Flow {
            id: tiles
            objectName: view.path + "/Content"
            visible: view.rev, bridge.visible(objectName)
            anchors { left: parent.left; top: header.bottom; margins: 16; topMargin: 12 }
            // Ten tiles a line at most.
            width: Math.min(Math.max(1, tileNames.names.length), 10) * 88 - 8
            spacing: 8

            Repeater {
                model: tileNames.names
                delegate: BridgeButton {
                    id: tile
                    required property string modelData
                    path: view.path + "/Content/" + modelData
                    label: ""
                    width: 80
                    height: 76
                    baseColor: rev, bridge.color(path + "/Image")
                    // The background image is the tile's face.
                    readonly property bool faceShown: rev, bridge.visible(path + "/Image")
                    border.color: Qt.lighter(baseColor, 1.6)
                    border.width: faceShown ? 2 : 0

                    Column {
                        anchors.centerIn: parent
                        BridgeText {
                            path: tile.path + "/Label"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: 18
                        }
                        BridgeText {
                            path: tile.path + "/Value"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: 22
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
