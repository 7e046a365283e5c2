// Web pages made from a seed, as the parser meets them: a title, meta
// values, a style sheet, and a body of paragraphs, lists, inline tags,
// links, entities, scripts and comments around words of a made-up
// vocabulary. The parser's agreement test and its benchmark share them.

#ifndef HTML_IMPORT_TESTS_GENERATED_PAGES_H
#define HTML_IMPORT_TESTS_GENERATED_PAGES_H

#include <random>
#include <string>
#include <vector>

namespace generated_pages {

inline std::string word(std::mt19937& random) {
  static const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "de", "fo", "gu", "ha"};
  std::string w;
  for (unsigned n = 2 + random() % 3; n > 0; --n) w += kSyllables[random() % std::size(kSyllables)];
  return w;
}

inline std::string words(std::mt19937& random, unsigned count) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) text += (i ? " " : "") + word(random);
  return text;
}

// One body element: mostly text in paragraphs and lists, with scripts,
// comments and styles that hold words no text should show.
inline std::string element(std::mt19937& random) {
  switch (random() % 9) {
    case 0:
      return "<p>" + words(random, 6) + " <b>" + word(random) + "</b> " + words(random, 3) + "</p>\n";
    case 1:
      return "<div class=\"c" + std::to_string(random() % 9) + "\"><span>" + words(random, 2) + "</span> " +
             words(random, 4) + "</div>\n";
    case 2:
      return "<ul><li>" + words(random, 3) + "</li><li>" + words(random, 2) + "</li></ul>\n";
    case 3:
      return "<p><a href=\"" + word(random) + ".html\">" + words(random, 2) + "</a> &amp; " + words(random, 2) +
             " &copy; 2026</p>\n";
    case 4:
      return "<script type=\"text/javascript\">var s = \"" + word(random) + "\"; if (a < b) { x = '<p>'; }</script>\n";
    case 5:
      return "<!-- " + words(random, 3) + " <p>hidden</p> -->\n";
    case 6:
      return "<table><tr><td>" + words(random, 2) + "</td><td>" + words(random, 2) + "</td></tr></table>\n";
    case 7:
      return "<h2>" + words(random, 3) + "</h2>\n<p>" + words(random, 8) + "&nbsp;" + word(random) + "</p>\n";
    default:
      return "<p><font color=\"red\">" + words(random, 2) + "</font> " + words(random, 5) + "<br>\n" +
             words(random, 3) + "</p>\n";
  }
}

inline std::string page(unsigned seed, unsigned elements) {
  std::mt19937 random(seed);
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     words(random, 3) + "</title>\n<meta name=\"keywords\" content=\"" + words(random, 4) +
                     "\">\n<meta name=\"description\" content=\"" + words(random, 8) +
                     "\">\n<meta name=\"author\" content=\"" + words(random, 2) +
                     "\">\n<style>\nbody { margin: 0 } p.note { color: #333 }\n</style>\n</head>\n<body>\n";
  for (unsigned i = 0; i < elements; ++i) html += element(random);
  return html + "</body>\n</html>\n";
}

// `count` pages of `elements` body elements each.
inline std::vector<std::string> corpus(unsigned count, unsigned elements) {
  std::vector<std::string> pages;
  for (unsigned i = 0; i < count; ++i) pages.push_back(page(1000 + i, elements));
  return pages;
}

}  // namespace generated_pages

#endif  // HTML_IMPORT_TESTS_GENERATED_PAGES_H
