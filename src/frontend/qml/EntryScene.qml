import QtQuick

Rectangle {
    color: "#20262b"

    Column {
        anchors.centerIn: parent
        spacing: 32

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tarvisk"
            color: "white"
            font.pixelSize: 56
            font.bold: true
        }

        Rectangle {
            id: startButton
            objectName: "startButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 280
            height: 72
            radius: 12
            color: startArea.pressed ? "#2d7a3a" : "#38a048"

            Text {
                anchors.centerIn: parent
                text: "Start"
                color: "white"
                font.pixelSize: 28
            }

            MouseArea {
                id: startArea
                anchors.fill: parent
                onClicked: Qt.callLater(app.enterWork)
            }
        }
    }
}
