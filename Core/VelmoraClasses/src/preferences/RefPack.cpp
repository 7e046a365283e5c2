// The change-tracking pack (RefPack.h).
//
// A node is a container ('reco', 'list', or 'PACK' before it has content)
// or a value node (m_value holds the item's bytes). A container holds its
// children, its packed form, or both; the packed form is a valid cache only
// while no container at or below the node lacks one, since every change
// frees the packed form of the node it is made on. A node's packed form can
// also go stale when a node below rebuilds its own packed form or is given
// new content: each node's bytes carry a stamp of the moment they were made,
// and a cache older than a stamp below it is rebuilt. Children are held in
// the node's own vector, so one node can be a child of several trees.

#include "RefPack.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "session/ClassLibraryErrors.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "PackSDKSupport.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kListType = "list"_4cc;
constexpr u32 kEmptyType = "PACK"_4cc;
// List entries are addressed by index, so every child made for a list gets this one key.
constexpr u32 kListEntryKey = "LPEy"_4cc;
constexpr u32 kUnicodeType = "UChr"_4cc;
constexpr u32 kTextType = "text"_4cc;
// Names the single item of the scratch record in readString; that record never leaves the
// function, so the key only has to match between its put and its get.
constexpr u32 kScratchKey = "item"_4cc;
constexpr int kMalformed = 1003;

// Recursive, because a call that holds a node's lock can come back to the same node through its
// interface: createCopy(IPack**) passes the node's own m_xIPack as the source to be read.
typedef CCthLockGuard<CCthRecursiveLock> CNodeLock;

// Orders the moments at which nodes got their bytes (RefPack.h).
std::atomic<u64> g_contentGeneration{0};

// 'PACK' does not count as a pack type here. A node that still has it and holds no packed form
// therefore fails in bringUpToDate.
bool isPackType(u32 type) { return type == kRecordType || type == kListType; }

// Lets readFromBuffer recognise a pack in the other byte order, where the type word 'reco' reads
// as 'ocer'.
u32 byteSwapped(u32 word) { return __builtin_bswap32(word); }

// The first word of `bytes` (at least 4), as stored in host order.
u32 firstWord(const unsigned char* bytes) {
  // Copied bytewise, since the buffer of a caller need not be aligned for a u32.
  u32 word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A signed size of IPackSDK as IPack's: 0 when it is negative.
int fromSigned(int size, unsigned* out) {
  // Without this test a size of -1 would turn into 4294967295 and be taken as a length.
  if (size < 0) return 0;
  *out = unsigned(size);
  return 1;
}

// IPack's size as IPackSDK's: 0 when it does not fit.
int toSigned(unsigned size, int* out) {
  // 2147483648 is the first size refused, as the conversion to int could not represent it.
  if (size > unsigned(INT_MAX)) return 0;
  *out = int(size);
  return 1;
}

// Calls `use(bytes, size)` with the bytes of `pack`, lent for the call; a
// pack without bytes is given as an empty record pack.
template <class Use>
int withPackBytes(IPack* pack, Use use) {
  // The bytes are only lent, so `use` has to copy whatever it wants to keep. The result is that of
  // `use`, or 0 when there is no pack or it cannot give its bytes.
  unsigned size = 0;
  if (!pack || comFailed(pack->getSize(&size))) return 0;
  // The eight bytes lent instead satisfy the four-byte minimum of newFromBytes, so linking or
  // copying a pack without bytes yields a record node rather than a failure.
  if (size == 0) {
    static const u32 kEmptyRecord[] = {kRecordType, 0};
    return use(reinterpret_cast<const unsigned char*>(kEmptyRecord), u32(sizeof kEmptyRecord));
  }
  const unsigned char* bytes = nullptr;
  if (comFailed(pack->getPtr(&bytes))) return 0;
  const int used = use(bytes, size);
  // Released whether or not `use` succeeded. A CRefPack that stayed lent would refuse every later
  // change.
  pack->releasePtr();
  return used;
}

// A new plain pack object (components factory) holding a copy of `packed`.
int newPlainPack(unsigned char** packed, IPack** out) {
  CInterfacePtr<IPack> plain;
  if (comFailed(createPackInstance(&plain))) return 0;
  ommSetHdlLock(packed, 1);
  const int read = !comFailed(plain->readFromBuffer(*packed, ommGetHdlSize(packed)));
  ommSetHdlLock(packed, 0);
  // detach gives the caller the reference that `plain` holds. After a failed read *out is left
  // alone and `plain` releases the object.
  if (read) *out = plain.detach();
  return read;
}

}  // namespace

// The three interfaces stand for one node. Their entry points find it through pThis, and
// comResultOf turns the 1 or 0 of the class's own methods into a result code. Those methods do not
// lock the node they run on, only the children they visit, so whoever calls them must already hold
// its lock.
ORVAN_BEGIN_INTERFACE_MAP(CRefPack, COrvanTarget)
ORVAN_INTERFACE_PART(CRefPack, IID_IPack, IPack)
ORVAN_INTERFACE_PART(CRefPack, IID_IPackSDK, IPackSDK)
ORVAN_INTERFACE_PART(CRefPack, IID_IRefPack, IRefPack)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRefPack, IPack)
ORVAN_IMPLEMENT_IUNKNOWN(CRefPack, IPackSDK)
ORVAN_IMPLEMENT_IUNKNOWN(CRefPack, IRefPack)

// Every interface operation holds the node lock for its whole duration.
#define REFPACK_LOCKED(call)      \
  CNodeLock guard(pThis->m_lock); \
  return comResultOf(guard.locked() && (call))

#define REFPACK_FORWARD(name, parameters, arguments) \
  tResultCode CRefPack::XIPack::name parameters {    \
    ORVAN_METHOD_PROLOGUE(CRefPack, IPack);          \
    REFPACK_LOCKED(pThis->name arguments);           \
  }
PACK_OPERATIONS(REFPACK_FORWARD)
PACK_TEXT_FORM_OPERATIONS(REFPACK_FORWARD)
#undef REFPACK_FORWARD

