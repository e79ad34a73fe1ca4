// Text conversions. Inside the program text is UTF-8; the player's file
// formats also carry UTF-16 and legacy "ANSI" code pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadenzo::platform {

// Invalid sequences become U+FFFD; a four-byte sequence becomes a surrogate pair.
std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);
// UTF-16 little-endian bytes (no byte-order mark expected); an odd last byte is dropped.
std::string utf16leBytesToUtf8(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

// text with each C0 control character (U+0000..U+001F: line feeds, tabs,
// the escape that starts a terminal sequence) replaced by a space, for texts
// from outside that are shown on one line or printed (stream titles, station
// names). UTF-8 stays valid: those bytes never occur inside a sequence.
std::string controlsToSpaces(std::string text);

// bytes without a leading UTF-8 byte-order mark (Windows editors write one
// before the first line of a text file).
inline std::string_view withoutUtf8Bom(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

// Text the original program read in the system's ANSI code page (936 on a
// Chinese phone): the locale's charset when the bytes are valid in it; else
// the charset uchardet detects for the whole text when it is sure (a
// multi-byte one the bytes are valid in); else, unless the bytes look like
// Latin words, GBK, Big5, Shift-JIS or UHC when the bytes are valid in it and
// read mostly as ideographs, kana or hangul; else uchardet's single-byte
// guess (a Latin-script one only with eight non-ASCII bytes behind it); else
// Windows-1252. Never fails.
std::string ansiToUtf8(std::string_view bytes);

// The fields of one record (an ID3v1 tag) through ansiToUtf8, with one code
// page chosen for the whole text of the fields that are not valid in the
// locale's charset: a short field alone says too little.
std::vector<std::string> ansiFieldsToUtf8(const std::vector<std::string_view>& fields);

// Windows code page numbers: 874, 932, 936, 949, 950, 1250..1258, 65001 (UTF-8),
// 1200 (UTF-16LE). nullopt for an unknown code page; bytes invalid in the code
// page are replaced, not refused.
std::optional<std::string> codePageToUtf8(int codePage, std::string_view bytes);

}  // namespace cadenzo::platform
