// The zlib, libspng and libtiff entry points of the web build (see the headers beside this file).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "spng.h"
#include "tiffio.h"
#include "zlib.h"

// The toolchain's image library (linked with -sSTB_IMAGE=1).
extern "C" {
// C linkage gives the compiler nothing to check these declarations against, so the signatures have
// to be kept identical to those of the toolchain's library by hand.
unsigned char* stbi_load_from_memory(const unsigned char* buffer, int len, int* x, int* y, int* comp,
                                     int req_comp);
int stbi_info_from_memory(const unsigned char* buffer, int len, int* x, int* y, int* comp);
void stbi_image_free(void* retval_from_stbi_load);
const char* stbi_failure_reason(void);
char* stbi_zlib_decode_malloc_guesssize_headerflag(const char* buffer, int len, int initial_size, int* outlen,
                                                   int parse_header);
}

// ---- inflate ----

namespace {

// Hangs off z_stream::state from inflateInit2 to inflateEnd. out holds the complete output and
// handed counts the bytes already copied to the caller, so handed stays at or below out.size().
struct InflateState {
    int windowBits = 15;
    bool decoded = false;
    std::vector<unsigned char> out;
    std::size_t handed = 0;
};

// Length of a gzip member header, or 0 when the header is malformed.
std::size_t gzipHeaderLength(const unsigned char* p, std::size_t n) {
    if (n < 10 || p[0] != 0x1f || p[1] != 0x8b || p[2] != 8) return 0;
    const unsigned flags = p[3];
    std::size_t at = 10;
    if (flags & 4) {  // extra field
        if (at + 2 > n) return 0;
        // The length is little-endian: bytes 04 00 move at to 10 + 2 + 4 = 16. A length that runs
        // past the input is caught by the check at the return.
        at += 2 + (std::size_t(p[at]) | std::size_t(p[at + 1]) << 8);
    }
    // gzip stores the name before the comment, so the loop must keep this order. When the
    // terminating zero is absent, at ends beyond n and the function returns 0.
    for (unsigned bit : {8u, 16u}) {  // file name, comment: zero-terminated
        if (!(flags & bit)) continue;
        while (at < n && p[at] != 0) ++at;
        ++at;
    }
    if (flags & 2) at += 2;  // header CRC
    return at <= n ? at : 0;
}

}  // namespace

// Allocates a new state and overwrites strm->state, so a stream already in use must go through
// inflateEnd first. The input and output pointers are left alone; windowBits is merely stored and
// takes effect at the first inflate.
int inflateInit2(z_streamp strm, int windowBits) {
    if (!strm) return Z_STREAM_ERROR;
    auto* state = new InflateState();
    state->windowBits = windowBits;
    strm->state = state;
    strm->total_in = strm->total_out = 0;
    strm->msg = nullptr;
    return Z_OK;
}

int inflateInit(z_streamp strm) {
    return inflateInit2(strm, 15);
}

int inflate(z_streamp strm, int) {
    if (!strm || !strm->state) return Z_STREAM_ERROR;
    auto* state = static_cast<InflateState*>(strm->state);
    if (!state->decoded) {
        // The first call with input has to carry the whole compressed stream, because input added
        // after a successful decode is not read.
        if (!strm->next_in || strm->avail_in == 0) return Z_BUF_ERROR;
        const unsigned char* in = strm->next_in;
        std::size_t n = strm->avail_in;
        int parseHeader = 1;
        const bool gzipAllowed = state->windowBits > 15;
        // parseHeader tells the inflater whether to expect the two-byte zlib header. Raw deflate
        // has none, and after a gzip header has been skipped what follows is raw deflate too.
        if (state->windowBits < 0) {
            parseHeader = 0;
        } else if (gzipAllowed && n >= 2 && in[0] == 0x1f && in[1] == 0x8b) {
            std::size_t header = gzipHeaderLength(in, n);
            if (header == 0) {
                strm->msg = "incorrect header check";
                return Z_DATA_ERROR;
            }
            in += header;
            n -= header;
            parseHeader = 0;
        }
        int produced = 0;
        // The initial size is a guess at the output, 1424 bytes for 100 bytes of input; produced
        // receives the real length.
        char* out = stbi_zlib_decode_malloc_guesssize_headerflag(reinterpret_cast<const char*>(in), int(n),
                                                                 int(n * 4 + 1024), &produced, parseHeader);
        if (!out) {
            strm->msg = "invalid or truncated compressed data";
            return Z_DATA_ERROR;
        }
        state->out.assign(out, out + produced);
        // The inflater allocates with malloc, so its buffer is released with free once the vector
        // has a copy.
        std::free(out);
        state->decoded = true;
        // Counts avail_in rather than n, so that a skipped gzip header is included and the input
        // is reported as used up.
        strm->total_in += strm->avail_in;
        strm->next_in += strm->avail_in;
        strm->avail_in = 0;
    }
    const std::size_t left = state->out.size() - state->handed;
    // Tested before the output buffer, so an empty stream, or a further call after the end, yields
    // Z_STREAM_END even with no room for output.
    if (left == 0) return Z_STREAM_END;
    if (!strm->next_out || strm->avail_out == 0) return Z_BUF_ERROR;
    // With 10000 bytes decoded and a 4096-byte buffer, three calls hand out 4096, 4096 and 1808
    // bytes and return Z_OK, Z_OK and Z_STREAM_END.
    const std::size_t count = std::min<std::size_t>(left, strm->avail_out);
    std::memcpy(strm->next_out, state->out.data() + state->handed, count);
    state->handed += count;
    strm->next_out += count;
    strm->avail_out -= uInt(count);
    strm->total_out += count;
    return state->handed == state->out.size() ? Z_STREAM_END : Z_OK;
}