#define REFPACK_SDK_FORWARD(name, parameters, arguments) \
  tResultCode CRefPack::XIPackSDK::name parameters {     \
    ORVAN_METHOD_PROLOGUE(CRefPack, IPackSDK);           \
    REFPACK_LOCKED(pThis->name arguments);               \
  }
PACK_SDK_SAME_OPERATIONS(REFPACK_SDK_FORWARD)
#undef REFPACK_SDK_FORWARD

// ---- Construction

CRefPack::CRefPack(unsigned key) : m_type(kEmptyType), m_key(key) { increaseModuleUsage(__FILE__, __LINE__); }

// OnFinalRelease may have emptied the node already; the second empty() then finds no children and
// null handles. The usage count drops here to balance the constructor.
CRefPack::~CRefPack() {
  empty();
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CRefPack::OnFinalRelease() {
  empty();
  m_key = 0;
  COrvanTarget::OnFinalRelease();
}

// Gives up the node's one reference to each child, so a child that is also linked elsewhere lives
// on. The key and the content stamp are kept, which is why callers that install new bytes stamp
// the node afterwards. Callers check isLent() first, because the packed form that getPtr lends out
// is freed here.
void CRefPack::empty() {
  for (unsigned i = 0; i < m_children.size(); ++i) childAt(i)->m_xIPack.Release();
  m_children.clear();
  ommDisposeHdl(m_value);
  m_value = nullptr;
  upkDispose(m_packed);
  m_packed = nullptr;
  m_type = kEmptyType;
  m_lendCount = 0;
  m_changed = 0;
  m_converting = 0;
}

// The new node carries one reference, owned by the caller, who hands it out, gives it to a parent
// or releases it. Running out of memory gives null with an error set, not an exception.
CRefPack* CRefPack::newNode(unsigned key, unsigned type) {
  CRefPack* const node = new (std::nothrow) CRefPack(key);
  if (!node) {
    uerNoError(kOutOfMemory);
    return nullptr;
  }
  node->m_type = type;
  return node;
}

// Passes the node's own reference on without an AddRef, so the receiver must release it. Accepting
// null lets the factories feed in the result of newNode or newFromPack directly.
int CRefPack::handOut(CRefPack* node, IPack** out) {
  if (!node) return 0;
  *out = &node->m_xIPack;
  return 1;
}

// Null for a pack of any other implementation. The pointer is borrowed: the reference taken for
// the query ends on return, so the node is good only as long as the caller keeps `pack`.
CRefPack* CRefPack::nodeOf(IPack* pack) {
  CInterfacePtr<IRefPack> refPack;
  CRefPack* node = nullptr;
  if (pack && !comFailed(pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&refPack))))
    refPack->getObjectPtr(&node);
  return node;
}

// Copies the bytes whole and looks at nothing but the type word, for which it needs the four
// bytes. The items are first parsed when makeChildren runs, so damaged content shows up there and
// not here.
CRefPack* CRefPack::newFromBytes(unsigned key, const unsigned char* bytes, unsigned size) {
  if (size < 4) {
    uerNoError(kMalformed);
    return nullptr;
  }
  CRefPack* const node = newNode(key, firstWord(bytes));
  if (node && !ummNewHdlFromPtr(bytes, size, &node->m_packed)) {
    node->m_xIPack.Release();
    return nullptr;
  }
  return node;
}

// The result of withPackBytes can be ignored, because each way it can fail leaves `node` null.
CRefPack* CRefPack::newFromPack(unsigned key, IPack* source) {
  CRefPack* node = nullptr;
  withPackBytes(source, [&](const unsigned char* bytes, u32 size) {
    node = newFromBytes(key, bytes, size);
    return node != nullptr;
  });
  return node;
}

int CRefPack::createAsRecPack(IPack** out) { return handOut(newNode(0, kRecordType), out); }

int CRefPack::createAsListPack(IPack** out) { return handOut(newNode(0, kListType), out); }

// Takes the source's bytes in one block and leaves the items unparsed, whereas createCopy rebuilds
// the pack item by item.
int CRefPack::createFromPack(IPack* source, IPack** out) { return handOut(newFromPack(0, source), out); }

// Makes a deep copy using IPack calls alone, so the source may be of any implementation.
// `asRefPack` selects change-tracking or plain packs for the copy and for everything nested in it.
// `type` must be 'reco' or 'list' and match the source. On failure *out is untouched and the
// partial copy is released.
int CRefPack::createCopy(IPack* source, unsigned type, int asRefPack, IPack** out) {
  const bool record = type == kRecordType;
  unsigned sourceType = 0, count = 0;
  if (!isPackType(type) || comFailed(source->getType(&sourceType)) || sourceType != type ||
      comFailed(source->countItems(&count)))
    return 0;
  CInterfacePtr<IPack> copy;
  const int made = asRefPack ? (record ? createAsRecPack(&copy) : createAsListPack(&copy))
                             : !comFailed(record ? createRecPackInstance(&copy) : createListPackInstance(&copy));
  if (!made) return 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0, itemType = 0, size = 0;
    if (record ? comFailed(source->getIndKey(i, &key)) || comFailed(source->getItemInfo(key, &itemType, &size))
               : comFailed(source->getIndPtr(i, &itemType, nullptr, &size)))
      return 0;
    // Nested packs need their own branch, because reading one as an item gives its type and size
    // but not its bytes (see readItem).
    if (isPackType(itemType)) {
      CInterfacePtr<IPack> nested, nestedCopy;
      if (comFailed(record ? source->getPack(key, &nested) : source->getIndPack(i, &nested)) ||
          !createCopy(nested, itemType, asRefPack, &nestedCopy) ||
          comFailed(record ? copy->putPack(key, nestedCopy) : copy->appendPack(nestedCopy)))
        return 0;
      continue;
    }
    void* buffer = nullptr;
    // An empty item still gets a one-byte block, so there is a real pointer to pass along while
    // `size` stays 0.
    if (!ommNewPtr(size ? size : 1, &buffer)) return 0;
    auto* const bytes = static_cast<unsigned char*>(buffer);
    const int copied = record ? !comFailed(source->getItemPtr(key, &itemType, bytes, &size)) &&
                                    !comFailed(copy->putItemPtr(key, itemType, bytes, size))
                              : !comFailed(source->getIndPtr(i, &itemType, bytes, &size)) &&
                                    !comFailed(copy->appendPtr(itemType, bytes, size));
    // Freed before the result is tested, so a failed item does not leak its buffer.
    ommDisposePtr(buffer);
    if (!copied) return 0;
  }
  *out = copy.detach();
  return 1;
}

