// The configurable filter's format definitions (GenericFormat.h): their
// record packs in the options, in either byte order, and the list of them.

#include "GenericFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "COrvanCOM.h"
#include "CPNGPixmap.h"
#include "CPackOwner.h"
#include "FourCharCode.h"
#include "IPixmap.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

constexpr u32 kNameKey = "name"_4cc;
constexpr u32 kExtensionKey = "extn"_4cc;
constexpr u32 kTypeKey = "type"_4cc;
constexpr u32 kIdentifierKey = "FFID"_4cc;
constexpr u32 kThumbnailKey = "thmb"_4cc;
constexpr u32 kExternalKey = "eapp"_4cc;
constexpr u32 kItemBytes = "Byte"_4cc;
// The commands and lock flags in the platforms' order (Windows, Macintosh,
// Linux, Solaris).
constexpr u32 kCommandKeys[kExternalPlatformCount] = {"cmdW"_4cc, "cmdM"_4cc, "cmdL"_4cc, "cmdS"_4cc};
constexpr u32 kLockKeys[kExternalPlatformCount] = {"lckW"_4cc, "lckM"_4cc, "lckL"_4cc, "lckS"_4cc};

constexpr int kErrorNoOptions = 51012;
constexpr int kErrorOutOfMemory = 1000;

// Holds a lock for a scope.
class CHeldLock {
 public:
  explicit CHeldLock(CCthRecursiveLock& lock) : m_lock(lock), m_held(lock.lock()) {}
  ~CHeldLock() {
    if (m_held) m_lock.unlock();
  }
  CHeldLock(const CHeldLock&) = delete;
  CHeldLock& operator=(const CHeldLock&) = delete;
  explicit operator bool() const { return m_held != 0; }

 private:
  CCthRecursiveLock& m_lock;
  const int m_held;
};

// The ID as a host of the other byte order lays it out in memory.
_GUID byteReversed(_GUID id) {
  id.Data1 = __builtin_bswap32(id.Data1);
  id.Data2 = __builtin_bswap16(id.Data2);
  id.Data3 = __builtin_bswap16(id.Data3);
  return id;
}

// The bytes stored under `id`; 0 when there are none.
int readValue(IOptions* options, const _GUID& id, std::vector<unsigned char>* bytes) {
  unsigned size = 0, got = 0;
  if (options->getOptionBinaryValueSize(id, &size) != kcomSuccess || size == 0) return 0;
  bytes->resize(size);
  return options->getOptionBinaryValue(id, bytes->data(), size, &got) == kcomSuccess && got == size;
}

// The bytes as a record pack in host order: as they stand, or converted
// from the other byte order.
int packOf(const std::vector<unsigned char>& bytes, bool otherOrder, CPackOwner* pack) {
  unsigned char detectedOther = 0;
  if (!upkDetect(bytes.data(), u32(bytes.size()), &detectedOther) || bool(detectedOther) != otherOrder) return 0;
  unsigned char** handle = nullptr;
  if (!ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle)) return 0;
  pack->reset(handle);
  u32 type = 0;
  return (!otherOrder || upkSwap(pack->pack, 1)) && upkGetType(pack->pack, &type) && type == "reco"_4cc;
}

// A flag of the pack: 0 when missing.
int readFlag(unsigned char** pack, u32 key, int* flag) {
  unsigned char has = 0, value = 0;
  if (!upkRecHasKey(pack, key, &has)) return 0;
  if (!has) {
    *flag = 0;
    return 1;
  }
  if (!upkRecGetBool(pack, key, &value)) return 0;
  *flag = value != 0;
  return 1;
}

// A text of the pack: empty when missing unless `required`.
int readText(unsigned char** pack, u32 key, bool required, CXString* text) {
  unsigned char has = 0;
  if (!upkRecHasKey(pack, key, &has)) return 0;
  if (!has) {
    *text = CXString();
    return !required;
  }
  return upkRecGetCXString(pack, key, text);
}

int readBytes(unsigned char** pack, u32 key, std::vector<unsigned char>* bytes) {
  unsigned char has = 0;
  u32 type = 0, size = 0;
  bytes->clear();
  if (!upkRecHasKey(pack, key, &has)) return 0;
  if (!has) return 1;
  if (!upkRecGetItemInfo(pack, key, &type, &size) || type != kItemBytes) return 0;
  bytes->resize(size);
  return size == 0 || upkRecGetPtr(pack, key, &type, bytes->data(), &size);
}

bool startsWith(const std::vector<unsigned char>& data, std::initializer_list<unsigned char> signature) {
  return data.size() > 4 && std::equal(signature.begin(), signature.end(), data.begin());
}

}  // namespace

CGenericFormat::CGenericFormat() : CObjectHeap("GenericFormat") {}

int CGenericFormat::newObject(IOptions* options, CGenericFormat** out) {
  *out = new (std::nothrow) CGenericFormat();
  if (!*out) return uerNoError(kErrorOutOfMemory);
  (*out)->initialize(options);
  return 1;
}

void CGenericFormat::initialize(IOptions* options) {
  const CHeldLock held(m_lock);
  m_options = options;
}