// Clearing state makes a second call harmless and lets a later inflate fail with Z_STREAM_ERROR.
// Output not yet handed out is lost.
int inflateEnd(z_streamp strm) {
    if (!strm) return Z_STREAM_ERROR;
    delete static_cast<InflateState*>(strm->state);
    strm->state = nullptr;
    return Z_OK;
}

// ---- PNG ----

struct spng_ctx {
    // Borrowed from the caller, who must keep the buffer alive through the header and decode
    // calls. Reading rows afterwards uses the copy in rows.
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::vector<unsigned char> rows;  // the whole picture, for row-by-row reading
    // rowCount stays 0 until a progressive decode, which is what makes spng_decode_row refuse an
    // earlier call.
    std::size_t rowBytes = 0, nextRow = 0, rowCount = 0;
    std::uint32_t maxWidth = 0x7fffffff, maxHeight = 0x7fffffff;
    std::string error;
};

namespace {
constexpr int kSpngOk = 0;
constexpr int kSpngEInval = 1;
constexpr int kSpngELimits = 2;
constexpr int kSpngEDecode = 3;
// spng_strerror gets a code and no context, so the text is kept here, one per thread. It describes
// the thread's latest decode failure, whichever context that came from.
thread_local std::string g_lastDecodeError;
}  // namespace

spng_ctx* spng_ctx_new(int) {
    return new spng_ctx();
}

void spng_ctx_free(spng_ctx* ctx) {
    delete ctx;
}

int spng_set_image_limits(spng_ctx* ctx, std::uint32_t width, std::uint32_t height) {
    if (!ctx) return kSpngEInval;
    ctx->maxWidth = width;
    ctx->maxHeight = height;
    return kSpngOk;
}

int spng_set_chunk_limits(spng_ctx* ctx, std::size_t, std::size_t) {
    return ctx ? kSpngOk : kSpngEInval;
}

int spng_set_crc_action(spng_ctx* ctx, int, int) {
    return ctx ? kSpngOk : kSpngEInval;
}

int spng_set_png_buffer(spng_ctx* ctx, const void* buf, std::size_t size) {
    // stb_image takes lengths as int, hence the upper bound; the int casts further down rely on
    // it.
    if (!ctx || !buf || size == 0 || size > 0x7fffffff) return kSpngEInval;
    ctx->data = static_cast<const unsigned char*>(buf);
    ctx->size = size;
    return kSpngOk;
}

// The header filled in describes the decoded pixels, not the file: 8 bits, colour type 6 (RGBA),
// no interlace. A palette or 16-bit PNG is reported the same way.
int spng_get_ihdr(spng_ctx* ctx, spng_ihdr* ihdr) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!ctx || !ihdr || !ctx->data) return kSpngEInval;
    // stb_image can recognise other picture formats by content, so the signature check keeps this
    // entry point to PNG.
    if (ctx->size < 8 || std::memcmp(ctx->data, kSignature, 8) != 0) {
        g_lastDecodeError = "not a PNG file";
        return kSpngEDecode;
    }
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(ctx->data, int(ctx->size), &w, &h, &comp)) {
        g_lastDecodeError = stbi_failure_reason() ? stbi_failure_reason() : "unreadable header";
        return kSpngEDecode;
    }
    if (w <= 0 || h <= 0 || std::uint32_t(w) > ctx->maxWidth || std::uint32_t(h) > ctx->maxHeight)
        return kSpngELimits;
    *ihdr = spng_ihdr{std::uint32_t(w), std::uint32_t(h), 8, 6, 0, 0, 0};
    return kSpngOk;
}

