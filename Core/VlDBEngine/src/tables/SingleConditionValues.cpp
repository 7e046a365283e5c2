// One condition of a query (SingleCondition.h): the value kinds that a
// field's type takes, dates between the catalog's and the client's time
// base, placeholders and the formula functions that read the current
// user's user record.

#include <string>

#include "FieldIdentifiers.h"
#include "schema/FieldTypeCodes.h"
#include "IComponentRegistry.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "ModuleIdentity.h"
#include "tables/SingleCondition.h"
#include "common/VlDBEngineErrors.h"
#include "comRegistry.h"
#include "oiuTime.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

typedef CExpressionValue V;

// Catalogs keep dates in UTC from this format version on; clients send
// them in UTC from this product version on.
constexpr unsigned kUTCCatalogVersion = 12;
constexpr unsigned kUTCClientVersion = 0x70000;
constexpr unsigned kSecondsPerDay = 86400;
// Date values that stand for no date and never change their time base.
constexpr unsigned kNoDate = 0;
constexpr unsigned kLatestDate = 0xFFFFFFFF;

// Raises `number` with `parameter` as the message parameter.
int raise(int number, const CXString& parameter) {
  // The error call takes a pointer to a text that is not const, so it gets a copy.
  CXString text = parameter;
  return uerNoErrorParam(number, &text);
}

// The thread's user information, when the thread serves a session.
CInterfacePtr<IUserInfo> currentUserInfo() {
  // A thread without a session is a normal case here, so the failed lookup must not leave an error
  // behind. Callers get a null pointer instead.
  CuerSilentScope silent;
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user)) user = nullptr;
  return user;
}

CInterfacePtr<IUserContext> currentUserContext() {
  CInterfacePtr<IUserContext> context;
  CInterfacePtr<IUserInfo> user = currentUserInfo();
  if (!user || comFailed(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context)))) {
    context = nullptr;
  }
  return context;
}

// The field of the user record that `name` names: its GUID text (a field
// with a name in the module's language), else its name.
int findUserField(IUserContext* context, const CXString& name, _GUID* field) {
  std::string text = name.getUTF8String();
  // A name that reads as a GUID is treated only as a GUID: if no such field exists, it is not
  // tried again as a field name.
  if (com_getComponentRegistryInterface()->stringToGUID(text.data(), field)) {
    CXString fieldName;
    // A name that is empty or cannot be read means that the user record has no such field.
    return !comFailed(context->getFieldName(*field, getModuleDefaultLanguage(), &fieldName)) && !fieldName.isEmpty();
  }
  return !comFailed(context->findFieldByName(name, field));
}

// The value of a user-record field of `type`; null when it cannot be read.
V readUserField(IUserContext* context, const _GUID& field, unsigned type) {
  // A failed read raises nothing and leaves the value null, so the formula sees a field that
  // cannot be read as one without a value.
  CuerSilentScope silent;
  V value;
  switch (type) {
    case kFieldCodeText: {
      CXString text;
      // An empty text counts as no value, while a number of 0 or a false boolean does count as
      // one.
      if (!comFailed(context->getFieldValue(field, getModuleDefaultLanguage(), &text)) && !text.isEmpty()) {
        value.setString(text);
      }
      break;
    }
    case kFieldCodeBoolean:
    case kFieldCodeInteger:
    case kFieldCodeStringEnum: {
      int number = 0;
      if (!comFailed(context->getFieldValue(field, &number))) value.setInt64(number);
      break;
    }
    case kFieldCodeReal: {
      double number = 0;
      if (!comFailed(context->getFieldValue(field, &number))) value.setFloat64(number);
      break;
    }
    case kFieldCodeDate: {
      unsigned seconds = 0;
      if (!comFailed(context->getFieldValue(field, &seconds))) value.setDate(seconds);
      break;
    }
    default:
      break;
  }
  return value;
}

V userFieldValue(const std::vector<V>& arguments) {
  V value;
  CInterfacePtr<IUserContext> context = currentUserContext();
  // Without an argument or a user context the result is null rather than an error, so a formula
  // can tell this from a field that does not exist.
  if (arguments.empty() || !context) return value;
  _GUID field = {};
  unsigned type = 0;
  if (!findUserField(context, arguments[0].toType(V::kString).getString(), &field)) {
    value.setError("field not found");
  } else if (comFailed(context->getFieldType(field, &type))) {
    value.setError("error in function userFieldValue()");
  } else {
    value = readUserField(context, field, type);
  }
  return value;
}

const tExpressionFunction kUserFieldFunctions[] = {
    {"userfieldvalue", 1, 1, CSingleCondition::userFieldValueFunc},
    {"userfieldhasvalue", 1, 1, CSingleCondition::userFieldHasValueFunc},
};