void CGenericFormat::reset() {
  const CHeldLock held(m_lock);
  m_options = nullptr;
  m_thumbnail.clear();
}

int CGenericFormat::createNew() {
  const CHeldLock held(m_lock);
  if (!held || comGetFramework()->CoCreateGuid(&m_id) != kcomSuccess) return 0;
  m_name = m_extension = m_fileType = m_identifier = CXString();
  m_thumbnail.clear();
  m_useExternalApplication = 0;
  m_commands.reset();
  m_newlyCreated = 1;
  return 1;
}

int CGenericFormat::load(const _GUID& id) {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  if (!m_options) return uerNoError(kErrorNoOptions);
  std::vector<unsigned char> bytes;
  bool otherOrder = false;
  m_id = id;
  if (!readValue(m_options, id, &bytes)) {
    // Written by a host of the other byte order, under its layout of the ID.
    const _GUID reversed = byteReversed(id);
    if (!readValue(m_options, reversed, &bytes)) return 0;
    m_id = reversed;
    otherOrder = true;
  }
  m_newlyCreated = 0;
  CPackOwner pack;
  if (!packOf(bytes, otherOrder, &pack)) return 0;
  if (!readText(pack.pack, kNameKey, true, &m_name) || !readText(pack.pack, kExtensionKey, true, &m_extension) ||
      !readText(pack.pack, kTypeKey, true, &m_fileType) || !readText(pack.pack, kIdentifierKey, false, &m_identifier)) {
    return 0;
  }
  // The rest is taken only as a whole.
  std::vector<unsigned char> thumbnail;
  int external = 0, locks[kExternalPlatformCount] = {};
  CXString commands[kExternalPlatformCount];
  if (!readBytes(pack.pack, kThumbnailKey, &thumbnail) || !readFlag(pack.pack, kExternalKey, &external)) return 0;
  for (int platform = 0; platform < kExternalPlatformCount; ++platform) {
    if (!readText(pack.pack, kCommandKeys[platform], false, &commands[platform]) ||
        !readFlag(pack.pack, kLockKeys[platform], &locks[platform])) {
      return 0;
    }
  }
  m_thumbnail = std::move(thumbnail);
  m_useExternalApplication = external;
  for (int platform = 0; platform < kExternalPlatformCount; ++platform) {
    m_commands.setCommand(platform, commands[platform], nullptr);
    m_commands.setUseLock(platform, locks[platform], nullptr);
  }
  return 1;
}

int CGenericFormat::save() {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  if (!m_options) return uerNoError(kErrorNoOptions);
  CPackOwner pack;
  if (!upkNewRec(&pack.pack) || !upkRecPutCXString(pack.pack, kNameKey, m_name) ||
      !upkRecPutCXString(pack.pack, kExtensionKey, m_extension) ||
      !upkRecPutCXString(pack.pack, kTypeKey, m_fileType) ||
      (!m_identifier.isEmpty() && !upkRecPutCXString(pack.pack, kIdentifierKey, m_identifier)) ||
      (!m_thumbnail.empty() &&
       !upkRecPutPtr(pack.pack, kThumbnailKey, kItemBytes, m_thumbnail.data(), u32(m_thumbnail.size()))) ||
      (m_useExternalApplication && !upkRecPutBool(pack.pack, kExternalKey, 1))) {
    return 0;
  }
  for (int platform = 0; platform < kExternalPlatformCount; ++platform) {
    CXString command;
    m_commands.getCommand(platform, &command);
    if (!upkRecPutCXString(pack.pack, kCommandKeys[platform], command)) return 0;
  }
  for (int platform = 0; platform < kExternalPlatformCount; ++platform) {
    if (m_commands.useLock(platform) && !upkRecPutBool(pack.pack, kLockKeys[platform], 1)) return 0;
  }
  m_newlyCreated = 0;
  const CommHdlLock bytes(pack.pack);
  return m_options->setOptionBinaryValue(m_id, bytes.data(), ommGetHdlSize(pack.pack)) == kcomSuccess;
}

int CGenericFormat::deleteFormat() {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  if (!m_options) return uerNoError(kErrorNoOptions);
  int has = 0;
  if (m_options->optionHasValue(m_id, &has) != kcomSuccess || !has) return 1;
  unsigned char deleted = 0;
  return m_options->setOptionBinaryValue(m_id, &deleted, 1) == kcomSuccess;
}

