// Reading particle definitions: the property-list keys, lenient numbers, clamping, embedded images, the
// definition cache, and the single clear log line for every broken file.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "platform/particles/particle_definition.h"
#include "platform/particles/particle_system.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Loads particle definitions from fixture files, from text built in memory and from temporary
// folders, then checks both the parsed fields and what reached the log. The log counts as a second
// result here: a readable file must stay silent, and a faulty one must explain itself in a single
// line. The search paths, log, random source, Director and definition cache are shared by the
// whole process, so the fixture resets them around each test. Loading goes through the cache,
// which is why a test that wants a file parsed again purges first. The base64, zlib and TIFF
// decoders are also called directly.
const std::string kData = std::string(SALON_TEST_DATA) + "/particles";

class ParticleDefinitionTest : public ::testing::Test {
  protected:
    // The search paths are saved before they are replaced, or TearDown would have nothing to
    // restore. The purge matters because a cached definition comes back without a new log line,
    // which would starve the line counts below. The log is cleared last, so lines caused by the
    // setup itself do not count against a test.
    void SetUp() override {
        savedPaths_ = resources::searchPaths();
        log::setEcho(false);
        Director::instance().reset();
        ParticleSystem::purgeCachedDefinitions();
        resources::setSearchPaths({kData});
        random().seed(11);
        log::clear();
    }
    // Runs after a failed ASSERT too, so a test that stops early while its search path points to a
    // temporary folder does not leave that path to the next one.
    void TearDown() override {
        Director::instance().reset();
        ParticleSystem::purgeCachedDefinitions();
        resources::setSearchPaths(savedPaths_);
        log::setEcho(true);
    }

    // Search paths as they were before the test; the tests put the fixture folder or a temporary
    // folder in their place.
    std::vector<std::string> savedPaths_;

    // Log lines that mention the text.
    static std::vector<std::string> linesWith(const std::string& text) {
        // The texts are copied, so the result stays usable after the log is cleared. Matching is
        // by substring, so passing a file name finds the lines that mention it anywhere.
        std::vector<std::string> out;
        for (const auto& l : engine::sessionRecord().logLines()) {
            if (l.text.find(text) != std::string::npos) out.push_back(l.text);
        }
        return out;
    }
};

TEST_F(ParticleDefinitionTest, ReadsEveryKeyOfACompleteExportWithoutComplaint) {
    auto def = loadParticleDefinition("radius.plist");
    ASSERT_TRUE(def->valid);
    EXPECT_EQ(def->mode, ParticleDefinition::Mode::kRadius);
    EXPECT_EQ(def->maxParticles, 20);
    EXPECT_FLOAT_EQ(def->duration, -1);
    EXPECT_FLOAT_EQ(def->lifespan, 2);
    EXPECT_FLOAT_EQ(def->emissionRate, 10);  // maxParticles / lifespan
    EXPECT_FLOAT_EQ(def->maxRadius, 40);
    EXPECT_FLOAT_EQ(def->minRadius, 40);
    EXPECT_FLOAT_EQ(def->rotatePerSecond, 90);
    EXPECT_FLOAT_EQ(def->rotatePerSecondVariance, 30);
    EXPECT_FLOAT_EQ(def->angle, 90);
    EXPECT_FLOAT_EQ(def->angleVariance, 180);
    EXPECT_FLOAT_EQ(def->startSize, 8);
    // A negative size comes through as -1; it is not raised to zero.
    EXPECT_FLOAT_EQ(def->finishSize, -1);
    EXPECT_FLOAT_EQ(def->startColor.r, 1);
    EXPECT_FLOAT_EQ(def->finishColor.a, 0);
    EXPECT_FLOAT_EQ(def->sourcePosition.x, 160);
    EXPECT_EQ(def->blendFuncSource, 770);
    // blend() derives the mode from the stored pair of blend numbers, so this also checks that the
    // destination was read.
    EXPECT_EQ(def->blend(), BlendMode::kAlpha);
    EXPECT_EQ(def->textureFileName, "dot.png");
    ASSERT_TRUE(def->texture);
    EXPECT_EQ(def->texture->width(), 2);
    // The index list is built at load time for the full particle count: two triangles, six
    // indices, for each of 20 quads makes 120.
    EXPECT_EQ(def->indices.size(), 20u * 6);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(engine::sessionRecord().logLines().empty())
        << engine::sessionRecord().logLines().front().text;

    auto rated = loadParticleDefinition("rated.plist");
    EXPECT_FLOAT_EQ(rated->emissionRate, 5);  // an explicit emissionRate wins over the default
}

