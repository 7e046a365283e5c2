// CXString::Format (CXString.h): printf-style text from a format and a fixed
// list of strings and numbers.
//
// Formats come from message resources and callers, so the format is parsed
// here rather than handed to the C library with the arguments: each
// conversion is checked against the kind of the next argument and then
// written alone with snprintf, bounded by the room left. A format that asks
// for more arguments than there are, for a string where a number is given or
// the reverse, or for a conversion that reads other types ("%f", "%p") or
// writes ("%n") fails with -1 instead of reading or writing memory that is
// not its own. The output buffer has the size the callers have always been
// given: the format's length, the strings' lengths, 11 bytes per number and
// the NUL; longer output is cut, and the result still counts all of it.

#include "CXString.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ommMemory.h"

namespace {

// A string's UTF-8 text (null when it could not be had) or a 32-bit number,
// read as signed or unsigned by its conversion.
struct FormatArgument {
  bool isText;
  const char* text;
  u32 number;
};

constexpr u32 kBytesPerNumber = 11;
// Widths and precisions above this are refused: they only pad, and the
// C library would spend time proportional to them however small the buffer.
constexpr u32 kMaxFieldWidth = 4096;

// Appends output to a buffer of fixed capacity, counting what did not fit.
class BoundedOutput {
 public:
  BoundedOutput(char* buffer, u32 capacity) : buffer_(buffer), capacity_(capacity) { buffer_[0] = 0; }

  void appendBytes(const char* bytes, u32 count) {
    const u32 room = this->room();
    const u32 copied = count < room ? count : room;
    std::memcpy(buffer_ + used(), bytes, copied);
    buffer_[used() + copied] = 0;
    total_ += count;
  }

  // Writes one conversion of `directive` with snprintf into the room left.
  template <class Value>
  bool appendConversion(const char* directive, Value value) {
    const int written = std::snprintf(buffer_ + used(), room() + 1, directive, value);
    if (written < 0) return false;
    total_ += u64(written);
    return true;
  }

  u64 total() const { return total_; }

 private:
  u32 used() const { return total_ < capacity_ - 1 ? u32(total_) : capacity_ - 1; }
  u32 room() const { return capacity_ - 1 - used(); }

  char* buffer_;
  u32 capacity_;  // bytes, the NUL included
  u64 total_ = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal field width or precision at *p; false when it is too large.
bool readField(const char** p, u32* value) {
  *value = 0;
  for (; isDigit(**p); ++*p) {
    *value = *value * 10 + u32(**p - '0');
    if (*value > kMaxFieldWidth) return false;
  }
  return true;
}

// Writes the conversion that starts after a "%" at *p and advances past it.
bool writeConversion(const char** p, const FormatArgument* arguments, u32 count, u32* next, BoundedOutput* out) {
  char directive[32] = "%";
  size_t length = 1;
  for (; **p && std::strchr("-+ #0", **p); ++*p) {
    if (length < 6) directive[length++] = **p;  // repeated flags add nothing
  }
  u32 width = 0;
  if (!readField(p, &width)) return false;
  if (width) length += size_t(std::snprintf(directive + length, sizeof directive - length, "%u", width));
  if (**p == '.') {
    ++*p;
    u32 precision = 0;
    if (!readField(p, &precision)) return false;
    length += size_t(std::snprintf(directive + length, sizeof directive - length, ".%u", precision));
  }
  while (**p && std::strchr("hlLqjzt", **p)) ++*p;  // every number is 32 bits
  const char conversion = **p;
  if (!conversion || !std::strchr("sdiuxXoc", conversion) || *next >= count) return false;
  ++*p;
  directive[length++] = conversion;
  directive[length] = 0;

  const FormatArgument& argument = arguments[(*next)++];
  if ((conversion == 's') != argument.isText) return false;
  if (conversion == 's') return out->appendConversion(directive, argument.text);
  if (conversion == 'd' || conversion == 'i') return out->appendConversion(directive, int(argument.number));
  return out->appendConversion(directive, unsigned(argument.number));
}

// Formats into `out`; false when the format does not match the arguments.
bool formatArguments(const char* format, const FormatArgument* arguments, u32 count, BoundedOutput* out) {
  u32 next = 0;
  for (const char* p = format; *p;) {
    const char* percent = std::strchr(p, '%');
    const char* literalEnd = percent ? percent : p + std::strlen(p);
    out->appendBytes(p, u32(literalEnd - p));
    if (!percent) break;
    p = percent + 1;
    if (*p == '%') {
      out->appendBytes("%", 1);
      ++p;
    } else if (!writeConversion(&p, arguments, count, &next, out)) {
      return false;
    }
  }
  return true;
}

// One string argument's UTF-8 text, kept in the string's own buffer.
FormatArgument text(const CXString& string) { return {true, string.getCharBuf(), 0}; }
FormatArgument number(u32 value) { return {false, nullptr, value}; }

int formatInto(CXString* target, const CXString& format, std::initializer_list<FormatArgument> arguments) {
  const char* formatText = format.getCharBuf();
  if (!formatText) return -1;
  u64 capacity = std::strlen(formatText) + 1;
  for (const FormatArgument& argument : arguments) {
    if (argument.isText && !argument.text) return -1;
    capacity += argument.isText ? std::strlen(argument.text) : kBytesPerNumber;
  }
  // Sizes past 32 bits are handed on saturated, for ommNewPtr to refuse.
  void* block = nullptr;
  if (!ommNewPtr(capacity > UINT32_MAX ? UINT32_MAX : u32(capacity), &block)) return -1;
  BoundedOutput out(static_cast<char*>(block), u32(capacity));
  const bool formatted = formatArguments(formatText, arguments.begin(), u32(arguments.size()), &out);
  const u64 total = out.total();
  if (formatted && total <= u64(INT32_MAX)) target->setFromUTF8(static_cast<const char*>(block));
  ommDisposePtr(block);
  return formatted && total <= u64(INT32_MAX) ? int(total) : -1;
}

}  // namespace

int CXString::Format(const CXString& format, const CXString& s1) { return formatInto(this, format, {text(s1)}); }

int CXString::Format(const CXString& format, const CXString& s1, const CXString& s2) {
  return formatInto(this, format, {text(s1), text(s2)});
}

int CXString::Format(const CXString& format, int n1) { return formatInto(this, format, {number(u32(n1))}); }

int CXString::Format(const CXString& format, unsigned int n1, unsigned int n2) {
  return formatInto(this, format, {number(n1), number(n2)});
}

int CXString::Format(const CXString& format, const CXString& s1, int n1) {
  return formatInto(this, format, {text(s1), number(u32(n1))});
}

int CXString::Format(const CXString& format, int n1, const CXString& s1) {
  return formatInto(this, format, {number(u32(n1)), text(s1)});
}

int CXString::Format(const CXString& format, const CXString& s1, int n1, const CXString& s2) {
  return formatInto(this, format, {text(s1), number(u32(n1)), text(s2)});
}

int CXString::Format(const CXString& format, int n1, const CXString& s1, int n2, const CXString& s2) {
  return formatInto(this, format, {number(u32(n1)), text(s1), number(u32(n2)), text(s2)});
}

int CXString::Format(const CXString& format, int n1, const CXString& s1, int n2, const CXString& s2, int n3,
                     const CXString& s3) {
  return formatInto(this, format, {number(u32(n1)), text(s1), number(u32(n2)), text(s2), number(u32(n3)), text(s3)});
}
