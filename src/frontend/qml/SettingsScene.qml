import QtQuick
import "Theme.js" as Theme

// The settings screen: the title, the tabs, the open tab's fields on a card that scrolls, and the save
// and back buttons. The fields are drawn from their control tree; the dialogs (configurations, password,
// leaving) come over it as overlays.
Rectangle {
    id: scene
    color: "#20262b"
    focus: true
    Keys.onEscapePressed: app.backKey()
    Keys.onBackPressed: app.backKey()

    ScaledLayer {
        id: layer
        Column {
            id: page
            objectName: "Canvas/Settings"
            x: 24
            y: 16
            width: parent.width - 48
            height: parent.height - 32
            spacing: 12
            visible: bridge.revision, bridge.visible("Canvas/Settings")

            ControlView {
                path: "Canvas/Settings/TitleText"
                textColor: "white"
            }
            ControlView {
                path: "Canvas/Settings/TabBar"
            }
            Rectangle {
                width: page.width
                height: page.height - y - buttons.height - page.spacing
                radius: 14
                color: Theme.panel
                border.color: Theme.darkMain
                clip: true
                Flickable {
                    id: flick
                    anchors.fill: parent
                    anchors.margins: 20
                    contentWidth: width
                    contentHeight: tabs.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: tabs
                        width: flick.width
                        Repeater {
                            model: ["Tab1", "Tab2", "Tab3", "Tab4", "Tab5"]
                            delegate: ControlView {
                                required property string modelData
                                path: "Canvas/Settings/" + modelData
                                lineWidth: flick.width
                            }
                        }
                    }
                }
            }
            ControlView {
                id: buttons
                path: "Canvas/Settings/Buttons"
            }
        }

        Overlays {
            handled: ["Settings"]
        }
    }
}