_GUID CGenericFormat::getID() {
  const CHeldLock held(m_lock);
  return m_id;
}
CXString CGenericFormat::getName() {
  const CHeldLock held(m_lock);
  return m_name;
}
CXString CGenericFormat::getExtension() {
  const CHeldLock held(m_lock);
  return m_extension;
}
CXString CGenericFormat::getFileType() {
  const CHeldLock held(m_lock);
  return m_fileType;
}
CXString CGenericFormat::getFileFormatIdentifier() {
  const CHeldLock held(m_lock);
  return m_identifier;
}
int CGenericFormat::useExternalApplication() {
  const CHeldLock held(m_lock);
  return m_useExternalApplication;
}
CXString CGenericFormat::getExternalCommand(int platform) {
  const CHeldLock held(m_lock);
  CXString command;
  m_commands.getCommand(platform, &command);
  return command;
}
int CGenericFormat::getLockExternalCommand(int platform) {
  const CHeldLock held(m_lock);
  return m_commands.useLock(platform);
}
std::vector<unsigned char> CGenericFormat::getCustomThumbnailData() {
  const CHeldLock held(m_lock);
  return m_thumbnail;
}
int CGenericFormat::isNewlyCreated() {
  const CHeldLock held(m_lock);
  return m_newlyCreated;
}
int CGenericFormat::hasChanged() {
  const CHeldLock held(m_lock);
  return m_changed;
}

int CGenericFormat::setText(CXString* field, const CXString& text) {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  if (!(*field == text)) {
    *field = text;
    m_changed = 1;
  }
  return 1;
}

int CGenericFormat::setName(const CXString& name) { return setText(&m_name, name); }
int CGenericFormat::setExtension(const CXString& extension) { return setText(&m_extension, extension); }
int CGenericFormat::setFileType(const CXString& type) { return setText(&m_fileType, type); }
int CGenericFormat::setFileFormatIdentifier(const CXString& identifier) { return setText(&m_identifier, identifier); }

int CGenericFormat::setUseExternalApplication(int use) {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  if (m_useExternalApplication != use) m_changed = 1;
  m_useExternalApplication = use;
  return 1;
}

int CGenericFormat::setExternalCommand(int platform, const CXString& command) {
  const CHeldLock held(m_lock);
  return held && m_commands.setCommand(platform, command, &m_changed);
}

int CGenericFormat::setLockExternalCommand(int platform, int lock) {
  const CHeldLock held(m_lock);
  return held && m_commands.setUseLock(platform, lock, &m_changed);
}

int CGenericFormat::setCustomThumbnailData(const std::vector<unsigned char>& data) {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  // A picture of its own replaces the application's preview.
  if (m_useExternalApplication) m_changed = 1;
  m_useExternalApplication = 0;
  if (data != m_thumbnail) {
    m_thumbnail = data;
    m_changed = 1;
  }
  return 1;
}

int CGenericFormat::getCustomThumbnail(IPixmap** pixmap) {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  if (startsWith(m_thumbnail, {0xFF, 0xD8, 0xFF})) {
    return createMemoryPixmapInstanceFromJPEG(m_thumbnail.data(), unsigned(m_thumbnail.size()), 0, 0, pixmap) ==
           kcomSuccess;
  }
  if (startsWith(m_thumbnail, {0x89, 0x50, 0x4E, 0x47})) {
    return CPNGPixmap::createPixmap(m_thumbnail.data(), unsigned(m_thumbnail.size()), pixmap);
  }
  return 0;
}

int CGenericFormat::getPreviewFileType(CXString* type) {
  const CHeldLock held(m_lock);
  return held && m_commands.getVariableFileType("$PREVIEW", type);
}

int CGenericFormat::getExternalInfo(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* preview,
                                    IAssetAccess* metadata) {
  const CHeldLock held(m_lock);
  return held && m_commands.getInfoByCommand(manager, asset, preview, metadata);
}

int CGenericFormat::checkConsistency(IOptions** options) {
  const CHeldLock held(m_lock);
  if (!held) return 0;
  if (!options) return 1;
  if (!m_options) return uerNoError(kErrorNoOptions);
  m_options->AddRef();
  *options = m_options;
  return 1;
}

void CGenericFormatList::load(IOptions* options, int force) {
  const CHeldLock held(m_lock);
  if (!held || !options) return;
  int read = 0;
  if (!force && (options->getOptionIntegerValue(kGenericFormatListReadOption, &read) != kcomSuccess || read != 0)) {
    return;
  }
  m_formats.clear();
  std::vector<unsigned char> ids;
  if (readValue(options, kGenericFormatIDListOption, &ids)) {
    for (size_t at = 0; at + sizeof(_GUID) <= ids.size(); at += sizeof(_GUID)) {
      _GUID id;
      std::memcpy(&id, ids.data() + at, sizeof id);
      CGenericFormat* format = nullptr;
      if (!CGenericFormat::newObject(options, &format)) break;
      // A damaged or deleted definition is passed over: the formats after
      // it are still cataloged as what they are.
      CuerSilentScope silent;
      if (format->load(id)) m_formats.emplace_back(format);
      format->Release();
    }
  }
  options->setOptionIntegerValue(kGenericFormatListReadOption, 1);
}

unsigned CGenericFormatList::size() {
  const CHeldLock held(m_lock);
  return unsigned(m_formats.size());
}

int CGenericFormatList::get(unsigned index, CGenericFormat** format) {
  const CHeldLock held(m_lock);
  if (!held || index >= m_formats.size()) return 0;
  *format = m_formats[index];
  (*format)->AddRef();
  return 1;
}

void CGenericFormatList::clear() {
  const CHeldLock held(m_lock);
  m_formats.clear();
}
