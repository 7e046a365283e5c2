// CPack: the pack object, the component form of a pack (IPack.h). It owns
// one pack handle (upkPack.h), or none while it is empty, and applies the
// base library's pack functions to it; what it decides itself is which kind
// of pack an operation creates on an empty object, what an operation does
// on an empty object, how its contents are lent out and how arrays are
// converted. The rules are written with IPack's operations.
//
// readFromBuffer takes only bytes that are a whole pack (upkDetect, else
// error 1003). Contents that arrive otherwise as bytes (allocPtr,
// initFromPtr) are not checked when they arrive: every later operation
// checks what it reads (error 1003) and never reads outside the contents.
//
// No lock: one thread uses a pack at a time; only the reference count is
// atomic.

#ifndef CPACK_H
#define CPACK_H

#include "COrvanObjectFactory.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "PackOperationLists.h"

class CPack : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPack)
 public:
  CPack();
  ~CPack() override;

#define CPACK_DECLARE_METHOD(name, parameters, arguments) int name parameters;
  PACK_OPERATIONS(CPACK_DECLARE_METHOD)
  PACK_TEXT_FORM_OPERATIONS(CPACK_DECLARE_METHOD)
#undef CPACK_DECLARE_METHOD

  // A new pack object without contents, with one reference, in *out; error
  // `creationError` (and *out untouched) when it cannot be made.
  static int newEmpty(IPack** out, int creationError) { return handOut(nullptr, out, creationError); }

  ORVAN_BEGIN_INTERFACE_PART(IPack, IPack)
#define CPACK_DECLARE_OPERATION(name, parameters, ...) tResultCode name parameters override;
  PACK_OPERATIONS(CPACK_DECLARE_OPERATION)
  PACK_TEXT_FORM_OPERATIONS(CPACK_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IPack)

  ORVAN_BEGIN_INTERFACE_PART(IPackSDK, IPackSDK)
  PACK_SDK_SAME_OPERATIONS(CPACK_DECLARE_OPERATION)
  PACK_SDK_CONVERTED_OPERATIONS(CPACK_DECLARE_OPERATION)
#undef CPACK_DECLARE_OPERATION
  ORVAN_END_INTERFACE_PART(IPackSDK)

 private:
  // Replaces the contents by the pack that `make` creates (a function of
  // the form of upkNewRec); the old contents stay when it fails.
  template <class Make>
  int replaceContents(Make make);
  // Creates contents with `make` when the pack is empty.
  template <class Make>
  int ensureContents(Make make);
  // 1 when the pack has contents, else 0 after error 1003.
  int requireContents() const;
  // enumerateRec (`record`) or enumerateList.
  int enumerate(bool record, tPackEnumerateProc callback, void* context);
  // Hands out a new pack object holding `contents` (taken over, and freed
  // when no object can be made: error `creationError`).
  static int handOut(unsigned char** contents, IPack** out, int creationError);
  // Makes `made` (a handle, taken over) the contents in place of the old.
  void adoptContents(unsigned char** made);

  unsigned char** m_contents = nullptr;  // null while empty
  u32 m_lendCount = 0;                   // pointers lent by getPtr and allocPtr
};

#endif  // CPACK_H
