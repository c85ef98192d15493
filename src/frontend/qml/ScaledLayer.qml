import QtQuick

// The interface over the map, scaled as the core's scaler says: its reference height fills the window's
// height, so each downscale level makes everything about 5 % smaller.
Item {
    id: layer
    default property alias content: inner.data
    anchors.fill: parent
    readonly property real uiScale: {
        const reference = (bridge.revision, bridge.referenceHeight())
        return reference > 0 && height > 0 ? height / reference : 1.0
    }

    Item {
        id: inner
        width: layer.width / layer.uiScale
        height: layer.height / layer.uiScale
        scale: layer.uiScale
        transformOrigin: Item.TopLeft
    }
}
