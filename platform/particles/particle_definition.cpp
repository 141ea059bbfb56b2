/*
 * Turns a particle definition in plist XML into a ParticleDefinition with checked numbers, a
 * texture and quad indices. loadParticleDefinition answers from a per-file cache or reads the file
 * and hands it to parseParticleDefinition, which pairs keys with values, reads the numbers, clamps
 * them, and then resolves the texture. An embedded image passes through base64, optional inflation
 * and a PNG or TIFF decoder; if that fails, the named texture file is tried. Problems in a
 * readable file are gathered in one issues list and logged as one line. A file that is missing or
 * malformed gives an invalid, empty definition instead of null.
 */
#include "platform/particles/particle_definition.h"

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace engine {
namespace {

// An embedded image larger than this once inflated is refused: no particle picture needs it, and a
// corrupt or hostile stream must not take the memory.
constexpr std::size_t kMaxInflatedBytes = 64u << 20;
// Checked before the TIFF raster is allocated: 4096 x 4096 pixels of 4 bytes are 64 MiB, the same
// bound as for inflated data.
constexpr std::uint32_t kMaxImageSide = 4096;
// The editors' default blending, in their GL numbering: source alpha over one minus source alpha.
constexpr int kBlendSource = 770, kBlendDestination = 771;

std::string trim(const char* s) {
    std::string t(s ? s : "");
    std::size_t b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = t.find_last_not_of(" \t\r\n");
    return t.substr(b, e - b + 1);
}

// Reads a number the way exports actually write them: any of <real>, <integer>, <string> (also with a
// decimal comma), or <true/>/<false/>. Empty means "not given".
enum class NumberRead { kOk, kEmpty, kBad };

// Writes *out only with kOk, so the caller's value survives kEmpty and kBad.
NumberRead readNumber(const pugi::xml_node& value, double* out) {
    std::string kind = value.name();
    // A true or false element has no text, so its name is tested before the empty-text check would
    // report it as not given.
    if (kind == "true") return *out = 1, NumberRead::kOk;
    if (kind == "false") return *out = 0, NumberRead::kOk;
    std::string text = trim(value.text().get());
    if (text.empty()) return NumberRead::kEmpty;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "true" || lower == "yes") return *out = 1, NumberRead::kOk;
    if (lower == "false" || lower == "no") return *out = 0, NumberRead::kOk;
    // With "1,5" this gives 1.5. A thousands separator is not understood: "1,234.5" becomes
    // "1.234.5", strtod stops at the second point and the text is reported as bad.
    std::replace(text.begin(), text.end(), ',', '.');
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The whole text has to be consumed, so "12px" is bad, and so are "1e999" (overflow) and the
    // "inf" and "nan" that strtod accepts.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return NumberRead::kBad;
    *out = v;
    return NumberRead::kOk;
}

// A double narrowed to float without the undefined conversion: what lies beyond float's range becomes
// the infinity that rounding to nearest would give, exactly where it would give it.
float toFloat(double v) {
    constexpr double kOverflow = 0x1.ffffffp127;  // halfway between float's largest value and 2^128
    if (v >= kOverflow) return std::numeric_limits<float>::infinity();
    if (v <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return float(v);
}

// Whether a float rounds (or truncates) to a value int holds; false for NaN and the infinities. The
// conversion is undefined outside that range, so every int field asks first.
bool fitsInt(float v) {
    // The upper bound is exclusive because float has no 2147483647: its neighbours there are
    // 2147483520, which passes, and 2147483648, which int cannot hold.
    return v >= -2147483648.0f && v < 2147483648.0f;
}

// A whole number as the clamp messages print it: from the value as used while a 64-bit integer holds
// it, else the file's own figure (so -1e308 reads as that, not as the infinity it became).
std::string wholeText(float v, double written, bool rounded) {
    // The bound stays a little under 2^63, about 9.22e18, so neither conversion can overflow long
    // long. NaN fails the comparison too and goes to the text form.
    if (v >= -9.2e18f && v < 9.2e18f) {
        return std::to_string(rounded ? std::llround(v) : static_cast<long long>(v));
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", written);
    return buf;
}

// Indexes the direct children of a dict element, where each key is followed by its value. The
// stored nodes are handles into the pugixml document, so that document has to outlive the reader,
// as must the issues vector.
class DictReader {
  public:
    DictReader(const pugi::xml_node& dict, std::vector<std::string>* issues) : issues_(issues) {
        std::string pending;
        bool havePending = false;
        for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            if (std::strcmp(n.name(), "key") == 0) {
                pending = trim(n.text().get());
                havePending = true;
            } else if (havePending) {
                values_[pending] = n;  // a repeated key: the last one wins, as in a dictionary
                // Cleared so that a further value without a key of its own is ignored instead of
                // overwriting this one.
                havePending = false;
            }
        }
    }

    // Presence only: a key whose value is empty or unreadable still counts.
    bool has(const char* key) const { return values_.count(key) != 0; }

    // The first of the spellings that is present and readable, as written; the default otherwise.
    double number(std::initializer_list<const char*> keys, double fallback) const {
        // An empty value moves on to the next spelling without a word, while a bad one is reported
        // first; either way a later readable spelling still wins over the fallback.
        for (const char* key : keys) {
            auto it = values_.find(key);
            if (it == values_.end()) continue;
            double v = 0;
            switch (readNumber(it->second, &v)) {
                case NumberRead::kOk:
                    return v;
                case NumberRead::kEmpty:
                    break;
                case NumberRead::kBad:
                    issues_->push_back(std::string(key) + " \"" + trim(it->second.text().get()) +
                                       "\" is not a number");
                    break;
            }
        }
        return fallback;
    }

    std::string string(const char* key) const {
        auto it = values_.find(key);
        return it == values_.end() ? std::string() : trim(it->second.text().get());
    }

  private:
    std::unordered_map<std::string, pugi::xml_node> values_;
    std::vector<std::string>* issues_;
};

std::string joined(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// Keeps the slash so that a name can be appended directly: "fx/fire.plist" gives "fx/", and a bare
// file name gives an empty string.
std::string directoryOf(const std::string& file) {
    std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Splits at backslashes as well, so "C:\art\star.png" gives "star.png".
std::string baseName(const std::string& file) {
    std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Turns down names that could lead out of the resource folders: absolute paths, drive letters and
// anything holding two dots in a row, which includes a name like "a..b.png".
bool isUnsafeName(const std::string& name) {
    return name.empty() || name[0] == '/' || name[0] == '\\' || name.find("..") != std::string::npos ||
           name.find(':') != std::string::npos;
}

// ---- embedded image ----

bool looksLikePng(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool looksLikeTiff(const std::vector<std::uint8_t>& b) {
    return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

// The file libtiff sees while decodeTiff runs. The bytes are borrowed, pos never exceeds size, and
// error keeps the first message reported.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    std::string error;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<MemoryStream*>(h);
    if (n <= 0 || s->pos >= s->size) return 0;
    std::size_t count = std::min<std::size_t>(std::size_t(n), s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, count);
    s->pos += count;
    return tmsize_t(count);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<MemoryStream*>(h);
    std::uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    // Unsigned wrap-around makes this work: from pos 40 an offset of -10 arrives as 2^64 - 10 and
    // the sum wraps to 30. A target before the start wraps to a huge number and fails the size
    // check below.
    std::uint64_t target = base + off;  // libtiff passes negative offsets as wrapped values
    if (target > s->size) return toff_t(-1);
    s->pos = std::size_t(target);
    return target;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<MemoryStream*>(h)->size;
}
// Returning 0 means no mapping is offered, so libtiff goes through tiffRead and tiffSeek.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

// libtiff reports through process-wide handlers; the client handle of ours is a MemoryStream, so the
// message lands on the stream being decoded instead of standard error.
void tiffErrorToStream(thandle_t h, const char* module, const char* fmt, va_list ap) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    if (h) {
        // The cast relies on decodeTiff passing its MemoryStream as the client handle to
        // TIFFClientOpen.
        auto* s = static_cast<MemoryStream*>(h);
        // The first message is kept, since later ones tend to be consequences of it.
        if (s->error.empty()) s->error = buf;
    }
}

void installTiffHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The plain handler is silenced because libtiff calls it in addition to the extended one, and
    // its default prints to standard error.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandlerExt(tiffErrorToStream);
}

// The texture of a non-empty textureImageData, or null with the reason in *error.
Ptr<Texture> decodeEmbedded(const std::string& key, const std::string& base64, std::string* error) {
    std::vector<std::uint8_t> packed, image;
    if (!decodeBase64(base64, &packed, error)) return nullptr;
    // The signature decides whether to inflate: data that already starts as PNG or TIFF would be
    // rejected by zlib for its header.
    if (looksLikePng(packed) || looksLikeTiff(packed)) {
        image = std::move(packed);  // some tools store the picture without compressing it
    } else if (!inflateAuto(packed.data(), packed.size(), &image, error)) {
        return nullptr;
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (looksLikePng(image)) {
        if (!decodePng(image.data(), image.size(), &w, &h, &rgba, error)) {
            *error = "PNG: " + *error;
            return nullptr;
        }
    } else if (looksLikeTiff(image)) {
        if (!decodeTiff(image.data(), image.size(), &w, &h, &rgba, error)) return nullptr;
    } else {
        *error = "the inflated image is neither TIFF nor PNG";
        return nullptr;
    }
    return Texture::fromPixels(key, w, h, std::move(rgba));
}

// Two triangles per particle over its four vertices; the second particle starts at vertex 4 and
// gets 4, 5, 6, 6, 7, 4.
std::vector<int> quadIndices(int particles) {
    std::vector<int> idx(std::size_t(particles) * 6);
    for (int i = 0; i < particles; ++i) {
        int v = i * 4;
        int* o = &idx[std::size_t(i) * 6];
        o[0] = v, o[1] = v + 1, o[2] = v + 2, o[3] = v + 2, o[4] = v + 3, o[5] = v;
    }
    return idx;
}

void resolveTexture(ParticleDefinition& def, const std::string& imageData, std::vector<std::string>* issues) {
    TextureCache& cache = Director::instance().textureCache();
    if (!imageData.empty()) {
        def.hasEmbeddedImage = true;
        // The suffix keeps the embedded picture apart from cached files; a hit here skips the
        // whole decoding.
        std::string key = def.file + "#textureImageData";
        if (Ptr<Texture> known = cache.find(key)) {
            def.texture = known;
            return;
        }
        std::string error;
        if (Ptr<Texture> t = decodeEmbedded(key, imageData, &error)) {
            cache.add(key, t);
            def.texture = t;
            return;
        }
        issues->push_back("textureImageData unusable (" + error + ")");
    }
    const std::string& name = def.textureFileName;
    if (name.empty()) {
        if (!imageData.empty()) issues->push_back("no textureFileName to fall back on; drawn untextured");
        return;
    }
    // Exports keep the texture beside the definition; some hold a path from the artist's machine.
    std::vector<std::string> candidates;
    // For "fx/fire.plist" naming "img/star.png" the order is "fx/img/star.png", "img/star.png",
    // then "star.png". A path such as "C:\art\star.png" is refused as it stands and leaves only
    // "star.png".
    if (!isUnsafeName(name)) {
        std::string dir = directoryOf(def.file);
        if (!dir.empty()) candidates.push_back(dir + name);
        candidates.push_back(name);
    }
    std::string base = baseName(name);
    if (base != name && !isUnsafeName(base)) candidates.push_back(base);
    for (const auto& c : candidates) {
        if (!resources::fullPath(c)) continue;
        Ptr<Texture> t = cache.get(c);
        // The first candidate that exists decides: if it cannot be decoded, the remaining ones are
        // not tried.
        if (!t || t->isPlaceholder()) {
            issues->push_back("texture \"" + c + "\" could not be decoded; drawn untextured");
            return;
        }
        def.texture = t;
        return;
    }
    issues->push_back("texture \"" + name + "\" not found; drawn untextured");
}

// Gives callers an object to use in place of null. It has no particles and no duration, and its
// valid flag, set to false, tells it from a real definition.
std::shared_ptr<ParticleDefinition> invalidDefinition(const std::string& file) {
    auto def = std::make_shared<ParticleDefinition>();
    def->file = file;
    def->valid = false;
    def->maxParticles = 0;
    def->duration = 0;
    return def;
}

// The root <dict> of the document, or null after the one log line that says why there is none.
pugi::xml_node rootDict(pugi::xml_document& doc, const std::string& file, const char* text,
                        std::size_t size) {
    pugi::xml_parse_result parsed = doc.load_buffer(text, size);
    if (!parsed) {
        log::warn("particle definition \"%s\" is malformed (XML: %s at byte %td); the system stays empty",
                  file.c_str(), parsed.description(), std::ptrdiff_t(parsed.offset));
        return {};
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    // A dict that is itself the root element, without the plist wrapper, is accepted too.
    if (!dict) dict = doc.child("dict");
    if (!dict) {
        log::warn("particle definition \"%s\" is malformed (no <plist><dict>); the system stays empty",
                  file.c_str());
    }
    return dict;
}

// Numbers that become an int or a flag, held as the file wrote them until they are checked (readNumbers
// sets them all).
struct WholeFields {
    // Doubles, so that an out-of-range figure can still be printed as the file gave it.
    double maxParticles = 0, emitterType = 0, blendSource = 0, blendDestination = 0;
    float rotationIsDir = 0;
};

// One number of the file and where it goes: a float field, or one of the WholeFields.
struct NumberSlot {
    std::string key;
    const char* alias;  // a second spelling some editors write, or null
    float fallback;
    // Exactly one of real and whole is set; both point into the objects given to numberSlots, so a
    // slot must not outlive them.
    float* real = nullptr;
    double* whole = nullptr;
};

// Every number of a definition, in the order the file is read (and its complaints are listed).
std::vector<NumberSlot> numberSlots(ParticleDefinition& p, WholeFields& w) {
    // The number after the alias is the default for a key that is absent or unreadable. A double
    // of WholeFields is passed as the fifth entry, behind a null real, and is checked later by
    // checkWholeFields.
    std::vector<NumberSlot> slots = {
        {"maxParticles", nullptr, 100, nullptr, &w.maxParticles},
        {"duration", nullptr, -1, &p.duration},
        {"emitterType", nullptr, 0, nullptr, &w.emitterType},
        {"angle", nullptr, 0, &p.angle},
        {"angleVariance", nullptr, 0, &p.angleVariance},
        {"particleLifespan", nullptr, 1, &p.lifespan},
        {"particleLifespanVariance", nullptr, 0, &p.lifespanVariance},
        {"gravityx", nullptr, 0, &p.gravity.x},
        {"gravityy", nullptr, 0, &p.gravity.y},
        {"speed", nullptr, 0, &p.speed},
        {"speedVariance", nullptr, 0, &p.speedVariance},
        {"radialAcceleration", "radialAccel", 0, &p.radialAcceleration},
        {"radialAccelVariance", "radialAccelerationVariance", 0, &p.radialAccelerationVariance},
        {"tangentialAcceleration", "tangentialAccel", 0, &p.tangentialAcceleration},
        {"tangentialAccelVariance", "tangentialAccelerationVariance", 0, &p.tangentialAccelerationVariance},
        {"rotationIsDir", nullptr, 0, &w.rotationIsDir},
        {"maxRadius", nullptr, 0, &p.maxRadius},
        {"maxRadiusVariance", nullptr, 0, &p.maxRadiusVariance},
        {"minRadius", nullptr, 0, &p.minRadius},
        {"minRadiusVariance", nullptr, 0, &p.minRadiusVariance},
        {"rotatePerSecond", nullptr, 0, &p.rotatePerSecond},
        {"rotatePerSecondVariance", nullptr, 0, &p.rotatePerSecondVariance},
        {"sourcePositionx", nullptr, 0, &p.sourcePosition.x},
        {"sourcePositiony", nullptr, 0, &p.sourcePosition.y},
        {"sourcePositionVariancex", nullptr, 0, &p.sourcePositionVariance.x},
        {"sourcePositionVariancey", nullptr, 0, &p.sourcePositionVariance.y},
        {"startParticleSize", nullptr, 0, &p.startSize},
        {"startParticleSizeVariance", nullptr, 0, &p.startSizeVariance},
        {"finishParticleSize", nullptr, -1, &p.finishSize},
        {"finishParticleSizeVariance", nullptr, 0, &p.finishSizeVariance},
        {"rotationStart", nullptr, 0, &p.rotationStart},
        {"rotationStartVariance", nullptr, 0, &p.rotationStartVariance},
        {"rotationEnd", nullptr, 0, &p.rotationEnd},
        {"rotationEndVariance", nullptr, 0, &p.rotationEndVariance},
    };
    // Colours: each channel defaults to what a fresh definition holds.
    using P = ParticleDefinition;
    // Pointers to members let two short tables stand for 16 keys, from "startColorRed" to
    // "finishColorVarianceAlpha".
    const std::pair<const char*, ParticleColor P::*> colours[] = {
        {"startColor", &P::startColor},
        {"startColorVariance", &P::startColorVariance},
        {"finishColor", &P::finishColor},
        {"finishColorVariance", &P::finishColorVariance}};
    const std::pair<const char*, float ParticleColor::*> channels[] = {{"Red", &ParticleColor::r},
                                                                       {"Green", &ParticleColor::g},
                                                                       {"Blue", &ParticleColor::b},
                                                                       {"Alpha", &ParticleColor::a}};
    for (const auto& [prefix, colour] : colours) {
        for (const auto& [name, channel] : channels) {
            // The current value becomes the fallback, so the slots have to be built before
            // anything is written to the definition.
            float& f = (p.*colour).*channel;
            slots.push_back({std::string(prefix) + name, nullptr, f, &f});
        }
    }
    slots.push_back({"blendFuncSource", nullptr, kBlendSource, nullptr, &w.blendSource});
    slots.push_back({"blendFuncDestination", nullptr, kBlendDestination, nullptr, &w.blendDestination});
    return slots;
}

void readNumbers(const DictReader& d, ParticleDefinition& p, WholeFields& w) {
    for (const NumberSlot& s : numberSlots(p, w)) {
        const double v =
            s.alias ? d.number({s.key.c_str(), s.alias}, s.fallback) : d.number({s.key.c_str()}, s.fallback);
        if (s.real) *s.real = toFloat(v);
        if (s.whole) *s.whole = v;
    }
    if (p.duration < 0) p.duration = -1;  // any negative duration is "forever" in the editors
    p.rotationIsDir = w.rotationIsDir != 0;
}

// An int field rounded as the editors round it; a figure no int holds is replaced by the default.
int wholeField(const char* key, double written, int fallback, std::vector<std::string>* issues) {
    // Judged and rounded as a float: 1e10 is beyond int and yields "emitterType 10000000000 is out
    // of range; 0 used" for that key.
    const float v = toFloat(written);
    if (fitsInt(v)) return int(std::lround(v));
    issues->push_back(std::string(key) + " " + wholeText(v, written, true) + " is out of range; " +
                      std::to_string(fallback) + " used");
    return fallback;
}

// The int fields, and the clamps of what would break the emitter.
void checkWholeFields(ParticleDefinition& p, const WholeFields& w, std::vector<std::string>* issues) {
    // Only the rounded value 1 selects radius mode; any other number falls to gravity mode.
    p.mode = wholeField("emitterType", w.emitterType, 0, issues) == 1 ? ParticleDefinition::Mode::kRadius
                                                                      : ParticleDefinition::Mode::kGravity;
    p.blendFuncSource = wholeField("blendFuncSource", w.blendSource, kBlendSource, issues);
    p.blendFuncDestination =
        wholeField("blendFuncDestination", w.blendDestination, kBlendDestination, issues);
    float maxParticles = toFloat(w.maxParticles);
    if (!(maxParticles >= 1)) {
        // Truncated for the message: 0.6 is reported as "0 raised to 1", where rounding would
        // print "1 raised to 1".
        issues->push_back("maxParticles " + wholeText(maxParticles, w.maxParticles, false) + " raised to 1");
        maxParticles = 1;
    } else if (maxParticles > float(ParticleDefinition::kMaxParticlesCap)) {
        issues->push_back("maxParticles " + wholeText(maxParticles, w.maxParticles, true) + " capped at " +
                          std::to_string(ParticleDefinition::kMaxParticlesCap));
        maxParticles = float(ParticleDefinition::kMaxParticlesCap);
    }
    p.maxParticles = int(std::lround(maxParticles));
    // parseParticleDefinition divides by the lifespan to derive the emission rate, so it must be
    // raised before that.
    if (!(p.lifespan >= ParticleDefinition::kMinLifespan)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "particleLifespan %g raised to %g", double(p.lifespan),
                      double(ParticleDefinition::kMinLifespan));
        issues->push_back(buf);
        p.lifespan = ParticleDefinition::kMinLifespan;
    }
}

struct DefinitionCache {
    // Keyed by the file name exactly as requested. Definitions are const because all callers
    // asking for the same file share one object.
    std::unordered_map<std::string, std::shared_ptr<const ParticleDefinition>> byFile;
    // True once the purge observer has been added; purging does not reset it, so the observer is
    // not added twice.
    bool observing = false;
};

DefinitionCache& definitionCache() {
    static DefinitionCache cache;
    return cache;
}

}  // namespace

bool decodeBase64(const std::string& text, std::vector<std::uint8_t>* out, std::string* error) {
    static const auto table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[std::uint8_t(alphabet[i])] = static_cast<signed char>(i);
        t[std::uint8_t('-')] = 62;  // the URL-safe alphabet, too
        t[std::uint8_t('_')] = 63;
        return t;
    }();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            // After the first padding sign only white space and more padding may follow; the count
            // of padding signs is not checked, so unpadded text is accepted.
            padding = true;
            continue;
        }
        int v = table[c];
        if (v < 0 || padding) {
            *error = padding ? "base64: data after padding" : "base64: invalid character";
            return false;
        }
        // Six bits come in per character and a byte leaves whenever eight are there. "TWE=" holds
        // 19, 22, 4: after W, 12 bits yield 77 (M) and leave 4; after E, 10 bits yield 97 (a) and
        // leave 2, which are dropped. Older bits shifted out at the top of acc are already
        // written.
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(acc >> bits));
        }
    }
    if (bytes.empty()) {
        *error = "base64: no data";
        return false;
    }
    *out = std::move(bytes);
    return true;
}

