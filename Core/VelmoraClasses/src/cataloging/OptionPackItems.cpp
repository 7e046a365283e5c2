// The writer and reader walks of the request packs (OptionPackItems.h).
// The reader's packs arrive from another process: every item is read
// through IPack, which checks it against the pack's bytes.

#include "cataloging/OptionPackItems.h"

#include "CCatalogerChannel.h"
#include "CStdArray.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kGUIDType = "gUid"_4cc;

// The walk that reads the 'Long' array under `key`.
tPackEnumerateProc arrayWalkOf(u32 key) {
  // Only kccKeyCategories has a walk of its own; any other key gets the item ID walk, so a new
  // kind of array needs its case here.
  return key == kccKeyCategories ? CCatalogerChannel::getCategoriesProc : CCatalogerChannel::getItemIDsProc;
}

}  // namespace

// ---- tOptionPackWriter

tOptionPackWriter::tOptionPackWriter(IPack** out)
    : m_out(out), m_ok(!comFailed(createRecPackInstance(&m_pack))) {}

// Every put of the writer ends here. After a failure, or when `when` is false, the callable is not
// run, so a chain can go on unchecked and only done() needs to be asked. The callables capture by
// reference, which holds because they run before this returns.
template <class Put>
tOptionPackWriter& tOptionPackWriter::put(bool when, Put put) {
  if (m_ok && when) m_ok = !comFailed(put());
  return *this;
}

tOptionPackWriter& tOptionPackWriter::text(u32 key, const CXString* value) {
  return put(true, [&] { return m_pack->putString(key, *value); });
}

tOptionPackWriter& tOptionPackWriter::number(u32 key, const int* value) {
  return put(true, [&] { return m_pack->putLong(key, *value); });
}

tOptionPackWriter& tOptionPackWriter::number(u32 key, const u32* value) {
  // The pack stores signed numbers, so a value above 2147483647 goes in as a negative one:
  // 4294967295 is put as -1, and the reader's conversion back to u32 gives 4294967295 again.
  return put(true, [&] { return m_pack->putLong(key, int(*value)); });
}

tOptionPackWriter& tOptionPackWriter::flag(u32 key, const int* value) {
  return put(true, [&] { return m_pack->putBool(key, *value); });
}

tOptionPackWriter& tOptionPackWriter::guid(u32 key, const _GUID* value) {
  return put(true, [&] { return m_pack->putGUID(key, *value); });
}

tOptionPackWriter& tOptionPackWriter::optionalText(u32 key, const CXString* value) {
  return value->isEmpty() ? *this : text(key, value);
}

tOptionPackWriter& tOptionPackWriter::optionalNumber(u32 key, const int* value, int absent) {
  // Leaving out the default works only if the reader's list gives the same `absent`: with -1 on
  // both sides, a -1 is not put and is read back as -1.
  return *value == absent ? *this : number(key, value);
}

tOptionPackWriter& tOptionPackWriter::optionalNumber(u32 key, const u32* value, u32 absent) {
  return *value == absent ? *this : number(key, value);
}

tOptionPackWriter& tOptionPackWriter::optionalPack(u32 key, IPack* value) {
  return put(value != nullptr, [&] { return m_pack->putPack(key, value); });
}

tOptionPackWriter& tOptionPackWriter::longs(u32 key, const int* values, unsigned count, bool when) {
  const int none = 0;
  // With a count of 0 the pack gets the address of `none`, so it is handed a valid pointer
  // whatever an empty array holds. The cast is there because the values are const here and
  // putLongArray's parameter is not.
  return put(when, [&] { return m_pack->putLongArray(key, const_cast<int*>(count ? values : &none), count); });
}

tOptionPackWriter& tOptionPackWriter::numbers(u32 key, const CStdSet<int>* values) {
  CStdArray<int> array;
  // If the copy fails, m_ok is already 0 when longs is called, and the incomplete array is not
  // put. An empty set is still put, as an array of no elements.
  if (m_ok) m_ok = values->toArray(&array);
  return longs(key, array.elements, array.count, true);
}

tOptionPackWriter& tOptionPackWriter::optionalNumbers(u32 key, const CStdSet<int>* values) {
  return values->isEmpty() ? *this : numbers(key, values);
}

tOptionPackWriter& tOptionPackWriter::items(u32 key, const CStdVector<tItemIdentifier>* values) {
  CStdVector<int> pairs;
  tItemIdentifier item = {};
  // Flattens each identifier into two numbers, catalog first: (1, 10) and (1, 11) become 1, 10, 1,
  // 11 with a count of 4. The reading walk depends on this order.
  for (unsigned index = 0; m_ok && index < values->size(); ++index)
    m_ok = values->get(index, &item) && pairs.add(item.catalogID) && pairs.add(item.recordID);
  CStdArray<int> array;
  if (m_ok) m_ok = pairs.toArray(&array);
  return longs(key, array.elements, array.count, true);
}

