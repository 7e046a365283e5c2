// The test asset stores over a private folder (AssetStoreDoubles.h).

#include "session/AssetStoreDoubles.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace fs = std::filesystem;

namespace {

// On success the caller owns the new string and frees it with uStringDispose, as pathOf and nameOf
// do.
tResultCode newText(const std::string& text, unsigned short** out) {
  return CXString(text.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
}

// A null string becomes an empty one, so optional arguments such as a user or a comment can be
// passed straight in.
std::string utf8(const unsigned short* units) {
  if (!units) return std::string();
  const CXString text(units);
  return text.getUTF8String();
}

// The path of an access of the test store, or "" for another access.
std::string pathOf(IAssetAccess* access) {
  // The path can be had only through IID_IUnixFileAssetAccess, which a TestFileAccess answers for
  // kind kFile alone and TestURLAccess refuses. Native, entry and URL accesses therefore give ""
  // even when a file lies behind them.
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  if (!access || access->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(&units) != kcomSuccess)
    return std::string();
  // The text is copied before the units are disposed of, because the units belong to this function
  // once getPathname succeeds.
  const std::string path = utf8(units);
  uStringDispose(units);
  return path;
}

// Works for every kind of access, unlike pathOf, because it asks for the name through IAssetAccess
// itself.
std::string nameOf(IAssetAccess* access) {
  unsigned short* units = nullptr;
  if (!access || access->getNameInContainer(&units) != kcomSuccess) return std::string();
  const std::string name = utf8(units);
  uStringDispose(units);
  return name;
}

// The contents of `source`, read through its data stream.
bool contentsOf(IAssetAccess* source, std::string* bytes) {
  // Fills bytes with the whole stream, starting at position 0. On false the contents of bytes are
  // not to be used, since a failed read comes after the resize.
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (source->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess)
    return false;
  bytes->resize(size);
  // An empty file is a success and needs no read.
  return size == 0 || stream->read(bytes->data(), size) == kcomSuccess;
}

}  // namespace

// ---- TestAssetStore

void TestAssetStore::record(const std::string& event) {
  // Takes the store's lock, which is not recursive. Code that holds the lock has to let it go
  // before it records an event, or it would block on itself.
  std::lock_guard<std::mutex> guard(lock);
  m_events.push_back(event);
}

std::vector<std::string> TestAssetStore::events() {
  // Returns a copy made under the lock, so the caller can compare it while other threads go on
  // recording.
  std::lock_guard<std::mutex> guard(lock);
  return m_events;
}

void TestAssetStore::addVersions(const std::string& path, u32 count) {
  std::lock_guard<std::mutex> guard(lock);
  // The key is the full path in the same form as an access's m_path. Looking it up creates the
  // entry, so even a count of 0 makes the path a versioned one with an empty list.
  auto& versions = m_versions[root + "/" + path];
  // Numbers start at 1, which leaves 0 free to mean the newest version. A count of 2 adds version
  // 1 with date 1000, "user1" and "thumb1", and version 2 with date 2000, "user2" and "thumb2".
  for (u32 number = 1; number <= count; ++number)
    versions.push_back({number, 1000 * number, "user" + std::to_string(number), "comment " + std::to_string(number),
                        "thumb" + std::to_string(number)});
}

// Takes no lock itself: the caller holds it for as long as it uses the pointer. Null means that
// the path has no versions at all, while an empty list still counts as versioned.
std::vector<tTestVersion>* TestAssetStore::versionsOf(const std::string& path) {
  const auto found = m_versions.find(path);
  return found == m_versions.end() ? nullptr : &found->second;
}

// ---- TestFileAccess

TestFileAccess::TestFileAccess(TestAssetStore* store, std::string path, tKind kind)
    : CTestCounted(IID_IAssetAccess), m_store(store), m_path(std::move(path)), m_kind(kind) {}

TestFileAccess* TestFileAccess::create(TestAssetStore* store, const std::string& path, tKind kind) {
  return new TestFileAccess(store, path, kind);
}

// The object deletes itself with its last reference, so it must come from new, as it does in
// create.
void TestFileAccess::released(u32 count) {
  if (count == 0) delete this;
}

tResultCode TestFileAccess::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // What an access answers depends on its kind, on the store's switches and on whether its path
  // has versions at this moment. The same object can thus refuse a version interface now and grant
  // it after addVersions.
  bool versioned = false;
  {
    // The block ends the lock before the chain below, which needs just the flag and not the list.
    std::lock_guard<std::mutex> guard(m_store->lock);
    versioned = m_store->versionsOf(m_path) != nullptr;
  }
  if (iid == IID_IUnknown || iid == IID_IAssetAccess) {
    *out = static_cast<IAssetAccess*>(this);
  } else if (iid == IID_IUnixFileAssetAccess && m_kind == kFile) {
    *out = static_cast<IUnixFileAssetAccess*>(this);
  } else if (iid == IID_INativeFileAssetAccess && m_kind == kNative) {
    *out = static_cast<INativeFileAssetAccess*>(this);
  } else if (iid == IID_IAssetAccess2 && m_store->switches.moves) {
    *out = static_cast<IAssetAccess2*>(this);
  } else if (iid == IID_IAssetAccess4 && m_store->switches.renames) {
    *out = static_cast<IAssetAccess4*>(this);
  } else if (iid == IID_IAssetAccessVersions && versioned) {
    *out = static_cast<IAssetAccessVersions*>(this);
  } else if (iid == IID_IAssetAccessVersions2 && versioned && fs::is_directory(m_path)) {
    *out = static_cast<IAssetAccessVersions2*>(this);
  } else if (iid == IID_IAssetAccessVersions3 && versioned && m_store->switches.thumbnails) {
    *out = static_cast<IAssetAccessVersions3*>(this);
  } else if (iid == IID_IAssetAccessVersions4 && versioned && m_store->switches.rollsBack) {
    *out = static_cast<IAssetAccessVersions4*>(this);
  } else if (iid == IID_IAssetAccessInAsset && m_kind == kEntry) {
    *out = static_cast<IAssetAccessInAsset*>(this);
  }
  if (!*out) return kcomNoInterface;
  // Reached only with an interface in the output, so a refused query leaves the reference count
  // alone.
  AddRef();
  return kcomSuccess;
}

