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

    // The screens load in the background; the app controller shows the core's progress circle meanwhile.
    Loader {
        id: screenLoader
        anchors.fill: parent
        focus: true
        asynchronous: true
        source: app.screen === "MainScene" ? "MainScene.qml"
              : app.screen === "EntryScene" ? "EntryScene.qml"
              : app.screen === "SettingsScene" ? "SettingsScene.qml" : ""
        onProgressChanged: app.reportLoad(app.screen, progress, status === Loader.Ready)
        onStatusChanged: app.reportLoad(app.screen, progress, status === Loader.Ready)
    }

    // Drawn while a screen loads, when the QML of the screen is not there yet.
    Overlays {
        visible: screenLoader.status !== Loader.Ready
        handled: []
    }
}
