#include "platform/text.h"

#include <iconv.h>
#include <langinfo.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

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
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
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
    const size_t rc =
        flushing ? iconv(raw, nullptr, nullptr, &outPtr, &outLeft) : iconv(raw, &in, &inLeft, &outPtr, &outLeft);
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

// Bytes read as text in one charset.
struct Reading {
  std::string charset;  // iconv name; empty: the bytes are UTF-8 (or ASCII) as they are
  std::string text;
};

// The bytes read strictly in charset's Windows superset, else in charset;
// nullopt when neither converts them.
std::optional<Reading> strictAnsi(const std::string& charset, std::string_view bytes) {
  if (const char* superset = windowsSuperset(charset)) {
    if (auto text = iconvToUtf8(superset, bytes, true)) return Reading{superset, std::move(*text)};
  }
  if (auto text = iconvToUtf8(charset.c_str(), bytes, true)) return Reading{charset, std::move(*text)};
  return std::nullopt;
}

// Single-byte Latin-script charsets uchardet may name. It has no confidence
// value, and on short Western text it picks among these almost at random
// ("Señora" as ISO-8859-10, "naïve" as IBM852); with a few lines of text it
// gets them right.
bool isLatinSingleByte(std::string_view charset) {
  static constexpr std::string_view kNames[] = {
      "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",  "ISO-8859-4",   "ISO-8859-9",   "ISO-8859-10",
      "ISO-8859-13",  "ISO-8859-15",  "ISO-8859-16", "WINDOWS-1250", "WINDOWS-1252", "WINDOWS-1254",
      "WINDOWS-1257", "WINDOWS-1258", "IBM852",      "VISCII",       "IBM850",       "MAC-CENTRALEUROPE",
  };
  return std::find(std::begin(kNames), std::end(kNames), charset) != std::end(kNames);
}
// Non-ASCII bytes a text needs before a Latin-script guess is trusted.
constexpr size_t kMinLatinEvidenceBytes = 8;

// The charsets uchardet names that code characters in more than one byte.
// Their byte patterns are strict enough that a text valid in them is rarely
// anything else; every other answer is a guess from letter statistics, which
// on short text is wild (six GBK characters come out as Greek).
bool isMultiByte(std::string_view charset) {
  static constexpr std::string_view kNames[] = {
      "UTF-8",     "UTF-16BE", "UTF-16LE",    "UTF-32BE", "UTF-32LE", "GB18030",     "BIG5",        "EUC-TW",
      "SHIFT_JIS", "EUC-JP",   "ISO-2022-JP", "EUC-KR",   "UHC",      "ISO-2022-KR", "ISO-2022-CN", "HZ-GB-2312",
  };
  return std::find(std::begin(kNames), std::end(kNames), charset) != std::end(kNames);
}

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

bool isAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// A Windows-1252 letter: Š Œ Ž š œ ž Ÿ, or À..ÿ but × and ÷.
bool isCp1252Letter(unsigned char b) {
  switch (b) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F: return true;
    default: return b >= 0xC0 && b != 0xD7 && b != 0xF7;
  }
}

// True when most non-ASCII bytes are Windows-1252 letters inside Latin words,
// right before or after an ASCII letter: "Señor Müller". Two such bytes may
// form a valid GBK pair ("ñ" and "o"), but CJK text keeps its non-ASCII bytes
// together, apart from Latin words.
bool looksLikeLatinWords(std::string_view bytes) {
  size_t inWord = 0;
  const size_t nonAscii = nonAsciiCount(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!isCp1252Letter(b)) continue;
    const bool letterBefore = i > 0 && isAsciiLetter(static_cast<unsigned char>(bytes[i - 1]));
    const bool letterAfter = i + 1 < bytes.size() && isAsciiLetter(static_cast<unsigned char>(bytes[i + 1]));
    inWord += letterBefore || letterAfter;
  }
  return inWord > 0 && inWord * 2 >= nonAscii;
}

