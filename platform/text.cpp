#include "platform/text.h"

#include <iconv.h>
#include <langinfo.h>
#include <uchardet/uchardet.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

// Thread safety: nothing here keeps state between calls. Every conversion
// opens its own iconv and uchardet handles; the locale is only read. The one
// shared thing is iconvOpenLock below.

namespace cadenzo::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at bytes[pos] and advances pos. Ill-formed input
// yields kInvalid after consuming its maximal valid prefix (at least one byte),
// so a run of bad bytes gives one replacement per broken sequence.
char32_t decodeUtf8(std::string_view bytes, size_t& pos) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byteAt(pos++);
  if (lead < 0x80) return lead;
  int trailCount;
  char32_t cp;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trail byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailCount = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailCount = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailCount = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return kInvalid;  // stray trail byte, overlong lead C0/C1, or F5..FF
  }
  for (int i = 0; i < trailCount; ++i) {
    if (pos >= bytes.size()) return kInvalid;
    const unsigned char trail = byteAt(pos);
    if (trail < low || trail > high) return kInvalid;  // trail stays for the next sequence
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (trail & 0x3F);
    ++pos;
  }
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Valid UTF-8 in, the same out; every ill-formed sequence becomes U+FFFD.
std::string sanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    const char32_t cp = decodeUtf8(bytes, pos);
    appendUtf8(out, cp == kInvalid ? kReplacement : cp);
  }
  return out;
}

bool isAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

size_t nonAsciiCount(std::string_view bytes) {
  size_t count = 0;
  for (char c : bytes) count += static_cast<unsigned char>(c) >= 0x80;
  return count;
}

// Windows-1252 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
// 0xA0..0xFF equal U+00A0..U+00FF.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Own table so the last fallback cannot fail. The undefined bytes become
// U+FFFD rather than C1 controls: they show up as visibly broken text and
// usually mean the text was in another charset.
std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    char32_t cp = b;
    if (b >= 0x80 && b <= 0x9F) cp = kCp1252High[b - 0x80] != 0 ? kCp1252High[b - 0x80] : kReplacement;
    appendUtf8(out, cp);
  }
  return out;
}

// Serializes iconv_open and iconv_close; conversions run in parallel. glibc
// already guards them with its own locks, but the module loading they do runs
// inside ld.so, where ThreadSanitizer cannot see those locks and reports races.
std::mutex iconvOpenLock;

