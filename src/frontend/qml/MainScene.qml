import QtQuick
import Tarvisk

Item {
    SceneView {
        anchors.fill: parent
        host: app
        focus: true
    }

    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: "#cc20262b"

        Text {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: "Tarvisk"
            color: "white"
            font.pixelSize: 22
        }

        Text {
            objectName: "timeText"
            anchors.centerIn: parent
            visible: bridge.revision, bridge.visible("Canvas/TopBar/TimeText")
            text: bridge.revision, bridge.text("Canvas/TopBar/TimeText")
            color: "white"
            font.pixelSize: 24
            font.bold: true
        }

        Rectangle {
            objectName: "quitButton"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: 120
            height: 40
            radius: 8
            color: quitArea.pressed ? "#8a2a2a" : "#b03a3a"

            Text {
                anchors.centerIn: parent
                text: "Quit"
                color: "white"
                font.pixelSize: 18
            }

            MouseArea {
                id: quitArea
                anchors.fill: parent
                onClicked: Qt.callLater(app.leaveWork)
            }
        }
    }

    Rectangle {
        id: mainBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 88
        color: "#cc20262b"
        visible: bridge.revision, bridge.visible("Canvas/MainBar")

        Row {
            anchors.centerIn: parent
            spacing: 16

            BridgeButton {
                objectName: "startButton"
                path: "Canvas/MainBar/StartButton"
                label: "Start"
                baseColor: "#38a048"
            }

            BridgeButton {
                objectName: "stopButton"
                path: "Canvas/MainBar/StopButton"
                label: "Stop"
                baseColor: "#b03a3a"
            }
        }
    }
}
