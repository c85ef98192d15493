/*
 * Reads KML, plain or packed in a KMZ archive, into point, line and polygon layers. LoadFromFile
 * obtains the text and LoadFromText parses it with libxml2, collects the placemarks at any depth
 * and gathers attributes and geometry from each. Lookups by name prefer elements in the KML
 * namespace and turn to elements without a namespace just when there are none. Geometry that is
 * missing or too short is left out, while malformed XML, an unreadable number or an open polygon
 * ring throws GeoImportError and ends the load. Node pointers belong to the parsed document and
 * must not outlive it.
 */
#include "geo/KmlImporter.h"

#include "engine/log/Log.h"
#include "geo/GeoIo.h"
#include "geo/ZipArchive.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace tarvisk {

namespace {

// libxml2 keeps the namespace prefix out of node->name, so this compares the local name alone.
// Callers add InKml or InNoNamespace to settle the namespace.
bool NameIs(xmlNode* node, std::string_view localName) {
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::string_view(reinterpret_cast<const char*>(node->name)) == localName;
}

// A default namespace declared on an ancestor counts as well, since libxml2 sets ns on each
// element it applies to.
bool InKml(xmlNode* node) {
    return node->ns && node->ns->href &&
           std::string_view(reinterpret_cast<const char*>(node->ns->href)) == KmlImporter::KML_NS;
}

// Not the opposite of InKml: an element in some other namespace fails both tests and is therefore
// ignored by the lookups.
bool InNoNamespace(xmlNode* node) { return node->ns == nullptr; }

// Every element of the document in order, without recursion (nesting depth is the input's).
template <class F>
void ForEachElement(xmlNode* root, F&& visit) {
    // The parent and sibling links take the place of a stack: first down to the children, then on
    // to the next sibling, and up when there is none.
    xmlNode* node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) visit(node);
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling; arriving at root or at the
        // document node ends the walk. For a root holding A and C, with B inside A, the order is
        // root, A, B, then up to A and across to C, then up to root and done.
        while (node && !node->next) {
            node = node->parent;
            if (node == root || (node && node->type == XML_DOCUMENT_NODE)) node = nullptr;
        }
        if (node) node = node->next;
    }
}

// Only builds the exception; the caller throws it.
GeoImportError Failure(const std::string& path, const std::string& what) {
    return GeoImportError("KmlImporter: " + path + ": " + what);
}

std::optional<GeoGeometry> ParsePoint(xmlNode* node, const std::string& path) {
    const std::string text = KmlImporter::GetChildText(node, "coordinates");
    if (text.empty()) return std::nullopt;
    (void)path;
    auto coords = KmlImporter::ParseCoordinatesString(text);
    if (coords.empty()) return std::nullopt;
    // A point has one position, so the first is taken if the text holds more.
    return GeoGeometry::MakePoint(coords.front());
}

std::optional<GeoGeometry> ParseLineString(xmlNode* node) {
    const std::string text = KmlImporter::GetChildText(node, "coordinates");
    if (text.empty()) return std::nullopt;
    auto coords = KmlImporter::ParseCoordinatesString(text);
    if (coords.size() < 2) return std::nullopt;
    return GeoGeometry::MakeLineString(std::move(coords));
}

// Accepts null, so the result of FindChild can be passed in directly. Missing or short content
// gives none, and the caller decides what that means; an open ring throws and ends the whole load.
std::optional<GeoPath> RingOf(xmlNode* boundary, const std::string& path) {
    if (!boundary) return std::nullopt;
    xmlNode* ring = KmlImporter::FindChild(boundary, "LinearRing");
    if (!ring) return std::nullopt;
    const std::string text = KmlImporter::GetChildText(ring, "coordinates");
    if (text.empty()) return std::nullopt;
    auto coords = KmlImporter::ParseCoordinatesString(text);
    // Four positions are a triangle with its first corner repeated. The test also keeps an empty
    // list from reaching RingClosed.
    if (coords.size() < 4) return std::nullopt;
    if (!RingClosed(coords)) throw Failure(path, "a polygon ring is not closed (its first and last coordinates differ)");
    return coords;
}

