// libtiff's interface as far as the engine names it, for the web build, which has no TIFF decoder:
// opening always fails through the error handler, so an embedded TIFF picture is reported as not
// readable (with a log line from the particle loader) and the particle system draws untextured. The
// game's own particle definitions embed PNG pictures.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct TIFF;
using thandle_t = void*;
using tmsize_t = std::ptrdiff_t;
using toff_t = std::uint64_t;
using ttag_t = std::uint32_t;

using TIFFReadWriteProc = tmsize_t (*)(thandle_t, void*, tmsize_t);
using TIFFSeekProc = toff_t (*)(thandle_t, toff_t, int);
using TIFFCloseProc = int (*)(thandle_t);
using TIFFSizeProc = toff_t (*)(thandle_t);
using TIFFMapFileProc = int (*)(thandle_t, void**, toff_t*);
using TIFFUnmapFileProc = void (*)(thandle_t, void*, toff_t);
using TIFFErrorHandler = void (*)(const char*, const char*, va_list);
using TIFFErrorHandlerExt = void (*)(thandle_t, const char*, const char*, va_list);

constexpr ttag_t TIFFTAG_IMAGEWIDTH = 256;
constexpr ttag_t TIFFTAG_IMAGELENGTH = 257;
constexpr int ORIENTATION_TOPLEFT = 1;

TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler handler);
TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler handler);
TIFFErrorHandlerExt TIFFSetErrorHandlerExt(TIFFErrorHandlerExt handler);
TIFF* TIFFClientOpen(const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read,
                     TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                     TIFFMapFileProc map, TIFFUnmapFileProc unmap);
int TIFFGetField(TIFF* tif, ttag_t tag, ...);
int TIFFReadRGBAImageOriented(TIFF* tif, std::uint32_t width, std::uint32_t height, std::uint32_t* raster,
                              int orientation, int stopOnError);
void TIFFClose(TIFF* tif);

constexpr std::uint32_t TIFFGetR(std::uint32_t abgr) {
    return abgr & 0xff;
}
constexpr std::uint32_t TIFFGetG(std::uint32_t abgr) {
    return (abgr >> 8) & 0xff;
}
constexpr std::uint32_t TIFFGetB(std::uint32_t abgr) {
    return (abgr >> 16) & 0xff;
}
constexpr std::uint32_t TIFFGetA(std::uint32_t abgr) {
    return (abgr >> 24) & 0xff;
}
