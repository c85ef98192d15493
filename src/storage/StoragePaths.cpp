#include "storage/StoragePaths.h"

#include <algorithm>
#include <cctype>

namespace tarvisk {

namespace {

std::string_view LastPart(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::filesystem::path StoragePaths::ChangeExtension(const std::filesystem::path& path, std::string_view extension) {
    std::string text = path.string();
    std::string_view last = LastPart(text);
    std::size_t dot = last.find_last_of('.');
    if (dot != std::string_view::npos) text.resize(text.size() - (last.size() - dot));
    if (!extension.empty()) {
        if (extension.front() != '.') text += '.';
        text += extension;
    }
    return text;
}

std::string StoragePaths::Extension(const std::filesystem::path& path) {
    std::string text = path.string();
    std::string_view last = LastPart(text);
    std::size_t dot = last.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 == last.size()) return {};
    return std::string(last.substr(dot));
}

std::string StoragePaths::NameWithoutExtension(const std::filesystem::path& path) {
    std::string text = path.string();
    std::string_view last = LastPart(text);
    std::size_t dot = last.find_last_of('.');
    return std::string(dot == std::string_view::npos ? last : last.substr(0, dot));
}

bool StoragePaths::HasExtensionIgnoringCase(const std::filesystem::path& path, std::string_view extension) {
    std::string actual = Extension(path);
    return std::equal(actual.begin(), actual.end(), extension.begin(), extension.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool StoragePaths::IsInside(std::string_view subPath) {
    if (subPath.find('\0') != std::string_view::npos) return false;
    if (!subPath.empty() && subPath.front() == '/') return false;
    std::size_t start = 0;
    while (start <= subPath.size()) {
        std::size_t end = subPath.find('/', start);
        if (end == std::string_view::npos) end = subPath.size();
        if (subPath.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool StoragePaths::IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool StoragePaths::IsRoot(std::string_view subPath) {
    std::filesystem::path normal = std::filesystem::path(subPath).lexically_normal();
    return normal.empty() || normal == ".";
}

std::string StoragePaths::DamagedCopyOf(std::string_view fileName) {
    constexpr std::string_view marker = ".damaged";
    std::size_t at = fileName.rfind(marker);
    if (at == std::string_view::npos || at == 0) return {};
    std::string_view rest = fileName.substr(at + marker.size());
    if (!rest.empty()) {
        // ".damaged.N": N is a number from 2 on, as MakeDamagedFilePath gives them.
        if (rest.front() != '.' || rest.size() < 2 || rest[1] == '0') return {};
        for (char c : rest.substr(1))
            if (c < '0' || c > '9') return {};
    }
    return std::string(fileName.substr(0, at));
}

} // namespace tarvisk
