// What the script engine reads of a text field on stage.
#pragma once

struct _ddDrawTextField;

// The field's current text, or null when it has none.
const char* ddDrawTextField_getText(const _ddDrawTextField* field);
