import QtQuick

// The pictures of the engine's sprite names: a coloured disc with a glyph, or a ring filled to `fill`
// for radially filled images (progress circles).
Item {
    id: icon
    property string sprite
    property color tint: "white"
    property real fill: 1.0
    property int size: 28

    implicitWidth: size
    implicitHeight: size

    readonly property var look: {
        const table = {
            "signal_disconnected": ["#8a8f93", "\u2715"],
            "signal_invalid_data": ["#d0a020", "!"],
            "signal_value_1": ["#d05030", "\u2581"],
            "signal_value_2": ["#d0a020", "\u2583"],
            "signal_value_3": ["#38a048", "\u2585"],
            "rtk_float": ["#d0a020", "F"],
            "rtk_fixed": ["#38a048", "R"],
            "imu": ["#5a87c8", "I"],
            "steer": ["#5a87c8", "S"],
            "switch": ["#5a87c8", "\u2261"],
            "telemetry": ["#38a048", "T"],
            "file": ["#839960", "\u25a4"],
            "folder": ["#839960", "\u25b8"],
            "folder_open": ["#839960", "\u25be"],
            "folder_opened": ["#839960", "\u25be"],
            "folder_closed": ["#839960", "\u25b8"],
            "steering_disabled": ["#8a8f93", "\u2388"],
            "steering_off": ["#d0a020", "\u2388"],
            "steering_on": ["#38a048", "\u2388"]
        }
        for (const key in table) {
            if (sprite === key) return table[key]
        }
        if (sprite.indexOf("_on") >= 0 || sprite.indexOf("connected") >= 0) return ["#38a048", "\u25cf"]
        if (sprite.indexOf("_off") >= 0) return ["#8a8f93", "\u25cb"]
        if (sprite.indexOf("busy") >= 0 || sprite.indexOf("loading") >= 0 || sprite.indexOf("spinner") >= 0)
            return ["transparent", "\u21bb"]
        return ["#839960", sprite.length > 0 ? sprite.charAt(0).toUpperCase() : "\u25cf"]
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: icon.fill >= 1.0
        color: icon.look[0]
        border.color: Qt.darker(color, 1.4)
        Text {
            anchors.centerIn: parent
            text: icon.look[1]
            color: icon.look[0] === "transparent" ? "#839960" : "white"
            font.pixelSize: icon.size * 0.6
            font.bold: true
        }
    }

    Canvas {
        id: ring
        anchors.fill: parent
        visible: icon.fill < 1.0
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = width / 2 - 3
            ctx.lineWidth = 5
            ctx.strokeStyle = "#dfe0d0"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = "#38a048"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.max(0, icon.fill))
            ctx.stroke()
        }
        Connections {
            target: icon
            function onFillChanged() { ring.requestPaint() }
        }
    }
}
