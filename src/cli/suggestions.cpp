/*
 * Builds the message shown for a mistyped command, including the close matches among a command's
 * children. UnknownCommandMessage takes its names from SuggestionsFor, which keeps a child when
 * the typed text begins its name or when EditDistance puts the two within two edits. No state is
 * kept between calls.
 */
#include "cli/suggestions.h"

#include <algorithm>

#include "util/strings.h"

namespace cli {

std::size_t EditDistance(std::string_view a_text, std::string_view b_text) {
  std::string a = lumetra::util::ToLower(a_text);
  std::string b = lumetra::util::ToLower(b_text);
  // One row of the distance table is enough. It starts as the cost of building each prefix of `b`
  // from an empty text.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j - 1, which row[j - 1] has already lost. "gte" against
    // "get" needs two substitutions, so it is still suggested.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      std::size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> SuggestionsFor(Command& root, std::string_view typed) {
  std::vector<std::string> suggestions;
  std::string lowered = lumetra::util::ToLower(typed);
  for (const Subcommand& child : root.children()) {
    std::string name(child.Name());
    if (child.hidden() || name == "help") continue;
    if (!child.Runnable() && child.get()->children().empty()) continue;
    // Searching back from position 0 can only match at the start. Empty typed text therefore
    // matches each name that gets this far.
    bool prefix = lumetra::util::ToLower(name).rfind(lowered, 0) == 0;
    if (prefix || EditDistance(typed, name) <= 2) suggestions.push_back(name);
  }
  return suggestions;
}

std::string UnknownCommandMessage(Command& root, const std::string& word) {
  std::string message = "unknown command " + lumetra::util::Quote(word) + " for " +
                        lumetra::util::Quote(root.CommandPath());
  std::vector<std::string> suggestions = SuggestionsFor(root, word);
  if (!suggestions.empty()) {
    message += "\n\nDid you mean this?\n";
    for (const std::string& name : suggestions) message += "\t" + name + "\n";
  }
  return message;
}

}  // namespace cli
