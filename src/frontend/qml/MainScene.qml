import QtQuick
import Tarvisk

Item {
    SceneView {
        anchors.fill: parent
        host: app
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
}
