/*
 * Loads a skin file into an editable draft and writes the draft back. Reading turns bitmap names
 * into paths in the skin's folder; formatting reduces them to bare names again, and writing copies
 * the bitmaps there so that those names resolve. Reading, formatting and copying share one table
 * of bitmap fields, which keeps their keys and order in step.
 */
#include "skinfile/skin_builder_file.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"
#include "skinfile/ini_reader.h"

namespace cadenzo::skinfile {

namespace {

constexpr SkinColor kWhite = makeSkinColor(255, 255, 255);

// The order the builder writes its colour keys in.
constexpr std::array<SkinColorKey, kSkinColorCount> kWriteOrder = {
    SkinColorKey::PeekL,  SkinColorKey::PeekR,        SkinColorKey::LyricsHighLight,
    SkinColorKey::Lyrics, SkinColorKey::PlaylistBack, SkinColorKey::PlaylistText,
    SkinColorKey::Seek,   SkinColorKey::BMarkBack,    SkinColorKey::BMark,
    SkinColorKey::Title,  SkinColorKey::Disp,         SkinColorKey::Info,
};

// Pairs a key with a pointer to the draft member holding its path, so one loop can serve all the
// bitmaps, for reading and writing alike.
struct BitmapField {
  std::string key;
  std::string SkinDraft::*path;
};

// In the order they are written.
std::array<BitmapField, 4> bitmapFields() {
  return {{
      {sizedBackgroundKey(kBuilderScreenWidth, kBuilderScreenHeight), &SkinDraft::backgroundPath},
      {std::string(kStatusKey), &SkinDraft::statusPath},
      {std::string(kNumberKey), &SkinDraft::numberPath},
      {std::string(kPlayOptionKey), &SkinDraft::playOptionPath},
  }};
}

// The error_code overload does not throw; a path that cannot be examined counts as not existing.
bool isExistingFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string bareName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

void appendLine(std::string& text, std::string_view key, std::string_view value) {
  text.append(key).append("=").append(value).append("\r\n");
}

}  // namespace

SkinDraft readSkinDraft(const std::string& skinPath) {
  SkinDraft draft;
  draft.colors.fill(kWhite);
  IniFile file;
  if (!file.open(skinPath)) return draft;
  for (size_t i = 0; i < kSkinColorCount; ++i) {
    const auto value = readIniValue(file, kSkinSection, skinColorKeyName(static_cast<SkinColorKey>(i)));
    // -1 can stand for "no colour" because makeSkinColor fills only the low 24 bits and so never
    // gives a negative value.
    const SkinColor color = value ? parseSkinColor(*value) : -1;
    if (color != -1) draft.colors[i] = color;
  }
  const std::string folder = skinFolder(skinPath);
  for (const BitmapField& field : bitmapFields()) {
    const auto value = readIniValue(file, kSkinSection, field.key);
    if (value && !value->empty()) draft.*field.path = folder + *value;
  }
  return draft;
}

std::string formatSkinDraft(const SkinDraft& draft) {
  std::string text = "[" + std::string(kSkinSection) + "]\r\n";
  for (const SkinColorKey key : kWriteOrder) {
    const SkinColor color = draft.colors[static_cast<size_t>(key)];
    char value[40];
    // Red is in the lowest byte: 0xA65718 is written as "24,87,166". Each part is at most 255, so
    // the longest text is 11 characters and fits the buffer.
    std::snprintf(value, sizeof value, "%d,%d,%d", color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
    appendLine(text, skinColorKeyName(key), value);
  }
  for (const BitmapField& field : bitmapFields()) {
    const std::string& path = draft.*field.path;
    if (isExistingFile(path)) appendLine(text, field.key, bareName(path));
  }
  return text;
}

bool writeSkinDraft(const std::string& skinPath, const SkinDraft& draft) {
  // The skin file goes first; if that fails, no bitmap is copied.
  if (!platform::writeFileAtomically(skinPath, formatSkinDraft(draft))) return false;
  const std::string folder = skinFolder(skinPath);
  for (const BitmapField& field : bitmapFields()) {
    const std::string& path = draft.*field.path;
    if (!isExistingFile(path)) continue;
    const std::string target = folder + bareName(path);
    std::error_code error;
    // A bitmap already in the skin's folder is its own target and needs no copy. If the target
    // does not exist yet, equivalent sets the error and returns false, so the copy goes ahead.
    if (std::filesystem::equivalent(path, target, error)) continue;
    std::string contents;
    if (platform::readWholeFile(path, contents)) platform::writeFileAtomically(target, contents);
  }
  return true;
}

}  // namespace cadenzo::skinfile
