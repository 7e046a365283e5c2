// What the two old catalog fuzz targets share: each input is written to a
// file of the target's own and opened by the reader of its version; when
// the reader takes it, every logical file is scanned and every record read,
// and the named records and record counts the converter asks for are
// looked up. Whatever the bytes, the reader answers failure or data that
// lies within the file; never a crash or a read outside it. Every record a
// scan hands out stands where its entry says, and each comes after the one
// before, so a scan always ends.
//
// The library runs with the built OrvanComponents only, whose file streams
// read the input.

#ifndef VELMORA_FUZZ_FUZZ_OLD_CATALOG_H
#define VELMORA_FUZZ_FUZZ_OLD_CATALOG_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "COldCatalogFile.h"
#include "COrvanCOM.h"
#include "CPackOwner.h"
#include "CXString.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "comRegistry.h"
#include "uerErrors.h"

inline std::filesystem::path fuzzOldCatalogStart(const char* componentsModule, const char* name) {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(componentsModule);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  const std::filesystem::path folder = newFuzzFolder(fuzzTempFolder(), name);
  return folder / "Input.vkf";
}

// Scans the record file and reads each record it hands out.
inline void fuzzOldCatalogScan(COldCatalogFile* reader, int lfile) {
  tOldCatalogEntry entry;
  u32 previous = 0;
  do {
    if (!reader->findNextEntry(lfile, &entry)) return;
    if (!entry.start) return;
    fuzzCheck(entry.start > previous);
    previous = entry.start;
    CPackOwner pack;
    unsigned char bad = 0;
    if (reader->readRecordData(lfile, entry, &pack.pack, &bad)) fuzzCheck(pack.pack != nullptr);
  } while (entry.start);
}

// Writes the input to `file` and hands it to a reader of class `Reader`;
// `more` runs on an opened reader after the scans.
template <class Reader, class More>
int fuzzOldCatalog(const std::filesystem::path& file, const uint8_t* data, size_t size, More more) {
  if (size > 1 << 20) return 0;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  osFileSpec path(file.c_str());
  Reader* reader = nullptr;
  if (Reader::newObject(&path, &reader)) {
    fuzzCheck(reader != nullptr);
    for (int lfile = 0; lfile < COldCatalogFile::kLogicalFiles; ++lfile)
      if (reader->pagesOf(lfile)) fuzzOldCatalogScan(reader, lfile);
    CPackOwner prefs;
    unsigned count = 0;
    reader->getNamedRecord(COldCatalogFile::kMiscellaneousTable, CXString("Prefs"), &prefs.pack);
    reader->countRecords(COldCatalogFile::kMasterTable, &count);
    more(reader);
    reader->Release();
  } else {
    fuzzCheck(reader == nullptr);
  }
  uerResetError();
  return 0;
}

#endif  // VELMORA_FUZZ_FUZZ_OLD_CATALOG_H
