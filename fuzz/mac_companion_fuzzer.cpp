// Feeds arbitrary bytes as a Macintosh companion: to the AppleDouble
// reader's init and every getter, over the bytes in memory; then, written as
// both the EtherShare information file (".rsrc") and the AppleDouble
// companion (".AppleDouble") of a file, to the Macintosh operations of the
// POSIX file store. Besides running clean it checks what the reader
// promises: a fork window lies within the companion and reads whole.
//
// Windows and file streams are objects of OrvanComponents: the fuzzer
// registers the built module (MAC_COMPANION_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CAppleDoubleUtils.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzFolder.h"
#include "TestPaths.h"
#include "UnixFileMacInfo.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(MAC_COMPANION_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// A fork stream handed out: within the companion, and readable whole.
void checkFork(IDataStream* fork, size_t companionSize) {
  u64 size = 0;
  fuzzCheck(fork->getSize(&size) == kcomSuccess && size <= companionSize);
  std::vector<u8> bytes(size);
  fuzzCheck(fork->read(bytes.data(), size) == kcomSuccess);
}

void readCompanion(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  CAppleDoubleUtils reader;
  if (!reader.init(&asset)) return;
  CXString type, creator, comment;
  u16 flags = 0;
  u32 created = 0, modified = 0;
  reader.getMacFileInfo(&type, &creator);
  reader.getFinderFlags(&flags);
  reader.getFinderComment(&comment);
  reader.getFileDates(&created, &modified);
  reader.getFileDates(nullptr, nullptr);
  for (int (CAppleDoubleUtils::*getFork)(IDataStream**) :
       {&CAppleDoubleUtils::getRsrcStream, &CAppleDoubleUtils::getDataStream}) {
    CInterfacePtr<IDataStream> fork;
    if ((reader.*getFork)(&fork)) checkFork(fork, size);
  }
}

void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void readMacInfo(const std::filesystem::path& folder, const uint8_t* data, size_t size) {
  const std::string file = (folder / "f").string();
  for (const char* companionFolder : {kEtherShareFolder, kAppleDoubleFolder}) {
    std::filesystem::create_directory(folder / companionFolder);
    writeFile(folder / companionFolder / "f", data, size);
  }
  CAppleDoubleUtils reader;
  unsigned short *type = nullptr, *creator = nullptr;
  u16 flags = 0;
  u32 id = 0, created = 0, modified = 0;
  CXString comment;
  fuzzCheck(getMacFileInfo(file.c_str(), &reader, &type, &creator) == kcomSuccess);
  uStringDispose(type);
  uStringDispose(creator);
  getFinderFlags(file.c_str(), &reader, &flags);
  fuzzCheck(getMacFileID(file.c_str(), &id) == kcomSuccess);
  getMacFinderComment(file.c_str(), &comment);
  getMacAssetDates(file.c_str(), &created, &modified);
  fuzzCheck(getAssetDates(file.c_str(), &created, &modified) == kcomSuccess);
  CInterfacePtr<IDataStream> fork;
  if (getRsrcStream(file.c_str(), &reader, 0, &fork) == kcomSuccess) checkFork(fork, size);
  // Now with the companion's reader open, if it opened.
  fuzzCheck(getMacFileInfo(file.c_str(), &reader, &type, &creator) == kcomSuccess);
  uStringDispose(type);
  uStringDispose(creator);
  getFinderFlags(file.c_str(), &reader, &flags);
}

// The folder of this process's files, removed when the fuzzer ends.
struct tFuzzFiles {
  const std::filesystem::path folder = newFuzzFolder(fuzzTempFolder(), "mac_companion_fuzzer");
  ~tFuzzFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  static const tFuzzFiles files;
  (void)started;
  readCompanion(data, size);
  writeFile(files.folder / "f", reinterpret_cast<const uint8_t*>("data"), 4);
  readMacInfo(files.folder, data, size);
  uerResetError();
  return 0;
}
