import QtQuick
import QtQuick.Controls
import "Theme.js" as Theme

// Draws any engine control and, for panels and lists, its children, bound through the bridge by path.
// Dialogs and panels whose layout is their control tree use it; the bars have hand-made QML.
// Panels lay out their children in lines of `lineWidth`: texts, fields, lists and inner panels take a
// whole line, buttons and icons stand side by side. A panel whose name ends in "Row", "Buttons" or
// "Bar", or a row of a scroll list, keeps its children in one row. A button shows its own text
// children, or its name as a caption; one that removes something or gives work up is drawn in the
// warning colour, and so is a text named "...Error" (a field's refusal). A field confirms on Enter.
Item {
    id: view
    property string path
    property bool horizontal: false
    property color textColor: "#1e2a22"
    property real lineWidth: 0
    readonly property int rev: bridge.revision
    readonly property string kind: rev, bridge.kind(path)
    readonly property string name: path.substring(path.lastIndexOf("/") + 1)
    // A row of a list: set by the list's content panel.
    property bool listRow: false

    objectName: path
    visible: rev, bridge.visible(path)
    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    readonly property bool takesLine: lineWidth > 0 && kind !== "Button" && kind !== "Image"
    width: takesLine ? lineWidth : implicitWidth
    height: implicitHeight
    transform: [
        Scale {
            origin.x: view.width / 2
            origin.y: view.height / 2
            xScale: view.rev, bridge.scaleX(view.path)
            yScale: view.rev, bridge.scaleY(view.path)
        },
        Translate {
            x: view.rev, bridge.offsetX(view.path)
            y: view.rev, bridge.offsetY(view.path)
        }
    ]

    function report() {
        if (!visible || width <= 0 || height <= 0) return
        // In window units, so that a scaled interface reports what it covers on screen.
        const r = mapToItem(null, 0, 0, width, height)
        bridge.place(path, r.x, r.y, r.width, r.height)
    }
    onWidthChanged: report()
    onHeightChanged: report()
    onVisibleChanged: report()
    onRevChanged: report()

    Loader {
        id: loader
        sourceComponent: {
            switch (view.kind) {
            case "Panel": return view.listRow ? rowComponent : panelComponent
            case "Button": return buttonComponent
            case "Text": return textComponent
            case "Image": return imageComponent
            case "Toggle": return toggleComponent
            case "Slider": return sliderComponent
            case "InputField": return inputComponent
            case "Dropdown": return dropdownComponent
            case "ScrollList": return listComponent
            }
            return null
        }
    }

    function humanize(text) {
        let s = text.replace(/(Button|Text|Image|Toggle|Input|Field)$/, "")
        s = s.replace(/([a-z0-9])([A-Z])/g, "$1 $2")
        return s.length > 0 ? s : text
    }

    Component {
        id: panelComponent
        Item {
            id: panelItem
            readonly property bool asRow: view.horizontal || /(Row|Buttons|Bar)$/.test(view.name)
            implicitWidth: asRow ? rowBox.implicitWidth : (view.name === "Content" ? columnBox.implicitWidth : flowBox.width)
            implicitHeight: asRow ? rowBox.implicitHeight : (view.name === "Content" ? columnBox.implicitHeight : flowBox.implicitHeight)
            ChildNames { id: panelNames; path: view.path }
            Row {
                id: rowBox
                visible: panelItem.asRow
                spacing: 10
                Repeater {
                    model: panelItem.asRow ? panelNames.names : []
                    delegate: Loader {
                        required property string modelData
                        // A hidden control takes no room in the line.
                        visible: view.rev, bridge.visible(view.path + "/" + modelData)
                        Component.onCompleted: setSource("ControlView.qml",
                            { "path": view.path + "/" + modelData, "textColor": view.textColor })
                    }
                }
            }
            Column {
                id: columnBox
                visible: !panelItem.asRow && view.name === "Content"
                spacing: 2
                Repeater {
                    model: !panelItem.asRow && view.name === "Content" ? panelNames.names : []
                    delegate: Loader {
                        required property string modelData
                        // A hidden control takes no room in the line.
                        visible: view.rev, bridge.visible(view.path + "/" + modelData)
                        Component.onCompleted: setSource("ControlView.qml",
                            { "path": view.path + "/" + modelData, "horizontal": true, "listRow": true,
                              "textColor": view.textColor })
                    }
                }
            }
            Flow {
                id: flowBox
                visible: !panelItem.asRow && view.name !== "Content"
                width: view.lineWidth > 0 ? view.lineWidth : 560
                spacing: 10
                Repeater {
                    model: !panelItem.asRow && view.name !== "Content" ? panelNames.names : []
                    delegate: Loader {
                        required property string modelData
                        // A hidden control takes no room in the line.
                        visible: view.rev, bridge.visible(view.path + "/" + modelData)
                        Component.onCompleted: setSource("ControlView.qml",
                            { "path": view.path + "/" + modelData, "textColor": view.textColor,
                              "lineWidth": flowBox.width })
                    }
                }
            }
        }
    }

    // A list row: its "Background" image colours the strip, its "Button" takes a tap anywhere on it,
    // the other children stand in a line.
    Component {
        id: rowComponent
        Rectangle {
            id: rowItem
            ChildNames { id: rowNames; path: view.path }
            readonly property bool hasBackground: rowNames.names.indexOf("Background") >= 0
            readonly property bool hasButton: rowNames.names.indexOf("Button") >= 0
            readonly property string buttonPath: view.path + "/Button"
            implicitWidth: Math.max(520, rowLine.implicitWidth + 16)
            implicitHeight: Math.max(44, rowLine.implicitHeight + 8)
            color: view.rev, (hasBackground ? bridge.color(view.path + "/Background") : "white")
            Row {
                id: rowLine
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 12
                Repeater {
                    model: rowNames.names.filter(function(n) { return n !== "Background" && n !== "Button" })
                    delegate: Loader {
                        required property string modelData
                        // A hidden control takes no room in the line.
                        visible: view.rev, bridge.visible(view.path + "/" + modelData)
                        anchors.verticalCenter: parent.verticalCenter
                        Component.onCompleted: setSource("ControlView.qml",
                            { "path": view.path + "/" + modelData, "horizontal": true, "textColor": view.textColor })
                    }
                }
            }
            MouseArea {
                objectName: rowItem.buttonPath
                anchors.fill: parent
                enabled: rowItem.buttonShown
                onPressed: bridge.pointerDown(rowItem.buttonPath)
                onReleased: bridge.pointerUp(rowItem.buttonPath)
                onClicked: if (bridge.interactable(rowItem.buttonPath)) bridge.press(rowItem.buttonPath)
                // The first press came as a click.
                onDoubleClicked: if (bridge.interactable(rowItem.buttonPath)) bridge.doubleClick(rowItem.buttonPath)
            }
            readonly property bool buttonShown: view.rev, (hasButton && bridge.visible(buttonPath))
        }
    }

    Component {
        id: buttonComponent
        Rectangle {
            ChildNames { id: labelNames; path: view.path }
            readonly property var labels: labelNames.names.filter(function(n) { return n !== "Background" })
            readonly property bool hasBackground: labelNames.names.indexOf("Background") >= 0
            readonly property bool enabledNow: view.rev, bridge.interactable(view.path)
            readonly property bool destructive: Theme.isDestructive(view.path)
            objectName: view.path + "/Face"
            implicitWidth: Math.max(140, captionRow.implicitWidth + 32)
            implicitHeight: 52
            radius: 10
            color: hasBackground ? (view.rev, bridge.color(view.path + "/Background"))
                                 : destructive ? (area.pressed ? Theme.warningPressed : Theme.warning)
                                               : (area.pressed ? "#2d7a3a" : Theme.ok)
            opacity: enabledNow ? 1.0 : 0.45
            Row {
                id: captionRow
                anchors.centerIn: parent
                spacing: 6
                SpriteIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    sprite: view.rev, bridge.sprite(view.path)
                    visible: sprite.length > 0
                    size: 26
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: parent.parent.labels.length === 0
                    text: view.humanize(view.name)
                    color: "white"
                    font.pixelSize: 20
                }
                Repeater {
                    model: parent.parent.labels
                    delegate: Loader {
                        required property string modelData
                        // A hidden control takes no room in the line.
                        visible: view.rev, bridge.visible(view.path + "/" + modelData)
                        Component.onCompleted: setSource("ControlView.qml",
                            { "path": view.path + "/" + modelData, "horizontal": true, "textColor": "white" })
                    }
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onPressed: bridge.pointerDown(view.path)
                onReleased: bridge.pointerUp(view.path)
                onExited: if (pressed) bridge.pointerExit(view.path)
                onClicked: if (parent.enabledNow) bridge.press(view.path)
            }
        }
    }

    Component {
        id: textComponent
        Text {
            text: view.rev, bridge.text(view.path)
            color: /Error$/.test(view.name) ? Theme.warning : view.textColor
            // The core fades a label through its colour's alpha (the calibration's blinking checks).
            opacity: (view.rev, bridge.color(view.path).a)
            font.pixelSize: view.name === "TitleText" || view.name === "Title" ? 26 : 20
            font.bold: view.name === "TitleText" || view.name === "Title"
            wrapMode: Text.Wrap
            width: view.lineWidth > 0 ? view.lineWidth : Math.min(implicitWidth, 560)
        }
    }

    Component {
        id: imageComponent
        SpriteIcon {
            sprite: view.rev, bridge.sprite(view.path)
            tint: view.rev, bridge.color(view.path)
            fill: view.rev, bridge.fill(view.path)
            rotation: -(view.rev, bridge.rotation(view.path))
            size: 28
        }
    }

    Component {
        id: toggleComponent
        Switch {
            ChildNames { id: toggleNames; path: view.path }
            // The caption is the toggle's own text child when it has one.
            readonly property string captionPath: toggleNames.names.length > 0 ? view.path + "/" + toggleNames.names[0] : ""
            checked: view.rev, bridge.isOn(view.path)
            enabled: view.rev, bridge.interactable(view.path)
            text: view.rev, (captionPath.length > 0 ? bridge.text(captionPath) : view.humanize(view.name))
            font.pixelSize: 20
            onToggled: {
                bridge.press(view.path)
                checked = Qt.binding(function() { return view.rev, bridge.isOn(view.path) })
            }
        }
    }

    Component {
        id: sliderComponent
        Slider {
            from: view.rev, bridge.minValue(view.path)
            to: view.rev, bridge.maxValue(view.path)
            value: view.rev, bridge.value(view.path)
            enabled: view.rev, bridge.interactable(view.path)
            implicitWidth: 260
            onMoved: bridge.slide(view.path, value)
        }
    }

    Component {
        id: inputComponent
        TextField {
            ChildNames { id: inputNames; path: view.path }
            // Children of a field: an error outline shown while the text is refused, a placeholder label.
            readonly property bool hasOutline: inputNames.names.indexOf("ErrorOutline") >= 0
            readonly property bool hasPlaceholder: inputNames.names.indexOf("Placeholder") >= 0
            readonly property bool refused: view.rev, hasOutline && bridge.visible(view.path + "/ErrorOutline")
            readonly property string engineText: view.rev, bridge.text(view.path)
            implicitWidth: 360
            font.pixelSize: 20
            echoMode: view.rev, (bridge.masked(view.path) ? TextInput.Password : TextInput.Normal)
            placeholderText: view.rev, (hasPlaceholder ? bridge.text(view.path + "/Placeholder") : bridge.placeholder(view.path))
            enabled: view.rev, bridge.interactable(view.path)
            background: Rectangle {
                color: "white"
                radius: 6
                border.width: parent.refused ? 3 : 1
                border.color: parent.refused ? Theme.warning : Theme.greyish
            }
            onEngineTextChanged: if (text !== engineText) text = engineText
            Component.onCompleted: text = engineText
            onTextEdited: bridge.type(view.path, text)
            // Enter (or the keyboard's done key) confirms; only leaving the field does not.
            onAccepted: bridge.endEdit(view.path)
        }
    }

    Component {
        id: dropdownComponent
        ComboBox {
            model: view.rev, bridge.options(view.path)
            currentIndex: view.rev, bridge.choice(view.path)
            enabled: view.rev, bridge.interactable(view.path)
            implicitWidth: 260
            onActivated: function(index) { bridge.choose(view.path, index) }
        }
    }

    Component {
        id: listComponent
        Rectangle {
            implicitWidth: 560
            implicitHeight: 240
            color: "white"
            border.color: "#94ab9a"
            clip: true
            Flickable {
                id: flick
                anchors.fill: parent
                anchors.margins: 4
                contentHeight: rows.implicitHeight
                readonly property real enginePosition: view.rev, bridge.scrollPosition(view.path)
                onEnginePositionChanged: contentY = Math.max(0, contentHeight - height) * (1 - enginePosition)
                Column {
                    id: rows
                    width: flick.width
                    ChildNames { id: listNames; path: view.path }
                    Repeater {
                        model: listNames.names
                        delegate: Loader {
                            required property string modelData
                            visible: view.rev, bridge.visible(view.path + "/" + modelData)
                            Component.onCompleted: setSource("ControlView.qml",
                                { "path": view.path + "/" + modelData, "textColor": view.textColor })
                        }
                    }
                }
            }
        }
    }
}