// The formula's value, evaluated with the user-field functions while the
// thread's errors are silent.
V evaluate(const CXString& formula) {
  // Errors raised during the evaluation stay silent because the callers judge the returned value
  // themselves: they raise an error of their own or, for dates, try a second formula.
  CuerSilentScope silent;
  CExpressionParser parser(kUserFieldFunctions, int(std::size(kUserFieldFunctions)), nullptr);
  return parser.evaluate(formula);
}

// `text` as a quoted text of the formula language.
CXString quoted(const CXString& text) {
  CXString escaped = text;
  // Backslashes must be doubled before the quotes are escaped. For a"b this gives a\"b; in the
  // other order the backslash added for the quote would be doubled as well, and the quote would
  // end the text early.
  escaped.replaceAllSubstrings("\\", "\\\\");
  escaped.replaceAllSubstrings("\"", "\\\"");
  return CXString("\"") + escaped + "\"";
}

// A text that passes has at least 3 characters, since "${" does not end with a brace that closes.
// The length computed in placeholderFormula is therefore never negative.
bool isPlaceholder(const CXString& text) {
  return text.startsWith("${", kStringCompareExact) && text.endsWith("}", kStringCompareExact);
}

// This takes off the two characters in front and the one at the end: "${abc}" has 6 characters, so
// 3 are taken from position 2, giving "abc".
CXString placeholderFormula(const CXString& text) { return text.substring(2, text.length() - 3); }

}  // namespace

void CSingleCondition::userFieldValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                                          void*) {
  *result = userFieldValue(arguments);
}

void CSingleCondition::userFieldHasValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                                             void*) {
  // An unknown field makes userFieldValue return an error, which turns into a plain 0 here, so a
  // formula can ask about a field that may not exist.
  const V value = userFieldValue(arguments);
  result->setInt64(value.isNull() || value.isError() ? 0 : 1);
}

// ---- Field types and value kinds

int CSingleCondition::readFieldType() {
  // This field and the record ID are answered before the catalog is asked, as they are
  // pseudo-fields with fixed types.
  if (m_fieldID == kViewPermissionField) {
    m_fieldType = kFieldCodeText;
    return 1;
  }
  if (m_fieldID == kRecordIDField) {
    m_fieldType = kFieldCodeInteger;
    return 1;
  }
  CXString name;
  tFieldType type;
  if (!m_database->getField(m_tableName, m_fieldID, &name, &type)) return 0;
  m_fieldType = type.type;
  return 1;
}

namespace {

// The binary fields whose conditions name an asset by its GUID.
int isAssetRelationField(CVleDatabase* database, const CXString& table, unsigned fieldID, int* is) {
  // The return value tells whether the lookup worked, and *is gives the answer. A field without a
  // global ID is not an asset field, and that is no error.
  _GUID guid = {};
  int found = 0;
  if (!database->getGlobalID(table, fieldID, &guid, &found)) return 0;
  *is = found && dbeIsAssetRelationField(guid);
  return 1;
}

}  // namespace

// This is reached for the has-value operations, which carry no value. Only the kind is set; the
// value members keep what they had.
int CSingleCondition::takeKindOfField() {
  switch (m_fieldType) {
    case kFieldCodeText:
      m_valueKind = kValueText;
      break;
    case kFieldCodeBoolean:
      m_valueKind = kValueBoolean;
      break;
    case kFieldCodeInteger:
    case kFieldCodeDate:
    case kFieldCodeStringEnum:
      m_valueKind = kValueInteger;
      break;
    case kFieldCodeReal:
      m_valueKind = kValueReal;
      break;
    case kFieldCodeLongInteger:
      m_valueKind = kValueInt64;
      break;
    case kFieldCodeBinary: {
      int assets = 0;
      if (!isAssetRelationField(m_database, m_tableName, m_fieldID, &assets)) return 0;
      // A binary field that relates to assets is searched by GUID, so it needs the GUID kind even
      // when there is no value.
      m_valueKind = assets ? kValueGUID : kValueBinary;
      break;
    }
    default:
      break;
  }
  return 1;
}

// The kinds must match exactly and nothing is converted: an integer on a real field is refused,
// and so is a 32-bit integer on a long integer field.
int CSingleCondition::valueFitsField() const {
  switch (m_fieldType) {
    case kFieldCodeText:
      return m_valueKind == kValueText;
    case kFieldCodeBoolean:
      return m_valueKind == kValueBoolean;
    case kFieldCodeInteger:
    case kFieldCodeStringEnum:
      return m_valueKind == kValueInteger;
    case kFieldCodeReal:
      return m_valueKind == kValueReal;
    case kFieldCodeDate:
      return m_valueKind == kValueInteger || m_valueKind == kValueText;
    case kFieldCodeLongInteger:
      return m_valueKind == kValueInt64;
    case kFieldCodeBinary:
      // Checked against the field's global ID by the caller.
      return m_valueKind == kValueBinary || m_valueKind == kValueGUID;
    default:
      return 1;
  }
}

