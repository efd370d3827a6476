/*
 * Turns the bytes of a glTF file into the engine's own nodes, meshes, materials, textures, skins
 * and animation clips. The file's JSON is parsed and checked first, then tinygltf loads the same
 * bytes through callbacks that keep file access inside the model's folder, and finally a builder
 * converts the result section by section. Accessor data goes through one bounds-checked reader.
 * The builder's sections depend on earlier ones, so their order matters, and the first bad value
 * stops the load with a message that usually names its glTF path.
 */
#include "engine/assets/Model.h"

#include "engine/assets/Texture.h"
#include "engine/core/Reflect.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <set>

NODRETH_ASSET(Engine::Model) { type.Extensions({".glb", ".gltf"}); }

namespace Engine {

namespace fs = std::filesystem;

namespace {

// ---- Pictures ----------------------------------------------------------------------------------

// glTF stores its pictures as PNG or JPEG; the library's decoder would take
// any other format it knows from the bytes alone, some of them unsafely, and
// trusts a PNG's chunk lengths with its memory.
bool LoadPicture(tinygltf::Image* image, const int index, std::string* err, std::string* warn, int width, int height,
                 const unsigned char* bytes, int size, void* user) {
    // A negative size becomes 0 here; cast straight to size_t it would turn into an enormous
    // length.
    const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
    std::string why;
    if (!PictureFits(bytes, n, why)) {
        if (err) *err += "image " + std::to_string(index) + ": " + why;
        return false;
    }
    return tinygltf::LoadImageData(image, index, err, warn, width, height, bytes, size, user);
}

// ---- Reading outside the model's folder is never allowed -----------------------------------

bool Inside(const std::string& folder, const std::string& file) {
    // weakly_canonical resolves "..", and links in the part of the path that exists, so the
    // comparison is between real locations and also works for a file that is not there.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    const fs::path target = fs::weakly_canonical(file, ec);
    if (ec) return false;
    // The relative path is compared by its first component, not as text. From /a/deer, the file
    // /a/deer/skin/x.png gives skin/x.png and passes, while /a/deer2/x.png gives ../deer2/x.png
    // and is refused, although it starts with the same letters. An empty result means no relative
    // path exists between the two, and is refused as well.
    const auto rel = target.lexically_relative(base);
    return !rel.empty() && *rel.begin() != "..";
}

// Handed to the file callbacks as their untyped `user` pointer, so it has to outlive the loader's
// calls.
struct Folder {
    std::string path;
};

// A file outside the folder is reported as not existing, the same answer as for one that is
// missing. The error_code overload keeps a file system error from throwing through the library.
bool FileExistsInside(const std::string& file, void* user) {
    const auto* folder = static_cast<Folder*>(user);
    std::error_code ec;
    return Inside(folder->path, file) && fs::is_regular_file(file, ec);
}

// No expansion of '~' or variables: a file names files beside it, nothing else.
std::string KeepPath(const std::string& path, void*) { return path; }

// Repeats the folder check at the moment of reading, so it holds for whatever path the library
// asks for and not only for those that CheckFiles saw in the JSON. Messages are appended to `err`,
// which the library may already have written to.
bool ReadInside(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    const auto* folder = static_cast<Folder*>(user);
    if (!Inside(folder->path, file)) {
        if (err) *err += "'" + file + "' is outside the model's folder\n";
        return false;
    }
    std::string why;
    if (ReadFileOfKind(file, FileKind::Model, *out, why) != FileReadResult::Read) {
        if (err) *err += "cannot read '" + file + "'" + (why.empty() ? std::string() : ": " + why) + "\n";
        return false;
    }
    return true;
}

// Fills the write slot of the callback table; a request to write fails and leaves the disk
// untouched.
bool WriteNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// The JSON part of a .glb (or all of a .gltf), for the checks tinygltf does
// not name a glTF path in.
std::string JsonOf(const std::vector<unsigned char>& bytes, bool binary) {
    if (!binary) return std::string(bytes.begin(), bytes.end());
    // A .glb starts with a 12-byte header, then the first chunk's 4-byte length and 4-byte type,
    // so its JSON text begins at byte 20. A shorter file gives an empty string, which the caller's
    // parse then refuses.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return {};
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    // The length is compared with what is left after byte 20: a 100-byte file may claim at most 80
    // bytes of JSON. Writing the test as a subtraction, which the size check above keeps from
    // going below zero, avoids an addition that could overflow.
    if (std::memcmp(bytes.data() + 16, "JSON", 4) != 0 || length > bytes.size() - 20) return {};
    return std::string(bytes.begin() + 20, bytes.begin() + 20 + length);
}

// Goes through the "uri" entries of buffers and images before tinygltf opens anything, so that a
// bad one is reported with its glTF path. Entries of an unexpected shape are skipped here and left
// to the library.
bool CheckFiles(const nlohmann::json& doc, const std::string& folder, std::string& error) {
    for (const char* list : {"buffers", "images"}) {
        if (!doc.contains(list) || !doc[list].is_array()) continue;
        const auto& items = doc[list];
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].is_object() || !items[i].contains("uri") || !items[i]["uri"].is_string()) continue;
            const std::string uri = items[i]["uri"].get<std::string>();
            // A data URI carries its bytes in the JSON itself, so there is no file to look for.
            if (uri.rfind("data:", 0) == 0) continue;
            const std::string where = "/" + std::string(list) + "/" + std::to_string(i);
            const std::string file = (fs::path(folder) / uri).string();
            // With no folder given, there is nothing for a file to lie beside, so a model loaded
            // from memory that way can only use data URIs and embedded buffers.
            if (folder.empty() || !Inside(folder, file)) {
                error = where + ": '" + uri + "' is outside the model's folder";
                return false;
            }
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) {
                error = where + ": its file '" + uri + "' is missing";
                return false;
            }
        }
    }
    return true;
}