std::string TestFileAccess::name() const { return fs::path(m_path).filename().string(); }

// Events use this path so that they do not depend on where the private folder lies. With the root
// "/t", "/t/a/b.tif" becomes "a/b.tif", and the root itself becomes ".".
std::string TestFileAccess::relativePath() const { return fs::path(m_path).lexically_relative(m_store->root); }

tResultCode TestFileAccess::getNameInContainer(unsigned short** name) { return newText(this->name(), name); }

tResultCode TestFileAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  *creator = nullptr;
  if (newText("TIFF", type) != kcomSuccess) return kcomFailure;
  if (newText("8BIM", creator) == kcomSuccess) return kcomSuccess;
  // The first string is given back when the second cannot be made, so the caller gets both or has
  // nothing to free.
  uStringDispose(*type);
  *type = nullptr;
  return kcomFailure;
}

tResultCode TestFileAccess::getFileNameExtension(unsigned short** extension) {
  const std::string dotted = fs::path(m_path).extension().string();
  // The leading dot goes: ".tif" becomes "tif". A name without an extension is passed on as it is,
  // because substr(1) of an empty string would throw.
  return newText(dotted.empty() ? dotted : dotted.substr(1), extension);
}

// Of a file with several versions only the version in use goes, and the
// newest is in use afterwards.
tResultCode TestFileAccess::deleteAsset() {
  const std::string relative = relativePath();
  // The set holds paths relative to the root, and a match fails before either a version or the
  // file is touched.
  if (m_store->undeletable.count(relative)) return kcomFailure;
  std::string versionEvent;
  {
    std::lock_guard<std::mutex> guard(m_store->lock);
    std::vector<tTestVersion>* const versions = m_store->versionsOf(m_path);
    // With a single version left, or none, the whole file is removed further down.
    if (versions && versions->size() > 1) {
      tTestVersion* const used = versionInUse();
      // Built before the erase, because used points into the list that the erase shifts.
      versionEvent = "delete " + relative + ";" + std::to_string(used->number);
      versions->erase(versions->begin() + (used - versions->data()));
      // No version made by the store has the number 0, so versionInUse falls back to the newest.
      // With versions 1, 2 and 3 and 2 in use, the event ends in ";2", 1 and 3 remain, and 3 is in
      // use.
      m_store->inUse[m_path] = 0;
    }
  }
  // Recorded only now that the block above has released the lock, which record takes again. A text
  // in versionEvent also means that the file itself stays.
  if (!versionEvent.empty()) {
    m_store->record(versionEvent);
    return kcomSuccess;
  }
  std::error_code error;
  // A count of 0 means there was nothing at the path, which is a failure here although remove_all
  // reports no error for it. Folders go with their contents.
  if (fs::remove_all(m_path, error) == 0 || error) return kcomFailure;
  m_store->record("delete " + relative);
  return kcomSuccess;
}