// The CJK code pages an unsure "ANSI" text is tried in, in this order.
enum class CjkCodePage { kGbk, kBig5, kShiftJis, kKorean };

struct CjkCandidate {
  CjkCodePage codePage;
  const char* charset;
};
constexpr CjkCandidate kCjkCandidates[] = {
    {CjkCodePage::kGbk, "CP936"},
    {CjkCodePage::kBig5, "CP950"},
    {CjkCodePage::kShiftJis, "CP932"},
    {CjkCodePage::kKorean, "CP949"},
};

bool isLeadByte(CjkCodePage codePage, unsigned char b) {
  if (codePage == CjkCodePage::kShiftJis) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

bool isHan(char32_t cp) {
  return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}
bool isFullwidthKana(char32_t cp) { return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF); }
bool isHangul(char32_t cp) {
  return (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F);
}
// Punctuation and full-width forms every CJK code page has: no evidence either way.
bool isCjkNeutral(char32_t cp) {
  return (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF01 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFEF);
}

enum class Evidence { kFor, kNeutral, kAgainst };

// What one non-ASCII character of a reading says about it. Chinese text in
// GBK keeps to the GB2312 hanzi (lead B0..F7, trail A1..FE); a GBK reading
// made of the rarer characters beyond them is what Shift-JIS text looks like
// in GBK, so those count for nothing. Korean text is hangul: its hanja are
// what Chinese and Cyrillic bytes become. Halfwidth katakana are single bytes
// that any Latin text has plenty of.
Evidence evidenceOf(CjkCodePage codePage, char32_t cp, unsigned char lead, unsigned char trail) {
  if (isCjkNeutral(cp)) return Evidence::kNeutral;
  switch (codePage) {
    case CjkCodePage::kGbk:
      if (isFullwidthKana(cp)) return Evidence::kNeutral;
      if (!isHan(cp)) return Evidence::kAgainst;
      return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 ? Evidence::kFor : Evidence::kNeutral;
    case CjkCodePage::kBig5:
      if (isFullwidthKana(cp)) return Evidence::kNeutral;
      return isHan(cp) ? Evidence::kFor : Evidence::kAgainst;
    case CjkCodePage::kShiftJis: return isHan(cp) || isFullwidthKana(cp) ? Evidence::kFor : Evidence::kAgainst;
    case CjkCodePage::kKorean:
      if (isHan(cp)) return Evidence::kNeutral;
      return isHangul(cp) ? Evidence::kFor : Evidence::kAgainst;
  }
  return Evidence::kAgainst;
}

// True when utf8, the strict reading of bytes in codePage, is mostly
// ideographs, kana or hangul: more characters speak for it than against it,
// and it holds at least two such characters (one accented byte before an
// ASCII letter, as in "25°C", often makes a valid pair on its own).
// Walks the bytes and the reading together; one that does not line up (a
// converter that gave two characters for one) proves nothing.
bool isMostlyCjkScript(CjkCodePage codePage, std::string_view bytes, std::string_view utf8) {
  size_t in = 0, out = 0, forIt = 0, against = 0, script = 0;
  while (in < bytes.size()) {
    if (out >= utf8.size()) return false;
    const char32_t cp = decodeUtf8(utf8, out);
    const auto lead = static_cast<unsigned char>(bytes[in]);
    if (lead < 0x80) {
      ++in;
      continue;
    }
    const bool pair = isLeadByte(codePage, lead) && in + 1 < bytes.size();
    const unsigned char trail = pair ? static_cast<unsigned char>(bytes[in + 1]) : 0;
    in += pair ? 2 : 1;
    if (isHan(cp) || isFullwidthKana(cp) || isHangul(cp)) ++script;
    switch (evidenceOf(codePage, cp, lead, trail)) {
      case Evidence::kFor: ++forIt; break;
      case Evidence::kAgainst: ++against; break;
      case Evidence::kNeutral: break;
    }
  }
  return out == utf8.size() && script >= 2 && forIt > against;
}

