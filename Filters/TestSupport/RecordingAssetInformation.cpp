// The recording information of the filter tests
// (RecordingAssetInformation.h).

#include "RecordingAssetInformation.h"

#include "CMemoryAssetInformation.h"
#include "CXString.h"
#include "IFieldSupport.h"
#include "uStringUtils.h"

namespace {

// Stands between a filter and a memory information: a setter call is first logged and checked
// against the refused and failing fields, and only then forwarded to m_values, which holds every
// kind of value but pictures. Pictures stay in m_pixmaps, and offered integers are also logged
// whether or not they were taken. Fields are keyed by their GUID text in each set and map. m_lock
// guards the test's own records; it is not recursive and is released before m_values or another
// locking method is called. Tests set up refusals and failures before the filter runs, since these
// affect later calls.
std::string keyOf(const _GUID& field) { return CXString(field).getCharBuf(); }

}  // namespace

// The set goes to the memory information, which decides what it stores, and its keys into
// m_accepted, which is consulted by canGetFieldValue alone and does not change afterwards.
CRecordingAssetInformation::CRecordingAssetInformation(const CStdSet<_GUID>& fields) {
  CMemoryAssetInformation::newObject(fields, &m_values);
  CStdSet<_GUID>::CIterator it;
  fields.iterator(&it);
  for (_GUID field; it.next(&field);) m_accepted.insert(keyOf(field));
}

CStdSet<_GUID> CRecordingAssetInformation::fieldsOf(IUnknown* filter) {
  CStdSet<_GUID> fields;
  CInterfacePtr<IFieldSupport> support;
  unsigned count = 0;
  if (filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)) != kcomSuccess || !support ||
      support->countFields(&count) != kcomSuccess) {
    return fields;
  }
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = NULL_GUID;
    // An index whose ID cannot be read is skipped, so the set may hold fewer fields than
    // countFields told.
    if (support->getIndFieldID(index, &field) == kcomSuccess) fields.add(field);
  }
  return fields;
}

// Differs from failStores in what is told beforehand: canSetFieldValue and canGetFieldValue then
// answer 0, while a field of failStores is still offered as settable and fails in the setter.
void CRecordingAssetInformation::refuse(const _GUID& field) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_refused.insert(keyOf(field));
}

void CRecordingAssetInformation::failReads(const _GUID& field) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_failingReads.insert(keyOf(field));
}

// Asked by getters that a filter calls. text, integer and real go to m_values directly, so a test
// can still check a stored value after failReads.
bool CRecordingAssetInformation::reads(const _GUID& field) {
  std::lock_guard<std::mutex> guard(m_lock);
  return !m_failingReads.count(keyOf(field));
}

void CRecordingAssetInformation::failStores(const _GUID& field) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_failing.insert(keyOf(field));
}

// The call is logged before the decision, so setCalls lists refused and failing fields too. Each
// setter must come through here exactly once, or the log gains or loses an entry.
bool CRecordingAssetInformation::admits(const _GUID& field) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_setCalls.push_back(field);
  return takes(keyOf(field));
}

bool CRecordingAssetInformation::takes(const std::string& key) const {
  return !m_refused.count(key) && !m_failing.count(key);
}

bool CRecordingAssetInformation::has(const _GUID& field) {
  int isSet = 0;
  return isFieldValueSet(field, &isSet) == kcomSuccess && isSet;
}

std::string CRecordingAssetInformation::text(const _GUID& field) {
  unsigned short* units = nullptr;
  if (m_values->getFieldStringValue(field, &units) != kcomSuccess || !units) return "";
  const std::string utf8 = CXString(units).getUTF8String();
  // The string handed out belongs to the caller, so it is disposed of here, after the UTF-8 copy
  // is made.
  uStringDispose(units);
  return utf8;
}

int CRecordingAssetInformation::integer(const _GUID& field) {
  int value = 0;
  return m_values->getFieldIntegerValue(field, &value) == kcomSuccess ? value : 0;
}

double CRecordingAssetInformation::real(const _GUID& field) {
  double value = 0;
  return m_values->getFieldRealValue(field, &value) == kcomSuccess ? value : 0;
}

CInterfacePtr<IPixmap> CRecordingAssetInformation::pixmap(const _GUID& field) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_pixmaps.find(keyOf(field));
  return found == m_pixmaps.end() ? CInterfacePtr<IPixmap>() : found->second;
}

std::vector<_GUID> CRecordingAssetInformation::setCalls() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_setCalls;
}

std::vector<int> CRecordingAssetInformation::integersOffered(const _GUID& field) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_integers.find(keyOf(field));
  return found == m_integers.end() ? std::vector<int>() : found->second;
}

// Works from the logged calls, so a field set twice counts once and one cleared since does not
// count. With calls for A, B, A and B refused, the answer is 1 if A holds its value. setCalls
// returns a copy, which leaves m_lock free for has to take.
size_t CRecordingAssetInformation::count() {
  std::set<std::string> holding;
  for (const _GUID& field : setCalls()) {
    if (has(field)) holding.insert(keyOf(field));
  }
  return holding.size();
}

