// What the movie tools of the field read of a file, for the movie filter's
// tests to set its records beside: ffprobe's JSON of the format and the
// streams flattened into paths ("format.duration", "format.tags.title",
// "streams.0.codec_name"), the times of the first video stream's key
// frames, and ffmpeg's decode of one frame as 24-bit RGB.
#ifndef MOVIE_IMPORT_TESTS_MOVIE_PROBE_H
#define MOVIE_IMPORT_TESTS_MOVIE_PROBE_H

#include <map>
#include <string>
#include <vector>

// Runs ffmpeg quietly with `arguments`; whether it succeeded.
bool ffmpegWrites(const std::string& arguments);

// The standard output of the shell line `command`.
std::string shellOutput(const std::string& command);

// ffprobe's -show_format -show_streams JSON of `path`, by path; empty when
// ffprobe cannot read the file.
std::map<std::string, std::string> probeMovie(const std::string& path);

// The index (as text) of the first stream of `type` ("video", "audio")
// that is no cover picture; empty when there is none.
std::string firstStreamOf(const std::map<std::string, std::string>& probe, const std::string& type);

// The times (seconds) of the key frames of the first video stream, as
// ffprobe decodes them: their presentation times, or where a stream has
// none (an elementary stream) the decoding times.
std::vector<double> keyFrameTimes(const std::string& path);

// ffmpeg's frame at `seconds` from the start of the file, turned upright
// as ffmpeg turns it and scaled bilinearly to width x height, as packed
// RGB; empty when ffmpeg fails.
std::string decodedFrame(const std::string& path, double seconds, unsigned width, unsigned height);

#endif  // MOVIE_IMPORT_TESTS_MOVIE_PROBE_H
