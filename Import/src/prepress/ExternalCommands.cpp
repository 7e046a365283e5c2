// The configured shell commands run for assets (CExternalCommands.h):
// recognising the variables, putting references to the values' positional
// parameters in their place, finding the assets' files and running the
// shell from an argument vector.

#include "CExternalCommands.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IMultiTypeAsset.h"
#include "IProgressSDK.h"
#include "ofiFiles.h"
#include "uStringUtils.h"
#include "uerErrors.h"

extern char** environ;

namespace {

constexpr char kShell[] = "/bin/sh";
constexpr char kInput[] = "$INPUT";
constexpr char kPreview[] = "$PREVIEW";
constexpr char kOutput[] = "$OUTPUT";
constexpr char kMetadata[] = "$METADATA";
constexpr char kTokenEnds[] = " \"})]/:";
constexpr char kGenericName[] = "GenericAsset";
// The errors of the deliverable's texts.
constexpr int kErrorNoShell = 16;
constexpr int kErrorCommandFailed = 19;
// The positional parameters: the single values first, then the inputs.
constexpr unsigned kOutputParameter = 1, kPreviewParameter = 2, kMetadataParameter = 3, kFirstInputParameter = 4;

// Commands whose lock flag is set run one at a time in the deliverable.
CCthSimpleLock g_commandLock;

bool validPlatform(int platform) { return platform >= 0 && platform < kExternalPlatformCount; }

std::string utf8(const CXString& text) {
  try {
    return text.getUTF8String();
  } catch (...) {
    return std::string();
  }
}

CXString textOf(unsigned short* units) {
  CXString text(units);
  uStringDispose(units);
  return text;
}

// The POSIX path of a file asset.
int filePathOf(IAssetAccess* file, std::string* path) {
  CInterfacePtr<IUnixFileAssetAccess2> multibyte;
  char buffer[4096];
  if (file->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&multibyte)) == kcomSuccess &&
      multibyte && multibyte->getPathname(buffer, sizeof buffer) == kcomSuccess) {
    *path = buffer;
    return 1;
  }
  CInterfacePtr<IUnixFileAssetAccess> wide;
  unsigned short* units = nullptr;
  if (file->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&wide)) != kcomSuccess || !wide ||
      wide->getPathname(&units) != kcomSuccess) {
    return 0;
  }
  *path = utf8(textOf(units));
  return !path->empty();
}

// Where the shell stands in a line: outside quotes, or inside single or
// double ones.
enum tQuoting { kUnquoted, kInSingleQuotes, kInDoubleQuotes };

// Moves past the character at `i` (past both characters of a backslash
// escape), following the quoting.
size_t advance(const std::string& line, size_t i, tQuoting* quoting) {
  const char c = line[i];
  if (*quoting == kInSingleQuotes) {
    if (c == '\'') *quoting = kUnquoted;
    return i + 1;
  }
  if (c == '\\') return std::min(i + 2, line.size());
  if (c == '"') *quoting = *quoting == kInDoubleQuotes ? kUnquoted : kInDoubleQuotes;
  if (c == '\'' && *quoting == kUnquoted) *quoting = kInSingleQuotes;
  return i + 1;
}

// The quote that opens or closes `quoting`.
const char* quoteOf(tQuoting quoting) {
  return quoting == kInSingleQuotes ? "'" : quoting == kInDoubleQuotes ? "\"" : "";
}

// References to `count` parameters from `first` that the shell expands to
// one word each (joined to the text around them as the line joins the
// token): the quoting the line is in before the token is closed, the
// references are double-quoted, and the quoting the line is in after the
// token (whose text may hold a quote) is opened again.
std::string parameterReferences(unsigned first, unsigned count, tQuoting before, tQuoting after) {
  std::string references = quoteOf(before);
  for (unsigned n = first; n < first + count; ++n) {
    if (n > first) references += ' ';
    references += "\"${" + std::to_string(n) + "}\"";
  }
  return references + quoteOf(after);
}

// `line` with every occurrence of `token` replaced by references to the
// parameters.
std::string replaceToken(const std::string& line, const std::string& token, unsigned first, unsigned count) {
  std::string replaced;
  tQuoting quoting = kUnquoted;
  for (size_t i = 0; i < line.size();) {
    if (line.compare(i, token.size(), token) == 0) {
      const tQuoting before = quoting;
      const size_t end = i + token.size();
      // A backslash ending the token escapes nothing of it.
      while (i < end) i = line[i] == '\\' && i + 1 == end ? end : advance(line, i, &quoting);
      replaced += parameterReferences(first, count, before, quoting);
      continue;
    }
    const size_t next = advance(line, i, &quoting);
    replaced.append(line, i, next - i);
    i = next;
  }
  return replaced;
}