// ---- Children

int CRefPack::makeChildren() {
  // Children are made on first need. The packed form is kept beside them and no stamp is given to
  // them, so merely reading items does not make the cache look outdated. Value nodes, nodes that
  // already have children and nodes without bytes have nothing to do.
  if (!isContainer() || !m_children.isEmpty() || !m_packed || m_converting) return 1;
  const u32 type = firstWord(*m_packed);
  // A pack in the other byte order gets no further than this until swap() has turned it, as its
  // type word matches neither pack type.
  if (!isPackType(type)) return uerNoError(kMalformed);
  // While this is set, a nested call on the same node returns at once instead of adding a second
  // set of children.
  m_converting = 1;
  ommSetHdlLock(m_packed, 1);
  const bool record = type == kRecordType;
  const int made =
      upkEnumerateWith(record, *m_packed, ommGetHdlSize(m_packed),
                       [&](u32 keyOrIndex, u32 itemType, u32 size, const unsigned char* data, unsigned char*) -> int {
                         // For a list the callback delivers an index, which the next insertion
                         // could make wrong, so it is not kept as a key.
                         const u32 key = record ? keyOrIndex : kListEntryKey;
                         // A nested pack arrives whole, its type word included.
                         CRefPack* const child = isPackType(itemType) ? newFromBytes(key, data, size)
                                                                      : newItemNode(key, itemType, data, size);
                         if (!child) return 0;
                         // The child's reference passes to the vector only when add succeeds;
                         // otherwise it is still ours to release.
                         if (!m_children.add(child)) {
                           child->m_xIPack.Release();
                           return 0;
                         }
                         return 1;
                       });
  ommSetHdlLock(m_packed, 0);
  m_converting = 0;
  if (made) return 1;
  // A parse that fails halfway gives back the children it made. The node then holds its packed
  // form alone, never a partial set of items that a later rebuild would take for the whole.
  for (unsigned i = 0; i < m_children.size(); ++i) childAt(i)->m_xIPack.Release();
  m_children.clear();
  return 0;
}

// The pointer is borrowed, without a new reference. An index past the end gives null, which
// valueOf, readItem, readString and containerChild treat as a missing item.
CRefPack* CRefPack::childAt(unsigned index) const {
  CRefPack* child = nullptr;
  return m_children.get(index, &child) ? child : nullptr;
}

// Searches in order and stops at the first match. It does not make the children, so callers do
// that first; otherwise a record that is still only packed would look empty.
int CRefPack::findChild(unsigned key, unsigned* index) {
  for (unsigned i = 0; i < m_children.size(); ++i) {
    if (childAt(i)->m_key == key) {
      *index = i;
      return 1;
    }
  }
  return 0;
}

// Null covers both a key that is absent and items that could not be made. hasKey tells the two
// apart.
CRefPack* CRefPack::childWithKey(unsigned key) {
  unsigned index = 0;
  return makeChildren() && findChild(key, &index) ? childAt(index) : nullptr;
}

// Keeps getPack and getIndPack from handing out a value node as if it were a pack.
CRefPack* CRefPack::containerChild(CRefPack* child) { return child && child->isContainer() ? child : nullptr; }

// Takes over the caller's reference on success; on failure it stays with the caller, who releases
// it. No change is recorded here, that is left to markChanged.
int CRefPack::putChild(unsigned key, CRefPack* child) {
  child->m_key = key;
  unsigned index = 0;
  if (!findChild(key, &index)) return m_children.add(child);
  // A replacement keeps the index of the old item. The old child is released only once the new one
  // is in its slot, so a failed set loses nothing.
  CRefPack* const replaced = childAt(index);
  if (!m_children.set(index, child)) return 0;
  replaced->m_xIPack.Release();
  return 1;
}

// An index equal to the number of children appends. Ownership of `child` passes as in putChild.
int CRefPack::insertChild(unsigned index, CRefPack* child) {
  return index <= m_children.size() && m_children.add(index, child);
}

int CRefPack::removeChild(unsigned index) {
  CRefPack* removed = nullptr;
  if (!m_children.remove(index, &removed)) return 0;
  removed->m_xIPack.Release();
  return 1;
}

// Whether a change may be made: no pointer is out, the node is a container
// and its children are made.
#define REFPACK_PREPARE_CHANGE() \
  if (isLent() || !isContainer() || !makeChildren()) return 0

// The last step of a change. The packed form may be freed only because REFPACK_PREPARE_CHANGE has
// made the children first; until then it can be the only copy of the content. No stamp is needed,
// since a container without a packed form already counts as outdated for the nodes above it.
// Returns 1 so that a method can end with it.
int CRefPack::markChanged() {
  upkDispose(m_packed);
  m_packed = nullptr;
  m_lendCount = 0;
  m_changed = 1;
  return 1;
}

// The type comes apart from the data here, also for a nested pack, while the bytes given to
// newFromBytes begin with it.
CRefPack* CRefPack::newItemNode(unsigned key, unsigned type, const void* data, unsigned size) {
  CRefPack* const child = newNode(key, type);
  if (child && !(isPackType(type) ? upkNewFromPtr(type, data, size, &child->m_packed)
                                  : ummNewHdlFromPtr(data, size, &child->m_value))) {
    child->m_xIPack.Release();
    return nullptr;
  }
  return child;
}

