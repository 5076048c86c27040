#include "output/table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>

#include "output/aligner.h"
#include "util/strings.h"

namespace lumetra::output {
namespace {

constexpr std::size_t kPadding = 3;
constexpr std::size_t kChunk = 1 << 16;

struct Measure {
  std::size_t width;
  bool plain;  // no tab, vertical tab, form feed or line break
};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// True when no byte of `word` is a control character (below 0x20) or above 0x7E.
constexpr bool PrintableAsciiWord(std::uint64_t word) {
  // Per byte, without carries between bytes: x + 1 reaches 0x80 only from 0x7F, x + 0x60 stays
  // below 0x80 only under 0x20.
  const std::uint64_t low = word & ~kHighBits;
  return ((word | (low + kOnes) | ~(low + kOnes * 0x60)) & kHighBits) == 0;
}

bool IsPrintableAscii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F;
}

// True when every byte of `text` is printable ASCII, as most cells are; checked eight bytes at a
// time.
bool PrintableAscii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (!PrintableAsciiWord(word)) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), IsPrintableAscii);
}

Measure MeasureCell(std::string_view text) {
  if (PrintableAscii(text)) return {text.size(), true};
  bool ascii = true;
  bool plain = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) ascii = false;
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f') plain = false;
  }
  return {ascii ? text.size() : util::CodePointCount(text), plain};
}

// Collects output and hands it to the stream in large pieces.
class ChunkWriter {
 public:
  explicit ChunkWriter(std::ostream& out) : out_(out) { buffer_.reserve(kChunk + 256); }
  void Append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kChunk) Drain();
  }
  void Pad(std::size_t count) {
    buffer_.append(count, ' ');
    if (buffer_.size() >= kChunk) Drain();
  }
  void Finish() {
    Drain();
    out_.flush();
  }

 private:
  void Drain() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }
  std::ostream& out_;
  std::string buffer_;
};

// The first `c` in [from, to), or nullptr.
const char* Find(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

}  // namespace

Table::Table(const Headers& headers, const Headers& placeholder_list) {
  std::map<std::string, std::string> titles;
  for (const Header& header : headers) {
    for (const auto& [key, title] : header) {
      keys_.push_back(key);
      titles[key] = title;
    }
  }
  std::map<std::string, std::string> placeholders;
  for (const Header& header : placeholder_list) {
    for (const auto& [key, text] : header) placeholders[key] = text;
  }
  widths_.assign(keys_.size(), 0);
  widths_are_sizes_.assign(keys_.size(), true);
  for (const std::string& key : keys_) {
    auto found = placeholders.find(key);
    placeholders_.push_back(found != placeholders.end() ? found->second : "-");
  }
  if (keys_.empty()) return;
  for (const std::string& key : keys_) Add(titles.at(key));
  text_ += '\n';
  column_ = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i) Add("---");
  text_ += '\n';
  column_ = 0;
}

void Table::Add(std::string_view text) {
  const Measure measure = MeasureCell(text);
  AddMeasured(text, measure.width, measure.plain);
}

void Table::AddMeasured(std::string_view text, std::size_t width, bool plain) {
  if (column_ > 0) text_ += '\t';
  if (column_ < widths_.size()) {
    widths_[column_] = std::max(widths_[column_], width);
    if (width != text.size()) widths_are_sizes_[column_] = false;
  }
  plain_ = plain_ && plain;
  text_.append(text);
  ++column_;
}

// Cells hold platform text: a control character in one is shown as an escape, never sent to the
// terminal, and a tab or line break cannot split the table (util::EscapeControls).
void Table::AddCell(std::string_view text) {
  if (PrintableAscii(text)) {
    AddMeasured(text, text.size(), true);
  } else {
    Add(util::EscapeControls(text));
  }
}

void Table::AddEmpty() {
  Add(column_ < placeholders_.size() ? std::string_view(placeholders_[column_]) : "-");
}

void Table::AddText(std::string_view text) {
  if (text.empty()) {
    AddEmpty();
  } else {
    AddCell(text);
  }
}

void Table::AddInt(std::int64_t value) {
  if (value == 0) {
    AddEmpty();
    return;
  }
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  Add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void Table::AddBool(bool value) {
  Add(value ? "true" : "false");
}

void Table::AddValue(const json::Json& value) {
  if (IsEmptyCell(value)) {
    AddEmpty();
  } else {
    AddCell(CellText(value));
  }
}

void Table::AddMissing() {
  AddEmpty();
}

void Table::EndRow() {
  text_ += '\n';
  column_ = 0;
  ++rows_;
}

void Table::KeepColumns(std::size_t count) {
  if (count >= keys_.size()) return;
  keys_.resize(count);
  placeholders_.resize(count);
  widths_.resize(count);
  widths_are_sizes_.resize(count);
  // Dropping cells only shortens the text: it is compacted in place, line by line.
  std::size_t write = 0;
  std::size_t column = 0;
  for (std::size_t read = 0; read < text_.size(); ++read) {
    const char c = text_[read];
    if (c == '\n') {
      column = 0;
    } else if (c == '\t') {
      ++column;
      if (column >= count) continue;  // the tab before a dropped cell
    } else if (column >= count) {
      continue;
    }
    text_[write++] = c;
  }
  text_.resize(write);
}

MaybeError Table::Print(std::ostream& out) const {
  if (keys_.empty() || rows_ == 0) return Error("headers or values are empty");
  ChunkWriter writer(out);
  if (!plain_) {
    // Cells that hold tabs or line breaks make cells and lines of their own: the general
    // elastic-tab alignment settles them.
    writer.Append(AlignColumns(text_, kPadding));
    writer.Finish();
    return std::nullopt;
  }
  // No cell holds a tab or a line break: each line is cut at its tabs.
  const std::size_t last = keys_.size() - 1;
  const char* line = text_.data();
  const char* const end = line + text_.size();
  while (const char* line_end = Find(line, end, '\n')) {
    std::size_t column = 0;
    const char* cell = line;
    while (const char* tab = Find(cell, line_end, '\t')) {
      const std::string_view text(cell, static_cast<std::size_t>(tab - cell));
      writer.Append(text);
      if (column < last) {
        const std::size_t width = widths_are_sizes_[column] ? text.size() : MeasureCell(text).width;
        writer.Pad(widths_[column] + kPadding - width);
      }
      ++column;
      cell = tab + 1;
    }
    writer.Append(std::string_view(cell, static_cast<std::size_t>(line_end - cell)));
    writer.Append("\n");
    line = line_end + 1;
  }
  writer.Finish();
  return std::nullopt;
}

}  // namespace lumetra::output