// The outer ring must be usable or there is no polygon, and it comes first in the list, with the
// holes after it. An unusable hole is dropped and the polygon kept.
std::optional<GeoGeometry> ParsePolygon(xmlNode* node, const std::string& path) {
    auto outer = RingOf(KmlImporter::FindChild(node, "outerBoundaryIs"), path);
    if (!outer) return std::nullopt;
    std::vector<GeoPath> rings{std::move(*outer)};
    for (xmlNode* inner : KmlImporter::FindChildren(node, "innerBoundaryIs"))
        if (auto hole = RingOf(inner, path)) rings.push_back(std::move(*hole));
    GeoGeometry polygon = GeoGeometry::MakePolygon(std::move(rings));
    OrientRings(polygon, false);
    return polygon;
}

void ParseExtendedData(xmlNode* placemark, GeoAttributes& attributes) {
    xmlNode* extended = KmlImporter::FindChild(placemark, "ExtendedData");
    if (!extended) return;
    for (xmlNode* data : KmlImporter::FindChildren(extended, "Data")) {
        // xmlGetProp returns a new string that the caller must free, so it is copied into key and
        // released before any later exit from the loop body.
        xmlChar* name = xmlGetProp(data, reinterpret_cast<const xmlChar*>("name"));
        if (!name) continue;
        std::string key(reinterpret_cast<const char*>(name));
        xmlFree(name);
        if (key.empty()) continue;
        xmlNode* value = KmlImporter::FindChild(data, "value");
        // A Data element without a value is still recorded, with empty text, so its key is not
        // lost. One without a name has no key and is skipped.
        attributes.Set(std::move(key), GeoAttributeValue::Text(value ? KmlImporter::InnerText(value) : std::string()));
    }
}

// Collects features by kind over all placemarks; each non-empty list becomes one layer at the end.
struct Lists {
    std::vector<Feature> points, lines, polygons;
};

// Kinds other than these three add nothing, so the caller can pass in the name of any child
// element.
void AddGeometry(xmlNode* geometry, std::string_view kind, const GeoAttributes& attributes, Lists& lists,
                 const std::string& path) {
    if (kind == "Point") {
        if (auto g = ParsePoint(geometry, path)) lists.points.push_back({std::move(*g), attributes});
    } else if (kind == "LineString") {
        if (auto g = ParseLineString(geometry)) lists.lines.push_back({std::move(*g), attributes});
    } else if (kind == "Polygon") {
        if (auto g = ParsePolygon(geometry, path)) lists.polygons.push_back({std::move(*g), attributes});
    }
}

// libxml2 also prints some failures (encoding errors) through its global handlers; the reason is
// taken from the parser context instead.
void NoXmlMessage(void*, const char*, ...) {}
void NoXmlStructuredMessage(void*, xmlErrorPtr) {}

// Lets a unique_ptr release the document on every way out of LoadFromText, thrown exceptions
// included.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

}  // namespace

// Looks at direct children only. The first pass covers all of them, so a KML element wins even
// when one without a namespace stands before it.
xmlNode* KmlImporter::FindChild(xmlNode* parent, std::string_view localName) {
    if (!parent) return nullptr;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (NameIs(c, localName) && InKml(c)) return c;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (NameIs(c, localName) && InNoNamespace(c)) return c;
    return nullptr;
}

// The two sorts are never mixed: with two matches in the KML namespace and one without a
// namespace, the result is the first two.
std::vector<xmlNode*> KmlImporter::FindChildren(xmlNode* parent, std::string_view localName) {
    std::vector<xmlNode*> found;
    if (!parent) return found;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (NameIs(c, localName) && InKml(c)) found.push_back(c);
    if (!found.empty()) return found;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (NameIs(c, localName) && InNoNamespace(c)) found.push_back(c);
    return found;
}

std::string KmlImporter::InnerText(xmlNode* node) {
    std::string text;
    if (!node) return text;
    // Text and CDATA descendants in document order; entity references are left out, never expanded.
    xmlNode* n = node->children;
    while (n) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            text += reinterpret_cast<const char*>(n->content);
        // Text inside child elements is included, so "North " followed by an element holding
        // "field" gives "North field". The climb below stops at node itself and so never reads
        // text that follows it.
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && !n->next) {
            n = n->parent;
            if (n == node) n = nullptr;
        }
        if (n) n = n->next;
    }
    return text;
}

