// The second process of the exchange tests (CPackExchangeTest.cpp,
// CFileRefTest.cpp): reads a pack file in the external byte order with a
// pack object of the module, converts it to host order and writes what it
// found:
//   items    the listing of the pack's items
//   fileref  the path ("-" without one) and the temporary flag (0 or 1) of a
//            file reference restored from the pack, one line each
//
// Usage: PackExchangeReader <module> <items|fileref> <pack file> <output file>
// Exit status 0 when the output was written.

#include <fstream>
#include <iterator>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "PackItemsDump.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

template <class Interface>
bool create(const _GUID& clsid, const _GUID& iid, Interface** out) {
  return !comFailed(comGetFramework()->CoCreateInstance(clsid, iid, reinterpret_cast<void**>(out)));
}

bool readPack(const char* module, const char* packFile, IPack** pack) {
  const osFileSpec path(module);
  std::ifstream in(packFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return comregRegisterModule(&path) && create(CLSID_CPack, IID_IPack, pack) &&
         !comFailed(
             (*pack)->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()))) &&
         !comFailed((*pack)->swap(0));
}

// The path and temporary flag of the file reference that `pack` describes.
bool describeFileRef(IPack* pack, std::string* description) {
  CInterfacePtr<IObjectPack> restored;
  CInterfacePtr<IFileRef> ref;
  tPackRef again;
  CXString path;
  int temporary = 0;
  if (!create(CLSID_CFileRef, IID_IObjectPack, &restored) || comFailed(restored->initFromPack(pack)) ||
      comFailed(restored->QueryInterface(IID_IFileRef, reinterpret_cast<void**>(&ref))) ||
      comFailed(restored->getPack(&again)) || comFailed(again->getBool("Temp"_4cc, &temporary))) {
    return false;
  }
  const bool hasPath = !comFailed(ref->getNativePath(&path));
  *description = (hasPath ? std::string(path.getCharBuf()) : "-") + "\n" + std::to_string(temporary) + "\n";
  return true;
}

bool describe(const std::string& what, IPack* pack, std::string* description) {
  if (what == "fileref") return describeFileRef(pack, description);
  *description = packdump::dumpItems(pack);
  return what == "items";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  std::string description;
  bool done = false;
  if (comInit()) {
    tPackRef pack;
    done = readPack(argv[1], argv[3], &pack) && describe(argv[2], pack, &description);
  }
  // A reference without a path leaves its error behind.
  uerResetError();
  comExit();
  if (!done) return 1;
  std::ofstream out(argv[4], std::ios::binary);
  out << description;
  return out ? 0 : 1;
}
