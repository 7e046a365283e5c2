// The Java VM configuration (CConfiguration.h): reading the per-process XML
// file through the DOM and substituting the placeholders of the options.

#include "CConfiguration.h"

#include <string_view>

#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "ModuleIdentity.h"
#include "VelmoraNamespaces.h"
#include "ospAppFolders.h"
#include "runtime/xmlConfigFilesInternal.h"
#include "uiuLanguage.h"
#include "updProductInfo.h"
#include "xmlDOMUtils.h"

namespace {

// `path` without its last component; unchanged when it holds no "/".
CXString withoutLastComponent(const CXString& path) {
  const int32 slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.substring(0, u32(slash));
}

CXString applicationHome() {
  CXString libraryPath;
  getModuleFileSpec(&libraryPath);
  if (libraryPath.isEmpty()) return CXString(getAppFolderPath());
  return withoutLastComponent(withoutLastComponent(libraryPath));
}

struct tVersionName {
  const char* text;
  int version;
};

constexpr tVersionName kVersionNames[] = {
    {"1.1", kJNIVersion1_1}, {"1.2", kJNIVersion1_2}, {"1.3", kJNIVersion1_2},
    {"1.4", kJNIVersion1_4}, {"1.5", kJNIVersion1_5}, {"5.0", kJNIVersion1_5},
};

}  // namespace

const char* CConfiguration::fileName() {
  if (updProductIsServer()) return "JVMServerConfig.xml";
  if (updProductIsVelmoraTool()) return "JVMVelmoraToolConfig.xml";
  return "JVMConfig.xml";
}

tConfigurationPlaces CConfiguration::currentPlaces() {
  return {CXString(ospGetConfDir()), applicationHome(), CXString(ospGetAppDataDir()), CXString(ospGetLogsDir()),
          uiuGetCurrentLocale()};
}

int CConfiguration::readConfiguration() { return readConfigurationFrom(currentPlaces()); }

int CConfiguration::readConfigurationFrom(const tConfigurationPlaces& places) {
  m_version = kJNIVersion1_4;
  m_ignoreUnrecognized = 1;
  m_started = 0;
  parseLanguageStringForLang(places.locale, &m_language);
  parseLanguageStringForCountry(places.locale, &m_country);
  m_applicationHome = places.applicationHome;
  m_appDataHome = places.appDataHome;
  m_logsHome = places.logsHome;

  const char* folder = places.confDir.getCharBuf();
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!folder || !xmlReadConfigFileIn(folder, folder, fileName(), 0, &document)) return 0;
  if (!xmlGetFirstElement(document, &root) || !parseConfigFile(root)) return 0;
  return appendArgString(CXString("-Djava.class.path=") + m_classpath);
}

template <class Read>
int CConfiguration::forEachConfigElement(IDOMNode* element, Read read) {
  const CXString configNamespace(kServerConfigNamespaceURI);
  CInterfacePtr<IDOMElement> child;
  if (!xmlGetFirstElement(element, &child)) return 0;
  while (child) {
    CXString name, uri;
    if (comFailed(child->getNodeName(&name)) || comFailed(child->getNamespaceURI(&uri))) return 0;
    if (uri == configNamespace && !read(static_cast<IDOMElement*>(child), name)) return 0;
    CInterfacePtr<IDOMElement> next;
    xmlGetNextElement(child, &next);
    child = next;
  }
  return 1;
}

int CConfiguration::parseConfigFile(IDOMNode* documentElement) {
  return forEachConfigElement(
      documentElement, [this](IDOMNode* child, const CXString& name) -> int { return parseElement(child, name); });
}

