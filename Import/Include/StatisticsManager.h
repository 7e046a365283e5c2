// Search statistics: for every search across catalogs a catalog server adds
// one record to its statistics catalog's "AssetRecords" table, with the
// time, the user, the catalogs searched (as entries of the catalog-names
// field's string list), the distinct search terms (sorted, joined by
// blanks) and the numbers of records found before and after the live
// filter; each is written when the table has its field.
//
// CSearchStatisticsLogger collects what one search contributes, on the
// thread that runs it, which needs no lock. CStatisticsManager is the
// process-wide manager that writes the records; it follows the statistics
// table (its closing and its field changes) and guards its state with one
// recursive lock, adding each record after releasing it. Results are
// success flags.

#ifndef STATISTICS_MANAGER_H
#define STATISTICS_MANAGER_H

#include "CStdSet.h"
#include "CXString.h"
#include "IDatabase.h"

class CSearchStatisticsLogger {
 public:
  // Becomes the calling thread's current logger.
  CSearchStatisticsLogger();
  // Leaves the calling thread without a current logger, whichever it was.
  virtual ~CSearchStatisticsLogger();
  CSearchStatisticsLogger(const CSearchStatisticsLogger&) = delete;
  CSearchStatisticsLogger& operator=(const CSearchStatisticsLogger&) = delete;

  // An empty term is ignored.
  int addSearchTerm(const CXString& term);
  int addCatalogName(const CXString& name);
  // Counts add up, wrapping at 32 bits.
  int addFoundRecordsBeforeLiveFilter(unsigned count);
  int addFoundRecords(unsigned count);
  // Writes the search's statistics record; a search without catalog names
  // or without search terms writes nothing and succeeds.
  int log();

 private:
  CStdSet<CXString> m_catalogNames;
  CStdSet<CXString> m_searchTerms;
  u32 m_foundBeforeLiveFilter = 0;
  u32 m_found = 0;
};

class CStatisticsManager {
 public:
  // The one instance, made when the library loads; never fails.
  static CStatisticsManager* getInstance();

  // Takes the statistics catalog and follows its "AssetRecords" table; the
  // manager is active while it holds the table. Fails when the table cannot
  // be opened (inactive) or followed (active all the same).
  virtual int initialize(IDatabase* catalog) = 0;
  // Lets go of the catalog and its table: inactive.
  virtual int close() = 0;
  // With a null argument: whether the manager is active. Otherwise, when
  // active, the calling thread's current logger (null when none) and
  // whether there is one; when inactive 0, the argument untouched.
  virtual int isActive(CSearchStatisticsLogger** logger) = 0;
  virtual ~CStatisticsManager() = default;
};

#endif  // STATISTICS_MANAGER_H
