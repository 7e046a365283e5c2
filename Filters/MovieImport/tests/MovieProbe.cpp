// The movie tools' readings of a file (MovieProbe.h).

#include "MovieProbe.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Prints every value of a JSON document on its own line as
// "path.to.value=value", line breaks inside values as \n.
constexpr char kFlattenJSON[] =
    "python3 -c 'import json, sys\n"
    "def walk(path, value):\n"
    "    if isinstance(value, dict):\n"
    "        for key, item in value.items(): walk(path + [key], item)\n"
    "    elif isinstance(value, list):\n"
    "        for index, item in enumerate(value): walk(path + [str(index)], item)\n"
    "    else: print(\".\".join(path) + \"=\" + str(value).replace(\"\\n\", \"\\\\n\"))\n"
    "walk([], json.load(sys.stdin))'";

std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

bool ffmpegWrites(const std::string& arguments) {
  return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments + " 2>/dev/null").c_str()) == 0;
}

std::string shellOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  pclose(pipe);
  return output;
}

std::map<std::string, std::string> probeMovie(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(shellOutput("ffprobe -v error -print_format json -show_format -show_streams " +
                                       quoted(path) + " | " + kFlattenJSON));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

std::string firstStreamOf(const std::map<std::string, std::string>& probe, const std::string& type) {
  for (int index = 0;; ++index) {
    const std::string stream = "streams." + std::to_string(index) + ".";
    const auto found = probe.find(stream + "codec_type");
    if (found == probe.end()) return "";
    const auto cover = probe.find(stream + "disposition.attached_pic");
    if (found->second == type && (cover == probe.end() || cover->second == "0")) return std::to_string(index);
  }
}

std::vector<double> keyFrameTimes(const std::string& path) {
  std::vector<double> times;
  std::istringstream lines(
      shellOutput("ffprobe -v error -select_streams v:0 -skip_frame nokey -print_format json"
                  " -show_entries frame=best_effort_timestamp_time " +
                  quoted(path) + " | " + kFlattenJSON));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos && line.find("best_effort_timestamp_time") != std::string::npos) {
      times.push_back(std::atof(line.c_str() + equals + 1));
    }
  }
  return times;
}

std::string decodedFrame(const std::string& path, double seconds, unsigned width, unsigned height) {
  char at[32];
  std::snprintf(at, sizeof at, "%.6f", seconds);
  return shellOutput("ffmpeg -nostdin -v error -ss " + std::string(at) + " -i " + quoted(path) +
                     " -frames:v 1 -vf scale=" + std::to_string(width) + ":" + std::to_string(height) +
                     ":flags=bilinear -f rawvideo -pix_fmt rgb24 -");
}