// glTF buffers hold at least one byte; the library copies the first byte of
// an empty one without looking.
bool CheckBufferLengths(const nlohmann::json& doc, std::string& error) {
    if (!doc.contains("buffers") || !doc["buffers"].is_array()) return true;
    const auto& buffers = doc["buffers"];
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (!buffers[i].is_object() || !buffers[i].contains("byteLength")) continue;
        const auto& length = buffers[i]["byteLength"];
        // The two JSON integer kinds are tested apart because each is read with its own type;
        // reading a negative length as unsigned would make it look huge and positive. A length of
        // 0, -4 or 2.5 fails.
        const bool positive = length.is_number_unsigned() ? length.get<uint64_t>() >= 1
                                                          : length.is_number_integer() && length.get<int64_t>() >= 1;
        if (!positive) {
            error = "/buffers/" + std::to_string(i) + "/byteLength: must be a whole number of at least 1";
            return false;
        }
    }
    return true;
}

// tinygltf decodes a picture stored in a buffer view while it loads, and it
// trusts the view to lie inside its buffer: a view running past the end has
// the decoder read past the buffer. Checked here first, on the file's JSON.
bool CheckImageViews(const nlohmann::json& doc, std::string& error) {
    if (!doc.contains("images") || !doc["images"].is_array()) return true;
    // Stands in for a list that is missing or not an array. It is empty, so an index into it fails
    // the range tests below without a special case.
    const nlohmann::json none = nlohmann::json::array();
    const auto& views = doc.contains("bufferViews") && doc["bufferViews"].is_array() ? doc["bufferViews"] : none;
    const auto& buffers = doc.contains("buffers") && doc["buffers"].is_array() ? doc["buffers"] : none;
    // Reads an optional count from an object: a missing key yields `fallback`, while a value that
    // is negative or not a whole number returns false.
    auto count = [](const nlohmann::json& object, const char* key, uint64_t fallback, uint64_t& out) {
        if (!object.contains(key)) {
            out = fallback;
            return true;
        }
        const auto& v = object[key];
        if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0)) return false;
        out = v.get<uint64_t>();
        return true;
    };
    const auto& images = doc["images"];
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i].is_object() || !images[i].contains("bufferView")) continue;
        const std::string where = "/images/" + std::to_string(i);
        uint64_t view = 0, buffer = 0, offset = 0, length = 0, size = 0;
        if (!count(images[i], "bufferView", 0, view) || view >= views.size() || !views[view].is_object()) {
            error = where + ": names a buffer view that does not exist";
            return false;
        }
        const auto& v = views[view];
        // A missing "buffer" falls back to the largest number and so fails the index test. The
        // range test subtracts rather than adds, because offset + length could wrap round: in a
        // buffer of 100 bytes, an offset of 60 allows a length of up to 40. The order of the
        // conditions matters, as `offset > size` must be ruled out before `size - offset` is
        // computed.
        if (!count(v, "buffer", UINT64_MAX, buffer) || buffer >= buffers.size() || !buffers[buffer].is_object() ||
            !count(buffers[buffer], "byteLength", UINT64_MAX, size) || !count(v, "byteOffset", 0, offset) ||
            !count(v, "byteLength", UINT64_MAX, length) || offset > size || length > size - offset) {
            error = where + ": its picture's buffer view /bufferViews/" + std::to_string(view) + " is not inside its buffer";
            return false;
        }
    }
    return true;
}

// ---- Accessors -------------------------------------------------------------------------------

struct Reader {
    // Only references are held, so the parsed model and the caller's error string must outlive the
    // reader.
    const tinygltf::Model& m;
    std::string& error;

    std::string Where(int accessor) const { return "/accessors/" + std::to_string(accessor); }

    // Returns false in every case, which lets a check report and leave in a single `return
    // Fail(...)`.
    bool Fail(int accessor, const std::string& why) {
        error = Where(accessor) + ": " + why;
        return false;
    }

