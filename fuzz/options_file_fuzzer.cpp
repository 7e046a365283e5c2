// Reads arbitrary option files through the options store's list reader, as
// a hand-edited or damaged options folder would offer them. The first byte
// chooses the form (XML file alone, or XML file with a binary cache that is
// newer), the rest is the content of the file read. Whatever the bytes, the
// read either fails or yields a list that writes to both forms and reads
// back: from the binary form with the same bytes, from the XML form as the
// same XML text. A cache keeps whatever bytes its items' padding held,
// which the XML form has no place for; never a crash.
//
// Packs and file references are objects of OrvanComponents: the fuzzer
// registers the built module (OPTIONS_FILE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzFolder.h"
#include "IFileRef.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u32 kListKey = "Cols"_4cc;

std::filesystem::path g_folder;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(OPTIONS_FILE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  g_folder = newFuzzFolder(fuzzTempFolder(), "options-file-fuzzer");
  return true;
}

void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
}

std::string bytesOf(IPack* pack) {
  const unsigned char* data = nullptr;
  unsigned size = 0;
  fuzzCheck(!comFailed(pack->getSize(&size)) && !comFailed(pack->getPtr(&data)));
  std::string bytes(reinterpret_cast<const char*>(data), size);
  pack->releasePtr();
  return bytes;
}

std::string xmlOf(IPack* pack) {
  CXString xml;
  fuzzCheck(!comFailed(pack->getAsXMLString(&xml)));
  return xml.getUTF8String();
}

// The list of "Collections.xml" in the folder, or null when the read fails.
CInterfacePtr<IPack> readList(IFileRef* folder) {
  CInterfacePtr<IPack> parent;
  CInterfacePtr<IPack> list;
  fuzzCheck(!comFailed(createRecPackInstance(&parent)));
  if (readPack(folder, CXString("Collections.xml"), parent, kListKey, false, false, true) == 1) {
    parent->getPack(kListKey, &list);
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const bool binary = data[0] & 1;
  std::error_code ignored;
  std::filesystem::remove(g_folder / "Collections.pack", ignored);
  if (binary) {
    writeFile(g_folder / "Collections.xml", nullptr, 0);
    std::filesystem::last_write_time(g_folder / "Collections.xml",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), ignored);
    writeFile(g_folder / "Collections.pack", data + 1, size - 1);
  } else {
    writeFile(g_folder / "Collections.xml", data + 1, size - 1);
  }
  CInterfacePtr<IFileRef> folder;
  const CXString path(g_folder.string().c_str());
  fuzzCheck(!comFailed(createFileRefInstance(&folder)) && !comFailed(folder->setNativePath(&path)));
  CInterfacePtr<IPack> list = readList(folder);
  uerResetError();
  if (!list) return 0;
  // What was read writes whole in both forms, and each reads back equal.
  CInterfacePtr<IFileRef> xmlFile;
  fuzzCheck(childRef(folder, CXString("Collections.xml"), &xmlFile) == 1);
  std::filesystem::remove(g_folder / "Collections.pack", ignored);
  if (saveToFile(list, xmlFile) != 1) {
    uerResetError();
    return 0;
  }
  CInterfacePtr<IPack> fromBinary = readList(folder);
  fuzzCheck(fromBinary && bytesOf(fromBinary) == bytesOf(list));
  std::filesystem::remove(g_folder / "Collections.pack", ignored);
  CInterfacePtr<IPack> fromXML = readList(folder);
  fuzzCheck(fromXML && xmlOf(fromXML) == xmlOf(list));
  uerResetError();
  return 0;
}
