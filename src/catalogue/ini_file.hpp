// The program's own reader of private-profile (INI) files. It follows the
// rules of the Windows reader GetPrivateProfileStringA, which the catalogue
// pz.ini was written for:
//
// - section and key names match without regard to ASCII letter case; the
//   bytes of a GBK double-byte character are never case-folded;
// - blanks (space, tab, vertical tab) around section names (inside the
//   brackets), keys and values are trimmed, and blanks before '[' are ignored;
// - a value that begins and ends with the same quote, '"' or '\'', loses that
//   one outer pair;
// - a line whose key begins with ';' is a comment; '#' is no comment;
// - text after the first ']' of a section line is ignored, and a section line
//   without ']' names a section up to the end of the line;
// - a line without '=' matches nothing; keys before the first section are
//   ignored; only the first section of a name counts, and in it the first
//   key of a name;
// - CR LF, LF and a lone CR end a line;
// - a file that begins with a UTF-16LE byte-order mark is converted to GBK;
//   a UTF-8 byte-order mark is skipped;
// - a value is what a C string of it would hold: it ends at its first NUL
//   byte, and it is cut to kMaxIniValueLength bytes. NUL bytes do not end
//   lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace miaoyu::catalogue {

// The Windows reader's 10240-byte buffer less its terminating zero byte.
inline constexpr std::size_t kMaxIniValueLength = 10239;

// Larger files are read as if they were empty, so that no catalogue can take
// more than a bounded share of the machine's memory.
inline constexpr std::size_t kMaxIniFileSize = std::size_t{256} << 20;

class IniFile {
 public:
  // An empty file: no sections.
  IniFile() = default;

  // Parses the whole contents of a file.
  explicit IniFile(std::string bytes);

  // Names and values are views into the file's own bytes, which a copy or
  // move would leave behind.
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // The value of key in section, nullopt when either is absent. The names
  // are used as given (no trimming); see read_ini_value for the lookup rules.
  std::optional<std::string_view> find(std::string_view section, std::string_view key) const;
  bool has_section(std::string_view section) const;

  // Every section name once, in the order of first appearance.
  std::size_t section_count() const { return sections_.size(); }
  std::string_view section_name(std::size_t index) const;

 private:
  // Names compare without regard to ASCII case, GBK double-byte units exactly.
  struct NameHash {
    std::size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct KeyName {
    std::size_t section;
    std::string_view name;
  };
  struct KeyNameHash {
    std::size_t operator()(const KeyName& key) const;
  };
  struct KeyNameEqual {
    bool operator()(const KeyName& a, const KeyName& b) const;
  };

  // A part of the file's bytes. Offsets keep the many keys small: a file is
  // at most kMaxIniFileSize bytes.
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };
  // The keys of a section's first appearance follow one another in keys_.
  struct Section {
    Span name;
    std::uint32_t first_key;
    std::uint32_t key_count;
  };
  struct Key {
    Span name;
    Span value;
  };

  // A section of up to this many keys is searched key by key, as a
  // catalogue's five are; larger ones are found through large_keys_, so no
  // section makes parsing or a lookup quadratic.
  static constexpr std::size_t kScannedKeys = 8;

  void parse();
  void parse_line(std::string_view line);
  void add_section(std::string_view name);
  void add_key(std::string_view name, std::string_view value);
  std::optional<std::size_t> find_section(std::string_view name) const;
  std::optional<std::size_t> find_key(std::size_t section, std::string_view name) const;
  std::string_view view(Span span) const;
  Span span(std::string_view part) const;

  std::string bytes_;
  // Deques grow without copying what they hold, so a large file's parse
  // never needs its index twice over.
  std::deque<Section> sections_;
  // Sections named by a decimal number without sign or leading zeros, as a
  // catalogue's are, by that number (index + 1, 0 for none): a load reads
  // this table in order, where it would visit a hash map's buckets and nodes
  // at random (catalogue_load at 100 000 templates takes 1.3 to 1.8 times as
  // long through the map alone). The table covers no more than twice the sections so far plus
  // 1024, so its memory stays bounded by the file's size. A name is in
  // exactly one of the table and section_index_.
  std::vector<std::uint32_t> numbered_;
  std::unordered_map<std::string_view, std::size_t, NameHash, NameEqual> section_index_;
  std::deque<Key> keys_;
  std::unordered_map<KeyName, std::size_t, KeyNameHash, KeyNameEqual> large_keys_;

  // While parsing: the section whose keys the lines give, none before the
  // first section or in a later section of a known name.
  std::optional<std::size_t> open_;
};

}  // namespace miaoyu::catalogue
