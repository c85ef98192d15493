.pragma library

// The colours and icon glyphs of the screens. Glyphs are code points of the Material Icons font (the
// `iconFont` family the application loads at start); `text` is what is drawn when that font is missing.

var panel = "#dff0d0"
var darkMain = "#839960"
var greyish = "#94ab9a"
var bar = "#cc20262b"
var ok = "#38a048"
var caution = "#d0a020"
var off = "#8a8f93"
var device = "#5a87c8"
var neutral = "#5a6a5e"
// Actions that cannot be undone, and refusals.
var warning = "#b03a3a"
var warningPressed = "#8a2a2a"

// sprite name → [colour, glyph code point or 0, fallback text]
var looks = {
    "signal_disconnected": [off, 0xe1b5, "\u2715"],            // gps_off
    "signal_invalid_data": [caution, 0xe1b4, "!"],            // gps_not_fixed
    "signal_value_1": ["#d05030", 0xebdf, "\u2581"],          // signal_cellular_alt_1_bar
    "signal_value_2": [caution, 0xebe3, "\u2583"],            // signal_cellular_alt_2_bar
    "signal_value_3": [ok, 0xe202, "\u2585"],                 // signal_cellular_alt
    "rtk_float": [caution, 0xe55c, "F"],                      // my_location
    "rtk_fixed": [ok, 0xe1b3, "R"],                           // gps_fixed
    "gnss": [device, 0xeb3a, "G"],                            // satellite_alt
    "imu": [device, 0xe84d, "I"],                             // 3d_rotation
    "steer": [device, 0xe577, "S"],                           // 360
    "switch": [device, 0xe8f3, "\u2261"],                     // view_week
    "telemetry": [ok, 0xe2bf, "T"],                           // cloud_done
    "file": [darkMain, 0xe873, "\u25a4"],                     // description
    "file_damaged": [warning, 0xe3ad, "\u2716"],              // broken_image
    "folder": [darkMain, 0xe2c7, "\u25b8"],                   // folder
    "folder_open": [darkMain, 0xe2c8, "\u25be"],              // folder_open
    "folder_opened": [darkMain, 0xe2c8, "\u25be"],
    "folder_closed": [darkMain, 0xe2c7, "\u25b8"],
    "steering_disabled": [off, 0xe55d, "\u2388"],             // navigation
    "steering_off": [caution, 0xe55d, "\u2388"],
    "steering_on": [ok, 0xe55d, "\u2388"],
    "turn_left_back": ["white", 0xeba1, "\u21b6"],            // u_turn_left
    "turn_right_back": ["white", 0xeba2, "\u21b7"],           // u_turn_right
    "turn_left_forward": ["white", 0xeba4, "\u2196"],         // turn_slight_left
    "turn_right_forward": ["white", 0xeb9a, "\u2197"],        // turn_slight_right
    "busy_indicator": [darkMain, 0xe863, "\u21bb"],           // autorenew
    "wheel": [neutral, 0xe5d8, "\u2191"],                    // arrow_upward: a front wheel, turned as it steers
    "search": ["white", 0xe8b6, "\u2315"],                     // search
    "glass": [ok, 0xe8f4, "V"],                               // visibility
    "glass_x": [caution, 0xe8f5, "X"],                        // visibility_off
    "center_line": [darkMain, 0xe3b4, "C"],                   // center_focus_strong
    "uncenter_line": [darkMain, 0xe3b5, "U"],                 // center_focus_weak
    "followed_line": [ok, 0xe86c, "\u2713"],                  // check_circle
    "section_info": ["white", 0xe8ec, "\u2016"],              // view_column
    "lock": [darkMain, 0xe897, "L"],                          // lock
    "lock_open": [darkMain, 0xe898, "U"],                     // lock_open
    "push_pin": [darkMain, 0xf10d, "P"],                      // push_pin
    "push_pin_off": [darkMain, 0xe62d, "O"],                  // location_off
    "padlock_locked": [darkMain, 0xe897, "L"],                // lock
    "padlock_unlocked": [darkMain, 0xe898, "U"],              // lock_open
    "field_boundary": [ok, 0xf1f2, "B"]                       // fence
}

// The connectivity sprites "connectivity_<device>_on|off" draw the device's glyph.
function look(sprite) {
    if (looks.hasOwnProperty(sprite)) return looks[sprite]
    var m = /^connectivity_([a-z]+)_(on|off)$/.exec(sprite)
    if (m && looks.hasOwnProperty(m[1])) {
        var base = looks[m[1]]
        return [m[2] === "on" ? ok : off, base[1], base[2]]
    }
    if (sprite.indexOf("_on") >= 0 || sprite.indexOf("connected") >= 0) return [ok, 0xe061, "\u25cf"]
    if (sprite.indexOf("_off") >= 0) return [off, 0xe061, "\u25cb"]
    return [darkMain, 0, sprite.length > 0 ? sprite.charAt(0).toUpperCase() : "\u25cf"]
}

// A button whose press removes something or gives work up, by the names the dialogs use.
function isDestructive(path) {
    var name = path.substring(path.lastIndexOf("/") + 1)
    if (/^(Remove|Delete|Leave|Discard)/.test(name)) return true
    return name === "YesButton" && /Remove[A-Za-z]*\/YesButton$/.test(path)
}