// Every put of a plain value ends up here. The new item is complete before the tree is touched, so
// running out of memory leaves the old value in place. An item already stored under the key is
// replaced whatever its type.
int CRefPack::putValue(unsigned key, unsigned type, const void* data, unsigned size) {
  REFPACK_PREPARE_CHANGE();
  CRefPack* const child = newItemNode(key, type, data, size);
  if (!child) return 0;
  if (!putChild(key, child)) {
    child->m_xIPack.Release();
    return 0;
  }
  return markChanged();
}

int CRefPack::insertValue(unsigned index, unsigned type, const void* data, unsigned size) {
  REFPACK_PREPARE_CHANGE();
  // An index beyond the end is refused before a node is allocated for it.
  CRefPack* const child = index <= m_children.size() ? newItemNode(kListEntryKey, type, data, size) : nullptr;
  if (!child) return 0;
  if (!insertChild(index, child)) {
    child->m_xIPack.Release();
    return 0;
  }
  return markChanged();
}

// Looks only at children already made. That is enough: what exists merely as packed bytes is not
// yet a node and so cannot be the one searched for.
bool CRefPack::holdsBelow(const CRefPack* node) {
  for (unsigned i = 0; i < m_children.size(); ++i) {
    CRefPack* const child = childAt(i);
    CNodeLock guard(child->m_lock);
    if (child == node || child->holdsBelow(node)) return true;
  }
  return false;
}

// A CRefPack is shared, not copied: later changes made through the caller's pointer appear in this
// tree as well. `byKey` chooses between storing under `key` and inserting at `index`.
int CRefPack::linkPack(IPack* pack, unsigned key, bool byKey, unsigned index) {
  REFPACK_PREPARE_CHANGE();
  if (!byKey && index > m_children.size()) return 0;
  CRefPack* node = nodeOf(pack);
  // Storing a child back under its own key, as a writer that changed it in
  // place does, leaves the tree as it is.
  unsigned held = 0;
  if (node && byKey && findChild(key, &held) && childAt(held) == node) return 1;
  // A cycle would send bringUpToDate and changedSince into endless recursion. If B lies below A,
  // putting A into B is refused because A->holdsBelow(B) is true. A node that is already a child
  // here is refused too, so one parent never holds it twice.
  if (node) {
    // Linking a node into itself or below itself would make a cycle.
    if ((!byKey && !node->isContainer()) || node == this || m_children.contains(node) || node->holdsBelow(this))
      return 0;
    // This reference is for m_children. It matches the one newFromPack returns in the other
    // branch, so a single Release serves both when linking fails.
    node->m_xIPack.AddRef();
    CNodeLock guard(node->m_lock);
    node->m_key = key;
  } else {
    // A pack of another implementation is copied, so changes made to it afterwards do not reach
    // this tree.
    node = newFromPack(key, pack);
    if (!node) return 0;
  }
  if (!(byKey ? putChild(key, node) : insertChild(index, node))) {
    node->m_xIPack.Release();
    return 0;
  }
  return markChanged();
}

// ---- Reading children

int CRefPack::valueOf(CRefPack* child, unsigned type, unsigned minimumSize, const unsigned char** data) {
  // The type must match exactly, nothing is converted: getBool on a 'Long' item fails. Longer
  // values pass, and the caller reads just the first bytes. *data points into the child's handle,
  // so it must be used before the next change.
  if (!child || child->isContainer() || child->m_type != type || ommGetHdlSize(child->m_value) < minimumSize) return 0;
  *data = *child->m_value;
  return 1;
}

int CRefPack::readItem(CRefPack* child, unsigned* type, unsigned char* buffer, unsigned* size) {
  if (!child) return 0;
  CNodeLock guard(child->m_lock);
  if (!guard.locked()) return 0;
  if (child->isContainer()) {
    // A nested pack reports its type and body size; its bytes are not copied.
    if (!child->bringUpToDate() || ommGetHdlSize(child->m_packed) < 4) return 0;
    // The four bytes taken off are the type word, which the caller gets through `type`.
    if (size) *size = ommGetHdlSize(child->m_packed) - 4;
  } else {
    // *size is the room in the buffer on entry and the full item size on return. With a 10-byte
    // item and *size 4, four bytes are copied and *size becomes 10, so a caller can detect a short
    // buffer or ask for the size with a null one.
    const u32 full = ommGetHdlSize(child->m_value);
    if (buffer && size && *size && full) std::memcpy(buffer, *child->m_value, *size < full ? *size : full);
    if (size) *size = full;
  }
  if (type) *type = child->m_type;
  return 1;
}

int CRefPack::readString(CRefPack* child, CXString* text) {
  if (!child || child->isContainer() || (child->m_type != kUnicodeType && child->m_type != kTextType)) return 0;
  // The base library's reader decodes both item types as a plain pack does.
  unsigned char** scratch = nullptr;
  const int read = upkNewRec(&scratch) &&
                   upkRecPutPtr(scratch, kScratchKey, child->m_type, *child->m_value, ommGetHdlSize(child->m_value)) &&
                   upkRecGetCXString(scratch, kScratchKey, text);
  upkDispose(scratch);
  return read;
}

// ---- Packed form

void CRefPack::stampContent() { m_contentStamp = ++g_contentGeneration; }

// A value node is never stale: its m_value changes only together with empty(), which drops the
// packed form too.
bool CRefPack::isStale() { return isContainer() && (!m_packed || changedSince(m_contentStamp)); }

// Suppose this node was packed at stamp 5 and a grandchild, changed later, rebuilt its own bytes
// at stamp 7. The grandchild has a packed form again, so only 7 > 5 reveals that the bytes of 5
// lack its change. The same stamp is carried down through all levels.
bool CRefPack::changedSince(u64 stamp) {
  for (unsigned i = 0; i < m_children.size(); ++i) {
    CRefPack* const child = childAt(i);
    CNodeLock guard(child->m_lock);
    // A child whose bytes were made after `stamp` (it rebuilt itself, or was
    // given new content) is not in the cache of `stamp` either.
    if (child->m_contentStamp > stamp || (child->isContainer() && !child->m_packed) || child->changedSince(stamp))
      return true;
  }
  return false;
}

