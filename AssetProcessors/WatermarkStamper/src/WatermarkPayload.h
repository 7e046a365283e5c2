// The text of a text watermark: a template of plain text, "\n" line
// breaks and references to the field values of the asset being stamped,
// by token ("[AUTHOR]") or by field identifier in braces, expanded into the
// text that is drawn.

#ifndef WATERMARKSTAMPER_WATERMARK_PAYLOAD_H
#define WATERMARKSTAMPER_WATERMARK_PAYLOAD_H

#include "CXString.h"
#include "IAssetInformation.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {6805D4F0-4390-4BDF-83F3-0146976FB473}: the token that stands for the
// process identifier given to the run; no record carries it.
inline constexpr _GUID fidProcessID = {0x6805D4F0, 0x4390, 0x4BDF, {0x83, 0xF3, 0x01, 0x46, 0x97, 0x6F, 0xB4, 0x73}};

struct tDBFieldEntry {
  const char* token;
  _GUID field;
};
constexpr u32 kDatabaseFieldCount = 140;
extern const tDBFieldEntry g_DatabaseFields[kDatabaseFieldCount];

// Calls `callback` for each row of g_DatabaseFields from the first until it
// answers false.
void parseDatabaseFields(bool (*callback)(const tDBFieldEntry& entry, void* context), void* context);
// The field of token `name` (case counts); false for no token.
bool getDBFieldIDFromString(const char* name, _GUID* field);
// The display value of `field`, empty when it is not set; false without
// information, when the information does not give display values or the
// value cannot be read.
bool getFieldValueAsString(IAssetInformation* information, const _GUID& field, CXString* out);
// `content` expanded: "\n" a carriage return, "[[" and "{{" one bracket,
// "[TOKEN]" and "{GUID}" (optionally followed by "<x>") the field's value,
// the process identifier for its token. Unknown tokens and malformed
// identifiers stay as text. False, with the text so far in *out, when a
// value cannot be read.
bool createPayload(const CXString& content, const CXString& processID, IAssetInformation* information,
                   CXString* out);

#endif  // WATERMARKSTAMPER_WATERMARK_PAYLOAD_H