bool inflateAuto(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out,
                 std::string* error) {
    // zlib counts its input in uInt; the cap on the output makes a larger input pointless anyway.
    if (size > std::numeric_limits<uInt>::max()) {
        *error = "zlib: image data too large";
        return false;
    }
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {  // +32: zlib or gzip header, detected
        *error = "zlib: cannot initialise";
        return false;
    }
    // Starts at four times the input, at least 1024 bytes and at most the 64 MiB cap: 1000 bytes
    // in give a 4000 byte buffer.
    std::vector<std::uint8_t> result(std::clamp<std::size_t>(size, 256, kMaxInflatedBytes / 4) * 4);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size);
    int rc = Z_OK;
    while (true) {
        // A full buffer is doubled up to the cap; one already at the cap ends the attempt.
        if (zs.total_out == result.size()) {
            if (result.size() >= kMaxInflatedBytes) {
                inflateEnd(&zs);
                *error = "zlib: inflated image too large";
                return false;
            }
            result.resize(std::min(result.size() * 2, kMaxInflatedBytes));
        }
        // Set anew on each round because resize may have moved the buffer.
        zs.next_out = result.data() + zs.total_out;
        zs.avail_out = uInt(result.size() - zs.total_out);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        // No input left while there is room for output means the stream was cut short. Without
        // this exit the loop would repeat forever, since Z_BUF_ERROR is otherwise taken as a
        // request for more room.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    }
    std::string msg = zs.msg ? zs.msg : "";
    std::size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        *error =
            "zlib: " +
            (msg.empty() ? std::string(rc == Z_DATA_ERROR ? "truncated or corrupt data" : "error") : msg);
        return false;
    }
    result.resize(produced);
    *out = std::move(result);
    return true;
}