tResultCode TestFileAccess::getContainer(IAssetAccess** container) {
  *container = nullptr;
  // The root has no container within the store: the output stays null and the result is 1, so a
  // walk upwards ends here. The comparison is of plain text, so root and path must be spelled
  // alike.
  if (m_path == m_store->root) return 1;
  *container = create(m_store, fs::path(m_path).parent_path().string());
  return kcomSuccess;
}

// In this store 1 marks a folder and 0 a file, and createRelatedAsset reads a model's answer the
// same way.
int TestFileAccess::hasDataStream() { return fs::is_directory(m_path) ? 1 : 0; }

tResultCode TestFileAccess::getDataStream(int mode, IDataStream** stream) {
  *stream = nullptr;
  if (fs::is_directory(m_path)) return kcomFailure;
  osFileSpec file;
  // The path is written through the CXString base of the file specification.
  static_cast<CXString&>(file) = CXString(m_path.c_str());
  return createFileStreamInstance(&file, 0, mode, stream);
}

tResultCode TestFileAccess::createRelatedAsset(_GUID relation, int, IAssetAccess* model, IAssetAccess** created) {
  *created = nullptr;
  // Only a folder can contain something, and containing is the only relation the store knows.
  // Nothing on disk has changed when this fails.
  if (!(relation == ID_AssetRelationContains) || !fs::is_directory(m_path) || fails("createRelatedAsset"))
    return kcomFailure;
  const std::string modelName = model ? nameOf(model) : std::string("untitled");
  // Both a missing model and a model without a name lead to "untitled".
  const std::string path = m_path + "/" + (modelName.empty() ? std::string("untitled") : modelName);
  std::error_code error;
  // The model gives just its name and whether it is a folder. Its contents are not copied.
  if (model && model->hasDataStream() == 1) {
    fs::create_directory(path, error);
  } else {
    // Append mode creates a missing file and leaves the contents of an existing one alone. The
    // temporary stream closes at the end of the statement, so the file is there for the check
    // below.
    std::ofstream(path, std::ios::binary | std::ios::app);
  }
  // The stream reports nothing through error, so a file that could not be made shows only by its
  // absence. An item that already exists passes, and the caller gets an access to it.
  if (error || !fs::exists(path)) return kcomFailure;
  *created = create(m_store, path);
  return kcomSuccess;
}