    // The bytes of element 0, the distance between elements and the count.
    bool View(int index, const unsigned char*& data, size_t& stride, const tinygltf::Accessor*& out) {
        // Follows the chain from accessor to buffer view to buffer and checks each link before
        // using it. The index comes first and without an accessor path in its message, since no
        // such accessor exists to point at. On success `data` and `out` point into the parsed
        // model's own storage, and nothing is copied.
        if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
            error = "names accessor " + std::to_string(index) + ", past the " + std::to_string(m.accessors.size()) +
                    " accessors";
            return false;
        }
        const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
        out = &a;
        if (a.sparse.isSparse) return Fail(index, "sparse accessors are not read");
        // Both helpers return a negative number for a type they do not know, so this has to be
        // tested before the values are cast to size_t and multiplied.
        const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (componentSize <= 0 || components <= 0) return Fail(index, "has an unknown component or element type");
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size())
            return Fail(index, "names a buffer view that does not exist");
        const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m.buffers.size())
            return Fail(index, "its buffer view names a buffer that does not exist");
        const tinygltf::Buffer& b = m.buffers[static_cast<size_t>(v.buffer)];
        if (v.byteOffset > b.data.size() || v.byteLength > b.data.size() - v.byteOffset)
            return Fail(index, "its buffer view runs past the end of /buffers/" + std::to_string(v.buffer));
        const size_t element = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
        // A stride of 0 means that the elements are packed one after another, so the step is the
        // element's own size, for example 12 bytes for three floats.
        stride = v.byteStride ? v.byteStride : element;
        if (stride < element) return Fail(index, "its elements overlap (the stride is smaller than one element)");
        // The last element needs only its own size, not a full stride. For a view of 48 bytes,
        // offset 0, elements of 12 and a stride of 16, (48 - 12) / 16 = 2, so count - 1 may be 2
        // and three elements fit: the last one covers bytes 32 to 43. The first two conditions
        // keep the subtraction from wrapping, and an accessor with no elements skips the test, as
        // nothing is read from it.
        if (a.count > 0) {
            if (a.byteOffset > v.byteLength || element > v.byteLength - a.byteOffset ||
                a.count - 1 > (v.byteLength - a.byteOffset - element) / stride)
                return Fail(index, "reads past the end of its buffer view");
        }
        data = b.data.data() + v.byteOffset + a.byteOffset;
        return true;
    }

    // `components` numbers per element: floats, or normalised integers.
    bool Floats(int index, int components, std::vector<float>& out) {
        const unsigned char* data = nullptr;
        size_t stride = 0;
        const tinygltf::Accessor* a = nullptr;
        if (!View(index, data, stride, a)) return false;
        if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a->type)) != components)
            return Fail(index, "has " + std::to_string(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a->type))) +
                                   " numbers per element where " + std::to_string(components) + " are needed");
        // Integers count only when the accessor marks them as normalised, meaning that their range
        // stands for 0 to 1 or -1 to 1. Plain integers would otherwise be scaled down without
        // notice.
        const int type = a->componentType;
        if (type != TINYGLTF_COMPONENT_TYPE_FLOAT && !a->normalized)
            return Fail(index, "must hold floats or normalised integers");
        // View has already tied the count to the bytes present, so a made-up count cannot ask for
        // a huge allocation here.
        out.resize(a->count * static_cast<size_t>(components));
        for (size_t i = 0; i < a->count; ++i) {
            const unsigned char* e = data + i * stride;
            for (int c = 0; c < components; ++c) {
                float f = 0.0f;
                switch (type) {
                // Values of more than one byte are copied with memcpy because an element's address
                // need not be aligned for its type.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, e + c * 4, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = e[c] / 255.0f; break;
                // A signed byte runs from -128 to 127, so -128 / 127 is about -1.008 and is
                // clamped to -1. Signed shorts below need the same for -32768.
                case TINYGLTF_COMPONENT_TYPE_BYTE: f = std::max(static_cast<int8_t>(e[c]) / 127.0f, -1.0f); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, e + c * 2, 2);
                    f = s / 65535.0f;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, e + c * 2, 2);
                    f = std::max(s / 32767.0f, -1.0f);
                    break;
                }
                default: return Fail(index, "must hold floats or normalised integers");
                }
                // Refusing NaN and infinity here covers everything that is read as floats:
                // positions, normals, weights, key times and bind matrices. Later code can then
                // compare and divide without testing again.
                if (!std::isfinite(f)) return Fail(index, "holds a number that is not finite (element " + std::to_string(i) + ")");
                out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = f;
            }
        }
        return true;
    }

    // The whole-number counterpart of Floats, used for vertex indices and joints. Each value is
    // widened to 32 bits, and signed or float components are refused rather than converted.
    bool UInts(int index, int components, std::vector<uint32_t>& out) {
        const unsigned char* data = nullptr;
        size_t stride = 0;
        const tinygltf::Accessor* a = nullptr;
        if (!View(index, data, stride, a)) return false;
        if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a->type)) != components)
            return Fail(index, "has the wrong number of values per element");
        out.resize(a->count * static_cast<size_t>(components));
        for (size_t i = 0; i < a->count; ++i) {
            const unsigned char* e = data + i * stride;
            for (int c = 0; c < components; ++c) {
                uint32_t u = 0;
                switch (a->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: u = e[c]; break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, e + c * 2, 2);
                    u = s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&u, e + c * 4, 4); break;
                default: return Fail(index, "must hold unsigned whole numbers");
                }
                out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = u;
            }
        }
        return true;
    }
};

// Tests the sign first, because glTF indices arrive as int with -1 for "not given", and the cast
// would turn that into a very large number.
template <class T>
bool InRange(int index, const std::vector<T>& list) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// Expands a decoded picture to four bytes per pixel. Returns null, with `error` set, when the
// picture is not 8-bit or its byte count does not match width x height x components; the copying
// loop relies on that match to stay inside the data.
std::shared_ptr<Texture> PictureOf(const tinygltf::Image& image, std::string& error, const std::string& where) {
    if (image.bits != 8 || image.component < 1 || image.component > 4 || image.width <= 0 || image.height <= 0 ||
        image.image.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * static_cast<size_t>(image.component)) {
        error = where + ": the picture could not be decoded to 8-bit pixels";
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = image.width;
    t->height = image.height;
    const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    t->rgba.resize(n * 4);
    const auto c = static_cast<size_t>(image.component);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = &image.image[i * c];
        uint8_t* q = &t->rgba[i * 4];
        // One component is grey, two are grey with alpha, three are RGB and four RGBA. A grey
        // pixel of 80 with alpha 128 becomes 80, 80, 80, 128; without alpha the last byte is 255,
        // fully opaque.
        q[0] = p[0];
        q[1] = c >= 3 ? p[1] : p[0];
        q[2] = c >= 3 ? p[2] : p[0];
        q[3] = c == 4 ? p[3] : c == 2 ? p[1] : 255;
    }
    return t;
}

} // namespace

// ---- Loading -----------------------------------------------------------------------------------