bool decodeTiff(const std::uint8_t* data, std::size_t size, int* width, int* height,
                std::vector<std::uint8_t>* rgba, std::string* error) {
    installTiffHandlers();
    MemoryStream stream{data, size, 0, {}};
    TIFF* tif = TIFFClientOpen("embedded", "rm", &stream, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                               tiffMap, tiffUnmap);
    if (!tif) {
        *error = "TIFF: " + (stream.error.empty() ? std::string("not readable") : stream.error);
        return false;
    }
    // Zero at first, so a file without these tags fails the size check.
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
        TIFFClose(tif);
        *error = "TIFF: unsupported size " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    std::vector<std::uint32_t> raster(std::size_t(w) * h);
    // Rows come top first; the final 0 tells libtiff to go on after a read error and keep what it
    // can.
    int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok) {
        *error = "TIFF: " + (stream.error.empty() ? std::string("cannot decode the image") : stream.error);
        return false;
    }
    // The RGBA interface hands back premultiplied colour; textures hold straight alpha.
    std::vector<std::uint8_t> px(raster.size() * 4);
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint32_t p = raster[i];
        std::uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = TIFFGetA(p);
        // Alpha 0 has nothing to divide by, and alpha 255 changes nothing. Adding a / 2 rounds to
        // nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap at 255 covers a
        // colour larger than its alpha.
        if (a != 0 && a != 255) {
            r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
            g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
            b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
        }
        px[i * 4 + 0] = std::uint8_t(r);
        px[i * 4 + 1] = std::uint8_t(g);
        px[i * 4 + 2] = std::uint8_t(b);
        px[i * 4 + 3] = std::uint8_t(a);
    }
    *width = int(w);
    *height = int(h);
    *rgba = std::move(px);
    return true;
}