tResultCode TestFileAccess::createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                               unsigned short* user, IAssetAccess** created) {
  const tResultCode made = createRelatedAsset(relation, interactive, model, created);
  // The cast below holds because the other overload hands out nothing but what create made. That
  // overload records no event, so the user's name appears only for calls that come through here.
  if (made == kcomSuccess)
    m_store->record("create " + static_cast<TestFileAccess*>(*created)->relativePath() + " by " + utf8(user));
  return made;
}

// Compares path texts. An access whose path pathOf cannot read counts as different, even if it
// stands for the same file.
tResultCode TestFileAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = pathOf(other) == m_path;
  return kcomSuccess;
}

tResultCode TestFileAccess::copyFrom(IAssetAccess* source) {
  std::string bytes;
  // The source is read completely before the target is opened and truncated, so copying a file
  // onto itself keeps its contents.
  if (!m_store->switches.copies || fs::is_directory(m_path) || !contentsOf(source, &bytes)) return kcomFailure;
  std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;
  m_store->record("copy " + relativePath());
  return kcomSuccess;
}

tResultCode TestFileAccess::moveFrom(IAssetAccess* source) {
  const std::string from = pathOf(source);
  std::error_code error;
  // A source that has no path in the file system cannot be renamed, which is reported apart from a
  // rename that went wrong.
  if (from.empty()) return kcomNotImplemented;
  // The source access is not told of the move and keeps its old path.
  fs::rename(from, m_path, error);
  if (error) return kcomFailure;
  m_store->record("move " + relativePath());
  return kcomSuccess;
}

tResultCode TestFileAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  struct stat info;
  // One stat serves for both dates: the creation date is given as the time of the last
  // modification.
  if (::stat(m_path.c_str(), &info) != 0) return kcomFailure;
  *created = *modified = unsigned(info.st_mtime);
  return kcomSuccess;
}

tResultCode TestFileAccess::showInContainer() {
  m_store->record("show " + relativePath());
  return kcomSuccess;
}

tResultCode TestFileAccess::findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess*,
                                                   IAssetAccess** related) {
  *related = nullptr;
  // The name is joined to this path and looked up on disk, so items that a test put into the
  // folder directly are found as well.
  const std::string path = m_path + "/" + utf8(name);
  if (!(relation == ID_AssetRelationContains) || !fs::exists(path)) return kcomFailure;
  *related = create(m_store, path);
  return kcomSuccess;
}

tResultCode TestFileAccess::getFileAssetAccess(IAssetAccess** file) {
  *file = create(m_store, m_path);
  return kcomSuccess;
}

tResultCode TestFileAccess::getFolderStructure(tFolderStructure* structure) {
  *structure = 0;
  return kcomSuccess;
}

tResultCode TestFileAccess::getPathname(unsigned short** path) { return newText(m_path, path); }

tResultCode TestFileAccess::setPathname(unsigned short* path) {
  // Only the access changes; nothing is moved or checked on disk. Versions are looked up by path,
  // so from here on the access sees those of the new one.
  m_path = utf8(path);
  return kcomSuccess;
}

tResultCode TestFileAccess::rename(unsigned short* newName, int makeUnique) {
  const fs::path wanted = fs::path(m_path).parent_path() / utf8(newName);
  fs::path target = wanted;
  // A taken name fails unless both the caller and the store's switch allow another one. With
  // "b.tif" taken, the target becomes "b (1).tif". The file's own present name counts as taken
  // too.
  if (fs::exists(target)) {
    if (!makeUnique || !m_store->switches.makesNamesUnique) return kcomFailure;
    target = wanted.parent_path() / (wanted.stem().string() + " (1)" + wanted.extension().string());
  }
  std::error_code error;
  fs::rename(m_path, target, error);
  if (error) return kcomFailure;
  // Recorded before m_path changes, because name() has to give the old name here.
  m_store->record("rename " + name() + " " + target.filename().string());
  m_path = target.string();
  return kcomSuccess;
}

// ---- Versions, kept by the store per path