int CRefPack::bringUpToDate() {
  if (!isContainer()) {
    return m_packed || upkNewFromPtr(m_type, *m_value, ommGetHdlSize(m_value), &m_packed);
  }
  // A current cache is good even while lent, so getPtr may be called again before the first
  // pointer is released.
  if (!isStale()) return 1;
  // The bytes lent out by getPtr stay as they are until released.
  if (isLent() || !isPackType(m_type)) return 0;
  unsigned char** packed = nullptr;
  // The new form grows in a separate handle. If a child cannot be added, the node keeps its old
  // bytes and is still stale, so the next call tries again.
  if (!(m_type == kRecordType ? upkNewRec(&packed) : upkNewList(&packed))) return 0;
  for (unsigned i = 0; i < m_children.size(); ++i) {
    if (!addToPacked(packed, childAt(i))) {
      upkDispose(packed);
      return 0;
    }
  }
  upkDispose(m_packed);
  m_packed = packed;
  // Stamped last, because addToPacked may just have stamped the children. With children at 8 and 9
  // this node gets 10; a stamp taken before the loop would be lower than theirs and make the fresh
  // cache look outdated at once.
  stampContent();
  return 1;
}

// Only outdated branches are rebuilt; a nested pack with a current cache is added from its
// existing bytes. A stale child whose bytes are lent out cannot be rebuilt, and that fails the
// whole rebuild above it.
int CRefPack::addToPacked(unsigned char** packed, CRefPack* child) {
  CNodeLock guard(child->m_lock);
  if (!guard.locked()) return 0;
  const bool record = m_type == kRecordType;
  if (!child->isContainer()) {
    const u32 size = ommGetHdlSize(child->m_value);
    return record ? upkRecPutPtr(packed, child->m_key, child->m_type, *child->m_value, size)
                  : upkListAppendPtr(packed, child->m_type, *child->m_value, size);
  }
  if (!child->bringUpToDate()) return 0;
  const u32 size = ommGetHdlSize(child->m_packed);
  return record ? upkRecPutPackPtr(packed, child->m_key, *child->m_packed, size)
                : upkListAppendPackPtr(packed, *child->m_packed, size);
}

// A change sets the flag only on the node it is made on, so ancestors have to search downwards.
// Rebuilding a packed form does not clear the flag.
int CRefPack::changedBelow() {
  for (unsigned i = 0; i < m_children.size(); ++i) {
    CRefPack* const child = childAt(i);
    CNodeLock guard(child->m_lock);
    if (child->m_changed || child->changedBelow()) return 1;
  }
  return 0;
}

// Clears this node as well as those below it. A child shared with another tree is cleared for that
// tree too.
void CRefPack::clearChangedBelow() {
  m_changed = 0;
  for (unsigned i = 0; i < m_children.size(); ++i) {
    CRefPack* const child = childAt(i);
    CNodeLock guard(child->m_lock);
    child->clearChangedBelow();
  }
}

// ---- IPack: the pack as a whole

int CRefPack::initFromPtr(unsigned type, const unsigned char* data, unsigned size) {
  if (isLent()) return 0;
  unsigned char** bytes = nullptr;
  // The new bytes are made before the old content goes, so a failed allocation changes nothing and
  // `data` may even point into this node's own content.
  if (!(isPackType(type) ? upkNewFromPtr(type, data, size, &bytes) : ummNewHdlFromPtr(data, size, &bytes))) return 0;
  empty();
  m_type = type;
  (isPackType(type) ? m_packed : m_value) = bytes;
  // The node has valid bytes again and its changed flag is reset, so the stamp is the only sign to
  // its parents that their caches are out of date.
  stampContent();
  return 1;
}

int CRefPack::initRec() {
  m_type = kRecordType;
  return 1;
}

int CRefPack::initList() {
  m_type = kListType;
  return 1;
}

int CRefPack::getType(unsigned* type) {
  *type = m_type;
  return 1;
}

// Asking for the size may rebuild the packed form, so it can fail for the same reasons as
// bringUpToDate.
int CRefPack::getSize(unsigned* size) {
  if (!bringUpToDate()) return 0;
  *size = ommGetHdlSize(m_packed);
  return 1;
}

// Each success must be paired with a releasePtr, as changes to the node are refused while a
// pointer is out. The handle is locked at the first loan only and unlocked at the last return:
// after two getPtr calls it takes two releases.
int CRefPack::getPtr(const unsigned char** data) {
  if (!bringUpToDate()) return 0;
  if (m_lendCount++ == 0) ommSetHdlLock(m_packed, 1);
  *data = *m_packed;
  return 1;
}

int CRefPack::allocPtr(unsigned, unsigned char**) { return 0; }

// A release without a loan is ignored and still succeeds, so the count never falls below zero.
int CRefPack::releasePtr() {
  if (m_lendCount > 0 && --m_lendCount == 0 && m_packed) ommSetHdlLock(m_packed, 0);
  return 1;
}

int CRefPack::readFromBuffer(const unsigned char* data, unsigned size) {
  // There must be at least one byte after the four of the type word.
  if (isLent() || size <= 4) return 0;
  const u32 type = firstWord(data);
  // A record or list in either byte order is kept whole as the packed form;
  // any other block is a value of its first word's type.
  const bool pack = isPackType(type) || isPackType(byteSwapped(type));
  unsigned char** bytes = nullptr;
  // A pack keeps its type word as part of the packed form. For a value the word is cut off, since
  // m_type records it: a 12-byte 'Long' block leaves 8 bytes of value.
  if (!(pack ? ummNewHdlFromPtr(data, size, &bytes) : ummNewHdlFromPtr(data + 4, size - 4, &bytes))) return 0;
  empty();
  m_type = type;
  (pack ? m_packed : m_value) = bytes;
  stampContent();
  return 1;
}

