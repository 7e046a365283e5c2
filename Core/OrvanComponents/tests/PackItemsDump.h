// A text listing of every item of a pack object, read through the object's
// enumeration, to compare what two processes read from the same pack.

#ifndef ORVANCOMPONENTS_TESTS_PACK_ITEMS_DUMP_H
#define ORVANCOMPONENTS_TESTS_PACK_ITEMS_DUMP_H

#include <cstdio>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IPack.h"

namespace packdump {

inline std::string codeText(u32 code) {
  const char text[] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), '\0'};
  return text;
}

std::string dumpItems(IPack* pack, const std::string& path = "");

struct tDumpWalk {
  bool record;
  std::string path;
  std::string* out;
};

inline unsigned char dumpItem(unsigned keyOrIndex, unsigned type, unsigned size, const unsigned char* data,
                              void* context, unsigned char*) {
  const tDumpWalk& walk = *static_cast<tDumpWalk*>(context);
  const std::string path = walk.path + "/" + (walk.record ? codeText(keyOrIndex) : std::to_string(keyOrIndex));
  if (type == "reco"_4cc || type == "list"_4cc) {
    // A nested pack arrives whole; it is read through a pack object too.
    CInterfacePtr<IPack> nested;
    if (comFailed(comGetFramework()->CoCreateInstance(CLSID_CPack, IID_IPack, reinterpret_cast<void**>(&nested))) ||
        comFailed(nested->readFromBuffer(data, size))) {
      return 0;
    }
    *walk.out += path + " " + codeText(type) + "\n" + dumpItems(nested, path);
    return 1;
  }
  char digits[3];
  std::string line = path + " " + codeText(type) + " " + std::to_string(size) + " ";
  for (unsigned i = 0; i < size; ++i) {
    snprintf(digits, sizeof digits, "%02x", data[i]);
    line += digits;
  }
  *walk.out += line + "\n";
  return 1;
}

// One line per item: its path of keys and indexes, its type, and for items
// that are not packs its size and bytes. "failed" when a walk fails.
inline std::string dumpItems(IPack* pack, const std::string& path) {
  unsigned type = 0;
  if (comFailed(pack->getType(&type))) return "failed\n";
  std::string out;
  tDumpWalk walk{type == "reco"_4cc, path, &out};
  const tResultCode walked = walk.record ? pack->enumerateRec(dumpItem, &walk) : pack->enumerateList(dumpItem, &walk);
  return comFailed(walked) ? out + "failed\n" : out;
}

}  // namespace packdump

#endif  // ORVANCOMPONENTS_TESTS_PACK_ITEMS_DUMP_H
