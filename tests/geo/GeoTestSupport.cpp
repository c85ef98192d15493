/*
 * Reads and writes the small files the geo tests feed to the program: plain text, ZIP archives
 * through libzip and Shapefiles through shapelib. FolderMembers turns a folder into the member
 * list that WriteZip takes, so a Shapefile's parts can be written to a folder and then packed. The
 * remaining functions run shell commands and find the command line tool. Failing to create an
 * archive or Shapefile throws, while the readers return empty results.
 */
#include "geo/GeoTestSupport.h"

#include <shapefil.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace tarvisk::geotest {

SerializableUtmObject WarsawOrigin() {
    SerializableUtmObject utm;
    utm.UtmZone = 34;
    // UTM puts a zone's central meridian at an easting of 500000 m, so this origin lies 137 km
    // east of it.
    utm.EZero = 500000.0 + 137000.0;
    utm.NZero = 5790000.0;
    return utm;
}

// Binary mode keeps line ends as given. An existing file is replaced, but the folder must already
// exist.
void WriteText(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, bytes] : members) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close, so `members` must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        if (!s || zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("cannot add " + name);
    }
    if (zip_close(za) < 0) throw std::runtime_error("cannot write " + path.string());
}

// Subfolders are skipped, not descended into.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FolderMembers(const fs::path& folder,
                                                                             const std::string& prefix, bool upperCase) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().filename().string();
        // toupper is undefined for negative values, hence the cast through unsigned char.
        if (upperCase)
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        members.emplace_back(prefix + name, ReadBytes(entry.path()));
    }
    // Directory iteration has no fixed order; sorting makes the archive's member order repeatable.
    std::sort(members.begin(), members.end());
    return members;
}

std::vector<std::string> ZipNames(const fs::path& path) {
    int error = 0;
    std::vector<std::string> names;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.emplace_back(zip_get_name(za, i, 0));
    // Closes the archive without writing anything back.
    zip_discard(za);
    return names;
}

void WriteShapefile(const fs::path& base, const ShapeSpec& spec) {
    SHPHandle shp = SHPCreate(base.c_str(), spec.shapeType);
    DBFHandle dbf = DBFCreate((base.string() + ".dbf").c_str());
    if (!shp || !dbf) throw std::runtime_error("cannot create " + base.string());
    // NAME is the first column, so the writes below address it as field 0.
    DBFAddField(dbf, "NAME", FTString, 50, 0);
    for (std::size_t i = 0; i < spec.shapes.size(); ++i) {
        std::vector<double> xs, ys;
        for (const auto& c : spec.shapes[i]) {
            xs.push_back(c.x);
            ys.push_back(c.y);
        }
        SHPObject* obj = SHPCreateSimpleObject(spec.shapeType, static_cast<int>(xs.size()), xs.data(), ys.data(), nullptr);
        // Record number -1 appends the shape.
        SHPWriteObject(shp, -1, obj);
        SHPDestroyObject(obj);
    }
    // The table can be given a different length from the shapes: two shapes with dbfRecords 1
    // leave the second without a row.
    const int records = spec.dbfRecords < 0 ? static_cast<int>(spec.shapes.size()) : spec.dbfRecords;
    // Rows beyond the given names get an empty NAME.
    for (int r = 0; r < records; ++r)
        DBFWriteStringAttribute(dbf, r, 0, r < static_cast<int>(spec.names.size()) ? spec.names[r].c_str() : "");
    SHPClose(shp);
    DBFClose(dbf);
    if (spec.prj) WriteText(base.string() + ".prj", *spec.prj);
    if (spec.cpg) WriteText(base.string() + ".cpg", *spec.cpg);
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and yields -1, as does a pipe that could not be
    // opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Inside single quotes the shell takes everything literally except the quote itself, which is
// written by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string Quote(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Starts from the running program's real path and goes up two levels: /b/tests/prog leads to
// /b/src/tools/tarvisk-geo.
fs::path GeoToolPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const fs::path candidate = self.parent_path().parent_path() / "src" / "tools" / "tarvisk-geo";
    return fs::is_regular_file(candidate) ? candidate : fs::path();
}

}  // namespace tarvisk::geotest
