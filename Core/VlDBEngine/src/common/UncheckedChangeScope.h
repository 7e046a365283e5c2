// CUncheckedChangeScope: the engine's own record changes, which the user
// of the calling thread's session is not asked to have the rights for.
//
// The engine's public record operations (ITable.h) check every change
// against the rights of the thread's current user. Some changes are the
// engine's own work done on that user's behalf after a check of its own,
// or no change of the user's at all: a category edit checked on the
// category, a usage stamp of a record the user merely used, the hosted
// records that go with a deleted host, a mirror's copy, an index rebuild.
// Their callers make one of these for the duration of the change; the
// record operations that start while one lives on the thread skip the
// user's permission checks, as the old "skip" argument did.
//
// The class lives in the engine's private headers: only the engine's own
// code can make one, so the bypass is none of the public interface.

#ifndef UNCHECKED_CHANGE_SCOPE_H
#define UNCHECKED_CHANGE_SCOPE_H

class CUncheckedChangeScope {
 public:
  CUncheckedChangeScope() { ++depth(); }
  ~CUncheckedChangeScope() { --depth(); }
  CUncheckedChangeScope(const CUncheckedChangeScope&) = delete;
  CUncheckedChangeScope& operator=(const CUncheckedChangeScope&) = delete;

  // 1 while a scope lives on the calling thread.
  static int active() { return depth() > 0 ? 1 : 0; }

 private:
  static int& depth() {
    static thread_local int scopes = 0;
    return scopes;
  }
};

#endif  // UNCHECKED_CHANGE_SCOPE_H
