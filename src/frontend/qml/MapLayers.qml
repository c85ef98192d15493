import QtQuick
import "Theme.js" as Theme

// The map-layer strip (mapview/panels/MapLayersManager), beside the main bar's map button: the minimap and
// the map under the field, each raised (active) while it is on.
Item {
    id: strip
    property string path: "Canvas/MapLayers"
    readonly property int rev: bridge.revision
    anchors.fill: parent
    visible: rev, bridge.visible(path)
    z: 6

    Row {
        objectName: strip.path
        // Level with the map button of the feature strip on the left.
        x: 200
        y: 56 + 12 + 6 * 56
        spacing: 8
        Repeater {
            model: ["MinimapButton", "OverlayButton"]
            delegate: BridgeButton {
                required property string modelData
                path: strip.path + "/" + modelData
                label: strip.rev, bridge.text(path + "/Caption")
                width: 230
                height: 48
                baseColor: strip.rev, bridge.sprite(path).endsWith("_active") ? Theme.ok : Theme.neutral
            }
        }
    }
}