int CSingleCondition::checkQueryValueType() {
  // The field type comes first because every later step depends on it. Placeholders come next,
  // since resolving one on a date field turns the text into an integer, which the checks below and
  // the date conversion then work on.
  if (!readFieldType()) return 0;
  if (m_valueKind == kValueText && m_fieldType == kFieldCodeText && !resolveStringPlaceholder()) return 0;
  if (m_valueKind == kValueText && m_fieldType == kFieldCodeDate && !resolveDatePlaceholder()) return 0;
  // Conditions without a value leave here, so their unused integer value never goes through the
  // date conversion.
  if (m_valueKind == kValueNone) return takeKindOfField();
  if (m_fieldType == kFieldCodeBinary) {
    int assets = 0;
    if (!isAssetRelationField(m_database, m_tableName, m_fieldID, &assets)) return 0;
    // Both mismatches are caught: a GUID on a plain binary field and raw bytes on an asset field.
    // valueFitsField accepts either kind and relies on this test.
    if ((m_valueKind == kValueGUID) != bool(assets)) return uerNoError(kdbeErrConditionMismatch);
  }
  if (!valueFitsField()) return uerNoError(kdbeErrConditionMismatch);
  return m_fieldType == kFieldCodeDate && m_valueKind == kValueInteger ? convertDateValue() : 1;
}

// ---- Dates

int CSingleCondition::convertDateValue() {
  // getLessEqualIntegerKey reads this mark to stretch the range to the end of the day.
  if (!(m_flags & kFlagDateAndTime)) m_dateOnly = 1;
  unsigned version = 0;
  if (!m_database->getDBVersion(&version, nullptr)) return 0;
  // Without a user session, the value is taken to be in UTC.
  int clientSendsUTC = 1;
  if (CInterfacePtr<IUserInfo> user = currentUserInfo()) {
    unsigned product = 0, second = 0, third = 0;
    if (comFailed(user->getProductInfo(&product, &second, &third))) return 0;
    clientSendsUTC = product >= kUTCClientVersion;
  }
  unsigned value = unsigned(m_integerValue);
  // The time of day is cut off before the time base changes, so that the day starts at midnight in
  // the client's own time. For example, 100000 becomes 86400.
  if (m_dateOnly && !clientSendsUTC) value = value / kSecondsPerDay * kSecondsPerDay;
  const int catalogKeepsUTC = version >= kUTCCatalogVersion;
  // A conversion is needed only when the two sides differ. A version 12 catalog with an older
  // client converts to UTC, and a version 11 catalog with a newer client converts to local time.
  // The two special dates must keep their exact values.
  if (catalogKeepsUTC != clientSendsUTC && value != kNoDate && value != kLatestDate) {
    int converted = 0;
    if (!(catalogKeepsUTC ? oiuConvertDateToUTC(value, &converted) : oiuConvertDateToLocal(value, &converted))) {
      return 0;
    }
    value = unsigned(converted);
  }
  m_integerValue = int(value);
  return 1;
}

// ---- Placeholders

int CSingleCondition::resolveStringPlaceholder() {
  // An ordinary text is left as it is and needs no evaluation.
  if (!isPlaceholder(m_textValue)) return 1;
  const V value = evaluate(placeholderFormula(m_textValue));
  const char* message = nullptr;
  // A null result fails the search instead of matching the empty text. This also happens when
  // userfieldvalue is used on a thread without a user context.
  if (value.isNull()) return raise(kdbeErrSearchNotCompleted, m_textValue + " == NULL");
  if (value.isError(&message)) return raise(kdbeErrSearchNotCompleted, m_textValue + " == " + message);
  const V text = value.toType(V::kString);
  if (text.isError(&message)) return raise(kdbeErrSearchNotCompleted, m_textValue + " == " + message);
  // The result is not examined again, so a field value that itself looks like a placeholder is
  // searched for literally.
  m_textValue = text.getString();
  return 1;
}

int CSingleCondition::resolveDatePlaceholder() {
  const CXString formula = isPlaceholder(m_textValue) ? placeholderFormula(m_textValue) : m_textValue;
  // The text is tried as a formula even without the placeholder marks. Only when that gives null
  // or an error is it quoted and handed to the date function.
  V value = evaluate(formula);
  // A plain date text is no formula: the date function reads it.
  if (value.isNull() || value.isError()) value = evaluate(CXString("date(") + quoted(formula) + ")");
  const char* message = nullptr;
  if (value.isNull()) return raise(kdbeErrConditionMismatch, m_textValue);
  if (value.isError(&message)) return raise(kdbeErrConditionMismatch, message);
  const V date = value.toType(V::kDate);
  // The formula may yield a value of another type that cannot become a date, so the conversion has
  // its own error check.
  if (date.isError(&message)) return raise(kdbeErrConditionMismatch, message);
  m_integerValue = int(date.getDate());
  m_valueKind = kValueInteger;
  // This replaces all flags read from the query. It must be set before convertDateValue runs,
  // which then leaves m_dateOnly at 0, so a computed date is compared to the second and not as a
  // whole day.
  m_flags = kFlagDateAndTime;
  return 1;
}
