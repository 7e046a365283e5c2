// EventRecorder: a cataloging listener that writes every event of a run
// as a line of text, for the cataloging tests to compare.

#ifndef VELMORA_CLASSES_TESTS_CATALOGING_EVENT_RECORDER_H
#define VELMORA_CLASSES_TESTS_CATALOGING_EVENT_RECORDER_H

#include <mutex>
#include <string>
#include <vector>

#include "CatalogingListener.h"
#include "OrvanGUID.h"
#include "TestStrings.h"

// Every event as a line of text, from any thread; the start of a run
// other than `run` says so.
class EventRecorder : public CCatalogingListener {
 public:
  explicit EventRecorder(const _GUID& run) : m_run(run) {}

  int catalogingStarted(const long long&, const _GUID& run, tCatalogingPurpose purpose) override {
    return note("started " + std::to_string(purpose) + (run == m_run ? "" : " of another run"));
  }
  int catalogingFinished(const long long&, const _GUID&, int32 cancelled) override {
    return note("finished " + std::to_string(cancelled));
  }
  int countingAssets(const long long&, const _GUID&, unsigned total) override {
    return note("counting " + std::to_string(total));
  }
  int assetAdded(const long long&, const _GUID&, unsigned count, const CXString& name, int32 id) override {
    return note("added " + std::to_string(count) + " " + utf8Of(name) + " " + std::to_string(id));
  }
  int assetUpdated(const long long&, const _GUID&, unsigned count, const CXString& name, int32 id) override {
    return note("updated " + std::to_string(count) + " " + utf8Of(name) + " " + std::to_string(id));
  }
  int assetIgnored(const long long&, const _GUID&, unsigned count, const CXString& name, const CXString& reason) override {
    return note("ignored " + std::to_string(count) + " " + utf8Of(name));
  }
  int assetFailed(const long long&, const _GUID&, unsigned count, const CXString& name,
                  const CXString& error) override {
    return note("failed " + std::to_string(count) + " " + utf8Of(name) + ": " + utf8Of(error));
  }

  std::vector<std::string> take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<std::string> lines;
    lines.swap(m_lines);
    return lines;
  }

 private:
  int note(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.push_back(line);
    return 1;
  }

  const _GUID m_run;
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

#endif  // VELMORA_CLASSES_TESTS_CATALOGING_EVENT_RECORDER_H
