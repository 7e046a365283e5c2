// The second process of the pack exchange test (CPackExchangeTest.cpp):
// reads a pack file in the external byte order with a pack object of the
// module, converts it to host order and writes the listing of its items.
//
// Usage: PackExchangeReader <module> <pack file> <listing file>
// Exit status 0 when the listing was written.

#include <fstream>
#include <iterator>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IPack.h"
#include "PackItemsDump.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

bool readPack(const char* module, const char* packFile, std::string* listing) {
  const osFileSpec path(module);
  std::ifstream in(packFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CInterfacePtr<IPack> pack;
  if (!comregRegisterModule(&path) ||
      comFailed(comGetFramework()->CoCreateInstance(CLSID_CPack, IID_IPack, reinterpret_cast<void**>(&pack))) ||
      comFailed(pack->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()))) ||
      comFailed(pack->swap(0))) {
    return false;
  }
  *listing = packdump::dumpItems(pack);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string listing;
  const bool read = comInit() && readPack(argv[1], argv[2], &listing);
  comExit();
  if (!read) return 1;
  std::ofstream out(argv[3], std::ios::binary);
  out << listing;
  return out ? 0 : 1;
}
