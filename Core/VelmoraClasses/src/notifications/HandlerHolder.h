// What the process-wide managers share: holding the one handler the host
// installs, error 37 when a request finds none, and the class data requests
// ('CLDt' {'CLUI' class ID, 'CLAN' class name}) that every manager but the
// mail manager forwards alike.

#ifndef VELMORACLASSES_HANDLER_HOLDER_H
#define VELMORACLASSES_HANDLER_HOLDER_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

// The class library's error: a manager without a handler, a service not
// initialised.
constexpr int kvcErrNotInitialised = 37;

// The installed handler of a manager (addRef and release of the handler
// class). The host installs and uninstalls while no request can reach the
// manager, so nothing is locked.
template <class Handler>
class CHandlerHolder {
 public:
  CHandlerHolder() = default;
  ~CHandlerHolder() {
    if (m_handler) m_handler->release();
  }
  CHandlerHolder(const CHandlerHolder&) = delete;
  CHandlerHolder& operator=(const CHandlerHolder&) = delete;

  // The new handler's reference is added before the old one's is released,
  // so installing the installed handler again keeps it alive. A null
  // handler is refused, the installed one kept.
  int install(Handler* handler) {
    if (!handler) return 0;
    handler->addRef();
    if (m_handler) m_handler->release();
    m_handler = handler;
    return 1;
  }
  int uninstall(Handler* handler) {
    if (handler && handler == m_handler) {
      m_handler = nullptr;
      handler->release();
    }
    return 1;
  }
  Handler* get() const { return m_handler; }
  // The handler, or null after error 37.
  Handler* required() const {
    if (!m_handler) uerNoError(kvcErrNotInitialised);
    return m_handler;
  }

 private:
  Handler* m_handler = nullptr;
};

// The class data pack of a request, with its class ID.
inline int readClassData(IPack* request, CInterfacePtr<IPack>& classData, _GUID* classID) {
  return request && !comFailed(request->getPack("CLDt"_4cc, &classData)) &&
         !comFailed(classData->getGUID("CLUI"_4cc, classID));
}

// getClassName of a manager: the handler's name of the request's class, in
// a new reply record pack under 'CLAN'.
template <class Handler>
int forwardClassName(const CHandlerHolder<Handler>& holder, IPack* request, IPack** reply) {
  Handler* const handler = holder.required();
  CInterfacePtr<IPack> classData, answer;
  _GUID classID{};
  CXString name;
  if (!handler || !readClassData(request, classData, &classID) || !handler->getClassName(classID, &name) ||
      comFailed(createRecPackInstance(&answer)) || comFailed(answer->putString("CLAN"_4cc, name)))
    return 0;
  *reply = answer.detach();
  return 1;
}

// getResourceData of a manager: the handler's resource data of the
// request's class.
template <class Handler>
int forwardResourceData(const CHandlerHolder<Handler>& holder, IPack* request, IPack** reply) {
  Handler* const handler = holder.required();
  CInterfacePtr<IPack> classData;
  _GUID classID{};
  CXString className;
  return handler && readClassData(request, classData, &classID) &&
         !comFailed(classData->getString("CLAN"_4cc, &className)) &&
         handler->getResourceData(classID, className, reply) != 0;
}

// A list request of a manager: without a handler a new empty list pack;
// with one, the handler fills the list (the request is not passed on).
template <class Handler, class Ask>
int forwardList(const CHandlerHolder<Handler>& holder, IPack** list, Ask ask) {
  if (Handler* const handler = holder.get()) return ask(handler, list) != 0;
  return !comFailed(createListPackInstance(list));
}

// Any other request: `call(handler)` with the installed handler, or error
// 37 without one.
template <class Handler, class Call>
int forwardRequest(const CHandlerHolder<Handler>& holder, Call call) {
  Handler* const handler = holder.required();
  return handler && call(handler) != 0;
}

#endif  // VELMORACLASSES_HANDLER_HOLDER_H