tTestVersion* TestFileAccess::versionInUse() {
  // The caller holds the store's lock, and the pointer is good only until the list changes.
  std::vector<tTestVersion>* const versions = m_store->versionsOf(m_path);
  if (!versions || versions->empty()) return nullptr;
  // A path for which no version was chosen gets the number 0 here, which matches no entry made by
  // the store, so the newest is taken. The same happens to a chosen number that no longer exists.
  const u32 number = m_store->inUse[m_path];
  for (tTestVersion& version : *versions)
    if (version.number == number) return &version;
  return &versions->back();
}

tResultCode TestFileAccess::countVersions(u32* count) {
  // The list is used without a null check in several version methods. They rely on QueryInterface
  // granting the version interfaces only for a path that has an entry.
  std::lock_guard<std::mutex> guard(m_store->lock);
  *count = u32(m_store->versionsOf(m_path)->size());
  return kcomSuccess;
}

tResultCode TestFileAccess::getIndVersion(u32 index, u32* version) {
  std::lock_guard<std::mutex> guard(m_store->lock);
  const std::vector<tTestVersion>& versions = *m_store->versionsOf(m_path);
  // The index counts from 0 and is not the version number: once version 1 of three is deleted,
  // index 0 gives 2. The switch makes one chosen index fail even though its version exists.
  if (index >= versions.size() || index == m_store->switches.failingVersionIndex) return kcomFailure;
  *version = versions[index].number;
  return kcomSuccess;
}

tResultCode TestFileAccess::useVersion(u32 version) {
  std::lock_guard<std::mutex> guard(m_store->lock);
  // The number is stored unchecked, per path and not per access, so every access to the same path
  // sees the choice.
  m_store->inUse[m_path] = version;
  return kcomSuccess;
}

tResultCode TestFileAccess::getVersion(u32* version) {
  std::lock_guard<std::mutex> guard(m_store->lock);
  const tTestVersion* const used = versionInUse();
  *version = used ? used->number : 0;
  return kcomSuccess;
}

tResultCode TestFileAccess::getVersionInfo(u32* date, unsigned short** user, unsigned short** comment) {
  std::lock_guard<std::mutex> guard(m_store->lock);
  // Describes the version chosen by useVersion, or the newest if none was chosen. The caller frees
  // both strings.
  const tTestVersion* const used = versionInUse();
  if (!used) return kcomFailure;
  *date = used->date;
  if (newText(used->user, user) != kcomSuccess) return kcomFailure;
  return newText(used->comment, comment);
}

tResultCode TestFileAccess::setVersionInfo(u32 date, unsigned short* user, unsigned short* comment) {
  std::lock_guard<std::mutex> guard(m_store->lock);
  // Overwrites the entry in place. The number, the thumbnail and the file's contents stay as they
  // are.
  tTestVersion* const used = versionInUse();
  if (!used) return kcomFailure;
  used->date = date;
  used->user = utf8(user);
  used->comment = utf8(comment);
  return kcomSuccess;
}

tResultCode TestFileAccess::checkOut(IAssetAccess* workingCopy) {
  // The working copy does the copying, so one that belongs to this store adds its own "copy" event
  // ahead of the "check out" event.
  if (fails("checkOut") || workingCopy->copyFrom(this) != kcomSuccess) return kcomFailure;
  m_store->record("check out " + relativePath() + " to " + fs::path(pathOf(workingCopy)).lexically_relative(m_store->root).string());
  return kcomSuccess;
}

tResultCode TestFileAccess::undoCheckOut() {
  if (fails("undoCheckOut")) return kcomFailure;
  m_store->record("undo check out " + relativePath());
  return kcomSuccess;
}

