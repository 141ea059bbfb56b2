// The part of zlib's inflate interface the engine uses, for the web build, where no zlib library is at
// hand: a whole stream is inflated at the first inflate() call by the inflater that ships with the
// toolchain (stb_image's), then handed out as the caller's output buffer allows.
//
// Differences from zlib that the engine does not rely on: the Adler-32 and gzip CRC trailers are not
// checked, and Z_FINISH / Z_SYNC_FLUSH behave like Z_NO_FLUSH.
#pragma once

#include <cstddef>

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;

constexpr int Z_OK = 0;
constexpr int Z_STREAM_END = 1;
constexpr int Z_NEED_DICT = 2;
constexpr int Z_STREAM_ERROR = -2;
constexpr int Z_DATA_ERROR = -3;
constexpr int Z_MEM_ERROR = -4;
constexpr int Z_BUF_ERROR = -5;
constexpr int Z_NO_FLUSH = 0;
constexpr int Z_SYNC_FLUSH = 2;
constexpr int Z_FINISH = 4;

struct z_stream {
    Bytef* next_in = nullptr;
    uInt avail_in = 0;
    uLong total_in = 0;
    Bytef* next_out = nullptr;
    uInt avail_out = 0;
    uLong total_out = 0;
    const char* msg = nullptr;
    void* state = nullptr;
};
using z_streamp = z_stream*;

// windowBits as zlib takes them: 8..15 zlib header, +16 gzip only, +32 zlib or gzip detected, negative
// raw deflate.
int inflateInit2(z_streamp strm, int windowBits);
int inflateInit(z_streamp strm);
int inflate(z_streamp strm, int flush);
int inflateEnd(z_streamp strm);
