// The interface parts of the default layout's read-only objects: every
// operation of an interface forwards to the object's method of its name
// when the object has one, and is refused with kdbeErrNotOffered when it
// has none, so that a class lists only what it answers.

#ifndef DEFAULT_LAYOUT_PARTS_H
#define DEFAULT_LAYOUT_PARTS_H

#include <type_traits>

#include "COrvanTarget.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// `call` applied to the object when the object has such a method, else
// kdbeErrNotOffered; the success flag becomes a result code.
template <class Object, class Call>
tResultCode answerOrRefuse(Object* object, Call&& call) {
  if constexpr (std::is_invocable_v<Call, Object*>) {
    return comResultOf(call(object));
  } else {
    return comResultOf(uerNoError(kdbeErrNotOffered));
  }
}

#define DEFAULT_LAYOUT_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;

#define DEFAULT_LAYOUT_FORWARD(Class, Part, name, parameters, arguments)                                      \
  tResultCode Class::X##Part::name parameters {                                                               \
    ORVAN_METHOD_PROLOGUE(Class, Part);                                                                       \
    return answerOrRefuse(pThis, [&](auto* object) -> decltype(object->name arguments) {                     \
      return object->name arguments;                                                                          \
    });                                                                                                       \
  }

#endif  // DEFAULT_LAYOUT_PARTS_H
