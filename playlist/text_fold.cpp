/*
 * Lower-cases UTF-8 text so that two spellings differing only in case give equal bytes. A leading
 * ASCII run is folded directly; from the first other byte on, characters are decoded, lowered and
 * encoded again under a thread-local UTF-8 locale. Comparison folds both sides first and then
 * compares the bytes.
 */
#include "playlist/text_fold.h"

#include <locale.h>
#include <wctype.h>

#include <climits>
#include <cwchar>

namespace cadenzo::playlist {
namespace {

locale_t unicodeLocale() {
  // Created at the first call and kept for the rest of the run; null when the system lacks it.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Switches this thread to the UTF-8 locale for the conversions, and back.
class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t locale) : previous_(uselocale(locale)) {}
  // Restores the caller's locale on every way out of the scope, exceptions included.
  ~ThreadLocale() { uselocale(previous_); }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

std::string foldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) out += lowerAscii(text[at++]);
  if (at == text.size()) return out;
  const locale_t locale = unicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) {
    for (; at < text.size(); ++at) out += lowerAscii(text[at]);
    return out;
  }
  const ThreadLocale scope(locale);
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      out += lowerAscii(text[at++]);
      continue;
    }
    std::mbstate_t in{};
    wchar_t wide = 0;
    const size_t length = std::mbrtowc(&wide, text.data() + at, text.size() - at, &in);
    // The error results (size_t)-1 and -2 exceed any remaining length, so one comparison catches
    // invalid and cut-off sequences.
    if (length == 0 || length > text.size() - at) {  // not UTF-8 here: keep the byte
      out += text[at++];
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t written = std::wcrtomb(bytes, static_cast<wchar_t>(towlower(static_cast<wint_t>(wide))), &state);
    if (written == static_cast<size_t>(-1)) {
      out.append(text.data() + at, length);
    } else {
      out.append(bytes, written);
    }
    // Advances by the input's length, as the lowered character may take a different number of
    // bytes.
    at += length;
  }
  return out;
}

int compareFolded(std::string_view a, std::string_view b) { return foldCase(a).compare(foldCase(b)); }

}  // namespace cadenzo::playlist
