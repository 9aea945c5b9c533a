// The picture library, which the run-time loads by name. Both functions answer a packed device-independent bitmap in
// locked, movable global memory that the caller frees, or null.
#pragma once

#ifdef KOVJPEG_BUILDING
#define KOVJPEG_API extern "C" __declspec(dllexport)
#else
#define KOVJPEG_API extern "C"
#endif

// The first image of a TIFF file, with 24 bits a pixel. Transparent parts come out white.
KOVJPEG_API void* ReadFileIntoDIB(const char* file_name);

// A copy with at most `colors` colours (2 to 256) of a 24-bit bitmap in global memory, dithered when `dither` is set.
KOVJPEG_API void* ReduceDIB(const void* dib, int colors, int dither);
