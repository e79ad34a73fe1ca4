// A typed, hierarchical settings store in the shape of the current user's
// registry, kept in memory and saved as a REGEDIT4 text file (UTF-8).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cadenzo::platform {

enum class RegistryType { Dword, String, Binary };

struct RegistryValue {
  RegistryType type = RegistryType::Dword;
  uint32_t dword = 0;
  std::string text;             // String: UTF-8
  std::vector<uint8_t> binary;  // Binary

  static RegistryValue ofDword(uint32_t v) {
    RegistryValue r;
    r.dword = v;
    return r;
  }
  static RegistryValue ofString(std::string v) {
    RegistryValue r;
    r.type = RegistryType::String;
    r.text = std::move(v);
    return r;
  }
  static RegistryValue ofBinary(std::vector<uint8_t> v) {
    RegistryValue r;
    r.type = RegistryType::Binary;
    r.binary = std::move(v);
    return r;
  }
};

// Key paths use "\" between parts, relative to HKEY_CURRENT_USER, e.g.
// "Software\Brightfern\Cadenzo\MP3". Key and value names compare without
// regard to ASCII case, as the original registry did, and keep their spelling.
// Keys nest at most kMaxKeyDepth levels below the root, the original
// registry's limit: a deeper path is refused like a malformed one, so no
// file can build a tree that rendering or destruction could not walk.
// Every operation is thread-safe.
class RegistryStore {
 public:
  static constexpr size_t kMaxKeyDepth = 512;
  // Damaged files kept aside: "<file>.bad" (the newest), "<file>.bad.1" ...
  static constexpr int kKeptDamagedFiles = 5;

  explicit RegistryStore(std::string filePath);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // The user's store at registryFilePath(), loaded on first use.
  static RegistryStore& user();

  const std::string& filePath() const { return filePath_; }

  // Replaces the contents with the file's; a UTF-8 byte-order mark is
  // skipped. A missing file gives an empty store (true). A file that does not
  // parse is renamed to "<file>.bad" (earlier ones move on to "<file>.bad.1"
  // and so on, the oldest beyond kKeptDamagedFiles is removed), a one-line
  // warning goes to stderr, and the store is left empty (false). A file that
  // exists but cannot be read (or a damaged one that cannot be moved aside)
  // leaves the store empty too (false), and until the next load that
  // succeeds save() refuses to replace it.
  bool load();
  // Writes the whole store atomically; false (old file intact) on failure,
  // and while the file that load() met must be kept (said once on stderr).
  bool save() const;

  bool keyExists(const std::string& key) const;
  // Creates the key and its parents (nothing for a path too deep).
  void createKey(const std::string& key);
  // Removes the key, its values and every subkey; false when it did not exist.
  bool deleteTree(const std::string& key);
  std::vector<std::string> subkeys(const std::string& key) const;
  std::vector<std::string> valueNames(const std::string& key) const;

  // Setters create the key when missing; a path too deep is refused.
  void setValue(const std::string& key, const std::string& name, const RegistryValue& value);
  std::optional<RegistryValue> value(const std::string& key, const std::string& name) const;
  bool deleteValue(const std::string& key, const std::string& name);

  void setDword(const std::string& key, const std::string& name, uint32_t v);
  void setString(const std::string& key, const std::string& name, const std::string& v);
  void setBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& v);
  // nullopt when missing or of another type.
  std::optional<uint32_t> dword(const std::string& key, const std::string& name) const;
  std::optional<std::string> string(const std::string& key, const std::string& name) const;
  std::optional<std::vector<uint8_t>> binary(const std::string& key, const std::string& name) const;

  // The REGEDIT4 text of the whole store, and parsing of it (false: malformed,
  // store unchanged).
  std::string toText() const;
  bool fromText(const std::string& text);

 private:
  struct Key;
  std::string filePath_;
  mutable std::mutex mutex_;
  std::unique_ptr<Key> root_;          // guarded by mutex_
  bool keepFile_ = false;              // guarded by mutex_
  mutable bool keepReported_ = false;  // guarded by mutex_
};

}  // namespace cadenzo::platform