tResultCode TestFileAccess::checkIn(IAssetAccess* workingCopy, u32 date, unsigned short* user,
                                    unsigned short* comment) {
  // The copy comes before the lock is taken, because copyFrom records an event and so needs the
  // lock itself. If it fails, no version is added.
  if (fails("checkIn") || copyFrom(workingCopy) != kcomSuccess) return kcomFailure;
  {
    std::lock_guard<std::mutex> guard(m_store->lock);
    std::vector<tTestVersion>* const versions = m_store->versionsOf(m_path);
    // One more than the newest number, so versions 1 and 3 are followed by 4 and the gap is not
    // filled. An empty list starts at 1.
    const u32 number = versions->empty() ? 1 : versions->back().number + 1;
    // The new version has no thumbnail until setThumbnailData gives it one. The version in use is
    // not touched: an earlier choice stays in force after the check-in.
    versions->push_back({number, date, utf8(user), utf8(comment), std::string()});
  }
  m_store->record("check in " + relativePath());
  return kcomSuccess;
}

tResultCode TestFileAccess::getThumbnailDataSize(u32 version, u32* size) {
  // A null buffer skips the copying, so only the size is written.
  return getThumbnailData(version, nullptr, 0, size);
}

tResultCode TestFileAccess::getThumbnailData(u32 version, void* buffer, u32 bufferSize, u32* size) {
  std::lock_guard<std::mutex> guard(m_store->lock);
  for (const tTestVersion& stored : *m_store->versionsOf(m_path)) {
    // The number has to match exactly here. 0 does not stand for the newest version, as it does in
    // versionNumbered.
    if (stored.number != version) continue;
    *size = u32(stored.thumbnail.size());
    // Copies no more than fits, while size tells the full length: "thumb1" with a buffer of 4
    // bytes gives "thum" and a size of 6.
    if (buffer) std::memcpy(buffer, stored.thumbnail.data(), std::min<size_t>(bufferSize, stored.thumbnail.size()));
    return kcomSuccess;
  }
  return kcomFailure;
}

// Needs the store's lock held by the caller. In contrast to versionInUse, an unknown number gives
// null and does not fall back to the newest; just 0 does that.
tTestVersion* TestFileAccess::versionNumbered(u32 number) {
  std::vector<tTestVersion>* const versions = m_store->versionsOf(m_path);
  if (!versions || versions->empty()) return nullptr;
  if (number == 0) return &versions->back();
  for (tTestVersion& version : *versions)
    if (version.number == number) return &version;
  return nullptr;
}

tResultCode TestFileAccess::setThumbnailData(u32 version, void* data, u32 size) {
  std::lock_guard<std::mutex> guard(m_store->lock);
  tTestVersion* const stored = versionNumbered(version);
  if (!stored) return kcomFailure;
  // The size decides the length, so image data with zero bytes in it is kept whole.
  stored->thumbnail.assign(static_cast<const char*>(data), size);
  return kcomSuccess;
}

tResultCode TestFileAccess::rollback(unsigned short* userName, u32 version) {
  if (fails("rollback")) return kcomFailure;
  {
    std::lock_guard<std::mutex> guard(m_store->lock);
    const tTestVersion* const restored = versionNumbered(version);
    if (!restored) return kcomFailure;
    // A copy, because push_back may move the list and leave restored pointing at freed memory.
    tTestVersion made = *restored;
    // Rolling back adds a version and removes none. With versions 1 to 3, going back to 1 adds
    // version 4 with the date and thumbnail of 1, the given user and the comment "rollback to 1".
    // The bytes of the file stay the same.
    made.number = m_store->versionsOf(m_path)->back().number + 1;
    made.user = utf8(userName);
    made.comment = "rollback to " + std::to_string(version);
    m_store->versionsOf(m_path)->push_back(made);
  }
  m_store->record("roll back " + relativePath() + " to " + std::to_string(version));
  return kcomSuccess;
}

tResultCode TestFileAccess::getHostAssetAccess(IAssetAccess** host) {
  *host = create(m_store, fs::path(m_path).parent_path().string());
  return kcomSuccess;
}

// ---- TestURLAccess

