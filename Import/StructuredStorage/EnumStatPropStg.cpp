// The enumerator of a property set's properties (EnumStatPropStg.h).

#include "EnumStatPropStg.h"

#include <algorithm>
#include <new>
#include <utility>

#include "ModuleIdentity.h"
#include "PropVariant.h"
#include "uerErrors.h"

namespace {

constexpr u32 kOutOfMemory = 1000;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CEnumStatPropStg, COrvanTarget)
ORVAN_INTERFACE_PART(CEnumStatPropStg, IID_IEnumStatPropStg, IEnumStatPropStg)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CEnumStatPropStg, IEnumStatPropStg)

CEnumStatPropStg::CEnumStatPropStg() { increaseModuleUsage(__FILE__, __LINE__); }

CEnumStatPropStg::~CEnumStatPropStg() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CEnumStatPropStg::create(std::unique_ptr<CStructProperty[]> rows, u32 count, u16 codePage,
                                     IEnumStatPropStg** enumerator) {
  *enumerator = nullptr;
  CEnumStatPropStg* const object = new (std::nothrow) CEnumStatPropStg();
  if (!object) return uerNoError(kOutOfMemory), kcomFailure;
  object->m_rows = std::move(rows);
  object->m_count = count;
  object->m_codePage = codePage;
  *enumerator = &object->m_xIEnumStatPropStg;
  return kcomSuccess;
}

tResultCode CEnumStatPropStg::next(u32 count, CStatPropStg* records, u32* fetched) {
  tMultiByteEncoding encoding = 0;
  char name[64];
  if (!mapCodePage(m_codePage, &encoding) || !CXString::getEncodingAlias(encoding, name, sizeof name))
    return kcomFailure;
  const u32 delivered = std::min(count, m_count - m_cursor);
  for (u32 i = 0; i < delivered; ++i) {
    const CStructProperty& row = m_rows[m_cursor + i];
    CXString text;
    text.setChars(row.name, row.nameLength, name);
    // A converter that cannot be had leaves the text invalid.
    if (row.nameLength && !text.getUCharPtrReadOnly(nullptr)) return kcomFailure;
    records[i].name = text;
    records[i].propid = row.propid;
    records[i].type = row.type;
  }
  m_cursor += delivered;
  if (fetched) *fetched = delivered;
  return delivered < count ? 1 : kcomSuccess;
}

tResultCode CEnumStatPropStg::skip(u32 count) {
  if (u64(m_cursor) + count >= m_count) return 1;
  m_cursor += count;
  return kcomSuccess;
}

tResultCode CEnumStatPropStg::reset() {
  m_cursor = 0;
  return kcomSuccess;
}

// ---- IEnumStatPropStg

tResultCode CEnumStatPropStg::XIEnumStatPropStg::next(unsigned count, CStatPropStg* records, unsigned* fetched) {
  ORVAN_METHOD_PROLOGUE(CEnumStatPropStg, IEnumStatPropStg);
  return pThis->next(count, records, fetched);
}

tResultCode CEnumStatPropStg::XIEnumStatPropStg::skip(unsigned count) {
  ORVAN_METHOD_PROLOGUE(CEnumStatPropStg, IEnumStatPropStg);
  return pThis->skip(count);
}

tResultCode CEnumStatPropStg::XIEnumStatPropStg::reset() {
  ORVAN_METHOD_PROLOGUE(CEnumStatPropStg, IEnumStatPropStg);
  return pThis->reset();
}

tResultCode CEnumStatPropStg::XIEnumStatPropStg::clone(IEnumStatPropStg** enumerator) {
  *enumerator = nullptr;
  return kcomNotImplemented;
}
