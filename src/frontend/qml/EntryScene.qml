import QtQuick

// The entry screen: the start menu and the work dialogs over it.
Rectangle {
    id: scene
    color: "#20262b"
    focus: true
    Keys.onEscapePressed: app.backKey()
    Keys.onBackPressed: app.backKey()

    ScaledLayer {
        Column {
            id: menu
            objectName: "Canvas/EntryMenu"
            anchors.centerIn: parent
            spacing: 24
            visible: bridge.revision, bridge.visible("Canvas/EntryMenu")

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                BridgeText {
                    path: "Canvas/EntryMenu/TitleText"
                    font.pixelSize: 56
                    font.bold: true
                }
                BridgeIcon {
                    path: "Canvas/EntryMenu/TelemetryIndicator"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Repeater {
                model: ["NewWorkButton", "OpenWorkButton", "ArchiveButton", "SettingsButton", "PrivacyPolicyButton", "QuitButton"]
                delegate: BridgeButton {
                    required property string modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    path: "Canvas/EntryMenu/" + modelData
                    label: bridge.revision, bridge.text(path + "/Label")
                    width: 320
                    height: 72
                    baseColor: modelData === "QuitButton" ? "#b03a3a" : (modelData === "PrivacyPolicyButton" ? "#5a6a5e" : "#38a048")
                }
            }

            BridgeText {
                path: "Canvas/EntryMenu/VersionName"
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: 16
                color: "#94ab9a"
            }
        }

        Overlays {
            handled: ["EntryMenu"]
        }
    }
}
