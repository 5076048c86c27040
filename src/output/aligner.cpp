#include "output/aligner.h"

#include <vector>

#include "util/strings.h"

namespace lumetra::output {
namespace {

struct Cell {
  std::string_view text;
  std::size_t width = 0;  // code points
};

using Line = std::vector<Cell>;

// Elastic tab stops: a column block is a run of consecutive lines that all have a
// tab-terminated cell in that column; each block gets its own width. In a table every line has
// the same cells, so the whole table is one block.
class Aligner {
 public:
  Aligner(std::vector<Line> lines, std::size_t padding)
      : lines_(std::move(lines)), padding_(padding) {}

  std::string Run() {
    Format(0, lines_.size());
    return std::move(out_);
  }

 private:
  void Format(std::size_t line0, std::size_t line1) {
    const std::size_t column = widths_.size();
    for (std::size_t current = line0; current < line1; ++current) {
      if (column + 1 >= lines_[current].size()) continue;
      // A cell in this column starts a block: print the lines above it first.
      WriteLines(line0, current);
      line0 = current;
      std::size_t width = 1;  // minimum cell width
      for (; current < line1; ++current) {
        const Line& line = lines_[current];
        if (column + 1 >= line.size()) break;
        width = std::max(width, line[column].width + padding_);
      }
      widths_.push_back(width);
      Format(line0, current);
      widths_.pop_back();
      line0 = current;
      if (current == line1) break;
    }
    WriteLines(line0, line1);
  }

  void WriteLines(std::size_t line0, std::size_t line1) {
    for (std::size_t i = line0; i < line1; ++i) {
      const Line& line = lines_[i];
      for (std::size_t j = 0; j < line.size(); ++j) {
        out_.append(line[j].text);
        if (j < widths_.size() && j + 1 < line.size()) {
          out_.append(widths_[j] - line[j].width, ' ');
        }
      }
      if (i + 1 < lines_.size()) out_ += '\n';
    }
  }

  std::vector<Line> lines_;
  std::size_t padding_;
  std::vector<std::size_t> widths_;
  std::string out_;
};

}  // namespace

std::string AlignColumns(std::string_view text, std::size_t padding) {
  std::vector<Line> lines(1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\v' && c != '\n' && c != '\f') continue;
    std::string_view cell = text.substr(start, i - start);
    lines.back().push_back({cell, util::CodePointCount(cell)});
    start = i + 1;
    if (c == '\n' || c == '\f') lines.emplace_back();
  }
  // The text after the last line break: written as it is (usually nothing).
  std::string_view rest = text.substr(start);
  if (!rest.empty() || lines.back().empty()) {
    lines.back().push_back({rest, util::CodePointCount(rest)});
  }
  return Aligner(std::move(lines), padding).Run();
}

void AlignedRows::Add(std::initializer_list<std::string_view> cells) {
  bool first = true;
  for (std::string_view cell : cells) {
    if (!first) text_ += '\t';
    text_ += util::EscapeControls(cell);
    first = false;
  }
  text_ += '\n';
}

}  // namespace lumetra::output
