// CLayout: the fields of one table of one catalog as the class library sees
// them. It loads every field definition of the table once from the table
// client (ITableClient.h), keeps them as CFieldDefinition objects keyed by
// field GUID, answers every question about the table's fields from memory,
// and stays current through the table's field events, which it fires again
// to its own ITableLayoutListener listeners with itself as the source.
//
// A field of multiple-languages kind 1 answers to a second GUID, the
// language-field GUID of its own GUID and its language
// (CGUIDUtils::createLanguageFieldUID); the layout maps it to the field.
//
// The catalog (CCatalog.h) makes one layout per table and caches it. The
// layout holds the catalog by a child reference, so neither keeps the other
// alive. A layout is valid while it holds its session; the table's closing
// event or reset takes it away for good, and then what needs the session
// fails with error 54 while the field questions that need none answer from
// the emptied maps.
//
// Counted through the object heap (type "Layout"). Operations return 1 on
// success and 0 on failure, with the error on the calling thread;
// out-parameters get one added reference. The recursive lock guards the
// members only: the table client and the listeners are called outside it,
// so a listener may call back into the layout.

#ifndef C_LAYOUT_H
#define C_LAYOUT_H

#include <vector>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdMap.h"
#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CUpdateSourceBase.h"
#include "CXString.h"
#include "ClosingListener.h"
#include "OrvanGUID.h"
#include "TableLayoutListener.h"

class CCatalog;
class CFieldDefinition;
class CVelmoraSession;
class IPack;
class ITableClient;

class CLayout : public virtual CObjectHeap,
                public CUpdateSourceBase,
                private CClosingListener,
                private CTableLayoutListener {
 public:
  // Makes the layout of `table` of `catalog` from the definitions of
  // `client` (error 1000 when memory runs out); a layout whose
  // initialisation fails is released, not handed out.
  static int newObject(CVelmoraSession* session, CCatalog* catalog, const CXString& table, ITableClient* client,
                       CLayout** layout);

  ~CLayout() override;

  // The layout's one channel: ITableLayoutListener.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // Empties the maps, stops listening, lets go of the catalog and the
  // session. The table client and the name stay; the layout is never
  // filled again.
  void reset() override;
  // Releases every definition and stops listening, so that neither the
  // definitions nor the table keep the layout alive.
  void clearChildren() override;

  // The table has closed: the layout resets. Always 1.
  int hasClosed(long long source, int32 catalog) override;
  // A field of the table was added or changed: its definition is fetched
  // again. The event is passed on in every case; the result tells whether
  // the definition was taken.
  int fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field, unsigned shortID) override;
  int fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                   unsigned shortID) override;
  // A field was removed: 0, without an error, for a field the layout does
  // not know. Passed on in every case.
  int fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                   unsigned shortID) override;

  int getTableName(CXString* table);
  int getParent(CCatalog** catalog);
  // 1 while the layout holds its session, 0 after a reset.
  int isValid(int* valid);
  // The session and the table client, each out-parameter optional; a
  // requested one that is missing gives error 54 (the session first).
  int checkConsistency(CVelmoraSession** session, ITableClient** client);
  int getVelmoraSession(CVelmoraSession** session);
  u32 hashCode();
  // Whether both belong to the same catalog over the same table client.
  int equals(CLayout* other);

  // Whether the GUID names a field or a language field of one.
  int hasFieldDefinition(const _GUID& field, int* has);
  // The definition of a field, a language-field GUID giving its field's;
  // error 146 with the GUID's text for any other GUID.
  int getFieldDefinition(const _GUID& field, CFieldDefinition** definition);
  // Empties `uids` and fills it with every field GUID, and with the
  // language-field GUIDs too when `withLanguageFields` is non-zero.
  int getFieldUIDs(int withLanguageFields, CStdSet<_GUID>* uids);
  // The GUID of the field that records hold under `shortID`; error 28 when
  // no field has it.
  int findFieldUID(u32 shortID, _GUID* uid);
  // Empties `uids` and fills it with the fields that have validators or are
  // mandatory, with the language-field GUIDs of those of kind 1. Computed
  // once and kept until a field is added or changed.
  int getFieldUIDsWithValidators(CStdSet<_GUID>* uids);
  // The definitions of the fields that a new item takes its initial value
  // into (fields of plain values marked for presetting), in the order in
  // which getFieldUIDs' set iterates their GUIDs. Computed once and kept
  // until a field is added, changed or removed.
  int getPresetFieldDefinitions(std::vector<CInterfacePtr<CFieldDefinition>>* definitions);

 protected:
  CLayout();

 private:
  int initialize(CVelmoraSession* session, CCatalog* catalog, const CXString& table, ITableClient* client);
  // Makes the definition of `pack` and keeps it under its GUID.
  int takeDefinition_locked(CVelmoraSession* session, IPack* pack);
  // Maps the language-field GUID of `definition` to its field when it is of
  // kind 1, dropping what the field mapped before.
  int updateVirtualFieldMapping_locked(CFieldDefinition* definition);
  // Calls `visit` (GUID, definition: 1 to go on) for each field in the
  // order of getFieldUIDs' set; 0 when a visit or a lookup failed.
  template <class Visit>
  int eachDefinition_locked(Visit visit);
  int updateFieldCacheUIDsWithValidators_locked();
  int updatePresetFields_locked();
  // The kept lists go: a field was added, changed or removed, or the
  // definitions were dropped.
  void forgetFieldCaches_locked();
  // Fetches the definition of a changed field, then passes the event on
  // with `notify`.
  typedef void (CUpdateSourceTableLayout<CLayout>::*tNotify)(CLayout*, int32, const CXString&, const _GUID&, unsigned);
  int refetchField(int32 catalog, const _GUID& field, unsigned shortID, tNotify notify);
  // Whether the session and the table client are held; error 54 if not.
  int hasMembers_locked();

  CCthRecursiveLock m_lock;
  CVelmoraSession* m_session = nullptr;
  CCatalog* m_parent = nullptr;
  CInterfacePtr<ITableClient> m_client;
  CXString m_tableName;
  CStdPtrMap<_GUID, CFieldDefinition*> m_definitions;
  CStdSet<_GUID> m_validators;
  int32 m_validatorsValid = 0;
  std::vector<CInterfacePtr<CFieldDefinition>> m_presetFields;
  int32 m_presetFieldsValid = 0;
  // Language-field GUID to the GUID of its field.
  CStdMap<_GUID, _GUID> m_languageFields;
  CUpdateSourceTableLayout<CLayout> m_fieldChannel;

  static long long g_UpdateSourceList[];
};

#endif  // C_LAYOUT_H
