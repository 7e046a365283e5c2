// Reading and writing the parameter text of the command processor
// (CommandProcessorParams.h), and its place in option packs.

#include "CommandProcessorParams.h"

#include <algorithm>
#include <string>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"

namespace {

// Used for both reading and saving; a change would leave the settings in already stored packs
// unfound.
constexpr u32 kParametersKey = "Parm"_4cc;
constexpr char16_t kLineEnd = u'\r';

// The keys of each platform, in the order of tExternalPlatform.
const char* const kCommandKeys[kExternalPlatformCount] = {"CmdWin", "CmdMac", "CmdLin", "CmdSol"};
// Shares its index with kCommandKeys: apply and getAsString use one platform number for both
// tables, so their orders must stay the same.
const char* const kLockKeys[kExternalPlatformCount] = {"LockWin", "LockMac", "LockLin", "LockSol"};
constexpr char kNativePathKey[] = "MacNativePath";

// The text is worked on as its UTF-16 units: text made from bytes would
// have its line feeds turned into carriage returns, which are the line
// ends here, and a command holding a line feed would not read back as it
// was written.
std::u16string unitsOf(const CXString& text) {
  // A null pointer gives an empty string, since constructing a u16string from null is not allowed.
  const unsigned short* units = text.getUCharPtrReadOnlyTerminated();
  return units ? std::u16string(reinterpret_cast<const char16_t*>(units), text.length()) : std::u16string();
}

// The length is passed explicitly, so the units need no terminator.
CXString textOf(const std::u16string& units) {
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return text;
}

// Widens byte by byte, which is right for ASCII only; the keys here are ASCII.
std::u16string unitsOf(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

// Folds A to Z alone, so key matching does not depend on the locale.
char16_t lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Equal to the ASCII `name` in any letter case.
bool sameKey(const std::u16string& key, const char* name) {
  const std::u16string wanted = unitsOf(name);
  // Equal lengths keep wanted[i] in range below and rule out prefixes: "CmdLin " with a blank is
  // not CmdLin.
  if (key.size() != wanted.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (lowered(key[i]) != lowered(wanted[i])) return false;
  return true;
}

// "false" in any case, or exactly "0".
bool saysNo(const std::u16string& value) { return sameKey(value, "false") || value == u"0"; }

std::u16string trimmed(const std::u16string& value) {
  const size_t first = value.find_first_not_of(u" \t");
  // Without this, a value of blanks only would make substr start at npos and throw. For " \t ls -l
  // \t" first is 3 and the last kept unit is 7, so 7 - 3 + 1 = 5 units remain: "ls -l".
  if (first == std::u16string::npos) return std::u16string();
  return value.substr(first, value.find_last_not_of(u" \t") - first + 1);
}

// Null for no pack and for a pack that does not answer IPack; both callers turn that into 0.
CInterfacePtr<IPack> packOf(IPackSDK* pack) {
  CInterfacePtr<IPack> answer;
  if (pack && pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&answer)) != kcomSuccess) answer = nullptr;
  return answer;
}

}  // namespace

// A later line for the same key overwrites an earlier one: "CmdLin=ls" followed by "CmdLin=" ends
// with no command.
void CCommandProcParams::apply(const std::u16string& key, const std::u16string& value) {
  for (int platform = 0; platform < kExternalPlatformCount; ++platform) {
    if (sameKey(key, kCommandKeys[platform])) {
      m_commands.setCommand(platform, textOf(value), nullptr);
      return;
    }
    if (sameKey(key, kLockKeys[platform])) {
      m_commands.setUseLock(platform, saysNo(value) ? 0 : 1, nullptr);
      return;
    }
  }
  // The sense is inverted, because the key asks for native paths while the flag means Unix paths.
  // The key alone has an empty value, which is not a "no", so the flag becomes 0;
  // "MacNativePath=0" makes it 1.
  if (sameKey(key, kNativePathKey)) m_commands.setUseUnixPathOnMac(saysNo(value) ? 1 : 0, nullptr);
}

int CCommandProcParams::initFromString(const CXString& text) {
  reset();
  const std::u16string all = unitsOf(text);
  size_t at = 0;
  while (at < all.size()) {
    // Also passes over empty lines. After it, at stands on a unit that belongs to a line, so
    // line[0] below exists.
    if (all[at] == u' ' || all[at] == kLineEnd || all[at] == u'\t') {
      ++at;
      continue;
    }
    // The last line may lack a carriage return; find then gives npos and min cuts it to the end of
    // the text. Stepping to end + 1 afterwards goes past the size, which ends the loop.
    const size_t end = std::min(all.find(kLineEnd, at), all.size());
    const std::u16string line = all.substr(at, end - at);
    at = end + 1;
    // A line with an empty key names nothing.
    if (line[0] == u'=') continue;
    // Only the value is trimmed. "CmdLin =ls" has the key "CmdLin " and matches nothing.
    const size_t equals = line.find(u'=');
    if (equals == std::u16string::npos) {
      // A key alone switches a lock on, but empties a command.
      apply(line, std::u16string());
    } else {
      apply(line.substr(0, equals), trimmed(line.substr(equals + 1)));
    }
  }
  return 1;
}

int CCommandProcParams::getAsString(CXString* text) const {
  if (!text) return 0;
  std::u16string lines;
  const auto add = [&lines](const std::u16string& line) {
    // The separator goes between lines only, so the text has no trailing carriage return and reset
    // settings give an empty text.
    if (!lines.empty()) lines += kLineEnd;
    lines += line;
  };
  for (int platform = 0; platform < kExternalPlatformCount; ++platform) {
    CXString command;
    m_commands.getCommand(platform, &command);
    if (!command.isEmpty()) add(unitsOf(kCommandKeys[platform]) + u"=" + unitsOf(command));
  }
  // A loop of its own, so that all commands come before the first lock flag.
  for (int platform = 0; platform < kExternalPlatformCount; ++platform)
    if (m_commands.useLock(platform)) add(unitsOf(kLockKeys[platform]));
  if (!m_commands.useUnixPathOnMac()) add(unitsOf(kNativePathKey));
  *text = textOf(lines);
  return 1;
}

// The caller disposes of the new text with uStringDispose.
int CCommandProcParams::getAsUString(unsigned short** text) const {
  CXString written;
  if (!text || !getAsString(&written)) return 0;
  *text = nullptr;
  return written.getNewUString(text) ? 1 : 0;
}

int CCommandProcParams::initFromPack(IPack* pack) {
  int has = 0;
  if (!pack || pack->hasKey(kParametersKey, &has) != kcomSuccess) return 0;
  // A missing key is no failure and resets nothing; a caller that wants defaults must reset first,
  // as parametersOf does.
  if (!has) return 1;
  CXString text;
  // When the text cannot be read, initFromString is not reached and the old settings stay.
  return pack->getString(kParametersKey, &text) == kcomSuccess ? initFromString(text) : 0;
}

int CCommandProcParams::saveToPack(IPack* pack) const {
  CXString text;
  return pack && getAsString(&text) && pack->putString(kParametersKey, text) == kcomSuccess ? 1 : 0;
}

int CCommandProcParams::initFromPackSDK(IPackSDK* pack) {
  const CInterfacePtr<IPack> inner = packOf(pack);
  return inner ? initFromPack(inner) : 0;
}

int CCommandProcParams::saveToPackSDK(IPackSDK* pack) const {
  const CInterfacePtr<IPack> inner = packOf(pack);
  return inner ? saveToPack(inner) : 0;
}
