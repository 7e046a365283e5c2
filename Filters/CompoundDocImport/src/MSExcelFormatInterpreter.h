// Excel number formats: the text a cell's number shows, for searching.
//
// A format holds up to four sections separated by ";" (positive, negative,
// zero, text), each with an optional condition in brackets ("[>=100]").
// The interpreter covers what matters for searchable text: sections and
// conditions, General, decimals, percent, scientific notation, fractions,
// literal text, and dates and times. It does not imitate Excel's display:
// numbers have no digit grouping, exponents three digits, and dates and
// times always one arrangement, the time first ("hh:mm:ss") and then the
// date in ISO order ("yyyy-MM-dd"), whatever order the format gives; the
// names of months and weekdays are the module's (MSExcelDates.h).
//
// Routines answer 1 for success and 0 for failure; nothing is thrown.

#ifndef MS_EXCEL_FORMAT_INTERPRETER_H
#define MS_EXCEL_FORMAT_INTERPRETER_H

#include <memory>

#include "CXString.h"

// A format taken apart once (its sections, their conditions, their date
// tokens and number pieces) for the many cells that show it: its texts are
// those interpretFormat gives for the same format.
class CMSExcelNumberFormat {
 public:
  CMSExcelNumberFormat();
  CMSExcelNumberFormat(const CMSExcelNumberFormat&) = delete;
  CMSExcelNumberFormat& operator=(const CMSExcelNumberFormat&) = delete;
  virtual ~CMSExcelNumberFormat();

  // 0 with error 1000 when the parts cannot be kept.
  int initialize(const CXString& format);
  // As interpretFormat with this format; 0 before initialize.
  int text(int is1904, double value, CXString* out) const;

 private:
  struct tPlan;
  std::unique_ptr<const tPlan> m_plan;
};

class CMSExcelFormatInterpreter {
 public:
  virtual ~CMSExcelFormatInterpreter() = default;

  // The text of `value` in `format`: the section for the value, as a date
  // or time when it is one (and the value a date serial of the workbook's
  // system), else as a number. 0 when the number way gives nothing.
  static int interpretFormat(int is1904, double value, const CXString& format, CXString* out);

  // The section of `format` for `value`: the first whose condition holds,
  // else by sign (positive first, negative second, zero third, each when
  // the format has that many sections, else the first), with the first
  // "General" in it replaced by built-in format 0. `negative` is 1 when the
  // negative section was picked by sign: the caller then formats the
  // value's magnitude.
  static int getRelevantFormat(const CXString& format, double value, CXString* section, int* negative);

  // `section` as a date or time format; 0 when it is none, when its tokens
  // cannot be arranged, or when `value` is no date serial.
  static int interpretAsDateTime(int is1904, double value, const CXString& section, CXString* out);

  // `section` as a number format: percent, scientific, fraction or
  // decimal, with its literal text around the number.
  static int interpretAsNumber(double value, const CXString& section, CXString* out);

  // Built-in format `index` (0-4, 9-22, 37-40, 45-49); 0 for any other.
  static int getFormatStringByID(unsigned index, CXString* out);
};

#endif  // MS_EXCEL_FORMAT_INTERPRETER_H
