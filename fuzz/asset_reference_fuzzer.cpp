// Feeds arbitrary bytes to the asset reference's readers: the first byte
// chooses the form, the rest is the bytes of an asset reference field (even
// first byte) or, as UTF-8, an XML text (odd; only a text that starts with
// "<?xml", so that no text is taken for a path). Whatever the input,
// reading either fails or gives a reference that keeps its promises: once
// written, its bytes read back into a reference of the same levels and
// parts (the native parts of a level may change places), and its XML text,
// where it has one and it reads back, into one of as many levels and parts;
// never a crash.
//
// The library runs over the real asset-store manager of the built
// components module and the POSIX file store plug-in, whose parts are the
// ones the pack may name; records of any other store are dropped. Its
// local session's options hold one asset-handling set, "Fuzz", and the
// tests' connection manager and user information doubles (built beside the
// catalog-reference fuzzer) stand in for the real ones.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CAssetReference.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "FuzzByteArray.h"
#include "FuzzVelmoraLibrary.h"
#include "IAssetStoreMgr.h"
#include "IConnectionManager.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

FuzzOptions g_options;
const CXString g_setName("Fuzz");
CVelmoraSession* g_session = nullptr;

bool start() {
  fuzzCheck(comInit() == 1);
  fuzzRegisterModule(ASSET_REFERENCE_FUZZER_COMPONENTS_MODULE);
  fuzzRegisterDouble(ASSET_REFERENCE_FUZZER_CLIENTS_MODULE, CLSID_CAssetStoreMgr);
  fuzzRegisterModule(ASSET_REFERENCE_FUZZER_FILE_STORE_MODULE);
  fuzzRegisterDouble(ASSET_REFERENCE_FUZZER_CONNECTIONS_MODULE, CLSID_CConnectionManager);
  fuzzRegisterDouble(ASSET_REFERENCE_FUZZER_USERS_MODULE, CLSID_CUserInfo);
  g_options.tree = fuzzAssetHandlingTree(g_setName);
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&g_options);
  fuzzCheck(CVelmora::initModule() == 1);
  fuzzCheck(CVelmoraSession::getLocalVelmoraSession(&g_session) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CAssetReference* fromBytes(const unsigned char* data, size_t size) {
  CStdArray<unsigned char> bytes;
  fuzzByteArray(data, size, &bytes);
  CAssetReference* made = nullptr;
  return CAssetReference::newObject(g_session, nullptr, bytes, g_setName, &made) ? made : nullptr;
}

CAssetReference* fromXML(const CXString& text) {
  CAssetReference* made = nullptr;
  return CAssetReference::newObject(g_session, text, g_setName, &made) ? made : nullptr;
}

unsigned levelsOf(CAssetReference* reference) {
  unsigned levels = 0;
  fuzzCheck(reference->countLevels(&levels) == 1);
  return levels;
}

unsigned partsOf(CAssetReference* reference) {
  unsigned parts = 0;
  fuzzCheck(reference->countParts(&parts) == 1);
  return parts;
}

// Each part as its level, store and bytes, in sorted order: reading may
// also reorder the native parts of a level among themselves.
std::vector<std::string> partsIn(CAssetReference* reference) {
  std::vector<std::string> parts(partsOf(reference));
  for (unsigned index = 0; index < parts.size(); ++index) {
    CAssetReferencePart* part = nullptr;
    unsigned level = 0;
    _GUID store = {};
    CStdArray<unsigned char> bytes;
    fuzzCheck(reference->getPart(index, &part) == 1);
    fuzzCheck(part->getLevel(&level) == 1 && part->getAssetStorageUID(&store) == 1 && part->getBinaryData(&bytes) == 1);
    part->Release();
    parts[index] = std::string(reinterpret_cast<const char*>(&level), sizeof level) +
                   std::string(reinterpret_cast<const char*>(&store), sizeof store) +
                   std::string(reinterpret_cast<const char*>(bytes.elements), bytes.count);
  }
  std::sort(parts.begin(), parts.end());
  return parts;
}

std::string bytesOf(CAssetReference* reference) {
  CStdArray<unsigned char> bytes;
  fuzzCheck(reference->getCoreValue(&bytes) == 1);
  return std::string(reinterpret_cast<const char*>(bytes.elements), bytes.count);
}

CAssetReference* readBack(const std::string& bytes) {
  CAssetReference* const read = fromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  fuzzCheck(read != nullptr);
  return read;
}

// The first writing may lose what the reading could not keep (the records
// of stores that are not installed, levels past an empty one) and put each
// level's native part first; from the second on, the parts agree.
void checkReadsBack(CAssetReference* reference) {
  CXString shown;
  reference->getDisplayString(&shown);
  CAssetReference* const again = readBack(bytesOf(reference));
  CAssetReference* const third = readBack(bytesOf(again));
  fuzzCheck(levelsOf(third) == levelsOf(again));
  fuzzCheck(partsIn(third) == partsIn(again));
  third->Release();

  // The pack's XML writer gives a store's bytes that read as a pack as a
  // nested record. A text in it that no XML document may hold (U+0000, a
  // control character) leaves the reference without XML form: error 505,
  // which the run's silent mode would not record. A key beyond ASCII makes
  // a text the reader refuses, so a text that does not read back is not a
  // finding here either.
  CXString xml;
  const int mode = uerSetMode(kuerModeRecord);
  const int written = again->getAsXML(&xml);
  unsigned error = 0;
  uerGetError(&error);
  uerResetError();
  uerSetMode(mode);
  fuzzCheck(written == 1 || error == 505);
  CAssetReference* const parsed = written ? fromXML(xml) : nullptr;
  if (parsed) {
    fuzzCheck(levelsOf(parsed) == levelsOf(again) && partsOf(parsed) == partsOf(again));
    parsed->Release();
  }
  again->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  if (size < 1 || size > 1 << 20) return 0;
  CAssetReference* reference = nullptr;
  if (data[0] & 1) {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.rfind("<?xml", 0) != 0) return 0;
    reference = fromXML(CXString(text.c_str()));
  } else {
    reference = fromBytes(data + 1, size - 1);
  }
  if (reference) {
    checkReadsBack(reference);
    reference->Release();
  }
  uerResetError();
  return 0;
}