// Also validates ctx for spng_decode_image, through spng_get_ihdr. A 640 x 480 picture needs 640 *
// 480 * 4 = 1228800 bytes.
int spng_decoded_image_size(spng_ctx* ctx, int fmt, std::size_t* len) {
    if (fmt != SPNG_FMT_RGBA8 || !len) return kSpngEInval;
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx, &ihdr)) return rc;
    *len = std::size_t(ihdr.width) * ihdr.height * 4;
    return kSpngOk;
}

int spng_decode_image(spng_ctx* ctx, void* out, std::size_t len, int fmt, int flags) {
    std::size_t need = 0;
    if (int rc = spng_decoded_image_size(ctx, fmt, &need)) return rc;
    if ((flags & SPNG_DECODE_PROGRESSIVE) != 0 && !out) {
        spng_ihdr ihdr{};
        if (int rc = spng_get_ihdr(ctx, &ihdr)) return rc;
        ctx->rows.resize(need);
        ctx->rowBytes = std::size_t(ihdr.width) * 4;
        ctx->rowCount = ihdr.height;
        ctx->nextRow = 0;
        // Calls itself with rows as the destination and the flags cleared, so the inner call takes
        // the plain path below.
        return spng_decode_image(ctx, ctx->rows.data(), ctx->rows.size(), fmt, 0);
    }
    if (!out || len < need) return kSpngEInval;
    int w = 0, h = 0, comp = 0;
    // The final 4 requests RGBA whatever channels the file has, matching the four bytes per pixel
    // in need.
    unsigned char* pixels = stbi_load_from_memory(ctx->data, int(ctx->size), &w, &h, &comp, 4);
    if (!pixels) {
        g_lastDecodeError = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode the image";
        return kSpngEDecode;
    }
    std::memcpy(out, pixels, need);
    stbi_image_free(pixels);
    return kSpngOk;
}

int spng_decode_row(spng_ctx* ctx, void* out, std::size_t len) {
    if (!ctx || !out || ctx->nextRow >= ctx->rowCount || len < ctx->rowBytes) return kSpngEInval;
    std::memcpy(out, ctx->rows.data() + ctx->nextRow * ctx->rowBytes, ctx->rowBytes);
    ++ctx->nextRow;
    // The last row is copied before SPNG_EOI is returned, so callers must use that row's data. A
    // three-row picture gives 0, 0, 75, and a fourth call gives kSpngEInval.
    return ctx->nextRow == ctx->rowCount ? int(SPNG_EOI) : kSpngOk;
}

const char* spng_strerror(int err) {
    switch (err) {
        case kSpngOk:
            return "success";
        case kSpngEInval:
            return "invalid argument";
        case kSpngELimits:
            return "image exceeds the size limits";
        case kSpngEDecode:
            // The pointer refers to the thread's stored message and may dangle once another decode
            // failure replaces it.
            return g_lastDecodeError.empty() ? "decoding error" : g_lastDecodeError.c_str();
    }
    return "unknown error";
}

// ---- TIFF ----

namespace {
// Shared by the whole process, unlike the PNG message above.
TIFFErrorHandlerExt g_tiffErrorExt = nullptr;

void reportTiff(thandle_t handle, const char* fmt, ...) {
    if (!g_tiffErrorExt) return;
    va_list ap;
    va_start(ap, fmt);
    g_tiffErrorExt(handle, "TIFFClientOpen", fmt, ap);
    va_end(ap);
}
}  // namespace

TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler) {
    return nullptr;
}

TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler) {
    return nullptr;
}

// Returns the previous handler so that a caller can put it back afterwards.
TIFFErrorHandlerExt TIFFSetErrorHandlerExt(TIFFErrorHandlerExt handler) {
    TIFFErrorHandlerExt old = g_tiffErrorExt;
    g_tiffErrorExt = handler;
    return old;
}

// Calls none of the callbacks; handle is merely passed on to the error handler, so the caller
// still has to release whatever it stands for.
TIFF* TIFFClientOpen(const char*, const char*, thandle_t handle, TIFFReadWriteProc, TIFFReadWriteProc,
                     TIFFSeekProc, TIFFCloseProc, TIFFSizeProc, TIFFMapFileProc, TIFFUnmapFileProc) {
    reportTiff(handle, "%s", "TIFF pictures are not supported in the web build");
    return nullptr;
}

// Zero is libtiff's failure result; the output arguments are left unwritten.
int TIFFGetField(TIFF*, ttag_t, ...) {
    return 0;
}

int TIFFReadRGBAImageOriented(TIFF*, std::uint32_t, std::uint32_t, std::uint32_t*, int, int) {
    return 0;
}

void TIFFClose(TIFF*) {}
