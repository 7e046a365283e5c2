// A pack that claims to be change-tracking: it answers the change-tracking
// pack's interface ID (counting the questions) and forwards every IPack
// operation to a plain pack, whose sub-packs are plain.

#ifndef VELMORA_CLASSES_TESTS_TRACKING_PACK_DOUBLE_H
#define VELMORA_CLASSES_TESTS_TRACKING_PACK_DOUBLE_H

#include "CInterfacePtr.h"
#include "IPack.h"
#include "IRefPack.h"


// Stands in front of a plain pack so that a test can see whether code asks for change tracking
// while all data work still reaches the plain pack. QueryInterface answers from the double itself
// and keeps the count; the pack operations pass their arguments and result codes through
// untouched. The double holds no pack data, so a change made through it shows at once to anyone
// else holding the inner pack, and the other way round. Its lifetime runs on its own reference
// count, apart from the inner pack's.
class CTrackingPackDouble final : public IPack {
 public:
  // Holds `inner` with a reference of its own; the new double holds one
  // reference for its creator.
  explicit CTrackingPackDouble(IPack* inner) : m_inner(inner) {}

  // The class derives from IPack alone, so the same `this` is handed out for each of the three
  // IDs, with a reference the caller must release. Any other ID is refused with a null pointer,
  // even one the inner pack would answer, since the inner pack is not asked.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // Counted before the answer is chosen, and for this ID only: a question for IPack or IUnknown
    // leaves the counter as it was.
    if (iid == IID_IRefPack) ++trackingQuestions;
    if (iid != IID_IRefPack && iid != IID_IPack && iid != IID_IUnknown) {
      *out = nullptr;
      return kcomNoInterface;
    }
    // The reference is taken for the caller, as COM asks of a successful query; without it the
    // caller's Release would use up the creator's.
    AddRef();
    *out = this;
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  // Reports the references left and ends the double at 0. The number is copied first because the
  // member is gone once the object is deleted.
  u32 Release() override {
    const u32 left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  // The three init calls work on the inner pack in place, so its other holders see the new
  // contents too; the double does not switch to a new pack.
  tResultCode initFromPtr(unsigned type, const unsigned char* data, unsigned size) override {
    return m_inner->initFromPtr(type, data, size);
  }
  tResultCode initRec() override { return m_inner->initRec(); }
  tResultCode initList() override { return m_inner->initList(); }
  tResultCode getType(unsigned* type) override { return m_inner->getType(type); }
  tResultCode getSize(unsigned* size) override { return m_inner->getSize(size); }
  // The pointer comes from the inner pack, so the matching releasePtr has to reach that same pack;
  // forwarding both keeps the pair together.
  tResultCode getPtr(const unsigned char** data) override { return m_inner->getPtr(data); }
  tResultCode allocPtr(unsigned size, unsigned char** data) override { return m_inner->allocPtr(size, data); }
  tResultCode releasePtr() override { return m_inner->releasePtr(); }
  tResultCode readFromBuffer(const unsigned char* data, unsigned size) override {
    return m_inner->readFromBuffer(data, size);
  }
  tResultCode copyToBuffer(unsigned char* buffer, unsigned* size) override {
    return m_inner->copyToBuffer(buffer, size);
  }
  tResultCode copyToPackHdl(unsigned char*** handle) override { return m_inner->copyToPackHdl(handle); }
  tResultCode swap(unsigned toExternal) override { return m_inner->swap(toExternal); }
  // `source` is handed on as it is: when it is a double itself, the inner pack may put its
  // questions to that one, and they count there, not here.
  tResultCode merge(IPack* source, CStdSet<unsigned int>* keys) override { return m_inner->merge(source, keys); }
  // The copy is made by the inner pack, so what comes back is that pack's copy and not another
  // double. Questions put to it are not counted here.
  tResultCode createCopy(IPack** copy) override { return m_inner->createCopy(copy); }
  tResultCode repair(int* changed) override { return m_inner->repair(changed); }
  tResultCode enumerateRec(tPackEnumerateProc callback, void* context) override {
    return m_inner->enumerateRec(callback, context);
  }
  tResultCode enumerateList(tPackEnumerateProc callback, void* context) override {
    return m_inner->enumerateList(callback, context);
  }
  tResultCode hasKey(unsigned key, int* has) override { return m_inner->hasKey(key, has); }
  tResultCode countItems(unsigned* count) override { return m_inner->countItems(count); }
  tResultCode getIndKey(unsigned index, unsigned* key) override { return m_inner->getIndKey(index, key); }
  tResultCode getItemInfo(unsigned key, unsigned* type, unsigned* size) override {
    return m_inner->getItemInfo(key, type, size);
  }
  tResultCode deleteItem(unsigned key) override { return m_inner->deleteItem(key); }
  tResultCode deleteIndItem(unsigned index) override { return m_inner->deleteIndItem(index); }
  tResultCode putBool(unsigned key, int value) override { return m_inner->putBool(key, value); }
  tResultCode putLong(unsigned key, int value) override { return m_inner->putLong(key, value); }
  tResultCode putUInt64(unsigned key, const unsigned long long& value) override {
    return m_inner->putUInt64(key, value);
  }
  tResultCode putDouble(unsigned key, const double& value) override { return m_inner->putDouble(key, value); }
  tResultCode putString(unsigned key, const CXString& text) override { return m_inner->putString(key, text); }
  tResultCode putIsoString(unsigned key, uisString255* text) override { return m_inner->putIsoString(key, text); }
  tResultCode putGUID(unsigned key, const _GUID& value) override { return m_inner->putGUID(key, value); }
  tResultCode putByteArray(unsigned key, unsigned char* bytes, unsigned count) override {
    return m_inner->putByteArray(key, bytes, count);
  }
  tResultCode putLongArray(unsigned key, int* values, unsigned count) override {
    return m_inner->putLongArray(key, values, count);
  }
  // A nested double is not unwrapped: the inner pack receives the very pointer the caller gave.
  tResultCode putPack(unsigned key, IPack* nested) override { return m_inner->putPack(key, nested); }
  tResultCode putItemPtr(unsigned key, unsigned type, const unsigned char* data, unsigned size) override {
    return m_inner->putItemPtr(key, type, data, size);
  }
  tResultCode getBool(unsigned key, int* value) override { return m_inner->getBool(key, value); }
  tResultCode getLong(unsigned key, int* value) override { return m_inner->getLong(key, value); }
  tResultCode getUInt64(unsigned key, unsigned long long* value) override { return m_inner->getUInt64(key, value); }
  tResultCode getDouble(unsigned key, double* value) override { return m_inner->getDouble(key, value); }
  tResultCode getString(unsigned key, CXString* text) override { return m_inner->getString(key, text); }
  tResultCode getGUID(unsigned key, _GUID* value) override { return m_inner->getGUID(key, value); }
  tResultCode getByteArray(unsigned key, unsigned char* buffer, unsigned* size) override {
    return m_inner->getByteArray(key, buffer, size);
  }
  tResultCode getLongArray(unsigned key, int* values, unsigned* count) override {
    return m_inner->getLongArray(key, values, count);
  }
  // Sub-packs come straight from the inner pack and are not wrapped, here and in getIndPack, so a
  // question for tracking put to a sub-pack leaves this counter alone.
  tResultCode getPack(unsigned key, IPack** nested) override { return m_inner->getPack(key, nested); }
  tResultCode getItemPtr(unsigned key, unsigned* type, unsigned char* buffer, unsigned* size) override {
    return m_inner->getItemPtr(key, type, buffer, size);
  }
  tResultCode insertPack(unsigned index, IPack* nested) override { return m_inner->insertPack(index, nested); }
  tResultCode insertPtr(unsigned index, unsigned type, const unsigned char* data, unsigned size) override {
    return m_inner->insertPtr(index, type, data, size);
  }
  tResultCode appendString(const CXString& text) override { return m_inner->appendString(text); }
  tResultCode appendPtr(unsigned type, const unsigned char* data, unsigned size) override {
    return m_inner->appendPtr(type, data, size);
  }
  tResultCode appendPack(IPack* nested) override { return m_inner->appendPack(nested); }
  tResultCode appendIsoStringList(uisString255* const* strings, unsigned count) override {
    return m_inner->appendIsoStringList(strings, count);
  }
  tResultCode getIndPtr(unsigned index, unsigned* type, unsigned char* buffer, unsigned* size) override {
    return m_inner->getIndPtr(index, type, buffer, size);
  }
  tResultCode getIndPack(unsigned index, IPack** nested) override { return m_inner->getIndPack(index, nested); }
  tResultCode getIndString(unsigned index, CXString* text) override { return m_inner->getIndString(index, text); }
  tResultCode getAsXMLString(CXString* xml) override { return m_inner->getAsXMLString(xml); }
  tResultCode loadFromXMLString(const CXString& xml) override { return m_inner->loadFromXMLString(xml); }
  tResultCode saveToDOMNode(IDOMDocument* document, IDOMNode** node) override {
    return m_inner->saveToDOMNode(document, node);
  }
  tResultCode loadFromDOMNode(IDOMNode* node) override { return m_inner->loadFromDOMNode(node); }
  tResultCode getAsBlobString(char* buffer, unsigned capacity) override {
    return m_inner->getAsBlobString(buffer, capacity);
  }
  tResultCode readFromBlobString(const char* text) override { return m_inner->readFromBlobString(text); }
  tResultCode getBlobStringLength(unsigned* length) override { return m_inner->getBlobStringLength(length); }

  // Read directly by tests. The class never sets it back, so a test that measures one step
  // compares the values before and after it. Two queries for IID_IRefPack and one for IID_IPack
  // leave it at 2.
  unsigned trackingQuestions = 0;

 private:
  // Private, so a double can only be made with new and ended through Release; one on the stack
  // would not compile.
  ~CTrackingPackDouble() = default;

  // Let go when the double is deleted, so the inner pack outlives every call made through a double
  // that is still referenced.
  CInterfacePtr<IPack> m_inner;
  // Starts at 1 for the creator, who owes one Release even when no one else ever took a reference.
  u32 m_references = 1;
};

#endif  // VELMORA_CLASSES_TESTS_TRACKING_PACK_DOUBLE_H