std::shared_ptr<ParticleDefinition> parseParticleDefinition(const std::string& file, const char* text,
                                                            std::size_t size) {
    pugi::xml_document doc;
    pugi::xml_node dict = rootDict(doc, file, text, size);
    if (!dict) return invalidDefinition(file);

    std::vector<std::string> issues;
    DictReader d(dict, &issues);
    auto def = std::make_shared<ParticleDefinition>();
    ParticleDefinition& p = *def;
    p.file = file;
    p.valid = true;

    std::vector<std::string> missing;
    for (const char* key : {"maxParticles", "particleLifespan", "duration", "emitterType"}) {
        if (!d.has(key)) missing.push_back(key);
    }
    if (!missing.empty()) issues.push_back("missing " + joined(missing, ", ") + " (defaults used)");

    WholeFields whole;
    readNumbers(d, p, whole);
    // Has to come before the emission rate and the indices, which use the clamped maxParticles and
    // lifespan.
    checkWholeFields(p, whole, &issues);
    const float rate = toFloat(d.number({"emissionRate"}, 0));
    // Without a positive rate in the file, the rate is the one that keeps the system full: 100
    // particles with a lifespan of 2 give 50.
    p.emissionRate = rate > 0 ? rate : float(p.maxParticles) / p.lifespan;

    p.textureFileName = d.string("textureFileName");
    resolveTexture(p, d.string("textureImageData"), &issues);
    p.indices = quadIndices(p.maxParticles);

    if (!issues.empty())
        log::warn("particle definition \"%s\": %s", file.c_str(), joined(issues, "; ").c_str());
    return def;
}

