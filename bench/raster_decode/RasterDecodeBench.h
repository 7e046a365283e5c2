// The harness of raster_decode_bench: each raster filter of the built
// plug-ins, made by class ID, decoding a file on disk whole through its
// preview pixmap (bands of whole rows by getPixelsInRect), beside its peer
// decoding the same file from memory, in turns, each figure the median of
// five rounds, every peer on one thread as the filters work on one. One
// source file per filter family holds its rows (Google Benchmark
// functions over rasterDecodeInTurns); this header is all they share.
//
// The files are written once into the bench folder (BenchFolder.h), under
// raster-decode-bench, and removed at the end.

#ifndef BENCH_RASTER_DECODE_RASTER_DECODE_BENCH_H
#define BENCH_RASTER_DECODE_RASTER_DECODE_BENCH_H

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "IPixmap.h"

struct IFilter1;

// The filter of class `classID` in the plug-in at `module` (a path), made
// once; null when the plug-in or the components do not load.
IFilter1* rasterBenchFilter(const char* module, const _GUID& classID);

// The bench's folder, made on the first call.
std::filesystem::path rasterBenchFolder();

// The file `name` of the folder, made by `write(path)` (true when it
// succeeded) unless it exists; its path, empty when it could not be made.
std::string rasterBenchFile(const std::string& name, const std::function<bool(const std::string&)>& write);

// A test photo of `width` x `height` pixels as a binary PPM file (P6,
// maximum 255): smooth gradients, with noise in its lower half, so that
// run-length coders find both runs and noise.
bool writeRasterBenchPhoto(const std::string& path, u32 width, u32 height);

// The path of the shared 4000 x 3000 photo (writeRasterBenchPhoto), from
// which each row's file is converted; empty when it cannot be written.
std::string rasterBenchPhoto();

// Runs `command` through the shell with {} standing for the bench folder;
// whether it succeeded.
bool rasterBenchRun(std::string command);

// The whole file at `path`; empty when it cannot be read.
std::vector<u8> rasterBenchBytes(const std::string& path);

// Decodes the file at `path` through `filter`'s preview pixmap under
// `formatIndex`, in bands of whole rows; whether every row was delivered.
bool decodeThroughPreview(IFilter1* filter, const std::string& path, unsigned formatIndex);

// ImageMagick's library decoding `bytes` (of the format `magick`, "TGA"
// say) from memory and exporting the pixels as 8-bit `map` ("RGB",
// "RGBA"); whether it did. One thread, as the filters work on one.
bool magickDecode(const std::vector<u8>& bytes, const char* magick, const char* map);

// The filter's decode `ours` and the peer's `theirs`, in turns for five
// rounds; counters filter_s and peer_s (medians) and speed (the peer's
// time over the filter's: the filter's rate in times the peer's), which
// should reach `wanted` (reported as the counter wanted).
void rasterDecodeInTurns(benchmark::State& state, const std::function<bool()>& ours,
                         const std::function<bool()>& theirs, double wanted);

#endif  // BENCH_RASTER_DECODE_RASTER_DECODE_BENCH_H
