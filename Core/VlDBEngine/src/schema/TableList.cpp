// The table list of a catalog file and its table classes (TableList.h).

#include "schema/TableList.h"

#include <new>

#include "common/AdoptInterface.h"
#include "schema/StringListTable.h"
#include "schema/VleIDPairTable.h"
#include "tables/VleTable.h"

namespace {

constexpr unsigned char kRecordTable = 1;
constexpr unsigned char kStringListTable = 2;
constexpr unsigned char kRelationTable = 3;

}  // namespace

CTableList::CTableList(CVleDatabase* database, IMasterTable* masterTable, ILogicalFileMgr* files, ITempFile* tempFile)
    : CCommonTableList(masterTable), m_tempFile(tempFile), m_database(database), m_files(files) {}

CTableList::~CTableList() = default;

int CTableList::newTableInstance(const CXString& name, unsigned char type, ITablePrivate** table, int* damaged) {
  CAbstractTable* object = nullptr;
  switch (type) {
    case kRecordTable:
      object = new (std::nothrow) CVleTable(m_database, masterTable(), m_files, m_tempFile);
      break;
    case kStringListTable:
      object = new (std::nothrow) CStringListTable(m_database, masterTable());
      break;
    case kRelationTable:
      object = new (std::nothrow) CVleIDPairTable(m_database, masterTable(), m_files, m_tempFile);
      break;
    default:
      return uerNoError(kdbeErrDamaged);
  }
  if (object && (!object->setName(name) || !object->load(damaged))) {
    object->ExternalRelease();
    return 0;
  }
  return adopt(object, IID_ITablePrivate, table);
}
