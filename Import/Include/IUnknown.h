// The root interface of every component object, the class factory interface,
// and the result codes that interface operations return.
//
// The component model is wholly in-process: objects are created by class ID
// through the component registry, reached through interfaces identified by
// interface IDs, and live as long as references to them are held. Every
// interface derives from IUnknown and keeps its three operations in the first
// three slots of its virtual table, so the slot order of every interface is
// part of its contract and never changes.
//
// Result codes are signed 32-bit values: 0 is success, values with the top
// bit set are failures. An interface pointer handed out through an
// out-parameter carries one reference that the receiver releases.

#ifndef I_UNKNOWN_H
#define I_UNKNOWN_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

typedef int32 tResultCode;

constexpr tResultCode kcomSuccess = 0;
constexpr tResultCode kcomNotImplemented = tResultCode(0x80000001u);     // the operation is not provided
constexpr tResultCode kcomIndexOutOfRange = tResultCode(0x80000003u);    // no such index, or no such entry
constexpr tResultCode kcomNoInterface = tResultCode(0x80000004u);        // the object lacks the interface
constexpr tResultCode kcomFailure = tResultCode(0x80000008u);            // the operation failed
constexpr tResultCode kcomClassNotAvailable = tResultCode(0x8000000au);  // no such class, or no factory for it

constexpr bool comFailed(tResultCode result) { return result < 0; }
// The result code of an operation whose body returns a success flag.
constexpr tResultCode comResultOf(int flag) { return flag ? kcomSuccess : kcomFailure; }

// {00000000-0000-0000-C000-000000000046}
inline constexpr _GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000001-0000-0000-C000-0000C0000046}: the last group reads 0000C0000046;
// every deliverable uses this same value.
inline constexpr _GUID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  // Stores the interface `iid` of the object with one reference added in
  // *out and returns 0; kcomNoInterface and null when the object lacks it.
  virtual tResultCode QueryInterface(const _GUID& iid, void** out) = 0;
  // Each returns the new reference count. The release that reaches 0
  // destroys the object.
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;

 protected:
  // Objects are destroyed by their last Release, never through an interface.
  ~IUnknown() = default;
};

// The per-class factory that a module hands out for each class it serves.
class IClassFactory : public IUnknown {
 public:
  // Creates one object and answers its interface `iid` in *out. There is no
  // aggregation: `outer` is ignored.
  virtual tResultCode CreateInstance(IUnknown* outer, const _GUID& iid, void** out) = 0;
  virtual tResultCode LockServer(int lock) = 0;

 protected:
  ~IClassFactory() = default;
};

#endif  // I_UNKNOWN_H