TestURLAccess* TestURLAccess::create(TestAssetStore* store) { return new TestURLAccess(store); }

// Adds the URL interfaces and leaves the others to the file access it derives from, which takes
// its own reference. Because the file interface is refused, pathOf gives "" for such an access.
tResultCode TestURLAccess::QueryInterface(const _GUID& iid, void** out) {
  // A resource of a server, not a file of this host.
  if (iid == IID_IUnixFileAssetAccess) {
    *out = nullptr;
    return kcomNoInterface;
  }
  if (iid == IID_IURLAssetAccess) {
    *out = static_cast<IURLAssetAccess*>(this);
  } else if (iid == IID_IURLAssetAccess2) {
    *out = static_cast<IURLAssetAccess2*>(this);
  } else {
    return TestFileAccess::QueryInterface(iid, out);
  }
  AddRef();
  return kcomSuccess;
}

tResultCode TestURLAccess::getURL(CXString* text) {
  *text = CXString(url.c_str());
  return kcomSuccess;
}

tResultCode TestURLAccess::setURL(const CXString& text) {
  const std::string address = text.getUTF8String();
  const size_t scheme = address.find("://");
  const size_t path = scheme == std::string::npos ? scheme : address.find('/', scheme + 3);
  // The server's name plays no part: the rest of the address is looked up below the store's root.
  // A refused address leaves the former URL and path in place.
  if (path == std::string::npos || !fs::exists(m_store->root + address.substr(path))) return kcomFailure;
  url = address;
  unsigned short* units = nullptr;
  if (!CXString((m_store->root + address.substr(path)).c_str()).getNewUString(&units)) return kcomFailure;
  setPathname(units);
  uStringDispose(units);
  return kcomSuccess;
}

// ---- TestStoreModule

TestStoreModule::TestStoreModule(TestAssetStore* store, tRole role, const char* name)
    : CTestCounted(IID_IPlugInModule), m_store(store), m_role(role), m_name(name) {}

// One class plays all the module roles, and the role given at construction decides which
// interfaces it admits to. Both processors convert, but IAssetConvert2 needs the copy processor
// with answersConvert2 set.
tResultCode TestStoreModule::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IAssetStore && m_role == kURLStore) {
    *out = static_cast<IAssetStore*>(this);
  } else if (iid == IID_IExternalMetadata && m_role == kXmpBridge) {
    *out = static_cast<IExternalMetadata*>(this);
  } else if (iid == IID_IOPIAssetProcessor && m_role == kOpiProcessor) {
    *out = static_cast<IOPIAssetProcessor*>(this);
  } else if (iid == IID_IAssetConvert && (m_role == kOpiProcessor || m_role == kCopyProcessor)) {
    *out = static_cast<IAssetConvert*>(this);
  } else if (iid == IID_IAssetConvert2 && m_role == kCopyProcessor && answersConvert2) {
    *out = static_cast<IAssetConvert2*>(this);
  } else {
    // The base takes the reference itself for what it answers, so this branch must not reach the
    // AddRef below.
    return CTestCounted::QueryInterface(iid, out);
  }
  AddRef();
  return kcomSuccess;
}

tResultCode TestStoreModule::getUIName(unsigned int, unsigned short** name) { return newText(m_name, name); }

tResultCode TestStoreModule::createAssetAccess(_GUID kind, unsigned int, IAssetAccess** access) {
  *access = nullptr;
  // Only URL accesses are made here. The new one has no address until setURL is called.
  if (!(kind == IID_IURLAssetAccess)) return tResultCode(0x80000004u);
  *access = static_cast<IAssetAccess*>(TestURLAccess::create(m_store));
  return kcomSuccess;
}