std::shared_ptr<const ParticleDefinition> loadParticleDefinition(const std::string& file) {
    DefinitionCache& cache = definitionCache();
    // Added on the first load so that purging the texture cache also drops the definitions, which
    // would otherwise go on handing out the textures they were built with.
    if (!cache.observing) {
        cache.observing = true;
        Director::instance().textureCache().addPurgeObserver([] { purgeParticleDefinitions(); });
    }
    auto it = cache.byFile.find(file);
    if (it != cache.byFile.end()) return it->second;

    std::shared_ptr<const ParticleDefinition> def;
    std::optional<std::vector<std::uint8_t>> bytes = resources::readFile(file);
    if (!bytes) {
        log::warn("particle definition \"%s\" not found in the resource search path; the system stays empty",
                  file.c_str());
        def = invalidDefinition(file);
    } else {
        def = parseParticleDefinition(file, reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
    // Failures are cached too, so a missing burst made on every touch move logs once, not every time.
    cache.byFile.emplace(file, def);
    return def;
}

void purgeParticleDefinitions() {
    // Definitions still held by callers stay alive through their shared pointers; the next load
    // reads the file again and logs its problems again.
    definitionCache().byFile.clear();
}

std::size_t cachedParticleDefinitionCount() {
    // Files that failed to load are counted too, since their empty definitions are cached.
    return definitionCache().byFile.size();
}

}  // namespace engine