// A missing child and an empty one both give an empty string, and callers treat them alike.
std::string KmlImporter::GetChildText(xmlNode* parent, std::string_view localName) {
    xmlNode* child = FindChild(parent, localName);
    return child ? InnerText(child) : std::string();
}

// White space separates positions and commas the numbers within one. "16.5,48.2,300 16.6,48.3"
// gives (16.5, 48.2) and (16.6, 48.3), with x as longitude; the altitude is not read.
std::vector<GeoCoordinate> KmlImporter::ParseCoordinatesString(std::string_view coordsText) {
    std::vector<GeoCoordinate> coords;
    const std::string_view text = geoio::Trim(coordsText);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto start = text.find_first_not_of(" \n\r\t", i);
        if (start == std::string_view::npos) break;
        auto end = text.find_first_of(" \n\r\t", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        // Moves on before the checks below, so that continue cannot meet the same piece again.
        i = end;
        const auto c1 = piece.find(',');
        if (c1 == std::string_view::npos) continue;
        const auto c2 = piece.find(',', c1 + 1);
        const std::string_view lon = piece.substr(0, c1);
        // In "16.5,48.2,300" the commas stand at 4 and 9, so the latitude is the 9 - 4 - 1 = 4
        // characters from position 5. Without a second comma it runs to the end of the piece.
        const std::string_view lat = piece.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
        GeoCoordinate c;
        // A bad number throws, because skipping the position would quietly change the shape of a
        // line or ring. The message quotes at most 80 bytes of the piece.
        if (!geoio::ParseDouble(lon, c.x) || !geoio::ParseDouble(lat, c.y))
            throw GeoImportError("KmlImporter: unreadable number in the coordinate '" +
                                 std::string(piece.substr(0, 80)) + "'");
        coords.push_back(c);
    }
    return coords;
}

std::optional<std::string> KmlImporter::ExtractKmlFromKmzBytes(std::vector<std::uint8_t> bytes, const std::string& kmzPath) {
    ZipReader zip(std::move(bytes), "KmlImporter: " + kmzPath);
    // The first member ending in .kml, in archive order, is used and the others are not read. The
    // member is read with the same size limit as a file on disk.
    for (std::size_t i = 0; i < zip.Count(); ++i) {
        if (!geoio::EndsWithNoCase(zip.Name(i), ".kml")) continue;
        auto member = zip.Read(i, geoio::kMaxFileBytes);
        return std::string(member.begin(), member.end());
    }
    engine::Log::Warning("KmlImporter: no .kml file found inside KMZ archive");
    // An archive without KML is no exception: LoadFromFile turns the empty result into an empty
    // list of layers.
    return std::nullopt;
}

std::optional<std::string> KmlImporter::ExtractKmlFromKmz(const std::string& kmzPath) {
    return ExtractKmlFromKmzBytes(geoio::ReadFileCapped(kmzPath, geoio::kMaxFileBytes, "KmlImporter"), kmzPath);
}

std::vector<Layer> KmlImporter::LoadFromFile(const std::string& filePath) {
    std::optional<std::string> text;
    if (geoio::EndsWithNoCase(filePath, ".kmz")) {
        text = ExtractKmlFromKmz(filePath);
    } else {
        auto bytes = geoio::ReadFileCapped(filePath, geoio::kMaxFileBytes, "KmlImporter");
        text = std::string(bytes.begin(), bytes.end());
    }
    if (!text || text->empty()) {
        engine::Log::Warning("KmlImporter: empty or unreadable file: " + filePath);
        return {};
    }
    return LoadFromText(*text, filePath);
}