// A null buffer or a *size of 0 just asks for the size. A short buffer is no failure: for a
// 100-byte pack and room for 40, the first 40 bytes are copied and *size becomes 100, which the
// caller has to compare.
int CRefPack::copyToBuffer(unsigned char* buffer, unsigned* size) {
  if (!bringUpToDate()) return 0;
  const u32 full = ommGetHdlSize(m_packed);
  if (buffer && *size) std::memcpy(buffer, *m_packed, *size < full ? *size : full);
  *size = full;
  return 1;
}

int CRefPack::copyToPackHdl(unsigned char*** handle) { return bringUpToDate() && ummNewHdlFromHdl(m_packed, handle); }

int CRefPack::swap(unsigned toExternal) {
  // upkSwap's flag runs the other way round: a non-zero toExternal is passed as 0.
  if (!bringUpToDate() || !upkSwap(m_packed, toExternal ? 0 : 1)) return 0;
  // Without children the packed form is the node's content, so its type
  // word, as it now reads, is the node's type.
  if (isContainer() && m_children.isEmpty()) m_type = firstWord(*m_packed);
  return 1;
}

int CRefPack::merge(IPack*, CStdSet<unsigned int>*) { return 0; }

int CRefPack::createCopy(IPack** copy) { return createCopy(&m_xIPack, m_type, 1, copy); }

int CRefPack::repair(int* changed) {
  REFPACK_PREPARE_CHANGE();
  if (changed) *changed = 0;
  return markChanged();
}

// Walks the packed bytes, not the children, so `data` in the callback points into them. The
// callback must not change this node, since a change frees the bytes being walked.
int CRefPack::enumerate(bool record, tPackEnumerateProc callback, void* context) {
  if (!bringUpToDate()) return 0;
  ommSetHdlLock(m_packed, 1);
  const int walked =
      upkEnumerateWith(record, *m_packed, ommGetHdlSize(m_packed),
                       [&](u32 keyOrIndex, u32 type, u32 size, const unsigned char* data, unsigned char* more) {
                         return int(callback(keyOrIndex, type, size, data, context, more));
                       });
  ommSetHdlLock(m_packed, 0);
  return walked;
}

int CRefPack::enumerateRec(tPackEnumerateProc callback, void* context) { return enumerate(true, callback, context); }

int CRefPack::enumerateList(tPackEnumerateProc callback, void* context) { return enumerate(false, callback, context); }

// ---- IPack: record items

int CRefPack::hasKey(unsigned key, int* has) {
  // A missing key is a success with *has at 0; failure means the items could not be made.
  if (!makeChildren()) return 0;
  unsigned index = 0;
  *has = findChild(key, &index);
  return 1;
}

int CRefPack::countItems(unsigned* count) {
  *count = 0;
  if (!m_children.isEmpty()) {
    *count = m_children.size();
    return 1;
  }
  // Counts from the packed form without making children. A value node and a node without content
  // succeed with 0.
  return !m_packed || !isContainer() || upkCountItems(m_packed, count);
}

int CRefPack::getIndKey(unsigned index, unsigned* key) {
  CRefPack* const child = makeChildren() ? childAt(index) : nullptr;
  if (!child) return 0;
  *key = child->m_key;
  return 1;
}

int CRefPack::getItemInfo(unsigned key, unsigned* type, unsigned* size) {
  return readItem(childWithKey(key), type, nullptr, size);
}

// Deleting a key that is not there succeeds, while deleteIndItem fails for an index out of range.
int CRefPack::deleteItem(unsigned key) {
  REFPACK_PREPARE_CHANGE();
  unsigned index = 0;
  if (findChild(key, &index) && !removeChild(index)) return 0;
  return markChanged();
}

int CRefPack::deleteIndItem(unsigned index) {
  REFPACK_PREPARE_CHANGE();
  return index < m_children.size() && removeChild(index) && markChanged();
}

int CRefPack::putBool(unsigned key, int value) {
  const u8 byte = u8(value);
  return putValue(key, "Bool"_4cc, &byte, 1);
}

int CRefPack::putLong(unsigned key, int value) { return putValue(key, "Long"_4cc, &value, 4); }

int CRefPack::putUInt64(unsigned key, const unsigned long long& value) { return putValue(key, "Lo64"_4cc, &value, 8); }

int CRefPack::putDouble(unsigned key, const double& value) { return putValue(key, "Dble"_4cc, &value, 8); }

// The text is stored as two-byte units without a terminator, so "abc" takes 6 bytes.
int CRefPack::putString(unsigned key, const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  return units && putValue(key, kUnicodeType, units, count * 2);
}

int CRefPack::putIsoString(unsigned key, uisString255* text) {
  if (!text) return 0;
  // Limits what is read from the caller's array: a count of 300 stores 256 units, or 512 bytes.
  const u32 count = text->count < 256 ? text->count : 256;
  return putValue(key, kUnicodeType, text->units, count * 2);
}

int CRefPack::putGUID(unsigned key, const _GUID& value) { return putValue(key, "gUid"_4cc, &value, 16); }

int CRefPack::putByteArray(unsigned key, unsigned char* bytes, unsigned count) {
  return putValue(key, "Byte"_4cc, bytes, count);
}

int CRefPack::putLongArray(unsigned key, int* values, unsigned count) {
  // Guards the multiplication: 1073741824 values would need 4294967296 bytes, which wraps to 0 in
  // an unsigned.
  return count <= UINT_MAX / 4 && putValue(key, "Long"_4cc, values, count * 4);
}

int CRefPack::putPack(unsigned key, IPack* nested) { return linkPack(nested, key, true, 0); }

int CRefPack::putItemPtr(unsigned key, unsigned type, const unsigned char* data, unsigned size) {
  return putValue(key, type, data, size);
}

int CRefPack::getBool(unsigned key, int* value) {
  const unsigned char* data = nullptr;
  if (!valueOf(childWithKey(key), "Bool"_4cc, 1, &data)) return 0;
  *value = data[0];
  return 1;
}

int CRefPack::getLong(unsigned key, int* value) {
  const unsigned char* data = nullptr;
  // memcpy returns its destination, which is not null, so the expression is 1 once the value is
  // copied. The other fixed-size getters rely on this too.
  return valueOf(childWithKey(key), "Long"_4cc, 4, &data) && std::memcpy(value, data, 4);
}