TEST_F(ParticleDefinitionTest, ReadsNumbersLenientlyAndNamesTheUnreadableOne) {
    auto def = loadParticleDefinition("lenient.plist");
    ASSERT_TRUE(def->valid);
    // The readable oddities down to the emitter mode must all pass silently. The one line counted
    // at the end belongs to angleVariance alone.
    EXPECT_EQ(def->maxParticles, 30);      // <real>30.0</real>
    EXPECT_FLOAT_EQ(def->gravity.y, 0);    // <integer></integer>
    EXPECT_FLOAT_EQ(def->lifespan, 1.5f);  // <string> 1.5 </string>
    EXPECT_FLOAT_EQ(def->speed, 2.5f);     // a decimal comma
    EXPECT_TRUE(def->rotationIsDir);       // <true/>
    EXPECT_EQ(def->mode, ParticleDefinition::Mode::kGravity);
    EXPECT_FLOAT_EQ(def->angleVariance, 0);  // "lots": the default
    auto lines = linesWith("lenient.plist");
    ASSERT_EQ(lines.size(), 1u);
    // The line quotes the key and the offending text, so the author of the file can find the value
    // without a debugger.
    EXPECT_NE(lines[0].find("angleVariance \"lots\" is not a number"), std::string::npos) << lines[0];
}

