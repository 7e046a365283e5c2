// The record browser (RecordBrowser.h).

#include "tables/RecordBrowser.h"

#include <new>

#include "IRecord.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CRecordBrowser, COrvanTarget)
ORVAN_INTERFACE_PART(CRecordBrowser, IID_IRecordBrowser, IRecordBrowser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRecordBrowser, IRecordBrowser)

#define CRECORDBROWSER_FORWARD(name, parameters, arguments)      \
  tResultCode CRecordBrowser::XIRecordBrowser::name parameters { \
    ORVAN_METHOD_PROLOGUE(CRecordBrowser, IRecordBrowser);       \
    return comResultOf(pThis->name arguments);                   \
  }
IRECORDBROWSER_OPERATIONS(CRECORDBROWSER_FORWARD)
#undef CRECORDBROWSER_FORWARD

CRecordBrowser::CRecordBrowser() { increaseModuleUsage(__FILE__, __LINE__); }

CRecordBrowser::~CRecordBrowser() { decreaseModuleUsage(__FILE__, __LINE__); }

void CRecordBrowser::OnFinalRelease() {
  m_ids = nullptr;
  m_fields = nullptr;
  m_table = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CRecordBrowser::newBrowser(IIDList* ids, ITableBrowsing* table, IIDList* fields, IRecordBrowser** browser) {
  CRecordBrowser* const made = new (std::nothrow) CRecordBrowser;
  if (!made) return uerNoError(kdbeErrOutOfMemory);
  made->init(ids, table, fields);
  const tResultCode asked = made->ExternalQueryInterface(IID_IRecordBrowser, reinterpret_cast<void**>(browser));
  made->ExternalRelease();
  return !comFailed(asked) || uerNoError(kdbeErrNoInterface);
}

void CRecordBrowser::init(IIDList* ids, ITableBrowsing* table, IIDList* fields) {
  m_ids = ids;
  m_table = table;
  // The table reads only the fields of a list it is given, none of an empty
  // one; an empty list asks for every field, as none does.
  int count = 0;
  m_fields = fields && (comFailed(fields->countIDs(&count)) || count > 0) ? fields : nullptr;
  m_cursor = -1;
}

int CRecordBrowser::countRecords(int* count) { return !m_ids || !comFailed(m_ids->countIDs(count)); }

int CRecordBrowser::getFirstRecord(IRecord** record) {
  m_cursor = -1;
  return getNextRecord(record);
}

int CRecordBrowser::getNextRecord(IRecord** record) {
  *record = nullptr;
  if (!m_ids || !m_table) return uerNoError(kdbeErrNotFound);
  for (;;) {
    int id = 0, got = 0;
    if (comFailed(m_ids->getIDs(m_cursor + 1, 1, &id, &got))) return 0;
    if (got < 1) return uerNoError(kdbeErrNotFound);
    ++m_cursor;
    CInterfacePtr<IRecord> read;
    const CuerSilentScope silent;
    if (!comFailed(m_table->getRecord(id, m_fields, &read)) && read) {
      *record = read.detach();
      return 1;
    }
  }
}