// The file of an asset for one run; a temporary copy goes when the run is
// over.
class CRunFile {
 public:
  CRunFile() = default;
  CRunFile(const CRunFile&) = delete;
  CRunFile& operator=(const CRunFile&) = delete;
  ~CRunFile() {
    if (!m_temporary || !m_file) return;
    CuerSilentScope silent;
    m_file->deleteAsset();
  }
  int take(IAssetStoreMgr* manager, IAssetAccess* asset) {
    return CExternalCommands::getFileAsset(manager, asset, &m_file, &m_temporary) && filePathOf(m_file, &m_path);
  }
  const std::string& path() const { return m_path; }

 private:
  CInterfacePtr<IAssetAccess> m_file;
  int m_temporary = 0;
  std::string m_path;
};

}  // namespace

CExternalCommands::CExternalCommands() { reset(); }

int CExternalCommands::getCommand(int platform, CXString* text) const {
  if (!validPlatform(platform) || !text) return 0;
  *text = m_commands[platform];
  return 1;
}

int CExternalCommands::setCommand(int platform, const CXString& text, int* changed) {
  if (!validPlatform(platform)) return 0;
  if (m_commands[platform] == text) return 1;
  m_commands[platform] = text;
  if (changed) *changed = 1;
  return 1;
}

int CExternalCommands::useLock(int platform) const { return validPlatform(platform) ? m_locks[platform] : 0; }

int CExternalCommands::setUseLock(int platform, int flag, int* changed) {
  if (!validPlatform(platform)) return 0;
  if (m_locks[platform] != flag && changed) *changed = 1;
  m_locks[platform] = flag;
  return 1;
}

int CExternalCommands::setUseUnixPathOnMac(int flag, int* changed) {
  if (m_useUnixPathOnMac != flag && changed) *changed = 1;
  m_useUnixPathOnMac = flag;
  return 1;
}

void CExternalCommands::reset() {
  for (int platform = 0; platform < kExternalPlatformCount; ++platform) {
    m_commands[platform] = CXString();
    m_locks[platform] = 0;
  }
  m_useUnixPathOnMac = 1;
}

std::string CExternalCommands::runningCommand() const { return utf8(m_commands[kExternalPlatformRunning]); }

int CExternalCommands::getVariable(const char* variable, CXString* token) const {
  const std::string line = runningCommand();
  const size_t at = line.find(variable);
  if (!token || at == std::string::npos || at == 0) return 0;
  const size_t end = line.find_first_of(kTokenEnds, at + 1);
  *token = CXString(line.substr(at, end == std::string::npos ? std::string::npos : end - at).c_str());
  return 1;
}

int CExternalCommands::getVariableFileType(const char* variable, CXString* type) const {
  CXString token;
  if (!type || !getVariable(variable, &token)) return 0;
  const std::string text = utf8(token);
  const size_t dot = text.find('.', 1);
  *type = CXString(dot == std::string::npos ? "" : text.substr(dot + 1).c_str());
  return 1;
}

int CExternalCommands::prepareCommand(const std::vector<std::string>& inputs, const std::string& output,
                                      const std::string& preview, const std::string& metadata,
                                      tPreparedCommand* command) const {
  command->script = runningCommand();
  command->arguments = {output, preview, metadata};
  command->arguments.insert(command->arguments.end(), inputs.begin(), inputs.end());
  const struct {
    const char* variable;
    unsigned first, count;
  } values[] = {{kInput, kFirstInputParameter, unsigned(inputs.size())},
                {kPreview, kPreviewParameter, 1},
                {kOutput, kOutputParameter, 1},
                {kMetadata, kMetadataParameter, 1}};
  for (const auto& value : values) {
    CXString token;
    if (getVariable(value.variable, &token)) {
      command->script = replaceToken(command->script, utf8(token), value.first, value.count);
    }
  }
  return 1;
}

int CExternalCommands::executeCommand(const tPreparedCommand& command) const {
  const bool locked = useLock() != 0;
  if (locked && !g_commandLock.lock()) return 0;
  std::vector<char*> argv = {const_cast<char*>(kShell), const_cast<char*>("-c"),
                             const_cast<char*>(command.script.c_str()), const_cast<char*>("sh")};
  for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  int status = 0, result = 0;
  if (access(kShell, X_OK) != 0 || posix_spawn(&child, kShell, nullptr, nullptr, argv.data(), environ) != 0) {
    result = uerNoError(kErrorNoShell);
  } else {
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    result = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : uerNoError(kErrorCommandFailed);
  }
  if (locked) g_commandLock.unlock();
  return result;
}

int CExternalCommands::executeCommand(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* destination,
                                      CXString* outputPath) const {
  CRunFile input;
  CXString output;
  tPreparedCommand command;
  if (!input.take(manager, asset) || (destination && !buildDestinationPath(asset, CXString(), destination, &output)) ||
      !prepareCommand({input.path()}, utf8(output), std::string(), std::string(), &command) ||
      !executeCommand(command)) {
    return 0;
  }
  if (outputPath) *outputPath = output;
  return 1;
}

