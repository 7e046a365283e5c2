// CRefPack: the change-tracking pack, a pack that lives as a tree of pack
// objects instead of one byte buffer. Each node answers IPack, IPackSDK and
// IRefPack: parts of a large tree can be handed out (getPack, getIndPack
// give the child node itself), changed in place and shared by reference (a
// change-tracking pack given to putPack, insertPack or appendPack is linked,
// not copied), and the owner asks afterwards whether anything below a node
// has changed (IRefPack::getChangedState).
//
// A node made from bytes (createFromPack, readFromBuffer, nested packs of
// those bytes) keeps them as its packed form and makes its children only
// when one of its items is first reached. A change frees the packed form of
// the node it is made on; every operation that hands out or uses the bytes
// first rebuilds the packed forms that are missing below it.
//
// Every IPack, IPackSDK and IRefPack operation returns 0 or kcomFailure.
// Not supported: allocPtr, merge, appendIsoStringList, loadFromDOMNode and
// the blob-string operations. Changing operations fail without effect while
// a pointer handed out by getPtr is not released.
//
// Locks: every operation holds the node's recursive lock; operations that
// descend take the locks of the nodes below in turn, from a node towards its
// descendants.

#ifndef REF_PACK_H
#define REF_PACK_H

#include "CCthRecursiveLock.h"
#include "COrvanTarget.h"
#include "CStdVector.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IRefPack.h"
#include "PackOperationLists.h"

class CRefPack : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new empty record (createAsRecPack) or list node, with one reference.
  // Out of memory: error 1000, failure.
  static int createAsRecPack(IPack** out);
  static int createAsListPack(IPack** out);
  // A new node holding a copy of the source's bytes (any pack object), its
  // children made when first reached, its changed state clear.
  static int createFromPack(IPack* source, IPack** out);
  // A deep copy, item by item, of a source of `type` ('reco' or 'list')
  // into a new change-tracking node (`asRefPack` non-zero) or into a plain
  // pack of the components factory; the copy is marked changed.
  static int createCopy(IPack* source, unsigned type, int asRefPack, IPack** out);

  // The IPack operations, each a success flag (the part's forwarders hold
  // the node lock).
#define REFPACK_DECLARE_METHOD(name, parameters, arguments) int name parameters;
  PACK_OPERATIONS(REFPACK_DECLARE_METHOD)
  PACK_TEXT_FORM_OPERATIONS(REFPACK_DECLARE_METHOD)
#undef REFPACK_DECLARE_METHOD
  int getChangedState(int* changed);
  int setChangedState(int state);

  ORVAN_BEGIN_INTERFACE_PART(IPack, IPack)
#define REFPACK_DECLARE_OPERATION(name, parameters, ...) tResultCode name parameters override;
  PACK_OPERATIONS(REFPACK_DECLARE_OPERATION)
  PACK_TEXT_FORM_OPERATIONS(REFPACK_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IPack)

  ORVAN_BEGIN_INTERFACE_PART(IPackSDK, IPackSDK)
  PACK_SDK_SAME_OPERATIONS(REFPACK_DECLARE_OPERATION)
  PACK_SDK_CONVERTED_OPERATIONS(REFPACK_DECLARE_OPERATION)
#undef REFPACK_DECLARE_OPERATION
  ORVAN_END_INTERFACE_PART(IPackSDK)

  ORVAN_BEGIN_INTERFACE_PART(IRefPack, IRefPack)
  tResultCode getObjectPtr(CRefPack** node) override;
  tResultCode getType(unsigned* type) override;
  tResultCode getChangedState(int* changed) override;
  tResultCode setChangedState(int state) override;
  ORVAN_END_INTERFACE_PART(IRefPack)

 protected:
  void OnFinalRelease() override;

 private:
  explicit CRefPack(unsigned key);
  ~CRefPack() override;

  // Construction and content.
  static CRefPack* newNode(unsigned key, unsigned type);
  static int handOut(CRefPack* node, IPack** out);
  // The node behind a change-tracking pack object, or null.
  static CRefPack* nodeOf(IPack* pack);
  // A new container node of `key` holding a copy of the pack at `bytes`
  // (its type word included) as its packed form.
  static CRefPack* newFromBytes(unsigned key, const unsigned char* bytes, unsigned size);
  // A new node of `key` holding a copy of `source`'s bytes.
  static CRefPack* newFromPack(unsigned key, IPack* source);
  // A new child for an item of `type`: a container for a nested pack (of
  // that body), otherwise a value node.
  static CRefPack* newItemNode(unsigned key, unsigned type, const void* data, unsigned size);
  void empty();
  bool isContainer() const { return m_value == nullptr; }
  bool isLent() const { return m_lendCount > 0; }

  // Children.
  int makeChildren();
  int findChild(unsigned key, unsigned* index);
  CRefPack* childAt(unsigned index) const;
  CRefPack* childWithKey(unsigned key);
  CRefPack* containerChild(CRefPack* child);
  int putChild(unsigned key, CRefPack* child);
  int insertChild(unsigned index, CRefPack* child);
  int removeChild(unsigned index);
  int putValue(unsigned key, unsigned type, const void* data, unsigned size);
  int insertValue(unsigned index, unsigned type, const void* data, unsigned size);
  int linkPack(IPack* pack, unsigned key, bool byKey, unsigned index);
  bool holdsBelow(const CRefPack* node);
  int markChanged();

  // Reading children.
  int valueOf(CRefPack* child, unsigned type, unsigned minimumSize, const unsigned char** data);
  int readItem(CRefPack* child, unsigned* type, unsigned char* buffer, unsigned* size);
  int readString(CRefPack* child, CXString* text);

  // Packed form.
  bool isStale();
  int bringUpToDate();
  int addToPacked(unsigned char** packed, CRefPack* child);
  int enumerate(bool record, tPackEnumerateProc callback, void* context);
  int changedBelow();
  void clearChangedBelow();

  unsigned m_type;                       // 'reco', 'list', 'PACK' or a value's item type
  unsigned m_key;                        // key in the parent record; 'LPEy' in a list
  int m_lendCount = 0;                   // pointers of getPtr not yet released
  CStdVector<CRefPack*> m_children;      // each holds one reference
  unsigned char** m_value = nullptr;     // a value node's bytes
  unsigned char** m_packed = nullptr;    // pack bytes, or a cache of the children's
  CCthRecursiveLock m_lock;
  int m_changed = 0;
  int m_converting = 0;
};

#endif  // REF_PACK_H
