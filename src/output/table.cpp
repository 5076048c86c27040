#include "output/table.h"

#include <algorithm>
#include <charconv>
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

Measure MeasureCell(std::string_view text) {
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
  if (column_ > 0) text_ += '\t';
  const Measure measure = MeasureCell(text);
  if (column_ < widths_.size()) widths_[column_] = std::max(widths_[column_], measure.width);
  plain_ = plain_ && measure.plain;
  text_.append(text);
  ++column_;
}

// Cells hold platform text: a control character in one is shown as an escape, never sent to the
// terminal, and a tab or line break cannot split the table (util::EscapeControls).
void Table::AddCell(std::string_view text) {
  const bool printable_ascii = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (printable_ascii) {
    Add(text);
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
  const std::size_t last = keys_.size() - 1;
  std::size_t start = 0;
  std::size_t column = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c != '\t' && c != '\n') continue;
    const std::string_view cell(text_.data() + start, i - start);
    writer.Append(cell);
    if (c == '\t') {
      if (column < last) writer.Pad(widths_[column] + kPadding - MeasureCell(cell).width);
      ++column;
    } else {
      writer.Append("\n");
      column = 0;
    }
    start = i + 1;
  }
  writer.Finish();
  return std::nullopt;
}

}  // namespace lumetra::output