int CExternalCommands::executeCommand(IAssetStoreMgr* manager, IAssetAccessCollection2* assets,
                                      IAssetAccess* destination, IProgressSDK* progress, CXString* outputPath) const {
  int count = 0;
  if (!assets || assets->getCount(&count) != kcomSuccess || count < 1 ||
      (progress && progress->setMaxValue(unsigned(count)) != kcomSuccess)) {
    return 0;
  }
  std::vector<CRunFile> files(static_cast<size_t>(count));
  std::vector<std::string> inputs;
  CXString fallbackName;
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<IAssetAccess> asset;
    if (assets->get(index, &asset) != kcomSuccess || !asset || !files[size_t(index)].take(manager, asset) ||
        (count == 1 && !getIAssetAccessName(asset, &fallbackName))) {
      return 0;
    }
    inputs.push_back(files[size_t(index)].path());
  }
  CXString output;
  tPreparedCommand command;
  if (!buildDestinationPath(nullptr, fallbackName, destination, &output) ||
      !prepareCommand(inputs, utf8(output), std::string(), std::string(), &command) || !executeCommand(command) ||
      (progress && progress->addValue(unsigned(count)) != kcomSuccess)) {
    return 0;
  }
  if (outputPath) *outputPath = output;
  return 1;
}

int CExternalCommands::executeCommand(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* output) const {
  CRunFile input;
  std::string outputPath;
  tPreparedCommand command;
  return input.take(manager, asset) && (!output || filePathOf(output, &outputPath)) &&
         prepareCommand({input.path()}, outputPath, std::string(), std::string(), &command) && executeCommand(command);
}

int CExternalCommands::getInfoByCommand(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* preview,
                                        IAssetAccess* metadata) const {
  CRunFile input;
  std::string previewPath, metadataPath;
  tPreparedCommand command;
  return input.take(manager, asset) && (!preview || filePathOf(preview, &previewPath)) &&
         (!metadata || filePathOf(metadata, &metadataPath)) &&
         prepareCommand({input.path()}, std::string(), previewPath, metadataPath, &command) && executeCommand(command);
}

int CExternalCommands::buildDestinationPath(IAssetAccess* source, const CXString& fallbackName,
                                            IAssetAccess* destination, CXString* path) const {
  CXString tokenText;
  if (!destination || !path || !getVariable(kOutput, &tokenText)) return 0;
  const std::string token = utf8(tokenText);
  const bool fixed = token.size() > 7 && token[7] == '=';
  CXString name;
  if (fixed) {
    name = CXString(token.substr(8).c_str());
  } else if (source) {
    if (!getIAssetAccessName(source, &name)) return 0;
  } else {
    name = fallbackName.isEmpty() ? CXString(kGenericName) : fallbackName;
  }
  const std::string nameText = utf8(name);
  std::string folder;
  CXString joined;
  if (nameText.empty() || nameText == "." || nameText == ".." || nameText.find('/') != std::string::npos ||
      !filePathOf(destination, &folder) || !ofiAppendFileOrFolder(CXString(folder.c_str()), name, &joined)) {
    return 0;
  }
  std::string full = utf8(joined);
  if (!fixed) {
    // An extension of up to four characters of the name gives way to the
    // token's; a dot of the folder's path is no extension of the name.
    const size_t nameStart = full.size() - nameText.size();
    const size_t dot = full.rfind('.');
    if (dot != std::string::npos && dot > nameStart && dot + 5 >= full.size()) full.resize(dot);
    full += token.substr(7);
  }
  *path = CXString(full.c_str());
  return 1;
}

int CExternalCommands::getFileAsset(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess** file,
                                    int* isTemporary) {
  if (!manager || !asset || !file || !isTemporary) return 0;
  *isTemporary = 0;
  CInterfacePtr<IUnixFileAssetAccess> unixFile;
  if (asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&unixFile)) == kcomSuccess && unixFile) {
    return unixFile->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(file)) == kcomSuccess;
  }
  CInterfacePtr<INativeFileAssetAccess> native;
  if (asset->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess && native) {
    return native->getFileAssetAccess(file) == kcomSuccess && *file;
  }
  CInterfacePtr<IMultiTypeAsset> multiType;
  if (asset->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&multiType)) == kcomSuccess) return 0;
  if (manager->createTempAssetAccessCopy(asset, IID_IUnixFileAssetAccess, file) != kcomSuccess || !*file) return 0;
  *isTemporary = 1;
  return 1;
}

int CExternalCommands::getIAssetAccessName(IAssetAccess* asset, CXString* name) {
  CInterfacePtr<IAssetAccess2> original;
  unsigned short* units = nullptr;
  if (asset->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&original)) == kcomSuccess && original &&
      original->getAssetOriginalName(&units) == kcomSuccess && units) {
    *name = textOf(units);
    return 1;
  }
  if (asset->getNameInContainer(&units) != kcomSuccess || !units) return 0;
  *name = textOf(units);
  return 1;
}
