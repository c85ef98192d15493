import QtQuick
import Tarvisk
import "Theme.js" as Theme

// The work screen: the map view with the top bar (devices, GNSS state, clock), the main bar (start, stop,
// running totals), the function buttons and the core's panels and dialogs over it.
Item {
    id: scene

    SceneView {
        anchors.fill: parent
        host: app
        focus: true
    }

    // Labels pinned to world points, placed by the core; they let taps through to the map.
    Item {
        id: markers
        anchors.fill: parent
        ChildNames { id: markerNames; path: "Canvas/UIMarkers" }
        visible: bridge.revision, bridge.visible("Canvas/UIMarkers")
        Repeater {
            model: markerNames.names
            delegate: Rectangle {
                required property string modelData
                readonly property string path: "Canvas/UIMarkers/" + modelData
                readonly property int rev: bridge.revision
                objectName: path
                x: rev, bridge.rectX(path)
                y: rev, bridge.rectY(path)
                width: rev, bridge.rectWidth(path)
                height: rev, bridge.rectHeight(path)
                visible: rev, bridge.visible(path)
                radius: 6
                color: rev, bridge.color(path + "/Background")
                Text {
                    anchors.centerIn: parent
                    text: parent.rev, bridge.text(parent.path + "/Text")
                    color: "#1e2a22"
                    font.pixelSize: 16
                }
            }
        }
    }

    // Bars, buttons and dialogs, scaled together.
    ScaledLayer {
        Rectangle {
            id: topBar
            objectName: "Canvas/TopBar"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 56
            color: "#cc20262b"
            visible: bridge.revision, bridge.visible("Canvas/TopBar")

            // The bar takes the taps on it: they neither pan the map nor pick what lies under it.
            MouseArea { anchors.fill: parent }

            Row {
                id: statusIcons
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 10

                BridgeIcon { path: "Canvas/TopBar/SigStateImage"; anchors.verticalCenter: parent.verticalCenter }
                BridgeIcon { path: "Canvas/TopBar/SigValueImage"; anchors.verticalCenter: parent.verticalCenter }
                BridgeIcon {
                    id: rtkIcon
                    path: "Canvas/TopBar/RtkStateImage"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "gnssFixText"
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property string signal: bridge.revision, bridge.sprite("Canvas/TopBar/SigStateImage")
                    text: {
                        if (rtkIcon.visible && rtkIcon.sprite === "rtk_fixed") return bridge.lang("gnss_rtk_fixed", "RTK fixed")
                        if (rtkIcon.visible && rtkIcon.sprite === "rtk_float") return bridge.lang("gnss_rtk_float", "RTK float")
                        if (signal === "signal_disconnected" || signal === "") return bridge.lang("gnss_no_receiver", "No GNSS")
                        if (signal === "signal_invalid_data") return bridge.lang("gnss_no_fix", "No fix")
                        return bridge.lang("gnss_fix", "GNSS fix")
                    }
                    color: "white"
                    font.pixelSize: 18
                }
                Item { width: 16; height: 1 }
                BridgeIcon { path: "Canvas/TopBar/ImuImage"; anchors.verticalCenter: parent.verticalCenter }
                BridgeIcon { path: "Canvas/TopBar/SteerImage"; anchors.verticalCenter: parent.verticalCenter }
                BridgeIcon { path: "Canvas/TopBar/SwitchImage"; anchors.verticalCenter: parent.verticalCenter }
                BridgeIcon { path: "Canvas/TopBar/TelemetryIndicator"; anchors.verticalCenter: parent.verticalCenter }
            }

            // The device icons open the device and telemetry drawer.
            MouseArea {
                objectName: "devicesToggle"
                anchors.fill: statusIcons
                onClicked: devices.open = !devices.open
            }

            BridgeText {
                path: "Canvas/TopBar/TimeText"
                anchors.centerIn: parent
                font.pixelSize: 24
                font.bold: true
            }

            // The open work, and whether it is only viewed.
            Row {
                anchors { right: quitButton.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 8
                BridgeText {
                    path: "Canvas/TopBar/WorkModeText"
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.greyish
                    font.pixelSize: 18
                }
                BridgeText {
                    path: "Canvas/TopBar/WorkNameText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 260)
                    elide: Text.ElideMiddle
                    font.pixelSize: 20
                    font.bold: true
                }
            }

            Rectangle {
                id: quitButton
                objectName: "quitButton"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: 120
                height: 40
                radius: 8
                color: quitArea.pressed ? Theme.warningPressed : Theme.warning

                Text {
                    anchors.centerIn: parent
                    text: bridge.revision, bridge.lang("quit_work_button", "Quit")
                    color: "white"
                    font.pixelSize: 18
                }

                MouseArea {
                    id: quitArea
                    anchors.fill: parent
                    onClicked: app.backKey()
                }
            }
        }

        Column {
            id: functionButtons
            objectName: "Canvas/FunctionButtons"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 12
            visible: bridge.revision, bridge.visible("Canvas/FunctionButtons")

            BridgeButton {
                path: "Canvas/FunctionButtons/ReverseButton"
                label: "R"
                langId: "reverse_button"
                width: 72; height: 72
                baseColor: "#5a6a5e"
                showSprite: true
            }
            BridgeButton {
                path: "Canvas/FunctionButtons/ToggleShiftButton"
                label: "\u21c4"
                langId: "toggle_shift_button"
                width: 72; height: 72
                baseColor: "#5a6a5e"
                showSprite: true
            }
        }

        Rectangle {
            id: mainBar
            objectName: "Canvas/MainBar"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 88
            color: "#cc20262b"
            visible: bridge.revision, bridge.visible("Canvas/MainBar")

            MouseArea { anchors.fill: parent }

            Row {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 24
                BridgeText { path: "Canvas/MainBar/SpeedText"; anchors.verticalCenter: parent.verticalCenter }
                BridgeText { path: "Canvas/MainBar/AreaText"; anchors.verticalCenter: parent.verticalCenter }
                BridgeText { path: "Canvas/MainBar/EfficiencyText"; anchors.verticalCenter: parent.verticalCenter }
                // The section tiles behind the efficiency; raised (active) while they are shown.
                BridgeButton {
                    path: "Canvas/MainBar/SectionInfoButton"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Sections"
                    langId: "section_info_button"
                    width: 170
                    height: 56
                    showSprite: true
                    baseColor: rev, bridge.offsetY(path) !== 0 ? Theme.ok : Theme.neutral
                }
            }

            Row {
                anchors.centerIn: parent
                spacing: 16

                BridgeButton {
                    path: "Canvas/MainBar/StartButton"
                    label: "Start"
                    langId: "start_button"
                    baseColor: "#38a048"
                }
                BridgeButton {
                    path: "Canvas/MainBar/StopButton"
                    label: "Stop"
                    langId: "stop_button"
                    baseColor: "#b03a3a"
                }
            }

            BridgeButton {
                path: "Canvas/MainBar/RefLineButton"
                anchors { right: steeringButton.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
                label: "A\u2013B"
                langId: "ref_line_button"
                width: 96
                // Raised (active) while its panel is open.
                baseColor: rev, bridge.offsetY(path) !== 0 ? Theme.ok : Theme.neutral
            }

            BridgeButton {
                id: steeringButton
                path: "Canvas/MainBar/SteeringButton"
                anchors { right: infoButton.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
                label: ""
                width: 72
                baseColor: "#5a6a5e"
                showSprite: true
            }

            BridgeButton {
                id: infoButton
                path: "Canvas/MainBar/InfoButton"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                label: "i"
                langId: "info_button"
                width: 64
                baseColor: "#5a6a5e"
            }
        }

        // The main bar's other feature buttons, a strip on the left under the top bar; hidden with the bar.
        // A button whose feature is not on this screen is greyed. Each is raised (active) while its
        // feature is on.
        Column {
            id: featureStrip
            anchors { left: parent.left; leftMargin: 12; top: topBar.bottom; topMargin: 12 }
            spacing: 8
            visible: bridge.revision, bridge.visible("Canvas/MainBar")
            Repeater {
                model: [["AreaOutlineButton", "area_outline_button", "Field"],
                        ["ExcludedAreaButton", "excluded_area_button", "Exclusions"],
                        ["PointsButton", "points_button", "Points"],
                        ["CultivationRefButton", "cultivation_ref_button", "Edge"],
                        ["ImportButton", "import_button", "Import"],
                        ["ExportButton", "export_button", "Export"],
                        ["MapLayersButton", "map_layers_button", "Map"],
                        ["CameraButton", "camera_button", "Camera"]]
                delegate: BridgeButton {
                    required property var modelData
                    path: "Canvas/MainBar/" + modelData[0]
                    langId: modelData[1]
                    label: modelData[2]
                    width: 176
                    height: 48
                    baseColor: rev, bridge.offsetY(path) !== 0 ? Theme.ok : Theme.neutral
                }
            }
        }

        // The map buttons: zoom, 2D/3D, back to the vehicle.
        Column {
            objectName: "Canvas/MapNavigation"
            anchors { left: parent.left; leftMargin: 12; bottom: mainBar.top; bottomMargin: 12 }
            spacing: 10
            visible: bridge.revision, bridge.visible("Canvas/MapNavigation")
            Repeater {
                model: [["ZoomInButton", "+"], ["ZoomOutButton", "\u2212"], ["Button2D", "2D"], ["Button3D", "3D"],
                        ["CenterButton", "\u25ce"]]
                delegate: BridgeButton {
                    required property var modelData
                    path: "Canvas/MapNavigation/" + modelData[0]
                    label: modelData[1]
                    width: 64
                    height: 56
                    baseColor: "#5a6a5e"
                }
            }
        }

        // The devices and telemetry, in a drawer under the top bar.
        Rectangle {
            id: devices
            property bool open: false
            objectName: "devicesDrawer"
            anchors { left: parent.left; top: topBar.bottom; bottom: mainBar.top }
            width: Math.max(connectivity.width, telemetry.width) + 32
            color: "#e620262b"
            visible: open
            z: 5
            MouseArea { anchors.fill: parent }
            Column {
                anchors { left: parent.left; top: parent.top; margins: 16 }
                spacing: 24
                ConnectivityPanel {
                    id: connectivity
                }
                ControlView {
                    id: telemetry
                    path: "Canvas/TelemetryPanel"
                    textColor: "white"
                }
            }
        }

        // The guidance lines: the panel as a drawer on the right, the distance display under the top bar.
        RefLinePanel {
            id: refLinePanel
            anchors { right: parent.right; top: topBar.bottom; bottom: mainBar.top }
        }
        // Centred on the map beside the panel while the panel is open.
        DistanceMeter {
            anchors { horizontalCenter: parent.horizontalCenter; top: topBar.bottom; topMargin: 12 }
            anchors.horizontalCenterOffset: refLinePanel.visible ? -refLinePanel.width / 2 : 0
        }

        // The headland turns, above the main bar while auto-steer is engaged.
        AutoTurnPanel {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: mainBar.top; bottomMargin: 12 }
        }

        ModalView { path: "Canvas/MainBar/InfoWindow" }
        ModalView { path: "Canvas/MainBar/EditWidthPanel" }
        ModalView { path: "Canvas/MainBar/EditShiftPanel" }
        ModalView { path: "Canvas/MainBar/InfoRemoveWindow" }

        Overlays {
            handled: ["TopBar", "MainBar", "FunctionButtons", "ConnectivityPanel", "TelemetryPanel", "MapNavigation",
                      "UIMarkers", "RefLinePanel", "DistanceMeter", "AutoTurnPanel"]
        }
    }
}
