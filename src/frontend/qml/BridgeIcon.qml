import QtQuick

// An engine Image by its path, drawn as its sprite's picture.
SpriteIcon {
    property string path
    objectName: path
    visible: bridge.revision, bridge.visible(path)
    sprite: bridge.revision, bridge.sprite(path)
    fill: bridge.revision, bridge.fill(path)
    size: 34
}