tResultCode CRecordingAssetInformation::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // IUnknown always gets the IAssetInformation pointer, so that repeated queries give the same
  // identity although the class has two interface bases.
  if (iid == IID_IUnknown || iid == IID_IAssetInformation) *out = static_cast<IAssetInformation*>(this);
  if (iid == IID_IAssetInformation2) *out = static_cast<IAssetInformation2*>(this);
  if (*out) {
    AddRef();
    return kcomSuccess;
  }
  // The source interfaces are the memory information's own.
  if (iid == IID_IAssetInformationSrc2 || iid == IID_IAssetInformationSrc) return m_values->QueryInterface(iid, out);
  // An interface offered by the test is answered by that object, which does its own reference
  // counting; until one is offered the query ends in kcomNoInterface.
  if (iid == IID_ICategoryList && m_categories) return m_categories->QueryInterface(iid, out);
  if (iid == IID_IReferencedAssets && m_referenced) return m_referenced->QueryInterface(iid, out);
  if (iid == IID_IFieldSupport && m_fieldSupport) return m_fieldSupport->QueryInterface(iid, out);
  return kcomNoInterface;
}

// Whether a value is set plays no part: an accepted field that is empty answers 1, and so does one
// under failStores or failReads.
tResultCode CRecordingAssetInformation::canGetFieldValue(_GUID field, int* canGet) {
  std::lock_guard<std::mutex> guard(m_lock);
  const std::string key = keyOf(field);
  *canGet = m_accepted.count(key) && !m_refused.count(key);
  return kcomSuccess;
}

tResultCode CRecordingAssetInformation::canSetFieldValue(_GUID field, int* canSet) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_refused.count(keyOf(field))) {
      *canSet = 0;
      return kcomSuccess;
    }
  }
  return m_values->canSetFieldValue(field, canSet);
}

tResultCode CRecordingAssetInformation::isFieldValueSet(_GUID field, int* isSet) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_pixmaps.find(keyOf(field));
    // A picture kept from a refused or failing store does not count as set, nor does a null one;
    // the question then passes to the memory information.
    if (found != m_pixmaps.end() && found->second && takes(found->first)) {
      *isSet = 1;
      return kcomSuccess;
    }
  }
  return m_values->isFieldValueSet(field, isSet);
}

// Drops the value and the picture, but the logs of set calls and offered integers keep their
// entries.
tResultCode CRecordingAssetInformation::clearField(_GUID field) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pixmaps.erase(keyOf(field));
  }
  return m_values->clearField(field);
}

tResultCode CRecordingAssetInformation::setFieldBooleanValue(_GUID field, int value) {
  return admits(field) ? m_values->setFieldBooleanValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::setFieldIntegerValue(_GUID field, int value) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Noted ahead of admits, so integersOffered also shows values that were refused.
    m_integers[keyOf(field)].push_back(value);
  }
  return admits(field) ? m_values->setFieldIntegerValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::setFieldEnumValue(_GUID field, int value) {
  return admits(field) ? m_values->setFieldEnumValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::setFieldRealValue(_GUID field, double value) {
  return admits(field) ? m_values->setFieldRealValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::setFieldDateValue(_GUID field, unsigned value) {
  return admits(field) ? m_values->setFieldDateValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::setFieldStringValue(_GUID field, unsigned short* text) {
  return admits(field) ? m_values->setFieldStringValue(field, text) : kcomFailure;
}

tResultCode CRecordingAssetInformation::setFieldBinaryValue(_GUID field, void* data, int size) {
  return admits(field) ? m_values->setFieldBinaryValue(field, data, size) : kcomFailure;
}

tResultCode CRecordingAssetInformation::setFieldPixmapValue(_GUID field, IPixmap* pixmap) {
  // admits takes m_lock itself, so it must finish before the guard below; the other order would
  // deadlock. The picture is kept whatever the answer, replacing the field's earlier one, so a
  // test can look at what was offered to a refused field.
  const bool admitted = admits(field);
  std::lock_guard<std::mutex> guard(m_lock);
  m_pixmaps[keyOf(field)] = pixmap;
  return admitted ? kcomSuccess : kcomFailure;
}

tResultCode CRecordingAssetInformation::getFieldBooleanValue(_GUID field, int* value) {
  return reads(field) ? m_values->getFieldBooleanValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::getFieldIntegerValue(_GUID field, int* value) {
  return reads(field) ? m_values->getFieldIntegerValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::getFieldEnumValue(_GUID field, int* value) {
  return reads(field) ? m_values->getFieldEnumValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::getFieldRealValue(_GUID field, double* value) {
  return reads(field) ? m_values->getFieldRealValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::getFieldDateValue(_GUID field, unsigned* value) {
  return reads(field) ? m_values->getFieldDateValue(field, value) : kcomFailure;
}

tResultCode CRecordingAssetInformation::getFieldStringValue(_GUID field, unsigned short** text) {
  return reads(field) ? m_values->getFieldStringValue(field, text) : kcomFailure;
}

tResultCode CRecordingAssetInformation::getFieldBinaryValueSize(_GUID field, int* size) {
  return m_values->getFieldBinaryValueSize(field, size);
}

tResultCode CRecordingAssetInformation::getFieldBinaryValue(_GUID field, void* data, int size, int* written) {
  return m_values->getFieldBinaryValue(field, data, size, written);
}

// detach passes the reference held by the temporary pointer to the caller, who must release it.
// pixmap takes m_lock, so it must not be held here.
tResultCode CRecordingAssetInformation::getFieldPixmapValue(_GUID field, IPixmap** pixmap) {
  *pixmap = this->pixmap(field).detach();
  return *pixmap ? kcomSuccess : kcomFailure;
}
