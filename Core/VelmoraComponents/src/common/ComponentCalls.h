// What the components of this bundle share when they call other components:
// result codes read as success flags, interfaces asked for, new component
// objects bound to the engine object they wrap, and the nested interface
// parts that forward to the outer object's operation of the same name.

#ifndef COMPONENT_CALLS_H
#define COMPONENT_CALLS_H

#include <new>

#include "COrvanTarget.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

inline int succeeded(tResultCode result) { return comFailed(result) ? 0 : 1; }

// `object`'s interface `iid` into *out; 0 for a null object or one that does
// not answer it (no error is raised: each caller decides what that means).
template <class Interface>
int interfaceOf(IUnknown* object, const _GUID& iid, Interface** out) {
  return object && succeeded(object->QueryInterface(iid, reinterpret_cast<void**>(out))) && *out;
}

// A new `Object` made with `arguments`, bound to `engineObject`
// (Object::setSingleObject) and handed out as `iid` with one reference:
// error 1000 when it cannot be allocated. The creation reference is given up
// in every case, so a failed object is gone.
template <class Object, class Interface, class... Arguments>
int newBoundObject(IUnknown* engineObject, const _GUID& iid, Interface** out, Arguments... arguments) {
  Object* const object = new (std::nothrow) Object(arguments...);
  if (!object) return uerNoError(kgdbErrOutOfMemory);
  const int bound = object->setSingleObject(engineObject) &&
                    succeeded(object->ExternalQueryInterface(iid, reinterpret_cast<void**>(out)));
  object->ExternalRelease();
  return bound;
}

// The operation `name` of the nested part `Part` of `Class`, forwarded to the
// outer object's operation of that name, whose success flag becomes 0 or
// 0x80000008.
#define GDB_FORWARD_PART(Class, Part, name, parameters, arguments) \
  tResultCode Class::X##Part::name parameters {                    \
    ORVAN_METHOD_PROLOGUE(Class, Part);                            \
    return comResultOf(pThis->name arguments);                     \
  }

// The listener operation `name` of the nested part `Part` of `Class`, which
// tells the listeners of the outer object's channel `channel` the same event
// (the channel's operation `notify`) with the outer object as the source and
// the other `arguments` as received, and always reports success to the
// caller. The incoming source is dropped.
#define GDB_RELAY_PART(Class, Part, channel, name, notify, parameters, arguments) \
  tResultCode Class::X##Part::name parameters {                                   \
    ORVAN_METHOD_PROLOGUE(Class, Part);                                           \
    pThis->channel.notify GDB_WITH_OWNER arguments;                               \
    return kcomSuccess;                                                           \
  }
#define GDB_WITH_OWNER(...) (pThis __VA_OPT__(, ) __VA_ARGS__)

// The parts that every in-process client has, declared in the class body
// and defined in its source. The IUpdateSource part works on the class's
// channel table g_UpdateSourceList (UpdateSource.h): an interface ID of no
// channel is accepted and ignored. The ISetBaseObject part forwards to the
// outer object's setSingleObject; the IClosingListener part, the engine
// object's closing, is each class's own.
#define GDB_DECLARE_UPDATE_SOURCE_PART()                                                \
  ORVAN_BEGIN_INTERFACE_PART(IUpdateSource, IUpdateSource)                              \
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;   \
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override; \
  ORVAN_END_INTERFACE_PART(IUpdateSource)
#define GDB_IMPLEMENT_UPDATE_SOURCE_PART(Class)                                                                     \
  tResultCode Class::XIUpdateSource::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {                \
    ORVAN_METHOD_PROLOGUE(Class, IUpdateSource);                                                                    \
    return comResultOf(CUpdateSource::_registerUpdateInterface(pThis, Class::g_UpdateSourceList, iid, listener));   \
  }                                                                                                                 \
  tResultCode Class::XIUpdateSource::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {              \
    ORVAN_METHOD_PROLOGUE(Class, IUpdateSource);                                                                    \
    return comResultOf(CUpdateSource::_unregisterUpdateInterface(pThis, Class::g_UpdateSourceList, iid, listener)); \
  }
#define GDB_DECLARE_SET_BASE_OBJECT_PART()                   \
  ORVAN_BEGIN_INTERFACE_PART(ISetBaseObject, ISetBaseObject) \
  tResultCode setSingleObject(IUnknown* object) override;    \
  ORVAN_END_INTERFACE_PART(ISetBaseObject)
#define GDB_IMPLEMENT_SET_BASE_OBJECT_PART(Class) \
  GDB_FORWARD_PART(Class, ISetBaseObject, setSingleObject, (IUnknown * object), (object))
#define GDB_DECLARE_CLOSING_LISTENER_PART()                          \
  ORVAN_BEGIN_INTERFACE_PART(IClosingListener, IClosingListener)     \
  tResultCode hasClosed(long long source, int32 catalogID) override; \
  ORVAN_END_INTERFACE_PART(IClosingListener)

// Declares the outer object's operation for an entry of an operation list
// X(name, parameters, arguments).
#define GDB_DECLARE_OPERATION(name, parameters, arguments) int name parameters;
// Declares a nested part's operation for an entry of an operation list.
#define GDB_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;

#endif  // COMPONENT_CALLS_H
