/*
 * Reads and writes ZIP archives wholly in memory through libzip. ZipReader opens the archive and
 * collects the member names in its constructor; Read then unpacks one member by index in chunks,
 * checking the bytes really produced against the caller's limit and against a total kept across
 * calls. ZipWriter only queues members in Add. Finish writes the queue into a memory source and
 * copies the result out, leaving the queue as it was.
 */
#include "geo/ZipArchive.h"

#include "geo/GeoFile.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace tarvisk {

namespace {

// The text is copied before zip_error_fini, which may free the string that zip_error_strerror
// returned.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

std::string_view ZipBaseName(std::string_view memberName) {
    const auto slash = memberName.find_last_of("/\\");
    return slash == std::string_view::npos ? memberName : memberName.substr(slash + 1);
}

ZipReader::ZipReader(std::vector<std::uint8_t> bytes, std::string what) : data(std::move(bytes)), what(std::move(what)) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to take over the buffer: it reads straight from data, which must
    // therefore stay unchanged for as long as the archive is open.
    zip_source_t* source = zip_source_buffer_create(data.empty() ? nullptr : data.data(), data.size(), 0, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        // this->what is needed because the parameter of the same name has been moved from.
        throw GeoImportError(this->what + ": cannot read the archive: " + text);
    }
    archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it, and zip_discard releases both.
        zip_source_free(source);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw GeoImportError(this->what + ": not a readable ZIP archive (" + text + ")");
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxMembers) {
        // The destructor does not run when the constructor throws, so the archive has to be
        // released here.
        zip_discard(archive);
        archive = nullptr;
        throw GeoImportError(this->what + ": the archive holds more than " + std::to_string(kMaxMembers) + " members");
    }
    names.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // A member without a readable name still takes a slot, which keeps positions in names
        // equal to libzip's member indices.
        names.emplace_back(name ? name : "");
    }
}

ZipReader::~ZipReader() {
    if (archive) zip_discard(archive);
}

std::vector<std::uint8_t> ZipReader::Read(std::size_t index, std::size_t maxBytes) {
    // An index out of range throws std::out_of_range here, before libzip is asked.
    const std::string& name = names.at(index);
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw GeoImportError(what + ": cannot read the member '" + name + "' (" + zip_strerror(archive) + ")");
    // Closes the member on the normal return and on each throw below.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(file, zip_fclose);
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0)
            throw GeoImportError(what + ": the member '" + name + "' is damaged (" + zip_file_strerror(file) + ")");
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        // Checked before the chunk is appended, so out never grows past maxBytes. With maxBytes =
        // 65536 a member of exactly 65536 bytes passes and one of 65537 throws.
        if (out.size() + got > maxBytes)
            throw GeoImportError(what + ": the member '" + name + "' is larger than " + std::to_string(maxBytes) + " bytes");
        // Never reset, so reading the same member twice counts its bytes twice.
        totalRead += got;
        if (totalRead > kMaxTotalBytes)
            throw GeoImportError(what + ": the archive unpacks to more than " + std::to_string(kMaxTotalBytes) + " bytes");
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

void ZipWriter::Add(std::string name, std::vector<std::uint8_t> bytes) { members.emplace_back(std::move(name), std::move(bytes)); }

std::vector<std::uint8_t> ZipWriter::Finish() const {
    if (members.empty()) {
        // libzip removes an archive left without members; an empty package is the end record alone.
        std::vector<std::uint8_t> empty(22, 0);
        // These four bytes are the end record's signature; the 18 zero bytes after it say no
        // entries, no directory and no comment.
        empty[0] = 'P';
        empty[1] = 'K';
        empty[2] = 5;
        empty[3] = 6;
        return empty;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!source) throw std::runtime_error(std::string("cannot make an archive: ") + zip_error_strerror(&error));
    zip_t* za = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (!za) {
        zip_source_free(source);
        throw std::runtime_error(std::string("cannot make an archive: ") + zip_error_strerror(&error));
    }
    // zip_close gives up the archive's hold on the source. This extra reference keeps the written
    // bytes alive for reading back, and the guard below drops it on each way out.
    zip_source_keep(source);
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep(source, zip_source_free);
    for (const auto& [name, bytes] : members) {
        // The member's bytes are not copied: libzip reads them from members during zip_close, so
        // they must stay in place until then.
        zip_source_t* member = zip_source_buffer(za, bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0);
        if (!member || zip_file_add(za, name.c_str(), member, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes the source over only when it succeeds.
            if (member) zip_source_free(member);
            std::string text = zip_strerror(za);
            zip_discard(za);
            throw std::runtime_error("cannot add " + name + " to the archive: " + text);
        }
    }
    if (zip_close(za) < 0) {
        std::string text = zip_strerror(za);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(za);
        throw std::runtime_error("cannot write the archive: " + text);
    }
    zip_stat_t st;
    if (zip_source_stat(source, &st) < 0 || zip_source_open(source) < 0)
        throw std::runtime_error("cannot read the archive back: " + ZipErrorText(zip_error_code_zip(zip_source_error(source))));
    // The finished size is known from the stat, so one read must fill the buffer exactly; a
    // shorter one counts as failure.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(st.size));
    const zip_int64_t n = zip_source_read(source, out.data(), out.size());
    zip_source_close(source);
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) throw std::runtime_error("cannot read the archive back");
    return out;
}

}  // namespace tarvisk
