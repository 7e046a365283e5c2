// The cross-reference field whose reverse update the calling thread carries
// out: the nested saves of the linked items must not send it back.

#ifndef LINK_RECURSION_SCOPE_H
#define LINK_RECURSION_SCOPE_H

#include "OrvanGUID.h"

// The field of the reverse update under way on this thread, or null.
const _GUID* linkRecursion();

// Sets the thread's link guard to `field` for a scope.
class CLinkRecursionScope {
 public:
  explicit CLinkRecursionScope(const _GUID* field);
  ~CLinkRecursionScope();
  CLinkRecursionScope(const CLinkRecursionScope&) = delete;
  CLinkRecursionScope& operator=(const CLinkRecursionScope&) = delete;

 private:
  const _GUID* const m_previous;
};

#endif  // LINK_RECURSION_SCOPE_H