TEST_F(ParticleDefinitionTest, ClampsWhatWouldBreakTheEmitterInOneLine) {
    // One expected clamp: the values left in the definition and a piece of the message that
    // reports them.
    struct Case {
        const char* file;
        int maxParticles;
        float lifespan;
        const char* said;
    };
    // clamped.plist is listed twice because it breaks two rules at once, and both messages have to
    // appear in the same single line.
    const Case cases[] = {
        {"clamped.plist", 1, ParticleDefinition::kMinLifespan, "maxParticles 0 raised to 1"},
        {"clamped.plist", 1, ParticleDefinition::kMinLifespan, "particleLifespan 0 raised to"},
        {"huge.plist", ParticleDefinition::kMaxParticlesCap, 2, "capped at 20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log::clear();
        // Without the purge the second pass over clamped.plist would be answered from the cache,
        // and the log just cleared would have no line to check.
        ParticleSystem::purgeCachedDefinitions();
        auto def = loadParticleDefinition(c.file);
        EXPECT_TRUE(def->valid);
        EXPECT_EQ(def->maxParticles, c.maxParticles);
        EXPECT_FLOAT_EQ(def->lifespan, c.lifespan);
        // A rate that is not given is maxParticles / lifespan. Dividing by a lifespan of 0 would
        // make it infinite, so the lifespan has to be raised before the division.
        EXPECT_TRUE(std::isfinite(def->emissionRate));
        auto lines = linesWith(c.file);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
}

TEST_F(ParticleDefinitionTest, BrokenFilesGiveOneClearLineAndAnEmptyDefinition) {
    struct Case {
        const char* file;
        const char* said;
    };
    // The three stages at which loading can fail: the XML does not parse, it parses but is no
    // property list, or the file does not exist. The names differ, so no purge is needed between
    // the cases.
    const Case cases[] = {
        {"malformed.plist", "is malformed (XML"},
        {"not_a_plist.plist", "is malformed (no <plist><dict>)"},
        {"no_such_effect.plist", "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log::clear();
        auto def = loadParticleDefinition(c.file);
        // The loader returns an object even on failure, so callers test valid and not the pointer.
        // With maxParticles at 0 there is nothing to emit.
        EXPECT_FALSE(def->valid);
        EXPECT_EQ(def->maxParticles, 0);
        // Counts the whole log rather than the lines naming the file, so an extra complaint from a
        // lower layer would fail the test as well.
        ASSERT_EQ(engine::sessionRecord().logLines().size(), 1u);
        EXPECT_NE(engine::sessionRecord().logLines()[0].text.find(std::string("\"") + c.file + "\""),
                  std::string::npos);
        EXPECT_NE(engine::sessionRecord().logLines()[0].text.find(c.said), std::string::npos)
            << engine::sessionRecord().logLines()[0].text;
        // The same broken file asked for again (a burst on every touch move) does not log again.
        loadParticleDefinition(c.file);
        // The count stays at 1 because the failure is remembered like a good definition. This
        // check relies on there being no purge between the two loads.
        EXPECT_EQ(engine::sessionRecord().logLines().size(), 1u);
    }
}

TEST_F(ParticleDefinitionTest, MissingKeysAreNamedAndDefaultsKeepItWorking) {
    auto def = loadParticleDefinition("missing_keys.plist");
    EXPECT_TRUE(def->valid);
    // The count and the lifespan must come out positive even though the file omits them, since the
    // default emission rate divides one by the other.
    EXPECT_GT(def->maxParticles, 0);
    EXPECT_GT(def->lifespan, 0);
    EXPECT_FLOAT_EQ(def->duration, -1);
    EXPECT_FLOAT_EQ(def->speed, 10);
    auto lines = linesWith("missing_keys.plist");
    ASSERT_EQ(lines.size(), 1u);
    // All four absent keys have to share the one line counted above.
    for (const char* key : {"maxParticles", "particleLifespan", "duration", "emitterType"}) {
        EXPECT_NE(lines[0].find(key), std::string::npos) << lines[0];
    }
}

// Figures no int holds, NaN and the infinities, in every field that becomes an int: each gives the
// field's default or clamp and one line, never an undefined float-to-int conversion.
TEST_F(ParticleDefinitionTest, OutOfRangeWholeNumbersAreClampedOrReplacedInOneLine) {
    using Field = int (*)(const ParticleDefinition&);
    // Maps a key to the int it ends up in. The lambdas capture nothing, so they convert to plain
    // function pointers, and the mode is cast so that it compares like the other fields.
    const std::pair<const char*, Field> fields[] = {
        {"maxParticles", [](const ParticleDefinition& d) { return d.maxParticles; }},
        {"emitterType", [](const ParticleDefinition& d) { return int(d.mode); }},
        {"blendFuncSource", [](const ParticleDefinition& d) { return d.blendFuncSource; }},
        {"blendFuncDestination", [](const ParticleDefinition& d) { return d.blendFuncDestination; }},
    };
    // One key with the text written for it, the int that must result and a piece of the expected
    // message.
    struct Case {
        const char* key;
        const char* written;
        int want;
        const char* said;
    };
    // A particle count beyond the limits is clamped to 1 or 20000, while the other fields fall
    // back to their default. Infinities and NaN count as unreadable text, so maxParticles then
    // becomes its default of 100 and not a clamp. 4294967297 is 2^32 + 1: its nearest float is
    // 4294967296, hence the figure in the message, and keeping just the low 32 bits of the written
    // number would have given a valid-looking 1.
    const Case cases[] = {
        {"maxParticles", "-3000000000", 1, "maxParticles -3000000000 raised to 1"},
        {"maxParticles", "-1e308", 1, "maxParticles -1e+308 raised to 1"},
        {"maxParticles", "-inf", 100, "maxParticles \"-inf\" is not a number"},
        {"maxParticles", "inf", 100, "maxParticles \"inf\" is not a number"},
        {"maxParticles", "nan", 100, "maxParticles \"nan\" is not a number"},
        {"maxParticles", "1e10", 20000, "maxParticles 10000000000 capped at 20000"},
        {"maxParticles", "1e308", 20000, "maxParticles 1e+308 capped at 20000"},
        {"emitterType", "-3000000000", 0, "emitterType -3000000000 is out of range; 0 used"},
        {"emitterType", "-1e308", 0, "emitterType -1e+308 is out of range; 0 used"},
        {"emitterType", "-inf", 0, "emitterType \"-inf\" is not a number"},
        {"emitterType", "nan", 0, "emitterType \"nan\" is not a number"},
        {"emitterType", "1e10", 0, "emitterType 10000000000 is out of range; 0 used"},
        {"emitterType", "4294967297", 0, "emitterType 4294967296 is out of range; 0 used"},  // as a float
        {"blendFuncSource", "-3000000000", 770, "blendFuncSource -3000000000 is out of range; 770 used"},
        {"blendFuncSource", "1e308", 770, "blendFuncSource 1e+308 is out of range; 770 used"},
        {"blendFuncSource", "inf", 770, "blendFuncSource \"inf\" is not a number"},
        {"blendFuncDestination", "-1e308", 771, "blendFuncDestination -1e+308 is out of range; 771 used"},
        {"blendFuncDestination", "1e10", 771, "blendFuncDestination 10000000000 is out of range; 771 used"},
        {"blendFuncDestination", "nan", 771, "blendFuncDestination \"nan\" is not a number"},
    };
    // Builds the smallest definition that draws no complaint about missing keys, with one value
    // under test. For emitterType and "1e10" the other three keys are written as 1 and emitterType
    // as 1e10. The blend keys are not among the four, so they are appended.
    auto definitionWith = [](const std::string& key, const std::string& value) {
        std::string text = "<plist><dict>";
        // These are the four keys whose absence is reported. Leaving one out would add its name to
        // the line that the cases examine.
        for (const char* k : {"maxParticles", "particleLifespan", "duration", "emitterType"}) {
            text += std::string("<key>") + k + "</key><real>" + (k == key ? value : "1") + "</real>";
        }
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (key.rfind("blendFunc", 0) == 0) text += "<key>" + key + "</key><real>" + value + "</real>";
        return text + "</dict></plist>";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.written);
        log::clear();
        const std::string text = definitionWith(c.key, c.written);
        // Parsing from memory bypasses the cache: the same name is used for each case and still
        // has to give a fresh result. The name serves to label the log line.
        auto def = parseParticleDefinition("extreme.plist", text.data(), text.size());
        ASSERT_TRUE(def->valid);
        for (const auto& [key, field] : fields) {
            // The key in the table is a plain character pointer, so it is compared through
            // std::string; == on two pointers would compare addresses.
            if (key == std::string(c.key)) {
                EXPECT_EQ(field(*def), c.want);
            }
        }
        EXPECT_GT(def->maxParticles, 0);
        // The index list must be sized after the clamp: 1e308 gives 20000 particles and 120000
        // indices, and -3000000000 gives 1 and 6.
        EXPECT_EQ(def->indices.size(), std::size_t(def->maxParticles) * 6);
        EXPECT_TRUE(std::isfinite(def->emissionRate));
        auto lines = linesWith("extreme.plist");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
    // In range, a fraction rounds as the editors round it, with nothing to say.
    log::clear();
    // 0.6 has to round to 1 and select radius mode; cutting off the fraction would give 0 and
    // another mode.
    const std::string text = definitionWith("emitterType", "0.6");
    EXPECT_EQ(parseParticleDefinition("extreme.plist", text.data(), text.size())->mode,
              ParticleDefinition::Mode::kRadius);
    EXPECT_TRUE(sessionRecord().logLines().empty());
}

// The 2 x 2 picture of the fixtures, top row first: red, green / blue, half-transparent white.
void expectFixturePicture(const Texture& t, int tolerance) {
    // A failed ASSERT in a helper leaves just the helper, so the calling test carries on after it.
    // The size checks come first because the loop below indexes 16 bytes.
    ASSERT_EQ(t.width(), 2);
    ASSERT_EQ(t.height(), 2);
    // Four bytes per pixel in the order red, green, blue, alpha. The last pixel keeps 255 in its
    // colours beside an alpha of 128, which is straight alpha; premultiplied it would read 128 in
    // all four bytes.
    const std::uint8_t want[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    ASSERT_EQ(t.pixels().size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(t.pixels()[std::size_t(i)], want[i], tolerance) << "byte " << i;
}

TEST_F(ParticleDefinitionTest, EmbeddedGzipPngDecodesAndIsRegisteredInTheTextureCache) {
    auto def = loadParticleDefinition("embedded_png.plist");
    ASSERT_TRUE(def->texture);
    EXPECT_TRUE(def->hasEmbeddedImage);
    // PNG is lossless, so no tolerance is allowed.
    expectFixturePicture(*def->texture, 0);
    // The embedded picture has no file name of its own, so its cache key is the definition's name
    // plus "#textureImageData". The cache must hold the very same texture object, not a second
    // decoded copy.
    EXPECT_EQ(Director::instance().textureCache().find("embedded_png.plist#textureImageData"), def->texture);
    EXPECT_EQ(def->blend(), BlendMode::kAdditive);
    EXPECT_TRUE(linesWith("embedded_png.plist").empty());  // the missing textureFileName is never needed
}

// The tolerance of 2 used here leaves room for rounding when the colours are multiplied by alpha
// and divided back.
TEST_F(ParticleDefinitionTest, EmbeddedZlibTiffDecodesToStraightAlpha) {
    auto def = loadParticleDefinition("embedded_tiff.plist");
    ASSERT_TRUE(def->texture);
    // libtiff premultiplies; the half-transparent white must come back white, not grey.
    expectFixturePicture(*def->texture, 2);
    EXPECT_TRUE(linesWith("embedded_tiff.plist").empty());
}

TEST_F(ParticleDefinitionTest, BadEmbeddedImageFallsBackToTheNamedFileThenToNone) {
    auto def = loadParticleDefinition("embedded_bad.plist");
    ASSERT_TRUE(def->texture);
    EXPECT_EQ(def->texture->width(), 2);  // dot.png
    auto lines = linesWith("embedded_bad.plist");
    // The fallback succeeds, yet the unusable picture is still reported, and both facts fit in one
    // line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("textureImageData unusable (zlib"), std::string::npos) << lines[0];

    // When no picture can be found, the definition stays valid and its texture is null. Callers
    // therefore have to handle a null texture on a valid definition.
    auto none = loadParticleDefinition("untextured.plist");
    EXPECT_TRUE(none->valid);
    EXPECT_FALSE(none->texture);
    lines = linesWith("untextured.plist");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"not_there.png\" not found"), std::string::npos) << lines[0];
}

TEST_F(ParticleDefinitionTest, ImageDecodersRejectGarbageWithAReason) {
    std::vector<std::uint8_t> out;
    std::string error;
    // The dollar sign is outside the base64 alphabet.
    EXPECT_FALSE(decodeBase64("ab$d", &out, &error));
    EXPECT_NE(error.find("base64"), std::string::npos);
    // Property lists wrap long data, so the line break in the middle must be skipped: the eight
    // remaining characters decode to five bytes.
    EXPECT_TRUE(decodeBase64("aGVs\nbG8=", &out, &error));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");

    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The first byte is 1. A zlib stream has 8 in its low four bits for deflate, and gzip starts
    // with 1F 8B, so neither format matches.
    EXPECT_FALSE(inflateAuto(junk, sizeof junk, &out, &error));
    EXPECT_NE(error.find("zlib"), std::string::npos);

    // A zlib stream cut short is an error, not a short picture.
    std::vector<std::uint8_t> big(4096, 7);
    // packedSize goes in as the capacity of the buffer and comes out of compress as the true
    // length. The calls below must use it and not packed.size(), which stays at the larger bound.
    uLongf packedSize = compressBound(uLong(big.size()));
    std::vector<std::uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, big.data(), uLong(big.size())), Z_OK);
    EXPECT_TRUE(inflateAuto(packed.data(), packedSize, &out, &error));
    // out is reused from the calls above, so equality also shows that the earlier "hello" does not
    // linger in front of the new bytes.
    EXPECT_EQ(out, big);
    EXPECT_FALSE(inflateAuto(packed.data(), packedSize / 2, &out, &error));

    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // The first four bytes are a valid little-endian TIFF header. The next four give the directory
    // offset as 65535, far past the end of these 8 bytes, so the failure comes from the offset and
    // not from the signature.
    const std::uint8_t fakeTiff[] = {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0};
    EXPECT_FALSE(decodeTiff(fakeTiff, sizeof fakeTiff, &w, &h, &rgba, &error));
    EXPECT_NE(error.find("TIFF"), std::string::npos);
}

// A TIFF as libtiff itself writes it (LZW, several strips), so the reader is not only tested against
// the hand-made fixture.
TEST_F(ParticleDefinitionTest, DecodesATiffWrittenByLibtiff) {
    fs::path path = fs::temp_directory_path() / "particles_lzw_test.tiff";
    const int w = 5, h = 3;
    {
        TIFF* out = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(out, nullptr);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // One row per strip makes three strips for the three rows, so the reader has to join them.
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1);
        std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        // This tag takes a count and a pointer. It marks the fourth sample as alpha that is not
        // multiplied into the colours.
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, 1, extra);
        for (int y = 0; y < h; ++y) {
            // w is a constant, so the array has a fixed size. The largest values, 4 * 50 and 2 *
            // 100, are both 200 and fit in a byte.
            std::uint8_t row[w * 4];
            for (int x = 0; x < w; ++x) {
                row[x * 4 + 0] = std::uint8_t(x * 50);
                row[x * 4 + 1] = std::uint8_t(y * 100);
                row[x * 4 + 2] = 200;
                row[x * 4 + 3] = 255;
            }
            ASSERT_EQ(TIFFWriteScanline(out, row, std::uint32_t(y), 0), 1);
        }
        // Closing writes the directory and flushes the file, so it must happen before the file is
        // read back.
        TIFFClose(out);
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path);
    int gotW = 0, gotH = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(decodeTiff(bytes.data(), bytes.size(), &gotW, &gotH, &rgba, &error)) << error;
    ASSERT_EQ(gotW, w);
    ASSERT_EQ(gotH, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows follow each other without padding: pixel x = 2, y = 1 starts at byte (1 * 5 +
            // 2) * 4 = 28.
            const std::uint8_t* p = &rgba[std::size_t((y * w + x) * 4)];
            // Exact comparison works because alpha is 255 throughout, so premultiplying and
            // undoing it changes nothing.
            EXPECT_EQ(p[0], x * 50);
            EXPECT_EQ(p[1], y * 100);  // row 0 first: top-left orientation
            EXPECT_EQ(p[2], 200);
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST_F(ParticleDefinitionTest, CachedCreationReadsNoFileUntilTheTextureCacheIsPurged) {
    fs::path dir = fs::temp_directory_path() / "particles_cache_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(kData + "/steady.plist", dir / "fx.plist");
    fs::copy_file(kData + "/dot.png", dir / "dot.png");
    // The temporary folder becomes the sole search path; with the fixture folder still listed,
    // dot.png could be found there after its deletion.
    resources::setSearchPaths({dir.string()});

    Ptr<ParticleSystem> first = ParticleSystem::create("fx.plist");
    ASSERT_TRUE(first->isValid());
    ASSERT_NE(first->texture(), nullptr);
    // From here on any read from disk would fail and be logged, which is how the test proves that
    // the second creation touches no file.
    fs::remove(dir / "fx.plist");
    fs::remove(dir / "dot.png");

    Ptr<ParticleSystem> second = ParticleSystem::create("fx.plist");
    EXPECT_TRUE(second->isValid());
    // Both systems refer to one shared definition, so it must not be changed on behalf of a single
    // system.
    EXPECT_EQ(&second->definition(), &first->definition());
    EXPECT_EQ(second->texture(), first->texture());
    EXPECT_TRUE(engine::sessionRecord().logLines().empty());

    // The purge lets go of the cached definition; a system that still runs keeps its own.
    Director::instance().textureCache().removeAllTextures();
    EXPECT_EQ(cachedParticleDefinitionCount(), 0u);
    EXPECT_TRUE(first->isValid());
    EXPECT_NE(first->texture(), nullptr);
    // With the cache empty the name is looked up on disk again, where the file is gone.
    Ptr<ParticleSystem> third = ParticleSystem::create("fx.plist");
    EXPECT_FALSE(third->isValid());
    EXPECT_EQ(linesWith("\"fx.plist\" not found").size(), 1u);
    fs::remove_all(dir);
}

TEST_F(ParticleDefinitionTest, TextureIsFoundBesideADefinitionInASubfolder) {
    fs::path dir = fs::temp_directory_path() / "particles_subdir_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "effects");
    fs::copy_file(kData + "/steady.plist", dir / "effects" / "fx.plist");
    // The picture lies beside the definition but not in the search path's root, so a lookup of
    // plain "dot.png" there finds nothing. The folder of the definition has to be tried too.
    fs::copy_file(kData + "/dot.png", dir / "effects" / "dot.png");
    resources::setSearchPaths({dir.string()});
    auto def = loadParticleDefinition("effects/fx.plist");
    EXPECT_TRUE(def->texture);
    // An attempt in the wrong folder must not be logged when a later one succeeds.
    EXPECT_TRUE(engine::sessionRecord().logLines().empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
