// A user-management listener of the tests that records its role updates
// as "<name> <source> <role>" and answers as told.

#ifndef VELMORACOMPONENTS_TESTS_ROLE_LISTENER_H
#define VELMORACOMPONENTS_TESTS_ROLE_LISTENER_H

#include <functional>
#include <string>
#include <vector>

#include "CXString.h"
#include "TestStrings.h"
#include "intf_IUserManagementListener.h"

// A listener that records its role events and answers as told.
class RoleListener final : public IUserManagementListener {
 public:
  // The journal is borrowed and must outlive the listener. Several listeners can share one, told
  // apart by `name`.
  RoleListener(std::vector<std::string>* journal, const char* name, tResultCode answer)
      : m_journal(journal), m_name(name), m_answer(answer) {}
  // Answers for two interfaces only, and adds a reference for the pointer it hands out.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IUnknown) && !(iid == IID_IUserManagementListener)) return kcomNoInterface;
    *out = this;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  // Only counts and never deletes, so the object's lifetime stays with whoever declared it, even
  // at zero references.
  u32 Release() override { return --m_references; }
  tResultCode roleUpdated(long long source, const CXString& role) override {
    // A listener "a" told of role "Readers" from source 7 writes "a 7 Readers". The entry is made
    // before onEvent runs, so whatever that callback records comes after it.
    m_journal->push_back(m_name + " " + std::to_string(source) + " " + utf8Of(role));
    if (onEvent) onEvent();
    return m_answer;
  }
  // This and the other events below succeed without a journal entry; only role updates are
  // recorded and given the chosen answer.
  tResultCode fieldAdded(long long, const _GUID&) override { return kcomSuccess; }
  tResultCode fieldUpdated(long long, const _GUID&) override { return kcomSuccess; }
  tResultCode fieldDeleted(long long, const _GUID&) override { return kcomSuccess; }
  tResultCode userAdded(long long, const CXString&) override { return kcomSuccess; }
  tResultCode userUpdated(long long, const CXString&) override { return kcomSuccess; }
  tResultCode userDeleted(long long, const CXString&) override { return kcomSuccess; }
  tResultCode roleAdded(long long, const CXString&) override { return kcomSuccess; }
  tResultCode roleDeleted(long long, const CXString&) override { return kcomSuccess; }
  tResultCode roleRenamed(long long, const CXString&, const CXString&) override { return kcomSuccess; }
  tResultCode departmentStructureChanged(long long) override { return kcomSuccess; }

  // Run inside each role event, when set.
  std::function<void()> onEvent;

 private:
  std::vector<std::string>* m_journal;
  std::string m_name;
  tResultCode m_answer;
  // Starts at one, the reference of the creator.
  u32 m_references = 1;
};

#endif  // VELMORACOMPONENTS_TESTS_ROLE_LISTENER_H