namespace {

// Parses the file into tinygltf's model, reading only inside `folder`.
bool ParseGltf(const std::vector<unsigned char>& bytes, bool binary, const std::string& folder, tinygltf::Model& m,
               std::string& error) {
    // Through the guarded read first: the glTF library walks "extras" recursively.
    nlohmann::json doc;
    std::string at, why;
    // JsonOf gives an empty string for a broken .glb, so that case fails here too. The parsed
    // document serves only the checks below; tinygltf parses the bytes again for itself.
    if (!Json::Parse(JsonOf(bytes, binary), doc, at, why) || !doc.is_object()) {
        error = binary ? "not a glTF binary file (or its JSON chunk is malformed)" : "malformed glTF JSON";
        if (!why.empty()) error += ": " + (at.empty() ? why : at + ": " + why);
        return false;
    }
    // These have to pass before the loader runs, since it opens files, copies buffers and decodes
    // pictures while it loads.
    if (!CheckBufferLengths(doc, error) || !CheckFiles(doc, folder, error) || !CheckImageViews(doc, error)) return false;

    // The callback table keeps a pointer to this object, so it is declared before the loader and
    // lives until loading is over.
    Folder where{folder};
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&FileExistsInside, &KeepPath, &ReadInside, &WriteNothing, &where});
    loader.SetImageLoader(&LoadPicture, nullptr);
    std::string err, warn;
    bool ok = false;
    // The exception is turned into an ordinary error here, so callers have only the bool and the
    // message to deal with.
    try {
        ok = binary ? loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), folder)
                    : loader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<unsigned int>(bytes.size()), folder);
    } catch (const std::exception& e) {
        // The library throws on some files it does not expect (a bounds-checked read past its data).
        error = Model::LibraryThrew + std::string(e.what());
        return false;
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        error = "glTF refused: " + (err.empty() ? std::string("unknown reason") : err);
        return false;
    }
    return true;
}

// Turns a parsed glTF model into ours, one section at a time, each refusing
// the file with the glTF path of the first bad value.
class ModelBuild {
public:
    // `byImage` gets one empty slot per image, which lets an image index address it directly.
    ModelBuild(Model& out, const tinygltf::Model& m, std::string& error)
        : out(out), m(m), error(error), read{m, error}, byImage(m.images.size()) {}

    bool Run() {
        // The order is part of the logic, and && stops at the first section that fails. Primitives
        // check their material against `out.materials`, and nodes check their mesh against
        // `out.meshes`. Hierarchy sets the parents that Roots tests, and Roots makes the names
        // unique before Animations builds paths from them. SkinnedMeshesFit needs nodes, meshes
        // and skins all in place.
        return Materials() && Meshes() && Nodes() && Hierarchy() && Roots() && Skins() && SkinnedMeshesFit() && Animations();
    }

private:
    Model& out;
    const tinygltf::Model& m;
    std::string& error;
    Reader read;
    std::vector<std::shared_ptr<Texture>> byImage; // each picture decoded once, however many textures use it

    // ---- Pictures and materials ----

    std::shared_ptr<Texture> TextureOf(int index, const std::string& at, bool linear) {
        if (!InRange(index, m.textures)) {
            error = at + ": names texture " + std::to_string(index) + ", which does not exist";
            return nullptr;
        }
        const int source = m.textures[static_cast<size_t>(index)].source;
        const std::string w = "/textures/" + std::to_string(index);
        if (!InRange(source, m.images)) {
            error = w + ": names an image that does not exist";
            return nullptr;
        }
        // A reference to the slot, so assigning `t` below also fills the cache. When two materials
        // use the same image, the second finds it set and `out.textures` receives it only once.
        auto& t = byImage[static_cast<size_t>(source)];
        if (!t) {
            t = PictureOf(m.images[static_cast<size_t>(source)], error, "/images/" + std::to_string(source));
            if (!t) return nullptr;
            t->linear = linear;
            // The builder and its cache go away after the load; this list in the model is what
            // holds the shared pointer from then on.
            out.textures.push_back(t);
        }
        return t;
    }

    bool Materials() {
        for (size_t i = 0; i < m.materials.size(); ++i)
            if (!ReadMaterial(m.materials[i], i)) return false;
        return true;
    }