std::vector<Layer> KmlImporter::LoadFromText(std::string_view text, const std::string& filePath) {
    if (text.empty()) {
        engine::Log::Warning("KmlImporter: empty or unreadable file: " + filePath);
        return {};
    }
    // xmlCtxtReadMemory takes the length as an int, so a text above 2147483647 bytes must be
    // refused before the cast below.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) throw Failure(filePath, "the document is too large");
    // libxml2 keeps these handlers outside the parser context, so they are set before parsing and
    // stay set after this call.
    xmlSetGenericErrorFunc(nullptr, NoXmlMessage);
    xmlSetStructuredErrorFunc(nullptr, NoXmlStructuredMessage);
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw Failure(filePath, "cannot start the XML parser");
    // No network, no DTD loading, no entity substitution: neither external entities nor entity
    // expansion can reach past the document.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Declared after ctxt and so freed before it. The context has to stay alive past the parse,
    // because the error is read from it below.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    if (!doc || !ctxt->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        std::string reason = "malformed XML";
        if (error && error->message) {
            // libxml2 ends its messages with a line break, which would split the reason in the
            // middle of the brackets.
            std::string message = error->message;
            while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
            reason += " (line " + std::to_string(error->line) + ": " + message + ")";
        }
        throw Failure(filePath, reason);
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    std::vector<xmlNode*> placemarks, plain;
    // Searches the whole tree, so placemarks inside nested folders are found in document order.
    ForEachElement(root, [&](xmlNode* node) {
        if (!NameIs(node, "Placemark")) return;
        if (InKml(node)) placemarks.push_back(node);
        else if (InNoNamespace(node)) plain.push_back(node);
    });
    // The same rule as in FindChildren, applied to the whole document: placemarks without a
    // namespace count only if none is in the KML namespace.
    if (placemarks.empty()) placemarks = std::move(plain);

    Lists lists;
    for (xmlNode* placemark : placemarks) {
        GeoAttributes attributes;
        // An empty name or description is not stored, so such a feature lacks the attribute
        // altogether.
        if (std::string name = GetChildText(placemark, "name"); !name.empty())
            attributes.Set("name", GeoAttributeValue::Text(std::move(name)));
        if (std::string description = GetChildText(placemark, "description"); !description.empty())
            attributes.Set("description", GeoAttributeValue::Text(std::move(description)));
        ParseExtendedData(placemark, attributes);

        // One geometry element per placemark is used, in this order of preference: with both a
        // Point and a Polygon as direct children, the Point is taken.
        if (xmlNode* g = FindChild(placemark, "Point")) AddGeometry(g, "Point", attributes, lists, filePath);
        else if (xmlNode* g = FindChild(placemark, "LineString")) AddGeometry(g, "LineString", attributes, lists, filePath);
        else if (xmlNode* g = FindChild(placemark, "Polygon")) AddGeometry(g, "Polygon", attributes, lists, filePath);
        else if (xmlNode* multi = FindChild(placemark, "MultiGeometry")) {
            // Each part becomes a feature of its own with a copy of the attributes: two polygons
            // and a point give two polygon features and one point feature. Text between the
            // elements is skipped.
            for (xmlNode* c = multi->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE || !c->name) continue;
                AddGeometry(c, reinterpret_cast<const char*>(c->name), attributes, lists, filePath);
            }
        }
    }

    const std::string stem = geoio::StemOf(filePath);
    std::vector<Layer> layers;
    // Moves the features into the layer, leaving the list without them; an empty list makes no
    // layer.
    auto add = [&](std::vector<Feature>& features, const char* suffix, const char* type) {
        if (features.empty()) return;
        Layer layer;
        layer.Name = stem + suffix;
        layer.GeometryType = type;
        layer.Features = std::move(features);
        layers.push_back(std::move(layer));
    };
    // Counted before add empties the lists.
    const std::size_t np = lists.points.size(), nl = lists.lines.size(), na = lists.polygons.size();
    add(lists.points, "_points", "Point");
    add(lists.lines, "_lines", "LineString");
    add(lists.polygons, "_polygons", "Polygon");
    engine::Log::Info("KmlImporter: loaded " + filePath + " \xE2\x80\x94 " + std::to_string(np) + " points, " +
                      std::to_string(nl) + " lines, " + std::to_string(na) + " polygons");
    return layers;
}

}  // namespace tarvisk