// The charset of the current global locale (LC_CTYPE), e.g. "UTF-8" or
// "ANSI_X3.4-1968" for "C". Copied at once: the pointer lives only until the
// next setlocale.
std::string localeCharset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? std::string(codeset) : std::string();
}

bool isUtf8Name(std::string_view charset) { return charset == "UTF-8" || charset == "utf8"; }

// ASCII, or bytes valid in the locale's charset, as that.
std::optional<Reading> readInLocale(std::string_view bytes) {
  if (isAscii(bytes)) return Reading{{}, std::string(bytes)};
  const std::string locale = localeCharset();
  if (isUtf8Name(locale)) {
    if (isValidUtf8(bytes)) return Reading{{}, std::string(bytes)};
  } else if (!locale.empty()) {
    return strictAnsi(locale, bytes);
  }
  return std::nullopt;
}

// The code page of "ANSI" bytes, and their text in it:
// 1. ASCII, or valid in the locale's charset: as that.
// 2. uchardet names a multi-byte charset the bytes are valid in: that.
// 3. Unless the bytes look like Latin words, the first of GBK, Big5,
//    Shift-JIS and UHC they are valid in and read mostly as ideographs,
//    kana or hangul.
// 4. uchardet names a single-byte charset the bytes are valid in, with at
//    least kMinLatinEvidenceBytes non-ASCII bytes for a Latin-script one.
// 5. Windows-1252.
Reading readAnsi(std::string_view bytes) {
  if (auto reading = readInLocale(bytes)) return std::move(*reading);
  const std::string detected = detectCharset(bytes);
  const bool detectedSomething = !detected.empty() && detected != "ASCII";
  if (detectedSomething && isMultiByte(detected)) {
    if (auto reading = strictAnsi(detected, bytes)) return std::move(*reading);
  }
  if (!looksLikeLatinWords(bytes)) {
    for (const CjkCandidate& candidate : kCjkCandidates) {
      auto text = iconvToUtf8(candidate.charset, bytes, true);
      if (text && isMostlyCjkScript(candidate.codePage, bytes, *text))
        return Reading{candidate.charset, std::move(*text)};
    }
  }
  if (detectedSomething && !isMultiByte(detected) &&
      (!isLatinSingleByte(detected) || nonAsciiCount(bytes) >= kMinLatinEvidenceBytes)) {
    if (auto reading = strictAnsi(detected, bytes)) return std::move(*reading);
  }
  return Reading{"CP1252", cp1252ToUtf8(bytes)};
}

// bytes in a charset readAnsi chose for a text they are part of.
std::string decodeAnsiAs(const std::string& charset, std::string_view bytes) {
  if (charset.empty()) return sanitizeUtf8(bytes);
  if (charset == "CP1252") return cp1252ToUtf8(bytes);
  if (auto text = iconvToUtf8(charset.c_str(), bytes, false)) return std::move(*text);
  return cp1252ToUtf8(bytes);
}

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
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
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
    units +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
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

std::string ansiToUtf8(std::string_view bytes) { return readAnsi(bytes).text; }

std::vector<std::string> ansiFieldsToUtf8(const std::vector<std::string_view>& fields) {
  std::vector<std::optional<Reading>> inLocale;
  std::string legacy;  // the other fields, one per line
  for (std::string_view field : fields) {
    inLocale.push_back(readInLocale(field));
    if (inLocale.back()) continue;
    if (!legacy.empty()) legacy += '\n';
    legacy += field;
  }
  const std::string charset = legacy.empty() ? std::string() : readAnsi(legacy).charset;
  std::vector<std::string> out;
  out.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    out.push_back(inLocale[i] ? std::move(inLocale[i]->text) : decodeAnsiAs(charset, fields[i]));
  }
  return out;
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
