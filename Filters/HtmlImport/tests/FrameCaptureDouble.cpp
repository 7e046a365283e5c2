// A stand-in for the page renderer "framecapture", placed where the test
// program's resources are looked for. It writes its arguments, one per
// line, to the file FRAMECAPTURE_DOUBLE_ARGUMENTS names (when set), then
// does what FRAMECAPTURE_DOUBLE names: "copy:<file>" copies that file to
// its second argument and exits 0; "fail" exits 1; "nothing" exits 0
// without writing.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
  if (const char* record = std::getenv("FRAMECAPTURE_DOUBLE_ARGUMENTS")) {
    std::ofstream out(record);
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  }
  const char* mode = std::getenv("FRAMECAPTURE_DOUBLE");
  if (!mode || std::strcmp(mode, "fail") == 0) return 1;
  if (std::strcmp(mode, "nothing") == 0) return 0;
  if (std::strncmp(mode, "copy:", 5) != 0 || argc != 3) return 1;
  std::ifstream in(mode + 5, std::ios::binary);
  std::ofstream out(argv[2], std::ios::binary);
  out << in.rdbuf();
  return in && out ? 0 : 1;
}
