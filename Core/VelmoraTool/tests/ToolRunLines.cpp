// Reading back a cataloging run's lines (ToolRunLines.h).

#include "ToolRunLines.h"

#include <sstream>

tRunLines linesOf(const tToolRun& run) {
  tRunLines lines;
  std::istringstream text(run.out + run.err);
  for (std::string line; std::getline(text, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (fields.size() >= 2 && fields[0].size() == 1 && std::string("AEIUW").find(fields[0][0]) != std::string::npos) {
      lines.names[fields[0][0]].insert(fields[1]);
      if (fields[0] == "E") lines.reasons[fields[1]] = fields.size() > 2 ? fields[2] : std::string();
    } else {
      lines.other.push_back(line);
    }
  }
  return lines;
}
