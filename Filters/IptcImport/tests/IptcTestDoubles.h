// The doubles of the IPTC filter's tests: an asset whose data stream and
// resource fork are memory streams kept across calls, so that a write can
// be read back, and a field store that is both the information a read
// fills and the one a write takes its values from.

#ifndef IPTC_IMPORT_TESTS_IPTC_TEST_DOUBLES_H
#define IPTC_IMPORT_TESTS_IPTC_TEST_DOUBLES_H

#include <map>
#include <set>
#include <string>
#include <utility>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

// A memory stream of the components holding `bytes`.
inline CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  // The result is a null pointer if the stream cannot be created. For empty `bytes` nothing is
  // written and the stream stays at size 0.
  CInterfacePtr<IDataStream> stream;
  if (createMemoryStreamInstance(&stream) == kcomSuccess && !bytes.empty()) stream->write(bytes.data(), bytes.size());
  return stream;
}

// Returns the whole content from the start, wherever the position was, and does not restore that
// position. A null stream or a failed call gives an empty string, so an empty result can also mean
// failure.
inline std::string streamText(IDataStream* stream) {
  u64 size = 0;
  std::string bytes;
  if (!stream || stream->getSize(&size) != kcomSuccess) return bytes;
  bytes.resize(size);
  // A stream of size 0 is not read at all. After a failed read the buffer is cleared, so that its
  // zero bytes are not taken for content.
  if (stream->setPos(0) != kcomSuccess || (size && stream->read(bytes.data(), size) != kcomSuccess)) bytes.clear();
  return bytes;
}

// An asset over a record, with a resource fork when one is given.
class IptcAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  // Both streams are held by reference for the life of the asset. Without `fork` the pointer stays
  // null and getRsrcStream reports failure.
  explicit IptcAsset(const std::string& record, IDataStream* fork = nullptr)
      : CTestCounted(IID_IUnknown), data(memoryStream(record)), fork(fork) {}

  int hasDataStream() override { return 1; }
  // Every call hands out the same stream, so what a write stores there is what the next read and
  // bytes() find. Its position is left where the last user put it.
  tResultCode getDataStream(int, IDataStream** out) override { return handOut(data, out); }
  tResultCode getRsrcStream(int, IDataStream** out) override { return handOut(fork, out); }

  std::string bytes() { return streamText(data); }

  // Public so that a test can put its own stream in place of the memory stream, as the test of
  // failing writes does.
  CInterfacePtr<IDataStream> data;
  CInterfacePtr<IDataStream> fork;

 private:
  // Follows the COM rule for returned interfaces: the caller gets a reference of its own and must
  // release it. With no stream the out pointer is set to null before the failure is returned.
  static tResultCode handOut(IDataStream* stream, IDataStream** out) {
    *out = stream;
    if (!stream) return kcomFailure;
    stream->AddRef();
    return kcomSuccess;
  }
  // Nothing is done here because the tests keep their assets as local variables, so a release must
  // not delete the object.
  void released(u32) override {}
};

// Field values by field: texts in UTF-8, dates, enumeration values. With
// `knowsEveryField` it answers IAssetInformation2 and can get every field,
// as the catalog's information does.
class FieldValues final : public IAssetInformation, public IAssetInformation2 {
 public:
  // Uses the text form of the GUID, because _GUID has no ordering that a std::map could use. The
  // characters are copied into the result before the temporary CXString ends.
  static std::string key(const _GUID& field) { return CXString(field).getCharBuf(); }

  void setText(const _GUID& field, const std::string& text) { texts[key(field)] = text; }
  void setDate(const _GUID& field, unsigned seconds) { dates[key(field)] = seconds; }
  void setEnum(const _GUID& field, int value) { enums[key(field)] = value; }
  // A field that is not set reads as an empty text, and in the next two methods as 0. Use has()
  // where unset and empty must be told apart.
  std::string text(const _GUID& field) const { return find(texts, field); }
  unsigned date(const _GUID& field) const { return find(dates, field); }
  int enumValue(const _GUID& field) const { return find(enums, field); }
  // Looks in all three maps, so it is true whatever type the value was stored under.
  bool has(const _GUID& field) const {
    const std::string name = key(field);
    return texts.count(name) || dates.count(name) || enums.count(name);
  }
  // Compares the stored values; `refused` and `knowsEveryField` are settings of the double and do
  // not count.
  bool operator==(const FieldValues& other) const {
    return texts == other.texts && dates == other.dates && enums == other.enums;
  }

