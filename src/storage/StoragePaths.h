#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvisk {

// Path names in the work store, with the extension rules of its files. Sub-paths and names come
// from the user, so the checks here are what keeps every operation inside the store.
class StoragePaths {
public:
    // `path` with the extension of its last part replaced by `extension` (with or without the dot),
    // or added when it has none: "a/b.2024" → "a/b.twd", "a/b" → "a/b.twd", ".x" → ".twd".
    static std::filesystem::path ChangeExtension(const std::filesystem::path& path, std::string_view extension);
    // The extension of the last part, dot included, or "" ("b.TWD" → ".TWD").
    static std::string Extension(const std::filesystem::path& path);
    // The last part without its extension.
    static std::string NameWithoutExtension(const std::filesystem::path& path);
    static bool HasExtensionIgnoringCase(const std::filesystem::path& path, std::string_view extension);

    // A sub-path that stays inside the store: relative, no ".." part, no NUL character. Empty is the
    // store's root.
    static bool IsInside(std::string_view subPath);
    // A single file or folder name: not empty, not "." or "..", no separator ('/' or '\\'), no NUL.
    static bool IsPlainName(std::string_view name);
    // Whether `subPath` (already IsInside) names the store's root itself, like "" or "./".
    static bool IsRoot(std::string_view subPath);

    // The name of the file a damaged copy was kept of ("north.twd.damaged", "north.tmp.damaged.3" →
    // "north.twd", "north.tmp"), or "" when `fileName` is no damaged copy's name.
    static std::string DamagedCopyOf(std::string_view fileName);
};

} // namespace tarvisk