tResultCode TestStoreModule::fileBeside(IAssetAccess* asset, const char* suffix, IAssetAccess** out) {
  *out = nullptr;
  // The suffix goes after the full name and replaces no extension: "a.tif" with ".xmp" leads to
  // "a.tif.xmp". A companion that is not on disk is a failure with a null output.
  const std::string path = pathOf(asset);
  if (path.empty() || !fs::exists(path + suffix)) return kcomFailure;
  *out = TestFileAccess::create(m_store, path + suffix);
  return kcomSuccess;
}

tResultCode TestStoreModule::isExternalMetadata(IAssetAccess* asset, int* is) {
  *is = fs::path(pathOf(asset)).extension() == ".xmp";
  return kcomSuccess;
}

tResultCode TestStoreModule::getExternalMetadata(IAssetAccess* asset, int, IAssetAccess** sideCar) {
  return fileBeside(asset, ".xmp", sideCar);
}

tResultCode TestStoreModule::convertAsset(IAssetAccess* asset, int, unsigned short* parameters,
                                          IAssetAccess** converted) {
  *converted = nullptr;
  // Kept even when the conversion fails, so a test can check what was asked for.
  lastParameters = utf8(parameters);
  if (m_role == kOpiProcessor) {
    // The OPI role knows two requests, each with a companion file of its own, and refuses others.
    // The copy processor ignores the text and looks for ".redirected".
    if (lastParameters == "GetLowRes") return fileBeside(asset, ".low", converted);
    if (lastParameters == "GetHiRes") return fileBeside(asset, ".high", converted);
    return kcomNotImplemented;
  }
  return fileBeside(asset, ".redirected", converted);
}

tResultCode TestStoreModule::convertAssetInContainer(IAssetAccess* asset, IAssetInformation*,
                                                     unsigned short* parameters, IAssetAccess* container,
                                                     IAssetAccess** converted) {
  *converted = nullptr;
  lastParameters = utf8(parameters);
  const std::string folder = pathOf(container);
  const std::string source = pathOf(asset);
  std::error_code error;
  // The extension is added to the source's full name, so "a.tif" arrives in the container as
  // "a.tif.converted". A result from an earlier run is overwritten.
  const std::string target = folder + "/" + fs::path(source).filename().string() + ".converted";
  if (folder.empty() || !fs::copy_file(source, target, fs::copy_options::overwrite_existing, error)) return kcomFailure;
  *converted = TestFileAccess::create(m_store, target);
  return kcomSuccess;
}

tResultCode TestStoreModule::convertAsset(IAssetRef* fileReference, unsigned short* command, int,
                                          IAssetAccess** access) {
  *access = nullptr;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  // The reference writes itself into a memory stream, and its bytes are then read back as a path
  // relative to the root. The stream has to go back to 0 first, since writing leaves it at the
  // end.
  if (createMemoryStreamInstance(&stream) != kcomSuccess || fileReference->saveToStream(stream) != kcomSuccess ||
      stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess)
    return kcomFailure;
  std::string path(size, '\0');
  if (size && stream->read(path.data(), size) != kcomSuccess) return kcomFailure;
  const std::string asked = utf8(command);
  // Recorded before the outcome is known, so refused requests appear among the events too.
  m_store->record("opi " + asked + " " + path);
  const std::string companion = m_store->root + "/" + path + ".low";
  // Only the low-resolution request can succeed here, whereas the overload that takes an asset
  // also serves "GetHiRes".
  if (asked != "GetLowRes" || !fs::exists(companion)) return kcomFailure;
  *access = TestFileAccess::create(m_store, companion);
  return kcomSuccess;
}

CInterfacePtr<CAsset> newStoreAsset(CVelmoraSession* session, TestAssetStore* store, const std::string& path) {
  CInterfacePtr<IAssetAccess> access;
  access = TestFileAccess::create(store, path);
  // The pointer took a reference of its own in the assignment, so the one that came with create is
  // given back. The access then lives as long as the pointer and whatever the asset holds.
  access->Release();
  CInterfacePtr<CAsset> asset;
  CAsset::newObject(session, session, nullptr, access, 1, &asset);
  return asset;
}
