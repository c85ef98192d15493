import QtQuick
import QtQuick.Window
import Tarvisk

Window {
    id: window
    width: 1280
    height: 800
    minimumWidth: 640
    minimumHeight: 400
    visible: true
    title: "Tarvisk"
    color: "#20262b"

    Loader {
        anchors.fill: parent
        focus: true
        source: app.screen === "MainScene" ? "MainScene.qml" : "EntryScene.qml"
    }
}
