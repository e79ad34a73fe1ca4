// The skin builder's side of the skin file: what its form edits, read from
// and written to a skin file.
#pragma once

#include <array>
#include <string>

#include "skinfile/skin_format.h"

namespace cadenzo::skinfile {

// The builder writes the background for the 176 × 220 screen only.
inline constexpr int kBuilderScreenWidth = 176;
inline constexpr int kBuilderScreenHeight = 220;

struct SkinDraft {
  std::array<SkinColor, kSkinColorCount> colors{};  // indexed by SkinColorKey
  // Full paths of the chosen bitmaps; empty when none is chosen.
  std::string backgroundPath;
  std::string statusPath;
  std::string numberPath;
  std::string playOptionPath;
};

// A missing colour key, or a value without two commas, reads as white; a
// missing or empty bitmap key leaves its path empty. An unreadable file gives
// an all-white draft without bitmaps.
SkinDraft readSkinDraft(const std::string& skinPath);

// The skin file's text: the twelve colour keys, then the bitmap keys of the
// chosen paths that name existing files, by bare file name, CR LF line ends.
std::string formatSkinDraft(const SkinDraft& draft);

// Replaces the skin file atomically with formatSkinDraft's text and copies
// each chosen bitmap that exists into the skin file's folder under its own
// name, replacing a file of that name. False when the skin file could not be
// written (the old one is then untouched); a failed bitmap copy is not
// reported.
bool writeSkinDraft(const std::string& skinPath, const SkinDraft& draft);

}  // namespace cadenzo::skinfile