int CRefPack::getUInt64(unsigned key, unsigned long long* value) {
  const unsigned char* data = nullptr;
  return valueOf(childWithKey(key), "Lo64"_4cc, 8, &data) && std::memcpy(value, data, 8);
}

int CRefPack::getDouble(unsigned key, double* value) {
  const unsigned char* data = nullptr;
  return valueOf(childWithKey(key), "Dble"_4cc, 8, &data) && std::memcpy(value, data, 8);
}

int CRefPack::getString(unsigned key, CXString* text) { return readString(childWithKey(key), text); }

int CRefPack::getGUID(unsigned key, _GUID* value) {
  const unsigned char* data = nullptr;
  return valueOf(childWithKey(key), "gUid"_4cc, 16, &data) && std::memcpy(value, data, 16);
}

// The item's type is not checked, so any plain value can be read as bytes; only nested packs are
// refused.
int CRefPack::getByteArray(unsigned key, unsigned char* buffer, unsigned* size) {
  CRefPack* const child = childWithKey(key);
  return child && !child->isContainer() && readItem(child, nullptr, buffer, size);
}

int CRefPack::getLongArray(unsigned key, int* values, unsigned* count) {
  CRefPack* const child = childWithKey(key);
  if (!child || child->isContainer()) return 0;
  // Counts are in whole values, not bytes, and a remainder is ignored: a 10-byte item holds 2.
  // With 12 bytes stored and room for 2, eight bytes are copied and *count becomes 3.
  const u32 full = ommGetHdlSize(child->m_value) / 4;
  if (values && *count) std::memcpy(values, *child->m_value, size_t(*count < full ? *count : full) * 4);
  *count = full;
  return 1;
}

// Hands out the child itself with a reference for the caller, not a copy. A change made through it
// shows in this pack, whose cache then counts as stale.
int CRefPack::getPack(unsigned key, IPack** nested) {
  CRefPack* const child = containerChild(childWithKey(key));
  if (!child) return 0;
  child->m_xIPack.AddRef();
  *nested = &child->m_xIPack;
  return 1;
}

int CRefPack::getItemPtr(unsigned key, unsigned* type, unsigned char* buffer, unsigned* size) {
  return readItem(childWithKey(key), type, buffer, size);
}

// ---- IPack: list items

int CRefPack::insertPack(unsigned index, IPack* nested) { return linkPack(nested, kListEntryKey, false, index); }

int CRefPack::insertPtr(unsigned index, unsigned type, const unsigned char* data, unsigned size) {
  return insertValue(index, type, data, size);
}

// makeChildren has to come before size(): a list of three entries that is still only packed has no
// children yet, so the index would be 0 and the text would go in front. appendPtr and appendPack
// depend on the same order.
int CRefPack::appendString(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  return units && makeChildren() && insertValue(m_children.size(), kUnicodeType, units, count * 2);
}

int CRefPack::appendPtr(unsigned type, const unsigned char* data, unsigned size) {
  return makeChildren() && insertValue(m_children.size(), type, data, size);
}

int CRefPack::appendPack(IPack* nested) {
  return makeChildren() && linkPack(nested, kListEntryKey, false, m_children.size());
}

int CRefPack::appendIsoStringList(uisString255* const*, unsigned) { return 0; }

int CRefPack::getIndPtr(unsigned index, unsigned* type, unsigned char* buffer, unsigned* size) {
  return makeChildren() && readItem(childAt(index), type, buffer, size);
}

int CRefPack::getIndPack(unsigned index, IPack** nested) {
  CRefPack* const child = makeChildren() ? containerChild(childAt(index)) : nullptr;
  if (!child) return 0;
  child->m_xIPack.AddRef();
  *nested = &child->m_xIPack;
  return 1;
}

int CRefPack::getIndString(unsigned index, CXString* text) {
  return makeChildren() && readString(childAt(index), text);
}

// ---- IPack: text forms, written and read through a plain pack

int CRefPack::getAsXMLString(CXString* xml) {
  CInterfacePtr<IPack> plain;
  // The plain pack works on a copy of the bytes, brought up to date first so that changes in
  // children are part of the text.
  return bringUpToDate() && newPlainPack(m_packed, &plain) && !comFailed(plain->getAsXMLString(xml));
}

int CRefPack::loadFromXMLString(const CXString& xml) {
  if (isLent()) return 0;
  CInterfacePtr<IPack> plain;
  unsigned char** read = nullptr;
  if (comFailed(createPackInstance(&plain)) || comFailed(plain->loadFromXMLString(xml)) ||
      comFailed(plain->copyToPackHdl(&read)))
    return 0;
  upkDispose(m_packed);
  m_packed = read;
  stampContent();
  return 1;
}

int CRefPack::saveToDOMNode(IDOMDocument* document, IDOMNode** node) {
  CInterfacePtr<IPack> plain;
  return bringUpToDate() && newPlainPack(m_packed, &plain) && !comFailed(plain->saveToDOMNode(document, node));
}

int CRefPack::loadFromDOMNode(IDOMNode*) { return 0; }

int CRefPack::getAsBlobString(char*, unsigned) { return 0; }

int CRefPack::readFromBlobString(const char*) { return 0; }

int CRefPack::getBlobStringLength(unsigned*) { return 0; }

// ---- IRefPack

int CRefPack::getChangedState(int* changed) {
  *changed = m_changed || changedBelow();
  return 1;
}

// The two directions differ in reach: 0 clears this node and everything below it, any other value
// marks this node alone.
int CRefPack::setChangedState(int state) {
  if (state == 0) {
    clearChangedBelow();
    return 1;
  }
  // Marking keeps the packed form: the content is unchanged, and a pointer
  // lent out of it stays valid.
  if (!makeChildren()) return 0;
  m_changed = 1;
  return 1;
}

