// Fixture text in a legacy charset (GBK, Big5, Windows-1252, ...), through
// glibc's iconv.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace cadenzo::test {

// utf8 encoded in charset; throws when iconv does not know the charset or
// the text has a character the charset lacks.
inline std::string encodeText(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no iconv for ") + charset);
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());  // iconv does not write the input
  size_t inLeft = utf8.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) throw std::runtime_error(std::string("cannot encode in ") + charset + ": " + utf8);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace cadenzo::test
