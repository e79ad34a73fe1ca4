/*
 * Picks one platform conversion for the bytes: byte-order marks are tested first, then codePage,
 * then ANSI.
 */
#include "lyrics/lyrics_text.h"

#include "platform/text.h"

namespace cadenzo::lyrics {

std::string decodeLyricsBytes(std::string_view bytes, int32_t codePage) {
  // FF FE 41 00 loses its first two bytes here and becomes "A".
  if (bytes.starts_with("\xFF\xFE")) return platform::utf16leBytesToUtf8(bytes.substr(2));
  if (bytes.starts_with("\xEF\xBB\xBF")) return *platform::codePageToUtf8(65001, bytes.substr(3));
  if (codePage != 0) {
    if (auto text = platform::codePageToUtf8(codePage, bytes)) return *text;
  }
  return platform::ansiToUtf8(bytes);
}

}  // namespace cadenzo::lyrics
