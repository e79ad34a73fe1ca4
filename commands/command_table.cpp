/*
 * Answers lookups by scanning the constant table kCommands, and has the compiler check what they
 * rely on: mappable rows lead and no identifier repeats. The Mapping page's rows are therefore a
 * view of the table's start, not a copy.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <iterator>

namespace cadenzo::commands {
namespace {

constexpr size_t kMappableCount = [] {
  size_t n = 0;
  while (n < std::size(kCommands) && kCommands[n].mappable()) ++n;
  return n;
}();

// A mappable row further down would be missing from mappableCommands() although isMappable()
// accepts it.
constexpr bool onlyTheLeadingRowsAreMappable() {
  for (size_t i = kMappableCount; i < std::size(kCommands); ++i) {
    if (kCommands[i].mappable()) return false;
  }
  return true;
}
static_assert(onlyTheLeadingRowsAreMappable(), "mappable commands must lead the table, in the Mapping page's order");

// findCommand stops at the first match, so a repeated identifier would hide the later row.
constexpr bool identifiersAreUnique() {
  for (size_t i = 0; i < std::size(kCommands); ++i) {
    for (size_t j = i + 1; j < std::size(kCommands); ++j) {
      if (kCommands[i].id == kCommands[j].id) return false;
    }
  }
  return true;
}
static_assert(identifiersAreUnique());

}  // namespace

const CommandInfo* findCommand(int id) {
  const auto* it =
      std::find_if(std::begin(kCommands), std::end(kCommands), [id](const CommandInfo& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : it;
}

std::span<const CommandInfo> mappableCommands() { return std::span(kCommands).first(kMappableCount); }

bool isMappable(int id) {
  const CommandInfo* command = findCommand(id);
  return command != nullptr && command->mappable();
}

// An unknown id and a row without menu text both give "", never nullptr.
const char* menuText(int id) {
  const CommandInfo* command = findCommand(id);
  return command != nullptr && command->menuText != nullptr ? command->menuText : "";
}

}  // namespace cadenzo::commands
