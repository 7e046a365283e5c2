// Feeds arbitrary bytes to the ICC profile reader as a profile in memory:
// the header, the tag table and the description, and to the text-tag
// decoder alone. Whatever the counts and offsets say, the reader stays
// inside the bytes (the sanitizers see to that) and never gives an empty
// name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ICCProfile.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  CICCProfile* const reader = new CICCProfile;
  if (reader->initialize(const_cast<uint8_t*>(data), u32(size), 0)) {
    u32 time = 0;
    reader->getProfileCreationDate(&time);
    CXString name("unnamed");
    if (reader->getProfileName(&name) && name.isEmpty()) std::abort();
    u32 count = 0;
    tICCTagEntry entry;
    if (reader->getNumTagEntries(&count)) {
      for (u32 i = 0; i < count && i < 64 && reader->readTagEntry(&entry); ++i) {
      }
    }
  }
  reader->ExternalRelease();
  CXString text;
  if (CICCProfile::getStringValueFromEntryData(data, u32(size), &text) && text.isEmpty()) std::abort();
  uerResetError();
  return 0;
}
