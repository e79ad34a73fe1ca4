#include "platform/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/paths.h"

// File form (REGEDIT4, UTF-8, LF line ends):
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Brightfern]
//   @="default value"
//   "Name"=dword:0000001f
//   "Text"="a \"quoted\" C:\\path\nsecond line"
//   "Font"=hex:0a,ff
//
// Every key is written, empty ones too, so that they survive a reload; keys
// and values appear sorted by their case-folded names, so equal stores give
// equal files. Names and texts escape "\" as \\ and '"' as \"; a line feed
// becomes \n and a carriage return \r, so every entry stays on one line
// (REGEDIT4 has no escape for line breaks; these two are ours, and any other
// backslash escape is refused when reading). Binary data is written on one
// line; lines continued with a trailing "\" are read as well.
//
// Key names cannot hold CR or LF (the header line has no escape for them):
// operations given such a key path do nothing, and lookups find nothing.

namespace cadenzo::platform {
namespace {

struct NamedValue {
  std::string name;  // spelling as first set
  RegistryValue value;
};

char foldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = foldChar(c);
  return out;
}

bool equalsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldChar(a[i]) != foldChar(b[i])) return false;
  return true;
}

// Parts of a key path; empty parts (leading, trailing or doubled "\") are
// skipped. False for a name that cannot be written to the file.
bool splitKeyPath(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      std::string_view part = path.substr(start, end - start);
      if (part.find_first_of("\r\n") != std::string_view::npos) return false;
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return true;
}

RegistryValue normalised(const RegistryValue& v) {
  RegistryValue out;
  out.type = v.type;
  switch (v.type) {
    case RegistryType::Dword: out.dword = v.dword; break;
    case RegistryType::String: out.text = v.text; break;
    case RegistryType::Binary: out.binary = v.binary; break;
  }
  return out;
}

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kFirstLine = "REGEDIT4";

struct Node {
  std::string name;                                       // spelling as created
  std::map<std::string, NamedValue> values;               // by folded name; "" is the default value
  std::map<std::string, std::unique_ptr<Node>> children;  // by folded name
};

}  // namespace

// The root of the tree; its name is unused.
struct RegistryStore::Key : Node {};

namespace {

const Node* findKey(const Node& root, const std::string& path) {
  std::vector<std::string> parts;
  if (!splitKeyPath(path, parts)) return nullptr;
  const Node* key = &root;
  for (const auto& part : parts) {
    auto it = key->children.find(fold(part));
    if (it == key->children.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

Node* findKey(Node& root, const std::string& path) {
  return const_cast<Node*>(findKey(static_cast<const Node&>(root), path));
}

// The key at `path` below `from`, which lies `depth` levels below the root;
// depth then holds the key's own level.
Node* createKeyPath(Node& from, std::string_view path, size_t& depth) {
  std::vector<std::string> parts;
  if (!splitKeyPath(path, parts) || parts.size() > RegistryStore::kMaxKeyDepth - depth) return nullptr;
  depth += parts.size();
  Node* key = &from;
  for (auto& part : parts) {
    auto& slot = key->children[fold(part)];
    if (!slot) {
      slot = std::make_unique<Node>();
      slot->name = std::move(part);
    }
    key = slot.get();
  }
  return key;
}

Node* createKeyPath(Node& root, std::string_view path) {
  size_t depth = 0;
  return createKeyPath(root, path, depth);
}

void putValue(Node& key, const std::string& name, RegistryValue value) {
  auto& slot = key.values[fold(name)];
  if (slot.name.empty()) slot.name = name;
  slot.value = std::move(value);
}

// ---- writing ----

void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
}

void appendValue(std::string& out, const NamedValue& v) {
  static const char kHex[] = "0123456789abcdef";
  if (v.name.empty())
    out += '@';
  else
    appendQuoted(out, v.name);
  out += '=';
  switch (v.value.type) {
    case RegistryType::Dword: {
      out += "dword:";
      for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v.value.dword >> shift) & 0xF];
      break;
    }
    case RegistryType::String: appendQuoted(out, v.value.text); break;
    case RegistryType::Binary: {
      out += "hex:";
      for (size_t i = 0; i < v.value.binary.size(); ++i) {
        if (i > 0) out += ',';
        out += kHex[v.value.binary[i] >> 4];
        out += kHex[v.value.binary[i] & 0xF];
      }
      break;
    }
  }
  out += '\n';
}

void appendKey(std::string& out, const Node& key, const std::string& path, bool isRoot) {
  if (!isRoot || !key.values.empty()) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& [folded, v] : key.values) appendValue(out, v);
    out += '\n';
  }
  for (const auto& [folded, child] : key.children) appendKey(out, *child, path + "\\" + child->name, false);
}

std::string render(const Node& root) {
  std::string out(kFirstLine);
  out += "\n\n";
  appendKey(out, root, std::string(kRootName), true);
  return out;
}