int CConfiguration::parseElement(IDOMNode* element, const CXString& name) {
  const char* tag = name.getCharBuf();
  const std::string_view view = tag ? tag : "";
  if (view == "Classpath") return parseClasspathTag(element);
  if (view == "Args") return parseArgsTag(element);
  if (view == "IgnoreUnrecognizedArgs") return parseTagValue(element, &m_ignoreUnrecognized);
  if (view == "Version") {
    unsigned int version = unsigned(m_version);
    if (!parseVersionTag(element, &version)) return 0;
    m_version = int(version);
    return 1;
  }
  if (view == "JVMPath") return parseJVMPathTag(element);
  if (view == "Class") return parseTagValue(element, &m_class);
  if (view == "StartMethod") return parseTagValue(element, &m_startMethod);
  if (view == "StopMethod") return parseTagValue(element, &m_stopMethod);
  return 1;
}

int CConfiguration::parseClasspathTag(IDOMNode* element) {
  return forEachConfigElement(element, [this](IDOMNode* child, const CXString& name) -> int {
    if (name != CXString("Path")) return 1;
    CXString path;
    if (!parseTagValue(child, &path)) return 0;
    if (!m_classpath.isEmpty()) m_classpath += CXString(":");
    m_classpath += path;
    return 1;
  });
}

int CConfiguration::parseArgsTag(IDOMNode* element) {
  return forEachConfigElement(element, [this](IDOMNode* child, const CXString& name) -> int {
    if (name != CXString("Arg")) return 1;
    CXString arg;
    return parseTagValue(child, &arg) && appendArgString(arg);
  });
}

int CConfiguration::parseVersionTag(IDOMNode* element, unsigned int* version) {
  CXString text;
  if (!parseTagValue(element, &text)) return 0;
  for (const tVersionName& known : kVersionNames) {
    if (text == CXString(known.text)) *version = unsigned(known.version);
  }
  return 1;
}

int CConfiguration::parseJVMPathTag(IDOMNode* element) { return parseTagValue(element, &m_jvmLibPath); }

int CConfiguration::parseTagValue(IDOMNode* element, CXString* value) {
  *value = CXString();
  int hasChildren = 0;
  if (comFailed(element->hasChildNodes(&hasChildren))) return 0;
  if (!hasChildren) return 1;
  CInterfacePtr<IDOMNode> first;
  return !comFailed(element->getFirstChild(&first)) && !comFailed(first->getNodeValue(value));
}

int CConfiguration::parseTagValue(IDOMNode* element, int* value) {
  CXString text;
  if (!parseTagValue(element, &text)) return 0;
  if (text == CXString("true")) *value = 1;
  if (text == CXString("false")) *value = 0;
  return 1;
}

int CConfiguration::appendArgString(const CXString& text) {
  CXString arg(text);
  substituePredefinedValue(&arg, "${APPLICATION_HOME}", m_applicationHome);
  substituePredefinedValue(&arg, "${APPDATA_HOME}", m_appDataHome);
  substituePredefinedValue(&arg, "${LOGS_HOME}", m_logsHome);
  substituePredefinedValue(&arg, "${APPLICATION_LANGUAGE}", m_language);
  substituePredefinedValue(&arg, "${APPLICATION_LANGUAGE_COUNTRY}", m_country);
  substituePredefinedValue(&arg, "${DEBUGGING_MODE}", "Release");
  return m_args.append(arg);
}

void substituePredefinedValue(CXString* text, const CXString& placeholder, const CXString& value) {
  text->replaceAllSubstrings(placeholder, value);
}

int parseLanguageStringForLang(const CXString& locale, CXString* language) {
  const int32 underscore = locale.indexOf('_');
  *language = underscore < 0 ? locale : locale.substring(0, u32(underscore));
  return 1;
}

int parseLanguageStringForCountry(const CXString& locale, CXString* country) {
  *country = CXString();
  const int32 underscore = locale.indexOf('_');
  if (underscore < 0) return 1;
  const CXString rest = locale.substring(u32(underscore) + 1, locale.length());
  const int32 next = rest.indexOf('_');
  *country = next < 0 ? rest : rest.substring(0, u32(next));
  return 1;
}
