#include "engine/io/Files.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvisk::engine {

namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

FileResult Failed(std::string_view what, const std::filesystem::path& path, int error) {
    return FileResult::Failure(std::string(what) + " " + path.string() + ": " + Reason(error));
}

// Closes on every path out; the explicit Close() is there to see close's own error.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    int Close() {
        int result = ::close(fd);
        fd = -1;
        return result;
    }

private:
    int fd;
};

FileResult WriteAllAndSync(Descriptor& file, const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failed("cannot write", path, errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(file.Get()) != 0) return Failed("cannot flush", path, errno);
    if (file.Close() != 0) return Failed("cannot close", path, errno);
    return FileResult::Ok();
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Unique within the process and across processes; hidden and ending in ".tmp" so that a leftover
// after a crash is neither mistaken for data nor offered by file pickers.
std::filesystem::path TemporarySibling(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                       std::to_string(counter.fetch_add(1)) + ".tmp";
    return target.parent_path() / name;
}

template <typename Container>
std::optional<Container> ReadAll(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    Descriptor file(fd);
    if (!file.IsOpen()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    Container content;
    content.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        // The size is a hint only: the file may grow or shrink while it is read.
        if (filled == content.size()) content.resize(content.size() + 4096);
        ssize_t n = ::read(file.Get(), content.data() + filled, content.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    content.resize(filled);
    return content;
}

} // namespace

FileResult Files::WriteAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    if (!target.has_filename()) return FileResult::Failure("cannot write " + target.string() + ": not a file path");

    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporarySibling(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    Descriptor file(fd);
    if (!file.IsOpen()) return Failed("cannot create temporary file", temporary, errno);

    FileResult result = WriteAllAndSync(file, temporary, bytes);
    if (result && ::rename(temporary.c_str(), target.c_str()) != 0) {
        result = FileResult::Failure("cannot replace " + target.string() + ": " + Reason(errno));
    }
    if (!result) {
        ::unlink(temporary.c_str());
        return result;
    }
    FileResult synced = SyncFolder(FolderOf(target));
    if (!synced) return FileResult::Failure("replaced " + target.string() + " but " + synced.error);
    return FileResult::Ok();
}

FileResult Files::WriteAtomically(const std::filesystem::path& target, std::string_view text) {
    return WriteAtomically(target, AsBytes(text));
}

FileResult Files::WriteDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    Descriptor file(fd);
    if (!file.IsOpen()) return Failed("cannot create", path, errno);
    return WriteAllAndSync(file, path, bytes);
}

FileResult Files::WriteDurably(const std::filesystem::path& path, std::string_view text) {
    return WriteDurably(path, AsBytes(text));
}

FileResult Files::SyncFolder(const std::filesystem::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) return Failed("cannot open folder", folder, errno);
    // Some file systems cannot flush a folder (EINVAL); their renames are as durable as they get.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL) return Failed("cannot flush folder", folder, errno);
    return FileResult::Ok();
}

FileResult Files::CreateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return FileResult::Failure("cannot create folder " + folder.string() + ": " + error.message());
    if (!std::filesystem::is_directory(folder, error)) {
        return FileResult::Failure("cannot create folder " + folder.string() + ": not a folder");
    }
    return FileResult::Ok();
}

std::optional<std::vector<std::uint8_t>> Files::ReadAllBytes(const std::filesystem::path& path) {
    return ReadAll<std::vector<std::uint8_t>>(path);
}

std::optional<std::string> Files::ReadAllText(const std::filesystem::path& path) {
    return ReadAll<std::string>(path);
}

} // namespace tarvisk::engine
