// INI files: any bytes read as an INI file give lookups that end, values
// without line ends or trailing spaces, and a skin that is always complete.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memory_file.h"
#include "skinfile/ini_reader.h"
#include "skinfile/skin_builder_file.h"
#include "skinfile/skin_format.h"

using namespace cadenzo::skinfile;

namespace {

// Puts the input in a MemoryFile and takes its path through three readers in turn: single lookups
// with readIniValue, then readSkinValues, then readSkinDraft. A failed check aborts, which the
// fuzzer records as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  cadenzo::fuzz::MemoryFile memory(data, size);
  // A memory file that could not be set up says nothing about the reader, so the input is skipped.
  if (memory.path().empty()) return 0;
  IniFile file;
  check(file.open(memory.path()));
  static const char* const kLookups[][2] = {
      {"Cadenzo Skin SmartPhone", "Background176x220"},
      {"Cadenzo Skin SmartPhone", "PeekColorL"},
      {"playlist", "File1"},
      {"playlist", "Title1"},
      {"Cadenzo", "Version"},
      {"Cadenzo Equalizer", "0"},
      {"", ""},
      {"", "K"},
  };
  for (const auto& lookup : kLookups) {
    const auto value = readIniValue(file, lookup[0], lookup[1]);
    if (!value) continue;
    check(value->find('\n') == std::string::npos);
    check(value->empty() || value->back() != ' ');
    const SkinColor color = parseSkinColor(*value);
    // A raw value may give -1 here, but the loops over skin.colors and draft.colors below refuse
    // it.
    check(color == -1 || (color >= 0 && color <= 0xffffff));
    parseIniInteger(*value);
  }
  const SkinValues skin = readSkinValues(memory.path(), 176, 220);
  for (const SkinColor color : skin.colors) check(color >= 0 && color <= 0xffffff);
  const SkinDraft draft = readSkinDraft(memory.path());
  for (const SkinColor color : draft.colors) check(color >= 0 && color <= 0xffffff);
  return 0;
}