// ---- reading ----

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool next(std::string_view& line) {
    if (pos_ > text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = trimBlanks(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A quoted name or text starting at s[pos] == '"'; pos ends after the closing quote.
bool parseQuoted(std::string_view s, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= s.size() || s[pos] != '"') return false;
  for (++pos; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= s.size()) return false;
    switch (s[pos]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return false;
}

bool parseDword(std::string_view digits, uint32_t& v) {
  if (digits.empty() || digits.size() > 8) return false;
  v = 0;
  for (char c : digits) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return true;
}

// Comma-separated two-digit hex bytes; "" is an empty value.
bool parseHexBytes(std::string_view s, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (s.empty()) return true;
  size_t pos = 0;
  for (;;) {
    if (pos + 2 > s.size()) return false;
    const int hi = hexDigit(s[pos]), lo = hexDigit(s[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    pos += 2;
    if (pos == s.size()) return true;
    if (s[pos] != ',') return false;
    ++pos;
  }
}

bool parseValueLine(std::string_view line, Lines& lines, Node& key) {
  size_t pos = 0;
  std::string name;
  if (line[0] == '@') {
    pos = 1;
  } else if (!parseQuoted(line, pos, name) || name.empty()) {
    // An empty quoted name would alias the default value; only "@" names it.
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  std::string_view data = line.substr(pos + 1);

  RegistryValue value;
  if (!data.empty() && data[0] == '"') {
    size_t end = 0;
    value.type = RegistryType::String;
    if (!parseQuoted(data, end, value.text) || end != data.size()) return false;
  } else if (data.starts_with("dword:")) {
    value.type = RegistryType::Dword;
    if (!parseDword(data.substr(6), value.dword)) return false;
  } else if (data.starts_with("hex:")) {
    value.type = RegistryType::Binary;
    std::string joined(data.substr(4));
    while (!joined.empty() && joined.back() == '\\') {
      joined.pop_back();
      std::string_view more;
      if (!lines.next(more)) return false;
      joined += more;
    }
    if (!parseHexBytes(joined, value.binary)) return false;
  } else {
    return false;
  }
  putValue(key, name, std::move(value));
  return true;
}

// The key of the header before. A written file names a key's first subkey
// right after it; only the parts below then need a look-up, which keeps a
// long chain of nested keys cheap to read although every header repeats the
// whole path.
struct LastKey {
  std::string_view path;  // below the root, as spelled in the header
  Node* key = nullptr;
  size_t depth = 0;
};

// Key header "[HKEY_CURRENT_USER\...]"; any other root is refused.
Node* parseKeyLine(std::string_view line, Node& root, LastKey& last) {
  if (line.size() < 2 || line.back() != ']') return nullptr;
  std::string_view path = line.substr(1, line.size() - 2);
  if (path.size() < kRootName.size() || !equalsFolded(path.substr(0, kRootName.size()), kRootName)) return nullptr;
  path.remove_prefix(kRootName.size());
  if (!path.empty() && path[0] != '\\') return nullptr;
  Node* from = &root;
  size_t depth = 0;
  std::string_view below = path;
  if (last.key != nullptr && path.size() > last.path.size() && path.starts_with(last.path) &&
      path[last.path.size()] == '\\') {
    from = last.key;
    depth = last.depth;
    below.remove_prefix(last.path.size());
  }
  Node* key = createKeyPath(*from, below, depth);
  if (key != nullptr) last = {path, key, depth};
  return key;
}

// Fills an empty root; false (root then undefined) when the text is malformed.
bool parse(std::string_view text, Node& root) {
  // Editors on other systems often start UTF-8 text with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Lines lines(text);
  std::string_view line;
  if (!lines.next(line) || line != kFirstLine) return false;
  Node* current = nullptr;
  LastKey last;
  while (lines.next(line)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      current = parseKeyLine(line, root, last);
      if (!current) return false;
    } else if (line[0] == '"' || line[0] == '@') {
      if (!current || !parseValueLine(line, lines, *current)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Moves a damaged file to "<path>.bad", shifting the ones kept before to
// "<path>.bad.1" and on; the oldest beyond the limit is removed so that a
// file damaged at every start cannot fill the folder.
bool keepDamagedFile(const std::string& path, std::string& keptAs) {
  const std::string bad = path + ".bad";
  auto slot = [&bad](int i) { return i == 0 ? bad : bad + "." + std::to_string(i); };
  ::unlink(slot(RegistryStore::kKeptDamagedFiles - 1).c_str());
  for (int i = RegistryStore::kKeptDamagedFiles - 1; i > 0; --i) std::rename(slot(i - 1).c_str(), slot(i).c_str());
  if (std::rename(path.c_str(), bad.c_str()) != 0) return false;
  keptAs = bad;
  return true;
}

std::string parentFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

RegistryStore::RegistryStore(std::string filePath) : filePath_(std::move(filePath)), root_(std::make_unique<Key>()) {}

RegistryStore::~RegistryStore() = default;

RegistryStore& RegistryStore::user() {
  // Never destroyed, so code running in static destructors may still use it.
  static RegistryStore* const store = [] {
    auto* s = new RegistryStore(registryFilePath());
    s->load();
    return s;
  }();
  return *store;
}

bool RegistryStore::load() {
  std::lock_guard lock(mutex_);
  root_ = std::make_unique<Key>();
  keepFile_ = false;
  keepReported_ = false;
  struct stat st {};
  if (::stat(filePath_.c_str(), &st) != 0 && errno == ENOENT) return true;

  std::string text;
  if (!readWholeFile(filePath_, text)) {
    const int err = errno;
    std::fprintf(stderr, "cadenzo: cannot read settings file %s: %s; using defaults\n", filePath_.c_str(),
                 std::strerror(err));
    keepFile_ = true;
    return false;
  }
  auto parsed = std::make_unique<Key>();
  if (parse(text, *parsed)) {
    root_ = std::move(parsed);
    return true;
  }
  std::string bad;
  if (keepDamagedFile(filePath_, bad)) {
    std::fprintf(stderr, "cadenzo: settings file %s is damaged; kept as %s, using defaults\n", filePath_.c_str(),
                 bad.c_str());
  } else {
    std::fprintf(stderr, "cadenzo: settings file %s is damaged; using defaults\n", filePath_.c_str());
    keepFile_ = true;
  }
  return false;
}

bool RegistryStore::save() const {
  // The lock is held through the write so that concurrent saves reach the
  // disk in the order of the states they captured.
  std::lock_guard lock(mutex_);
  if (keepFile_) {
    if (!keepReported_)
      std::fprintf(stderr, "cadenzo: settings not saved: %s could not be loaded and is kept as it is\n",
                   filePath_.c_str());
    keepReported_ = true;
    return false;
  }
  const std::string folder = parentFolder(filePath_);
  if (!folder.empty() && !makeFolders(folder)) return false;
  return writeFileAtomically(filePath_, render(*root_));
}

bool RegistryStore::keyExists(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return findKey(*root_, key) != nullptr;
}

void RegistryStore::createKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  createKeyPath(*root_, key);
}

bool RegistryStore::deleteTree(const std::string& key) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> parts;
  // The root itself is never deleted: an empty path is far more likely a
  // caller's mistake than a wish to drop every setting.
  if (!splitKeyPath(key, parts) || parts.empty()) return false;
  const std::string last = fold(parts.back());
  parts.pop_back();
  Node* parent = root_.get();
  for (const auto& part : parts) {
    auto it = parent->children.find(fold(part));
    if (it == parent->children.end()) return false;
    parent = it->second.get();
  }
  return parent->children.erase(last) > 0;
}

std::vector<std::string> RegistryStore::subkeys(const std::string& key) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  if (const Node* k = findKey(*root_, key))
    for (const auto& [folded, child] : k->children) names.push_back(child->name);
  return names;
}

std::vector<std::string> RegistryStore::valueNames(const std::string& key) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  if (const Node* k = findKey(*root_, key))
    for (const auto& [folded, v] : k->values) names.push_back(v.name);
  return names;
}

void RegistryStore::setValue(const std::string& key, const std::string& name, const RegistryValue& value) {
  std::lock_guard lock(mutex_);
  if (Node* k = createKeyPath(*root_, key)) putValue(*k, name, normalised(value));
}

std::optional<RegistryValue> RegistryStore::value(const std::string& key, const std::string& name) const {
  std::lock_guard lock(mutex_);
  const Node* k = findKey(*root_, key);
  if (!k) return std::nullopt;
  auto it = k->values.find(fold(name));
  if (it == k->values.end()) return std::nullopt;
  return it->second.value;
}

bool RegistryStore::deleteValue(const std::string& key, const std::string& name) {
  std::lock_guard lock(mutex_);
  Node* k = findKey(*root_, key);
  return k && k->values.erase(fold(name)) > 0;
}

void RegistryStore::setDword(const std::string& key, const std::string& name, uint32_t v) {
  setValue(key, name, RegistryValue::ofDword(v));
}

void RegistryStore::setString(const std::string& key, const std::string& name, const std::string& v) {
  setValue(key, name, RegistryValue::ofString(v));
}

void RegistryStore::setBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& v) {
  setValue(key, name, RegistryValue::ofBinary(v));
}

std::optional<uint32_t> RegistryStore::dword(const std::string& key, const std::string& name) const {
  auto v = value(key, name);
  if (!v || v->type != RegistryType::Dword) return std::nullopt;
  return v->dword;
}

std::optional<std::string> RegistryStore::string(const std::string& key, const std::string& name) const {
  auto v = value(key, name);
  if (!v || v->type != RegistryType::String) return std::nullopt;
  return std::move(v->text);
}

std::optional<std::vector<uint8_t>> RegistryStore::binary(const std::string& key, const std::string& name) const {
  auto v = value(key, name);
  if (!v || v->type != RegistryType::Binary) return std::nullopt;
  return std::move(v->binary);
}

std::string RegistryStore::toText() const {
  std::lock_guard lock(mutex_);
  return render(*root_);
}

bool RegistryStore::fromText(const std::string& text) {
  auto parsed = std::make_unique<Key>();
  if (!parse(text, *parsed)) return false;
  std::lock_guard lock(mutex_);
  root_ = std::move(parsed);
  return true;
}

}  // namespace cadenzo::platform
