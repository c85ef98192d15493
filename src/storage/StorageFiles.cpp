#include "storage/StorageFiles.h"

#include "storage/WorkDataWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvisk {

using engine::FileResult;
using engine::Files;

namespace {

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

FileResult Failed(std::string_view what, const std::filesystem::path& path, int error) {
    return FileResult::Failure(std::string(what) + " " + path.string() + ": " + Reason(error));
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    int Close() {
        int result = ::close(fd);
        fd = -1;
        return result;
    }

private:
    int fd;
};

// Carries a write failure out of the stream writer's sink.
struct WriteFailure {
    FileResult result;
};

} // namespace

bool StorageFiles::Exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileResult StorageFiles::MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return FileResult::Ok();
    int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return FileResult::Failure("cannot move " + from.string() + " to " + to.string() + ": " + Reason(error));
    // A file system without the flag: check, then rename (the store has one writer).
    if (Exists(to)) return FileResult::Failure("cannot move " + from.string() + " to " + to.string() + ": " + Reason(EEXIST));
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileResult::Failure("cannot move " + from.string() + " to " + to.string() + ": " + Reason(errno));
    return FileResult::Ok();
}

FileResult StorageFiles::Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileResult::Failure("cannot replace " + to.string() + " with " + from.string() + ": " + Reason(errno));
    return FileResult::Ok();
}

FileResult StorageFiles::RemoveFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failed("cannot remove", path, errno);
    return FileResult::Ok();
}

std::filesystem::path StorageFiles::UniqueSibling(const std::filesystem::path& path, std::string_view purpose) {
    static std::atomic<std::uint64_t> counter{0};
    // The file system takes names of at most 255 bytes: the name it is made for is cut short (at a
    // character's start) so that the longest name a work may have still gets its copy.
    constexpr std::size_t longestName = 255;
    std::string tail(".");
    tail.append(purpose).append(".").append(std::to_string(::getpid())).append(".").append(std::to_string(counter.fetch_add(1))).append(".part");
    std::string name = path.filename().string();
    const std::size_t room = longestName > tail.size() + 1 ? longestName - tail.size() - 1 : 0;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return path.parent_path() / ("." + name + tail);
}

FileResult StorageFiles::CopyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto bytes = Files::ReadAllBytes(from);
    if (!bytes) return FileResult::Failure("cannot read " + from.string());
    std::filesystem::path part = UniqueSibling(to, "copy");
    FileResult result = Files::WriteDurably(part, *bytes);
    if (result) result = MoveNoReplace(part, to);
    if (!result) {
        ::unlink(part.c_str());
        return result;
    }
    return Files::SyncFolder(FolderOf(to));
}

FileResult StorageFiles::CreateEmpty(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    Descriptor file(fd);
    if (file.Get() < 0) return Failed("cannot create", path, errno);
    if (::fsync(file.Get()) != 0) return Failed("cannot flush", path, errno);
    if (file.Close() != 0) return Failed("cannot close", path, errno);
    return Files::SyncFolder(FolderOf(path));
}

FileResult StorageFiles::WriteWork(const WorkData& data, const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    Descriptor file(fd);
    if (file.Get() < 0) return Failed("cannot create", path, errno);
    try {
        WorkDataWriter::Write(data, [&](std::span<const std::uint8_t> piece) {
            std::size_t written = 0;
            while (written < piece.size()) {
                ssize_t n = ::write(file.Get(), piece.data() + written, piece.size() - written);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    throw WriteFailure{Failed("cannot write", path, errno)};
                }
                written += static_cast<std::size_t>(n);
            }
        });
    } catch (const WriteFailure& failure) {
        return failure.result;
    } catch (const std::exception& error) {
        return FileResult::Failure("cannot encode the work for " + path.string() + ": " + error.what());
    }
    if (::fsync(file.Get()) != 0) return Failed("cannot flush", path, errno);
    if (file.Close() != 0) return Failed("cannot close", path, errno);
    return FileResult::Ok();
}

std::optional<std::chrono::system_clock::time_point> StorageFiles::LastWriteTime(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    auto since = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

FileResult StorageFiles::SetLastWriteTimeToNow(const std::filesystem::path& path) {
    if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0) return Failed("cannot set the time of", path, errno);
    return FileResult::Ok();
}

} // namespace tarvisk
