import QtQuick

// The archive report's small map: the map panel of the shown work's origin, beside the report.
Minimap {
    path: "Canvas/ArchiveMap"
}