    bool ReadMaterial(const tinygltf::Material& src, size_t i) {
        const std::string at = "/materials/" + std::to_string(i);
        auto material = std::make_shared<Material>();
        // The path is the model's own path, "#" and the material's name; an unnamed material at
        // index 2 becomes "Material2". The model's path therefore has to be set before loading.
        material->SetPath(out.Path() + "#" + (src.name.empty() ? "Material" + std::to_string(i) : src.name));
        material->m_name = src.name.empty() ? "Material" + std::to_string(i) : src.name;
        const auto& f = src.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) material->m_color = Color{static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3])};
        if (src.emissiveFactor.size() == 3)
            material->m_emission = Color{static_cast<float>(src.emissiveFactor[0]), static_cast<float>(src.emissiveFactor[1]),
                                         static_cast<float>(src.emissiveFactor[2]), 1.0f};
        // Tested after the narrowing to float, because the file's numbers are doubles and one such
        // as 1e39 is finite as a double but beyond the range of a float.
        for (float c : {material->m_color.r, material->m_color.g, material->m_color.b, material->m_color.a,
                        material->m_emission.r, material->m_emission.g, material->m_emission.b})
            if (!std::isfinite(c)) {
                error = at + ": its colours must be finite numbers";
                return false;
            }
        // A negative index means that the material has no such texture, and the field stays unset.
        // The colour picture is read with `linear` false and the normal map with true, as a normal
        // map holds directions rather than colours.
        if (src.pbrMetallicRoughness.baseColorTexture.index >= 0) {
            auto t = TextureOf(src.pbrMetallicRoughness.baseColorTexture.index, at + "/pbrMetallicRoughness/baseColorTexture", false);
            if (!t) return false;
            material->m_texture = Ref<Texture>(t.get());
        }
        if (src.normalTexture.index >= 0) {
            auto t = TextureOf(src.normalTexture.index, at + "/normalTexture", true);
            if (!t) return false;
            material->m_normalMap = Ref<Texture>(t.get());
        }
        out.materials.push_back(std::move(material));
        return true;
    }

    // ---- Meshes ----

    bool Meshes() {
        for (size_t i = 0; i < m.meshes.size(); ++i) {
            const tinygltf::Mesh& src = m.meshes[i];
            ModelMesh mesh;
            mesh.name = src.name;
            for (size_t p = 0; p < src.primitives.size(); ++p) {
                const std::string at = "/meshes/" + std::to_string(i) + "/primitives/" + std::to_string(p);
                auto part = std::make_shared<Mesh>();
                if (!ReadPrimitive(src.primitives[p], at, *part)) return false;
                part->SetPath(out.Path() + "#" + (src.name.empty() ? "Mesh" + std::to_string(i) : src.name) + "." + std::to_string(p));
                mesh.parts.push_back({std::move(part), src.primitives[p].material});
            }
            out.meshes.push_back(std::move(mesh));
        }
        return true;
    }

    // An attribute's count must match the positions'.
    bool SameCount(int accessor, size_t n, size_t count, const std::string& at) {
        if (n == count) return true;
        error = "/accessors/" + std::to_string(accessor) + ": has " + std::to_string(n) + " elements, but " + at +
                " has " + std::to_string(count) + " vertices";
        return false;
    }

    // Reads one primitive into `part`. Positions are required and set the vertex count that the
    // other attributes must match; normals, uvs, tangents and skinning are optional.
    bool ReadPrimitive(const tinygltf::Primitive& prim, const std::string& at, Mesh& part) {
        // A mode of -1 means that the file gave none, and glTF's default is triangles.
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
            error = at + ": only triangles are read (mode " + std::to_string(prim.mode) + ")";
            return false;
        }
        // Gives -1 for an absent attribute, the same convention as the other glTF indices here.
        auto attribute = [&](const char* name) {
            const auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        if (attribute("POSITION") < 0) {
            error = at + ": has no POSITION";
            return false;
        }
        // One buffer is shared by the attributes, and each read resizes and overwrites it. The
        // vertex count is therefore taken from it before the next read.
        std::vector<float> f;
        if (!read.Floats(attribute("POSITION"), 3, f)) return false;
        const size_t count = f.size() / 3;
        for (size_t v = 0; v < count; ++v) part.vertices.emplace_back(f[v * 3], f[v * 3 + 1], f[v * 3 + 2]);
        if (int a = attribute("NORMAL"); a >= 0) {
            if (!read.Floats(a, 3, f) || !SameCount(a, f.size() / 3, count, at)) return false;
            for (size_t v = 0; v < count; ++v) {
                const Vector3 n(f[v * 3], f[v * 3 + 1], f[v * 3 + 2]);
                const float l = glm::length(n);
                // A normal of almost no length has no direction, and dividing by its length would
                // give huge or NaN values, so it becomes straight up instead.
                part.normals.push_back(l > 1e-6f ? n / l : Vector3(0.0f, 1.0f, 0.0f));
            }
        }
        if (int a = attribute("TEXCOORD_0"); a >= 0) {
            if (!read.Floats(a, 2, f) || !SameCount(a, f.size() / 2, count, at)) return false;
            for (size_t v = 0; v < count; ++v) part.uvs.emplace_back(f[v * 2], f[v * 2 + 1]);
        }
        if (int a = attribute("TANGENT"); a >= 0) {
            if (!read.Floats(a, 4, f) || !SameCount(a, f.size() / 4, count, at)) return false;
            for (size_t v = 0; v < count; ++v) part.tangents.emplace_back(f[v * 4], f[v * 4 + 1], f[v * 4 + 2], f[v * 4 + 3]);
        }
        // Finish comes last because it validates the whole part, including the joints and indices
        // that the two calls before it fill in.
        return ReadSkinning(attribute("JOINTS_0"), attribute("WEIGHTS_0"), count, at, part) &&
               ReadIndices(prim, count, at, part) && Finish(prim, at, part);
    }

    // Having neither joints nor weights is fine and leaves the part unskinned; having just one of
    // them is refused.
    bool ReadSkinning(int joints, int weights, size_t count, const std::string& at, Mesh& part) {
        if ((joints >= 0) != (weights >= 0)) {
            error = at + ": JOINTS_0 and WEIGHTS_0 come together";
            return false;
        }
        if (joints < 0) return true;
        std::vector<uint32_t> j;
        std::vector<float> f;
        if (!read.UInts(joints, 4, j) || !SameCount(joints, j.size() / 4, count, at)) return false;
        if (!read.Floats(weights, 4, f) || !SameCount(weights, f.size() / 4, count, at)) return false;
        for (size_t v = 0; v < count; ++v) {
            // The limit is checked while the joints are still 32 bits wide, before they are stored
            // in 16-bit fields. Whether the node's skin really has these joints is checked later,
            // in SkinnedMeshesFit, as a mesh does not know its skin.
            for (int c = 0; c < 4; ++c)
                if (j[v * 4 + static_cast<size_t>(c)] >= static_cast<uint32_t>(Model::MaxJoints)) {
                    error = "/accessors/" + std::to_string(joints) + ": joint " + std::to_string(j[v * 4 + static_cast<size_t>(c)]) +
                            " is past the " + std::to_string(Model::MaxJoints) + " joints one draw can take";
                    return false;
                }
            part.joints.emplace_back(j[v * 4], j[v * 4 + 1], j[v * 4 + 2], j[v * 4 + 3]);
            Vector4 w(f[v * 4], f[v * 4 + 1], f[v * 4 + 2], f[v * 4 + 3]);
            // Weights are scaled to add up to 1: four weights of 0.5 sum to 2 and become 0.25
            // each. When the sum is practically zero, the vertex follows its first joint alone.
            const float sum = w.x + w.y + w.z + w.w;
            // Weights that add up to nothing would collapse the vertex to the origin.
            part.weights.push_back(sum > 1e-6f ? w / sum : Vector4(1.0f, 0.0f, 0.0f, 0.0f));
        }
        return true;
    }

    // Without an index accessor the vertices are taken in order, three to a triangle, so indices
    // 0, 1, 2 and so on are written out. Both cases then share the test for whole triangles: 7
    // unindexed vertices are refused.
    bool ReadIndices(const tinygltf::Primitive& prim, size_t count, const std::string& at, Mesh& part) {
        if (prim.indices >= 0) {
            std::vector<uint32_t> idx;
            if (!read.UInts(prim.indices, 1, idx)) return false;
            // Checked before the move, so that the message can name the accessor; Validate would
            // find the same fault but knows only the mesh.
            for (uint32_t k : idx)
                if (k >= count) {
                    error = "/accessors/" + std::to_string(prim.indices) + ": index " + std::to_string(k) + " is past the " +
                            std::to_string(count) + " vertices of " + at;
                    return false;
                }
            part.indices = std::move(idx);
        } else {
            for (uint32_t k = 0; k < count; ++k) part.indices.push_back(k);
        }
        if (part.indices.size() % 3 != 0) {
            error = at + ": its indices do not make whole triangles";
            return false;
        }
        return true;
    }

    // Negative material indices pass, since a primitive may have none. Validate's message knows
    // nothing of glTF, so the primitive's path is put in front of it.
    bool Finish(const tinygltf::Primitive& prim, const std::string& at, Mesh& part) {
        if (prim.material >= 0 && !InRange(prim.material, out.materials)) {
            error = at + ": names material " + std::to_string(prim.material) + ", which does not exist";
            return false;
        }
        std::string why;
        if (!part.Validate(why)) {
            error = at + ": " + why;
            return false;
        }
        return true;
    }

    // ---- Nodes and their hierarchy: one parent each, no loops ----

    bool Nodes() {
        // Sized up front so that a node keeps its glTF index here; children, skins and channels
        // all refer to nodes by that index.
        out.nodes.resize(m.nodes.size());
        for (size_t i = 0; i < m.nodes.size(); ++i)
            if (!ReadNode(m.nodes[i], i, out.nodes[i])) return false;
        return true;
    }

    bool ReadNode(const tinygltf::Node& src, size_t i, ModelNode& node) {
        const std::string at = "/nodes/" + std::to_string(i);
        node.name = src.name.empty() ? "Node" + std::to_string(i) : src.name;
        // A slash separates the names in an object path, so "Arm/Left" becomes "Arm_Left"; left as
        // it was, it would read as two nodes.
        std::replace(node.name.begin(), node.name.end(), '/', '_');
        if (!ReadPose(src, at, node)) return false;
        if (src.mesh >= 0 && !InRange(src.mesh, out.meshes)) {
            error = at + ": names mesh " + std::to_string(src.mesh) + ", which does not exist";
            return false;
        }
        if (src.skin >= 0 && !InRange(src.skin, m.skins)) {
            error = at + ": names skin " + std::to_string(src.skin) + ", which does not exist";
            return false;
        }
        node.mesh = src.mesh;
        node.skin = src.skin;
        // Child indices are checked here, which lets Hierarchy index the node list without testing
        // them. A node that lists itself is refused at once, while longer loops are found there.
        for (int child : src.children) {
            if (!InRange(child, m.nodes) || static_cast<size_t>(child) == i) {
                error = at + ": names child " + std::to_string(child) + ", which is no other node";
                return false;
            }
            node.children.push_back(child);
        }
        return true;
    }

    // Accepts either of glTF's two forms, a 4x4 matrix or separate translation, rotation and
    // scale, and stores both the same way. A part that the file leaves out keeps the node's
    // initial value.
    bool ReadPose(const tinygltf::Node& src, const std::string& at, ModelNode& node) {
        if (src.matrix.size() == 16) {
            Matrix4 matrix;
            // glTF and glm both store matrices column by column, so the 16 numbers are copied in
            // order without transposing. The skew and perspective that the split also yields are
            // dropped, as a node has no place for them.
            for (int k = 0; k < 16; ++k) glm::value_ptr(matrix)[k] = static_cast<float>(src.matrix[static_cast<size_t>(k)]);
            Vector3 skew;
            Vector4 perspective;
            if (!glm::decompose(matrix, node.scale, node.rotation, node.position, skew, perspective)) {
                error = at + ": its matrix cannot be split into position, rotation and scale";
                return false;
            }
        } else {
            if (src.translation.size() == 3) node.position = Vector3(src.translation[0], src.translation[1], src.translation[2]);
            // glTF writes a quaternion as x, y, z, w, but this constructor takes w first, hence
            // index 3 before 0, 1 and 2. Normalising absorbs the rounding in the file.
            if (src.rotation.size() == 4)
                node.rotation = glm::normalize(Quaternion(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                                                          static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2])));
            if (src.scale.size() == 3) node.scale = Vector3(src.scale[0], src.scale[1], src.scale[2]);
        }
        // Covers both forms above, after their conversion to float.
        const float numbers[] = {node.position.x, node.position.y, node.position.z, node.rotation.x, node.rotation.y,
                                 node.rotation.z, node.rotation.w, node.scale.x, node.scale.y, node.scale.z};
        for (float n : numbers)
            if (!std::isfinite(n)) {
                error = at + ": its transform holds a number that is not finite";
                return false;
            }
        return true;
    }

    bool Hierarchy() {
        auto& nodes = out.nodes;
        for (size_t i = 0; i < nodes.size(); ++i)
            for (int child : nodes[i].children) {
                // A parent that is already set means that the node was listed before, whether by
                // another node or twice by the same one.
                if (nodes[static_cast<size_t>(child)].parent >= 0) {
                    error = "/nodes/" + std::to_string(child) + ": is the child of more than one node";
                    return false;
                }
                nodes[static_cast<size_t>(child)].parent = static_cast<int>(i);
            }
        // With one parent each, a loop shows only when walking upwards. A path without a loop
        // passes through no more nodes than there are, so with 3 nodes a walk that is still going
        // after more than 3 steps must be going round. NodePath depends on this, as its own walk
        // upwards has no limit.
        for (size_t i = 0; i < nodes.size(); ++i) {
            int at = static_cast<int>(i);
            for (size_t steps = 0; at >= 0; ++steps) {
                if (steps > nodes.size()) {
                    error = "/nodes/" + std::to_string(i) + ": is its own ancestor";
                    return false;
                }
                at = nodes[static_cast<size_t>(at)].parent;
            }
        }
        return true;
    }

    // Object paths must name one node each: later siblings of a taken name get a number.
    void UniqueAmong(const std::vector<int>& siblings) {
        // Three siblings named "Leaf" become "Leaf", "Leaf.1" and "Leaf.2". A generated name is
        // tried against the set as well, so it cannot repeat one that an earlier sibling holds.
        // The first holder of a name keeps it unchanged.
        std::set<std::string> taken;
        for (int s : siblings) {
            std::string& name = out.nodes[static_cast<size_t>(s)].name;
            const std::string base = name;
            for (int k = 1; !taken.insert(name).second; ++k) name = base + "." + std::to_string(k);
        }
    }

    bool Roots() {
        // A file that names no default scene uses its first one. If that scene does not exist
        // either, each node without a parent becomes a root.
        const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
        if (InRange(scene, m.scenes)) {
            for (int n : m.scenes[static_cast<size_t>(scene)].nodes) {
                // Relies on the parents set by Hierarchy: a scene may list only nodes at the top
                // of the tree.
                if (!InRange(n, m.nodes) || out.nodes[static_cast<size_t>(n)].parent >= 0) {
                    error = "/scenes/" + std::to_string(scene) + ": names node " + std::to_string(n) + ", which is no root node";
                    return false;
                }
                out.roots.push_back(n);
            }
        } else {
            for (size_t i = 0; i < out.nodes.size(); ++i)
                if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
        }
        UniqueAmong(out.roots);
        // Names have to be unique only among siblings, because the parents' names already tell the
        // paths apart: "Left/Hand" and "Right/Hand" can both exist.
        for (const ModelNode& node : out.nodes) UniqueAmong(node.children);
        return true;
    }

    // ---- Skins ----

    bool Skins() {
        for (size_t i = 0; i < m.skins.size(); ++i)
            if (!ReadSkin(m.skins[i], "/skins/" + std::to_string(i))) return false;
        return true;
    }

    // Joint order is kept as in the file, because a vertex's joint number is a position in this
    // list and not a node index. The inverse bind matrices run parallel to it, one per joint.
    bool ReadSkin(const tinygltf::Skin& src, const std::string& at) {
        if (src.joints.size() > static_cast<size_t>(Model::MaxJoints)) {
            error = at + ": has " + std::to_string(src.joints.size()) + " joints, more than the " + std::to_string(Model::MaxJoints) +
                    " one draw can take";
            return false;
        }
        ModelSkin skin;
        skin.name = src.name;
        for (int j : src.joints) {
            if (!InRange(j, out.nodes)) {
                error = at + ": names joint node " + std::to_string(j) + ", which does not exist";
                return false;
            }
            skin.joints.push_back(j);
        }
        if (src.inverseBindMatrices >= 0) {
            std::vector<float> f;
            if (!read.Floats(src.inverseBindMatrices, 16, f)) return false;
            if (f.size() / 16 != skin.joints.size()) {
                error = "/accessors/" + std::to_string(src.inverseBindMatrices) + ": has " + std::to_string(f.size() / 16) +
                        " matrices for the " + std::to_string(skin.joints.size()) + " joints of " + at;
                return false;
            }
            // Each matrix takes 16 consecutive floats, so joint 2 starts at number 32.
            for (size_t k = 0; k < skin.joints.size(); ++k) skin.inverseBindMatrices.push_back(glm::make_mat4(&f[k * 16]));
        } else {
            // Without the accessor, glTF defines each inverse bind matrix as the identity. Filling
            // them in keeps both lists the same length.
            skin.inverseBindMatrices.assign(skin.joints.size(), Matrix4(1.0f));
        }
        out.skins.push_back(std::move(skin));
        return true;
    }

    // A skinned node's mesh names only joints its skin has.
    bool SkinnedMeshesFit() {
        // This can only be checked per node, since the node is what pairs a mesh with a skin, and
        // one mesh may be used by several nodes with different skins. A skin with 20 joints allows
        // the numbers 0 to 19, and a joint with a weight of 0 is tested as well.
        for (size_t i = 0; i < out.nodes.size(); ++i) {
            const ModelNode& node = out.nodes[i];
            if (node.mesh < 0 || node.skin < 0) continue;
            // Both indices were range-checked when the node was read, and a skin that failed to
            // load has already stopped the build.
            const size_t jointCount = out.skins[static_cast<size_t>(node.skin)].joints.size();
            for (const ModelPart& part : out.meshes[static_cast<size_t>(node.mesh)].parts)
                for (const auto& j : part.mesh->joints)
                    for (int c = 0; c < 4; ++c)
                        if (j[c] >= jointCount) {
                            error = "/nodes/" + std::to_string(i) + ": its mesh names joint " + std::to_string(j[c]) + " but /skins/" +
                                    std::to_string(node.skin) + " has " + std::to_string(jointCount);
                            return false;
                        }
        }
        return true;
    }

    // ---- Animation clips: channels target the nodes' object paths ----

    bool Animations() {
        // Each glTF animation becomes one clip. Finish runs after the last channel is added,
        // because it takes the clip's length from the last key of any channel.
        for (size_t i = 0; i < m.animations.size(); ++i) {
            const tinygltf::Animation& src = m.animations[i];
            auto clip = std::make_shared<AnimationClip>();
            clip->name = src.name.empty() ? "Animation" + std::to_string(i) : src.name;
            clip->SetPath(out.Path() + "#" + clip->name);
            for (size_t c = 0; c < src.channels.size(); ++c) {
                const tinygltf::AnimationChannel& ch = src.channels[c];
                if (ch.target_path == "weights") continue; // morph targets are not drawn
                AnimationChannel channel;
                if (!ReadChannel(src, i, ch, "/animations/" + std::to_string(i) + "/channels/" + std::to_string(c), channel))
                    return false;
                clip->channels.push_back(std::move(channel));
            }
            std::string why;
            if (!clip->Finish(why)) {
                error = "/animations/" + std::to_string(i) + ": " + why;
                return false;
            }
            out.animations.push_back(std::move(clip));
        }
        return true;
    }

    // Joins a channel, which says what node and property move, with its sampler, which holds the
    // key times and values. Errors in the keys are reported under the sampler's path and the
    // others under the channel's.
    bool ReadChannel(const tinygltf::Animation& src, size_t i, const tinygltf::AnimationChannel& ch, const std::string& at,
                     AnimationChannel& channel) {
        if (ch.target_path == "translation") channel.path = ChannelPath::Position;
        else if (ch.target_path == "rotation") channel.path = ChannelPath::Rotation;
        else if (ch.target_path == "scale") channel.path = ChannelPath::Scale;
        else {
            error = at + ": unknown target path '" + ch.target_path + "'";
            return false;
        }
        if (!InRange(ch.target_node, out.nodes)) {
            error = at + ": targets node " + std::to_string(ch.target_node) + ", which does not exist";
            return false;
        }
        if (!InRange(ch.sampler, src.samplers)) {
            error = at + ": names sampler " + std::to_string(ch.sampler) + ", which does not exist";
            return false;
        }
        const tinygltf::AnimationSampler& s = src.samplers[static_cast<size_t>(ch.sampler)];
        const std::string sat = "/animations/" + std::to_string(i) + "/samplers/" + std::to_string(ch.sampler);
        if (s.interpolation == "LINEAR") channel.interpolation = Interpolation::Linear;
        else if (s.interpolation == "STEP") channel.interpolation = Interpolation::Step;
        else if (s.interpolation == "CUBICSPLINE") channel.interpolation = Interpolation::CubicSpline;
        else {
            error = sat + ": unknown interpolation '" + s.interpolation + "'";
            return false;
        }
        if (!read.Floats(s.input, 1, channel.times)) return false;
        // Rotations are quaternions with four numbers per value, while positions and scales have
        // three and leave the fourth component at 0.
        const int width = channel.path == ChannelPath::Rotation ? 4 : 3;
        std::vector<float> f;
        if (!read.Floats(s.output, width, f)) return false;
        // Values are copied one by one without regard to the number of keys, because a cubic
        // spline has three values per key: 5 keys come with 15 values. Comparing the two counts is
        // left to Validate.
        for (size_t k = 0; k < f.size() / static_cast<size_t>(width); ++k) {
            const float* v = &f[k * static_cast<size_t>(width)];
            channel.values.emplace_back(v[0], v[1], v[2], width == 4 ? v[3] : 0.0f);
        }
        // The clip finds its target by path, so this needs the final names from Roots; a path
        // built earlier could name a node that is renamed afterwards.
        channel.target = out.NodePath(ch.target_node);
        std::string why;
        if (!channel.Validate(why)) {
            error = sat + ": " + why;
            return false;
        }
        return true;
    }
};

} // namespace