tOptionPackWriter& tOptionPackWriter::fields(u32 key, const CStdSet<_GUID>* values) {
  // Unlike the other sets, this one may be null. The list is filled completely before it goes into
  // the record pack, so a failure halfway leaves no partial list under `key`.
  return put(values && !values->isEmpty(), [&] {
    CInterfacePtr<IPack> list;
    if (comFailed(createListPackInstance(&list))) return kcomFailure;
    CStdSet<_GUID>::CIterator position;
    if (!position.initialize(*values)) return kcomFailure;
    _GUID field = {};
    while (position.next(&field)) {
      if (comFailed(list->appendPtr(kGUIDType, reinterpret_cast<const unsigned char*>(&field), sizeof field)))
        return kcomFailure;
    }
    return m_pack->putPack(key, list);
  });
}

// `*m_out` is written here and nowhere earlier. Call it once, at the end of the chain: the detach
// empties m_pack, so a second call would replace the pack in `*m_out` with null.
int tOptionPackWriter::done() {
  *m_out = m_ok ? m_pack.detach() : nullptr;
  return *m_out != nullptr;
}

// ---- tOptionPackReader

template <class Read>
tOptionPackReader& tOptionPackReader::read(const void* out, Read read) {
  // A null output skips the item without failing the walk, so a caller can ask for just some of
  // the items. After a failure the remaining outputs are not read.
  if (m_ok && out) m_ok = !comFailed(read());
  return *this;
}

// Keeps absent and failed apart: a missing key answers false and leaves m_ok alone, while a failed
// question also ends the walk.
bool tOptionPackReader::has(const void* out, u32 key) {
  int present = 0;
  if (!m_ok || !out) return false;
  m_ok = !comFailed(m_pack->hasKey(key, &present));
  return m_ok && present;
}

tOptionPackReader& tOptionPackReader::text(u32 key, CXString* out) {
  return read(out, [&] { return m_pack->getString(key, out); });
}

tOptionPackReader& tOptionPackReader::number(u32 key, int* out) {
  return read(out, [&] { return m_pack->getLong(key, out); });
}

tOptionPackReader& tOptionPackReader::number(u32 key, u32* out) {
  // Reads through a signed number, the counterpart of the writer's cast. `*out` is written even
  // when getLong fails, so the value counts only if done() says so.
  return read(out, [&] {
    int value = 0;
    const tResultCode result = m_pack->getLong(key, &value);
    *out = u32(value);
    return result;
  });
}

tOptionPackReader& tOptionPackReader::flag(u32 key, int* out) {
  return read(out, [&] { return m_pack->getBool(key, out); });
}

tOptionPackReader& tOptionPackReader::guid(u32 key, _GUID* out) {
  return read(out, [&] { return m_pack->getGUID(key, out); });
}

tOptionPackReader& tOptionPackReader::optionalText(u32 key, CXString* out) {
  // The default is set before the look, and even after an earlier failure, so an optional output
  // never keeps what the caller had in it.
  if (out) *out = CXString();
  return has(out, key) ? text(key, out) : *this;
}

tOptionPackReader& tOptionPackReader::optionalNumber(u32 key, int* out, int absent) {
  if (out) *out = absent;
  return has(out, key) ? number(key, out) : *this;
}

tOptionPackReader& tOptionPackReader::optionalNumber(u32 key, u32* out, u32 absent) {
  if (out) *out = absent;
  return has(out, key) ? number(key, out) : *this;
}

tOptionPackReader& tOptionPackReader::optionalPack(u32 key, IPack** out) {
  if (out) *out = nullptr;
  return has(out, key) ? read(out, [&] { return m_pack->getPack(key, out); }) : *this;
}

tOptionPackReader& tOptionPackReader::numbers(u32 key, CStdSet<int>* out) {
  return read(out, [&] {
    out->clear();
    // enumerateRec is not given the key: `key` only picks the walk, and that walk has to recognise
    // its item in the record by itself.
    return m_pack->enumerateRec(arrayWalkOf(key), out);
  });
}

// The key is unused because getItemsProc is the only walk for pairs; it is taken so that one item
// list fits both the writer and the reader.
tOptionPackReader& tOptionPackReader::items(u32, CStdVector<tItemIdentifier>* out) {
  return read(out, [&] {
    out->clear();
    return m_pack->enumerateRec(CCatalogerChannel::getItemsProc, out);
  });
}

// Adds to the output without clearing it, unlike numbers and items, so GUIDs already in the set
// stay. An absent list leaves the set as it was and is no failure, which matches the writer
// leaving out an empty one.
tOptionPackReader& tOptionPackReader::fields(u32 key, CStdSet<_GUID>* out) {
  if (!has(out, key)) return *this;
  CInterfacePtr<IPack> list;
  return read(out, [&] {
    if (comFailed(m_pack->getPack(key, &list))) return kcomFailure;
    return list->enumerateList(CCatalogerChannel::getFieldUIDs, out);
  });
}
