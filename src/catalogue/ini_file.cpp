/*
 * Parses INI text kept in one owned buffer: a UTF-16LE byte-order mark makes the constructor
 * convert the text to GBK, a UTF-8 byte-order mark is dropped, and anything else is taken as GBK.
 * Lines end at LF, CR or CRLF, and sections and keys are recorded as offset and length spans into
 * the buffer, so returned views last as long as the IniFile. Names match ignoring the case of
 * ASCII letters, with GBK two-byte units compared exactly. Sections are found through a vector
 * indexed by small decimal names or a hash map for the rest; keys are scanned in small sections
 * and hashed past kScannedKeys.
 */
#include "catalogue/ini_file.hpp"

#include <algorithm>
#include <cstdint>

#include "catalogue/gbk.hpp"

namespace miaoyu::catalogue {
namespace {

// Form feed is not blank, and CR and LF never reach here because lines are split at them.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view trim_front(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) {
    ++i;
  }
  return s.substr(i);
}

std::string_view trim_back(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && is_blank(s[n - 1])) {
    --n;
  }
  return s.substr(0, n);
}

std::string_view trim(std::string_view s) { return trim_back(trim_front(s)); }

// A GBK lead byte starts a two-byte unit whose second byte may look like an
// ASCII letter or bracket; such a unit is never folded or split.
bool is_gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Folds ASCII letters only; bytes above 0x7F come back unchanged.
unsigned char fold(unsigned char b) { return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b; }

// FNV-1a over the case-folded name.
std::size_t hash_name(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t n = name.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A lead byte that ends the name is hashed alone through fold, which leaves it unchanged.
    if (is_gbk_lead(p[i]) && i + 1 < n) {
      h = (h ^ p[i]) * 0x100000001b3ULL;
      ++i;
      h = (h ^ p[i]) * 0x100000001b3ULL;
    } else {
      h = (h ^ fold(p[i])) * 0x100000001b3ULL;
    }
  }
  return static_cast<std::size_t>(h);
}

bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(a.data());
  const auto* q = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t n = a.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Only a's bytes decide where a unit starts; since both bytes must then match exactly, b has
    // the same lead byte there.
    if (is_gbk_lead(p[i]) && i + 1 < n) {
      if (p[i] != q[i] || p[i + 1] != q[i + 1]) {
        return false;
      }
      ++i;
    } else if (fold(p[i]) != fold(q[i])) {
      return false;
    }
  }
  return true;
}

// Stepping over whole two-byte units keeps a GBK second byte equal to ']' from ending the name;
// npos means no bracket, and the caller's substr then takes the rest of the line.
std::size_t find_close_bracket(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    if (p[i] == ']') {
      return i;
    }
    i += (is_gbk_lead(p[i]) && i + 1 < s.size()) ? 2 : 1;
  }
  return std::string_view::npos;
}