// Only the extension ".glb" selects the binary form; other names are read as JSON text. The file's
// own folder becomes the boundary for the files it refers to.
bool Model::LoadFile(const std::string& absolutePath, std::string& error) {
    std::vector<unsigned char> bytes;
    std::string why;
    if (ReadFileOfKind(absolutePath, FileKind::Model, bytes, why) != FileReadResult::Read) {
        error = "cannot read the model file" + (why.empty() ? std::string() : ": " + why);
        return false;
    }
    const bool binary = fs::path(absolutePath).extension() == ".glb";
    return LoadMemory(bytes, binary, fs::path(absolutePath).parent_path().string(), error);
}

// Emptying the lists first lets the same object be loaded again, because the builder appends to
// most of them. They are complete only after a true return, as the sections are filled one after
// another.
bool Model::LoadMemory(const std::vector<unsigned char>& bytes, bool binary, const std::string& folder, std::string& error) {
    nodes.clear();
    roots.clear();
    meshes.clear();
    materials.clear();
    textures.clear();
    skins.clear();
    animations.clear();
    // The parsed model lives only for this call, so the builder copies or converts what it needs
    // and keeps no pointer into it.
    tinygltf::Model m;
    if (!ParseGltf(bytes, binary, folder, m, error)) return false;
    return ModelBuild(*this, m, error).Run();
}

// The plain pointer does not keep the clip alive; it stays valid while the model or another shared
// pointer holds the clip, and a reload empties the model's list. Code that needs the clip for
// longer takes SharedAnimation instead.
const AnimationClip* Model::FindAnimation(std::string_view name) const { return SharedAnimation(name).get(); }

// Compares names exactly and gives the first match when several clips share a name, or null when
// there is none.
std::shared_ptr<AnimationClip> Model::SharedAnimation(std::string_view name) const {
    for (const auto& clip : animations)
        if (clip->name == name) return clip;
    return nullptr;
}

// Walks from the node up to its root, putting each parent's name in front: "Hand" becomes
// "Arm/Hand" and then "Body/Arm/Hand". A negative index gives an empty path; any other must be a
// valid node index.
std::string Model::NodePath(int node) const {
    std::string path;
    for (int at = node; at >= 0; at = nodes[static_cast<size_t>(at)].parent)
        path = path.empty() ? nodes[static_cast<size_t>(at)].name : nodes[static_cast<size_t>(at)].name + "/" + path;
    return path;
}

} // namespace Engine
