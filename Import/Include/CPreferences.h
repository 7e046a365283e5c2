// CPreferences: the door to a session's preferences, made by the session
// (CVelmoraSession::getPreferences) once its options tree is cached. It
// keeps no preference data: every getter makes a new object bound to the
// same session (by the same kind of reference as this one), which reads the
// session's cached tree; two calls give two objects over the same sets.
//
// Operations return 1 on success and 0 on failure; objects handed out carry
// one reference. Only reset takes the lock; an object is used by one thread
// at a time.

#ifndef C_PREFERENCES_H
#define C_PREFERENCES_H

#include "CCthSimpleLock.h"
#include "CObjectHeap.h"
#include "CStdSet.h"

class CApplicationPreferences;
class CAssetActions;
class CAssetHandlingSets;
class CBackupJobSets;
class CCatalogTemplateSets;
class CCategoryViewSets;
class CLRUSettings;
class CMetadataTemplates;
class CModulePreferences;
class CNamedSets;
class CPrintSets;
class CRecordFilterSets;
class CRecordViewSets;
class CVelmoraSession;
class CXString;
class IPack;

class CPreferences : public virtual CObjectHeap {
 public:
  // An unbound object.
  CPreferences();
  ~CPreferences() override;

  // Binds to the session, with a child reference when `childReference` is
  // non-zero, else an ordinary one; 0 only for a null session.
  int initialize(CVelmoraSession* session, int childReference);
  // Lets go of the session; nothing when the lock cannot be taken.
  void reset() override;

  // The session with one ordinary reference; fails after reset.
  int getVelmoraSession(CVelmoraSession** session);
  CVelmoraSession* peekVelmoraSession() const { return m_session; }

  // The set lists: 'AHST', 'BacJ' and 'RecF' compare names exactly, the
  // others ignoring case.
  int getAssetHandlingSets(CAssetHandlingSets** sets);
  int getBackupJobSets(CBackupJobSets** sets);
  int getRecordFilterSets(CRecordFilterSets** sets);
  int getCatalogTemplateSets(CCatalogTemplateSets** sets);
  int getPrintSets(CPrintSets** sets);
  int getRecordViewSets(CRecordViewSets** sets);
  int getCategoryViewSets(CCategoryViewSets** sets);
  int getMetadataTemplates(CMetadataTemplates** sets);
  int getAssetActions(CAssetActions** sets);
  // The named-set list of any set-list key, names compared ignoring case.
  int getNamedSets(unsigned setListKey, CNamedSets** sets);
  // The user's recently used settings of a module ('MLRU').
  int getModuleLRUSettings(const CXString& moduleID, CLRUSettings** settings);
  // A module's preferences in the server's shared options, and in the
  // user's own.
  int getSharedModulePreferences(const CXString& moduleID, CModulePreferences** preferences);
  int getUserModulePreferences(const CXString& moduleID, CModulePreferences** preferences);
  int getApplicationPreferences(CApplicationPreferences** preferences);

  // Empties `names`, then adds the names of the sets of the set-list `key`:
  // the user's own (`user`) and the server's (`server`), each name once.
  // Error 1000 when the list cannot be allocated.
  int getSetNames(unsigned key, int user, int server, CStdSet<CXString>* names);

  // Refills `formatList` with the formats that the installed filters offer
  // for it (format entry packs, in the filter manager's order), as a filter
  // manager sees them over a temporary set holding a copy of the list,
  // `addNewFormats` and the module options. The caller's items are replaced
  // only when every step succeeded; on failure the list is as it was.
  int updateAssetFormatList(IPack* formatList, int addNewFormats, IPack* moduleOptions);
  // A new list of the format entry packs of every available format.
  int getAvailableAssetFormats(IPack* moduleOptions, IPack** formats);
  // Neither leaves a temporary options tree installed in the session.

  // The pixels of the small (1), medium (2) or large (3) thumbnail, as the
  // options of the default environment answer them; error 225 for another
  // kind.
  int getThumbnailSize(int kind, int* pixels);

 private:
  // Runs `step` over the filter manager of an environment made for a
  // temporary set holding `formatList` (may be null), `addNewFormats` and
  // `moduleOptions`; the temporary tree is removed afterwards whatever
  // happened.
  template <class tStep>
  int withTemporaryFormats(IPack* formatList, int addNewFormats, IPack* moduleOptions, tStep step);

  int m_childReference = 0;
  CVelmoraSession* m_session = nullptr;
  CCthSimpleLock m_lock;
};

#endif  // C_PREFERENCES_H