  // The casts matter because the class has two interface bases at different addresses. IUnknown is
  // always answered through the first, so the object has one identity. IAssetInformation2 is
  // withheld until `knowsEveryField` is set, which is how a test chooses whether missing fields
  // count as empty.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) {
      *out = static_cast<IAssetInformation*>(this);
    } else if (iid == IID_IAssetInformation2 && knowsEveryField) {
      *out = static_cast<IAssetInformation2*>(this);
    } else {
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  // The counts are constant and nothing is ever deleted: the object belongs to the test, and
  // references taken by the filter do not prolong its life.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }

  // Says yes for every field, set or not. Whether there is a value shows in isFieldValueSet, or in
  // the failure of the getter.
  tResultCode canGetFieldValue(_GUID, int* canGet) override {
    *canGet = 1;
    return kcomSuccess;
  }
  // Fields are settable unless the test has put their key() into `refused`.
  tResultCode canSetFieldValue(_GUID field, int* canSet) override {
    *canSet = refused.count(key(field)) ? 0 : 1;
    return kcomSuccess;
  }
  tResultCode isFieldValueSet(_GUID field, int* isSet) override {
    *isSet = has(field);
    return kcomSuccess;
  }
  // Just texts, dates and enumeration values are stored. The calls for other types answer
  // kcomNotImplemented, so a field passed through them would be missing from the maps.
  tResultCode clearField(_GUID) override { return kcomNotImplemented; }
  tResultCode setFieldBooleanValue(_GUID, int) override { return kcomNotImplemented; }
  tResultCode setFieldIntegerValue(_GUID, int) override { return kcomNotImplemented; }
  tResultCode setFieldEnumValue(_GUID field, int value) override {
    setEnum(field, value);
    return kcomSuccess;
  }
  tResultCode setFieldRealValue(_GUID, double) override { return kcomNotImplemented; }
  tResultCode setFieldDateValue(_GUID field, unsigned value) override {
    setDate(field, value);
    return kcomSuccess;
  }
  tResultCode setFieldStringValue(_GUID field, unsigned short* units) override {
    setText(field, CXString(units).getUTF8String());
    return kcomSuccess;
  }
  tResultCode setFieldBinaryValue(_GUID, void*, int) override { return kcomNotImplemented; }
  tResultCode setFieldPixmapValue(_GUID, IPixmap*) override { return kcomNotImplemented; }
  tResultCode getFieldBooleanValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldIntegerValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldEnumValue(_GUID field, int* value) override { return get(enums, field, value); }
  tResultCode getFieldRealValue(_GUID, double*) override { return kcomNotImplemented; }
  tResultCode getFieldDateValue(_GUID field, unsigned* value) override { return get(dates, field, value); }
  // Gives the caller a newly made string. The text goes through withLineEnds so that the filter
  // sees the very line ends the test set, which the tests of its line end handling depend on.
  tResultCode getFieldStringValue(_GUID field, unsigned short** text) override {
    const auto found = texts.find(key(field));
    if (found == texts.end()) return kcomFailure;
    return withLineEnds(found->second).getNewUString(text) ? kcomSuccess : kcomFailure;
  }
  tResultCode getFieldBinaryValueSize(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldBinaryValue(_GUID, void*, int, int*) override { return kcomNotImplemented; }
  tResultCode getFieldPixmapValue(_GUID, IPixmap**) override { return kcomNotImplemented; }

  std::map<std::string, std::string> texts;
  std::map<std::string, unsigned> dates;
  std::map<std::string, int> enums;
  // Holds strings made by key(), not names; an entry in another form would never match.
  std::set<std::string> refused;
  bool knowsEveryField = false;

 private:
  // The text of UTF-8 `bytes` with its CRs and LFs as they are: text made
  // from bytes would have them normalised.
  static CXString withLineEnds(const std::string& bytes) {
    CXString text;
    size_t start = 0;
    // Runs one step past the end so that the last piece is added too. For "a\r\nb" the pieces are
    // "a", an empty one and "b", with CR and then LF put between them as single units. Cutting at
    // these bytes cannot split a character, since the bytes of a longer UTF-8 sequence are all
    // 0x80 or above.
    for (size_t index = 0; index <= bytes.size(); ++index) {
      if (index < bytes.size() && bytes[index] != '\r' && bytes[index] != '\n') continue;
      const CXString piece(bytes.substr(start, index - start).c_str());
      text.append(piece.getUCharPtrReadOnly(nullptr), piece.length());
      // A line end follows each piece but the last, which ends at the end of the text.
      if (index < bytes.size()) {
        const unsigned short unit = static_cast<unsigned char>(bytes[index]);
        text.append(&unit, 1);
      }
      start = index + 1;
    }
    return text;
  }
  template <class Map>
  static typename Map::mapped_type find(const Map& map, const _GUID& field) {
    // The default of the mapped type stands in for a missing entry: an empty string or 0.
    const auto found = map.find(key(field));
    return found == map.end() ? typename Map::mapped_type() : found->second;
  }
  template <class Map, class Value>
  static tResultCode get(const Map& map, const _GUID& field, Value* value) {
    const auto found = map.find(key(field));
    // On failure `value` is left as the caller had it.
    if (found == map.end()) return kcomFailure;
    *value = found->second;
    return kcomSuccess;
  }
};

#endif  // IPTC_IMPORT_TESTS_IPTC_TEST_DOUBLES_H