struct IconvCloser {
  void operator()(void* cd) const {
    std::lock_guard<std::mutex> hold(iconvOpenLock);
    iconv_close(static_cast<iconv_t>(cd));
  }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openToUtf8(const char* charset) {
  std::lock_guard<std::mutex> hold(iconvOpenLock);
  iconv_t cd = iconv_open("UTF-8", charset);
  return IconvHandle(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts charset -> UTF-8 with glibc iconv. strict: nullopt at the first
// invalid or truncated sequence; otherwise each byte iconv refuses becomes
// U+FFFD and conversion goes on. nullopt also when iconv does not know the charset.
std::optional<std::string> iconvToUtf8(const char* charset, std::string_view bytes, bool strict) {
  IconvHandle cd = openToUtf8(charset);
  if (!cd) return std::nullopt;
  iconv_t raw = cd.get();

  std::string out;
  out.reserve(bytes.size() * 2);
  std::array<char, 4096> chunk;
  char* in = const_cast<char*>(bytes.data());  // iconv does not write the input
  size_t inLeft = bytes.size();
  bool flushed = false;
  while (!flushed) {
    char* outPtr = chunk.data();
    size_t outLeft = chunk.size();
    // With the input done, a last call flushes what a stateful converter (CP1258) holds back.
    const bool flushing = inLeft == 0;
    const size_t inBefore = inLeft;
    const size_t rc = flushing ? iconv(raw, nullptr, nullptr, &outPtr, &outLeft)
                               : iconv(raw, &in, &inLeft, &outPtr, &outLeft);
    const int error = rc == static_cast<size_t>(-1) ? errno : 0;
    const size_t produced = chunk.size() - outLeft;
    out.append(chunk.data(), produced);
    if (error == 0) {
      flushed = flushing;
      continue;
    }
    if (error == E2BIG && (produced > 0 || inLeft < inBefore)) continue;
    if (strict) return std::nullopt;
    if (flushing) break;  // nothing left to skip; what the converter held is lost
    // EILSEQ, EINVAL (cut off at the end), or no progress: replace one byte, go on.
    ++in;
    --inLeft;
    appendUtf8(out, kReplacement);
  }
  return out;
}

// The Windows code page that extends a charset name uchardet or a locale may
// give; the phone's ANSI code page was always the Windows one.
const char* windowsSuperset(std::string_view charset) {
  if (charset == "SHIFT_JIS") return "CP932";  // also keeps 0x5C a backslash, not a yen sign
  if (charset == "EUC-KR") return "CP949";
  if (charset == "ISO-8859-1") return "CP1252";  // 0x80..0x9F are never meant as C1 controls
  if (charset == "ISO-8859-9") return "CP1254";
  if (charset == "TIS-620") return "CP874";
  return nullptr;
}

// Strict conversion in the Windows superset of charset, else in charset itself.
std::optional<std::string> strictAnsi(const std::string& charset, std::string_view bytes) {
  if (const char* superset = windowsSuperset(charset)) {
    if (auto text = iconvToUtf8(superset, bytes, true)) return text;
  }
  return iconvToUtf8(charset.c_str(), bytes, true);
}

// Single-byte Latin-script charsets uchardet may name. It has no confidence
// value, and on short Western text it picks among these almost at random
// ("Señora" as ISO-8859-10, "naïve" as IBM852); with a few lines of text it
// gets them right.
bool isLatinSingleByte(std::string_view charset) {
  static constexpr std::string_view kNames[] = {
      "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",        "ISO-8859-9",
      "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-15",  "ISO-8859-16",       "WINDOWS-1250",
      "WINDOWS-1252", "WINDOWS-1254", "WINDOWS-1257", "WINDOWS-1258",      "IBM852",
      "VISCII",       "IBM850",       "MAC-CENTRALEUROPE",
  };
  for (std::string_view name : kNames) {
    if (charset == name) return true;
  }
  return false;
}
// Non-ASCII bytes a text needs before a Latin-script guess is trusted.
constexpr size_t kMinLatinEvidenceBytes = 8;

std::string detectCharset(std::string_view bytes) {
  uchardet_t detector = uchardet_new();
  if (detector == nullptr) return {};
  std::string charset;
  if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
    uchardet_data_end(detector);
    if (const char* name = uchardet_get_charset(detector)) charset = name;
  }
  uchardet_delete(detector);
  return charset;
}

// uchardet's answer counts as confident when it names a charset that is not
// plain ASCII, converts the whole text without an error, and, for a
// Latin-script single-byte charset, has enough non-ASCII bytes behind it.
std::optional<std::string> decodeDetected(std::string_view bytes) {
  const std::string charset = detectCharset(bytes);
  if (charset.empty() || charset == "ASCII") return std::nullopt;
  if (isLatinSingleByte(charset) && nonAsciiCount(bytes) < kMinLatinEvidenceBytes) return std::nullopt;
  return strictAnsi(charset, bytes);
}

// The charset of the current global locale (LC_CTYPE), e.g. "UTF-8" or
// "ANSI_X3.4-1968" for "C". Copied at once: the pointer lives only until the
// next setlocale.
std::string localeCharset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? std::string(codeset) : std::string();
}

bool isUtf8Name(std::string_view charset) { return charset == "UTF-8" || charset == "utf8"; }

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = decodeUtf8(utf8, pos);
    if (cp == kInvalid) cp = kReplacement;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (cp >> 10));
      out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      cp = kReplacement;
    }
    appendUtf8(out, cp);
  }
  return out;
}

std::string utf16leBytesToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return utf16ToUtf8(units);
}

bool isValidUtf8(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (decodeUtf8(bytes, pos) == kInvalid) return false;
  }
  return true;
}

std::string controlsToSpaces(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

std::string ansiToUtf8(std::string_view bytes) {
  if (isAscii(bytes)) return std::string(bytes);
  const std::string locale = localeCharset();
  if (isUtf8Name(locale)) {
    if (isValidUtf8(bytes)) return std::string(bytes);
  } else if (!locale.empty()) {
    if (auto text = strictAnsi(locale, bytes)) return *text;
  }
  if (auto text = decodeDetected(bytes)) return *text;
  return cp1252ToUtf8(bytes);
}

std::optional<std::string> codePageToUtf8(int codePage, std::string_view bytes) {
  const char* charset = nullptr;
  switch (codePage) {
    case 65001: return sanitizeUtf8(bytes);
    case 1200: return utf16leBytesToUtf8(bytes);
    case 874: charset = "CP874"; break;
    case 932: charset = "CP932"; break;
    case 936: charset = "CP936"; break;
    case 949: charset = "CP949"; break;
    case 950: charset = "CP950"; break;
    case 1250: charset = "CP1250"; break;
    case 1251: charset = "CP1251"; break;
    case 1252: charset = "CP1252"; break;
    case 1253: charset = "CP1253"; break;
    case 1254: charset = "CP1254"; break;
    case 1255: charset = "CP1255"; break;
    case 1256: charset = "CP1256"; break;
    case 1257: charset = "CP1257"; break;
    case 1258: charset = "CP1258"; break;
    default: return std::nullopt;
  }
  return iconvToUtf8(charset, bytes, false);
}

}  // namespace cadenzo::platform