// Neither locks nor adds a reference, as it only passes on the object's address. The caller's own
// reference has to keep the node alive.
tResultCode CRefPack::XIRefPack::getObjectPtr(CRefPack** node) {
  ORVAN_METHOD_PROLOGUE(CRefPack, IRefPack);
  *node = pThis;
  return kcomSuccess;
}

tResultCode CRefPack::XIRefPack::getType(unsigned* type) {
  ORVAN_METHOD_PROLOGUE(CRefPack, IRefPack);
  REFPACK_LOCKED(pThis->getType(type));
}

tResultCode CRefPack::XIRefPack::getChangedState(int* changed) {
  ORVAN_METHOD_PROLOGUE(CRefPack, IRefPack);
  REFPACK_LOCKED(pThis->getChangedState(changed));
}

tResultCode CRefPack::XIRefPack::setChangedState(int state) {
  ORVAN_METHOD_PROLOGUE(CRefPack, IRefPack);
  REFPACK_LOCKED(pThis->setChangedState(state));
}

// ---- IPackSDK: the operations whose sizes, values, texts or packs differ

#define REFPACK_SDK_PROLOGUE() ORVAN_METHOD_PROLOGUE(CRefPack, IPackSDK)

tResultCode CRefPack::XIPackSDK::initFromPtr(unsigned type, const unsigned char* data, int size) {
  REFPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  // The size is converted inside the && chain, so a negative one fails before the node is touched.
  REFPACK_LOCKED(fromSigned(size, &unsignedSize) && pThis->initFromPtr(type, data, unsignedSize));
}

tResultCode CRefPack::XIPackSDK::readFromBuffer(const unsigned char* data, int size) {
  REFPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  REFPACK_LOCKED(fromSigned(size, &unsignedSize) && pThis->readFromBuffer(data, unsignedSize));
}

tResultCode CRefPack::XIPackSDK::getSize(int* size) {
  REFPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  REFPACK_LOCKED(pThis->getSize(&unsignedSize) && toSigned(unsignedSize, size));
}

tResultCode CRefPack::XIPackSDK::allocPtr(int, unsigned char**) { return kcomFailure; }

tResultCode CRefPack::XIPackSDK::copyToBuffer(unsigned char* buffer, int* size) {
  REFPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  // *size is converted both ways because it carries the room in the buffer in and the full size
  // out.
  REFPACK_LOCKED(fromSigned(*size, &unsignedSize) && pThis->copyToBuffer(buffer, &unsignedSize) &&
                 toSigned(unsignedSize, size));
}

tResultCode CRefPack::XIPackSDK::putDouble(unsigned key, double value) {
  REFPACK_SDK_PROLOGUE();
  REFPACK_LOCKED(pThis->putDouble(key, value));
}

tResultCode CRefPack::XIPackSDK::putString(unsigned key, unsigned short* text) {
  REFPACK_SDK_PROLOGUE();
  // A null text is refused before a CXString is built from it.
  REFPACK_LOCKED(text && pThis->putString(key, CXString(text)));
}

tResultCode CRefPack::XIPackSDK::putGUID(unsigned key, _GUID value) {
  REFPACK_SDK_PROLOGUE();
  REFPACK_LOCKED(pThis->putGUID(key, value));
}

tResultCode CRefPack::XIPackSDK::putUInt64(unsigned key, unsigned long long value) {
  REFPACK_SDK_PROLOGUE();
  REFPACK_LOCKED(pThis->putUInt64(key, value));
}

tResultCode CRefPack::XIPackSDK::putPack(unsigned key, IPackSDK* nested) {
  REFPACK_SDK_PROLOGUE();
  // Declared ahead of the guard that the macro creates, so the reference is dropped only after the
  // node's lock is released.
  CInterfacePtr<IPack> pack = packOf(nested);
  REFPACK_LOCKED(pack && pThis->putPack(key, pack));
}

tResultCode CRefPack::XIPackSDK::getString(unsigned key, unsigned short** text) {
  REFPACK_SDK_PROLOGUE();
  CXString read;
  CNodeLock guard(pThis->m_lock);
  if (!guard.locked() || !pThis->getString(key, &read)) return kcomFailure;
  // The caller receives a newly made terminated copy, as `read` ends with this call.
  // uStringNewCopy reports success as 0, hence the comparison.
  return comResultOf(uStringNewCopy(read.getUCharPtrReadOnlyTerminated(), text) == 0);
}

tResultCode CRefPack::XIPackSDK::getPack(unsigned key, IPackSDK** nested) {
  REFPACK_SDK_PROLOGUE();
  // The lambda runs inside the macro's return expression, so the lookup and the AddRef happen
  // while the lock is held.
  REFPACK_LOCKED(handOutAsSDK(nested, [&](IPack** pack) { return pThis->getPack(key, pack); }));
}

tResultCode CRefPack::XIPackSDK::insertPack(unsigned index, IPackSDK* nested) {
  REFPACK_SDK_PROLOGUE();
  CInterfacePtr<IPack> pack = packOf(nested);
  REFPACK_LOCKED(pack && pThis->insertPack(index, pack));
}

tResultCode CRefPack::XIPackSDK::appendPack(IPackSDK* nested) {
  REFPACK_SDK_PROLOGUE();
  CInterfacePtr<IPack> pack = packOf(nested);
  REFPACK_LOCKED(pack && pThis->appendPack(pack));
}

tResultCode CRefPack::XIPackSDK::getIndPack(unsigned index, IPackSDK** nested) {
  REFPACK_SDK_PROLOGUE();
  REFPACK_LOCKED(handOutAsSDK(nested, [&](IPack** pack) { return pThis->getIndPack(index, pack); }));
}

tResultCode CRefPack::XIPackSDK::createCopy(IPackSDK** copy) {
  REFPACK_SDK_PROLOGUE();
  REFPACK_LOCKED(handOutAsSDK(copy, [&](IPack** pack) { return pThis->createCopy(pack); }));
}

tResultCode CRefPack::XIPackSDK::getAsBlobString(char*, int) { return kcomFailure; }

tResultCode CRefPack::XIPackSDK::getBlobStringLength(int*) { return kcomFailure; }
