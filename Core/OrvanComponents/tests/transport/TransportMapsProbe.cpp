// The second process of the codec loading test (CodecTest.cpp): starts the
// component framework with the built module registered, makes a pack (so
// that the module is loaded), optionally a codec of each kind that then
// compresses a few bytes, and prints which of zlib, libbz2 and liblzma the
// process has mapped, one name a line.
//
// Usage: TransportMapsProbe <module> <packs|codecs>
// Exit status 0 when the objects could be made.

#include <fstream>
#include <iostream>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ICodec.h"
#include "IPack.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

bool useCodec(const _GUID& clsid) {
  CInterfacePtr<ICodec> codec;
  if (comFailed(comGetFramework()->CoCreateInstance(clsid, IID_ICodec, reinterpret_cast<void**>(&codec)))) {
    return false;
  }
  unsigned char source[64] = {1, 2, 3};
  unsigned char encoded[256];
  unsigned consumed = sizeof source;
  unsigned produced = sizeof encoded;
  return !comFailed(codec->encode(source, &consumed, encoded, &produced));
}

void printMappedLibraries() {
  std::ifstream maps("/proc/self/maps");
  bool zlib = false, bzip2 = false, xz = false;
  for (std::string line; std::getline(maps, line);) {
    zlib = zlib || line.find("/libz.so") != std::string::npos;
    bzip2 = bzip2 || line.find("/libbz2.so") != std::string::npos;
    xz = xz || line.find("/liblzma.so") != std::string::npos;
  }
  if (zlib) std::cout << "zlib\n";
  if (bzip2) std::cout << "bzip2\n";
  if (xz) std::cout << "xz\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !comInit()) return 2;
  const osFileSpec module(argv[1]);
  CInterfacePtr<IPack> pack;
  bool made = comregRegisterModule(&module) &&
              !comFailed(comGetFramework()->CoCreateInstance(CLSID_CPack, IID_IPack, reinterpret_cast<void**>(&pack)));
  if (made && std::string(argv[2]) == "codecs") made = useCodec(CLSID_ZLibCodec) && useCodec(CLSID_BZip2Codec) && useCodec(CLSID_XZCodec);
  printMappedLibraries();
  pack = nullptr;
  comExit();
  return made ? 0 : 1;
}
