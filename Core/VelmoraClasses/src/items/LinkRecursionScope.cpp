// The thread's link guard (LinkRecursionScope.h).

#include "items/LinkRecursionScope.h"

#include "CCthLocalStorage.h"

namespace {

CCthLocalStorage<const _GUID*>& guardedField() {
  static CCthLocalStorage<const _GUID*> field(nullptr);
  return field;
}

}  // namespace

const _GUID* linkRecursion() { return guardedField(); }

CLinkRecursionScope::CLinkRecursionScope(const _GUID* field) : m_previous(guardedField()) { guardedField() = field; }

CLinkRecursionScope::~CLinkRecursionScope() { guardedField() = m_previous; }