// For example, '  "abc"  ' trims to '"abc"' and then becomes 'abc'; a lone quote or unmatched
// quotes are kept. The value is then cut at its first NUL and at kMaxIniValueLength bytes.
std::string_view clean_value(std::string_view value) {
  value = trim(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  value = value.substr(0, value.find('\0'));
  return value.substr(0, kMaxIniValueLength);
}

// UTF-16LE (after its byte-order mark) to GBK. Unpaired surrogates become
// U+FFFD and an odd last byte is dropped. Converts in pieces so the
// intermediate UTF-32 text stays small.
std::string utf16le_to_gbk(std::string_view data) {
  std::string gbk;
  gbk.reserve(data.size());
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t units = data.size() / 2;
  // At most 65 536 code points are held before being encoded and appended.
  constexpr std::size_t kPiece = 1 << 16;
  std::u32string piece;
  piece.reserve(std::min(kPiece, units));
  auto unit = [p](std::size_t i) -> char32_t { return static_cast<char32_t>(p[2 * i] | (p[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit(i);
    // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      piece.push_back(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      piece.push_back(0xFFFD);
    } else {
      piece.push_back(u);
    }
    if (piece.size() == kPiece) {
      gbk += encode_gbk(piece);
      piece.clear();
    }
  }
  // Encodes the last, possibly empty, piece.
  gbk += encode_gbk(piece);
  return gbk;
}

// The number a name writes in decimal without sign or leading zeros.
std::optional<std::size_t> decimal_number(std::string_view name) {
  // At most nine digits keeps the value below 10^9, so no overflow; "0" is accepted, but "01" is
  // not.
  if (name.empty() || name.size() > 9 || (name.front() == '0' && name.size() > 1)) {
    return std::nullopt;
  }
  std::size_t number = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

}  // namespace

IniFile::IniFile(std::string bytes) : bytes_(std::move(bytes)) {
  // An oversized input is dropped, so the file parses as empty, with no sections.
  if (bytes_.size() > kMaxIniFileSize) {
    bytes_.clear();
  }
  const std::string_view data = bytes_;
  if (data.starts_with("\xFF\xFE")) {
    // data still views the old bytes_, which utf16le_to_gbk reads in full before the assignment
    // replaces them; every span is then taken from the converted text.
    bytes_ = utf16le_to_gbk(data.substr(2));
  } else if (data.starts_with("\xEF\xBB\xBF")) {
    bytes_.erase(0, 3);
  }
  parse();
}

std::size_t IniFile::NameHash::operator()(std::string_view name) const { return hash_name(name); }

bool IniFile::NameEqual::operator()(std::string_view a, std::string_view b) const { return names_equal(a, b); }

std::size_t IniFile::KeyNameHash::operator()(const KeyName& key) const {
  // Mixing in the section index spreads one key name across different sections into different
  // buckets; equality still checks the index.
  return hash_name(key.name) ^ (key.section * 0x9E3779B97F4A7C15ULL);
}

bool IniFile::KeyNameEqual::operator()(const KeyName& a, const KeyName& b) const {
  return a.section == b.section && names_equal(a.name, b.name);
}

void IniFile::parse() {
  const char* data = bytes_.data();
  const std::size_t size = bytes_.size();
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t end = pos;
    while (end < size && data[end] != '\n' && data[end] != '\r') {
      ++end;
    }
    parse_line(std::string_view(data + pos, end - pos));
    // CRLF counts as one break, while any other CR or LF ends a line alone, so "a\r\rb" gives an
    // empty line between a and b; a last line without a break is still parsed.
    const bool crlf = end + 1 < size && data[end] == '\r' && data[end + 1] == '\n';
    pos = end + (crlf ? 2 : 1);
  }
}

void IniFile::parse_line(std::string_view line) {
  line = trim_front(line);
  // Only ';' after leading blanks starts a comment.
  if (line.empty() || line.front() == ';') {
    return;
  }
  if (line.front() == '[') {
    const std::string_view rest = line.substr(1);
    // The name runs to the first ']' outside a GBK unit, or to the line's end when there is none,
    // and is trimmed; text after ']' is ignored, and "[]" adds a section with an empty name.
    add_section(trim(rest.substr(0, find_close_bracket(rest))));
    return;
  }
  // Keys before the first section, or under a repeated section, are dropped because no section is
  // open.
  if (!open_) {
    return;
  }
  // The first '=' splits the line, so values may contain '='.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return;
  }
  const std::string_view name = trim_back(line.substr(0, equals));
  if (name.empty()) {
    return;
  }
  add_key(name, clean_value(line.substr(equals + 1)));
}

void IniFile::add_section(std::string_view name) {
  // The first section of a name wins; a repeated one closes the open section, so its keys are
  // dropped, even ones the first lacks.
  if (find_section(name)) {
    open_.reset();
    return;
  }
  // The limit grows with the section count: before any section it is 2 * 1 + 1024 = 1026, so names
  // 0 to 1025 index numbered_ and larger numbers go to the hash map, which keeps one large number
  // from making the vector huge.
  const std::size_t limit = 2 * (sections_.size() + 1) + 1024;
  if (const auto number = decimal_number(name); number && *number < limit) {
    if (*number >= numbered_.size()) {
      // Grows to at least number + 1, doubling where possible but never past limit: from size 0,
      // number 5 gives max(6, 0) = 6, then number 6 gives max(7, 12) = 12.
      numbered_.resize(std::max<std::size_t>(*number + 1, std::min(limit, 2 * numbered_.size())));
    }
    // Stores the index plus one, so 0 means no section of that number.
    numbered_[*number] = static_cast<std::uint32_t>(sections_.size() + 1);
  } else {
    section_index_.emplace(name, sections_.size());
  }
  open_ = sections_.size();
  sections_.push_back(Section{span(name), static_cast<std::uint32_t>(keys_.size()), 0});
}

void IniFile::add_key(std::string_view name, std::string_view value) {
  Section& section = sections_[*open_];
  // A repeated key in a section is ignored, so its first value is kept.
  if (find_key(*open_, name)) {
    return;
  }
  keys_.push_back(Key{span(name), span(value)});
  ++section.key_count;
  // At kScannedKeys + 1 keys every key of the section, the new one included, goes into the map at
  // once; later keys are added one by one. This relies on a section's keys lying contiguously from
  // first_key, which holds because only the last section added is ever open.
  if (section.key_count == kScannedKeys + 1) {
    for (std::size_t key = section.first_key; key < keys_.size(); ++key) {
      large_keys_.emplace(KeyName{*open_, view(keys_[key].name)}, key);
    }
  } else if (section.key_count > kScannedKeys + 1) {
    large_keys_.emplace(KeyName{*open_, name}, keys_.size() - 1);
  }
}

std::optional<std::size_t> IniFile::find_key(std::size_t index, std::string_view name) const {
  const Section& section = sections_[index];
  // Uses the same threshold as add_key, so a section is scanned exactly when its keys are not in
  // large_keys_.
  if (section.key_count <= kScannedKeys) {
    for (std::size_t key = section.first_key; key < section.first_key + section.key_count; ++key) {
      if (names_equal(view(keys_[key].name), name)) {
        return key;
      }
    }
    return std::nullopt;
  }
  const auto found = large_keys_.find(KeyName{index, name});
  if (found == large_keys_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::size_t> IniFile::find_section(std::string_view name) const {
  // A decimal name missing from numbered_ falls through to the hash map, where numbers too large
  // for numbered_ when added are kept.
  if (const auto number = decimal_number(name); number && *number < numbered_.size() && numbered_[*number] != 0) {
    return numbered_[*number] - 1;
  }
  const auto found = section_index_.find(name);
  if (found == section_index_.end()) {
    return std::nullopt;
  }
  return found->second;
}

// Absent section and absent key both give nullopt, unlike a key whose value is empty.
std::optional<std::string_view> IniFile::find(std::string_view section, std::string_view key) const {
  const auto found = find_section(section);
  if (!found) {
    return std::nullopt;
  }
  const auto index = find_key(*found, key);
  if (!index) {
    return std::nullopt;
  }
  return view(keys_[*index].value);
}

bool IniFile::has_section(std::string_view section) const { return find_section(section).has_value(); }

std::string_view IniFile::section_name(std::size_t index) const { return view(sections_[index].name); }

std::string_view IniFile::view(Span span) const { return std::string_view(bytes_).substr(span.offset, span.length); }

IniFile::Span IniFile::span(std::string_view part) const {
  // part must lie inside bytes_; its offset and length are narrowed to 32 bits.
  return Span{static_cast<std::uint32_t>(part.data() - bytes_.data()), static_cast<std::uint32_t>(part.size())};
}

}  // namespace miaoyu::catalogue
