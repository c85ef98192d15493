#include "engine/io/ResourceStore.h"

#include "engine/io/Files.h"

#include <algorithm>

namespace tarvisk::engine {

namespace {

bool StaysInside(const std::filesystem::path& name) {
    if (name.empty() || name.has_root_path()) return false;
    return std::none_of(name.begin(), name.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

std::string WithoutByteOrderMark(std::string text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

} // namespace

ResourceStore::ResourceStore(std::filesystem::path root) : root(std::move(root)) {}

std::optional<std::string> ResourceStore::LoadText(std::string_view name) const {
    std::filesystem::path relative(name);
    if (!StaysInside(relative) || !relative.has_filename()) return std::nullopt;

    std::filesystem::path withExtension = relative;
    withExtension += ".txt";
    for (const std::filesystem::path& candidate : {withExtension, relative}) {
        if (auto text = Files::ReadAllText(root / candidate)) return WithoutByteOrderMark(std::move(*text));
    }
    return std::nullopt;
}

} // namespace tarvisk::engine
