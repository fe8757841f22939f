// Fuzz target: arbitrary tables (0..254 rows, any 32-bit values or values a sensor's table
// holds) and header fields of any bytes through every writer of the table's exports and the
// text protocol. Besides crashes it stops on a writer's output that does not read back as the
// table: the CSVs and the pairs line by line, the JSON of the points and of the segments
// through a JSON reader of its own (every segment giving its row's litres back within
// 0.000001 l for a table of 14-bit codes and volumes); on a proposed file name that could
// leave its folder; and on the rows named as not rising or out of order being other than
// those the table has.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_program.h"
#include "report/protocol.h"
#include "report/protocol_content.h"
#include "report/table_export.h"

using namespace lot5;
using lot5::fuzz::Fail;

namespace {

// Hands out the input front to back. Once at_ reaches size_, Byte gives 0 without moving, so an
// input of any length, even an empty one, still describes a complete table and header. Only the
// pointer is kept, so the data must outlive the script.
class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Low byte first: the bytes 34 12 with n = 2 give 0x1234. Each byte is widened to uint32_t
  // before its shift, so the shift by 24 stays unsigned; n must not exceed 4.
  uint32_t Bytes(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }
  // The first byte is the length, 0 to 255, and the bytes after it are taken as they are, zeros
  // included. A length beyond the end of the input is filled up with zero bytes.
  std::string Text() {
    std::string t;
    for (int n = Byte(); n > 0; --n) t += static_cast<char>(Byte());
    return t;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// ---- reading the outputs back, independently of the writers

std::vector<std::string_view> Lines(std::string_view text, const char* what) {
  // The views point into the caller's text, which must stay alive while they are used. Empty text
  // gives no lines, and text after the last CR LF stops the run.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    if (end == std::string_view::npos) Fail(std::string(what) + ": a line without CR LF");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

int64_t Integer(std::string_view s, const char* what) {
  int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars takes a leading minus but no plus sign or space, and stops quietly at the first
  // other character; comparing r.ptr with the end is what turns "12x" down. A value too large for
  // 64 bits is reported through r.ec.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    Fail(std::string(what) + ": not a whole number: " + std::string(s));
  }
  return v;
}

std::vector<int64_t> Fields(std::string_view line, char separator, const char* what) {
  std::vector<int64_t> out;
  for (;;) {
    const size_t end = line.find(separator);
    // At the last field end is npos and substr takes the rest of the line. An empty field, as in
    // "5,,7" or after a trailing separator, is stopped by Integer.
    out.push_back(Integer(line.substr(0, end), what));
    if (end == std::string_view::npos) return out;
    line.remove_prefix(end + 1);
  }
}

void CheckDelimited(const std::string& text, const TTankTable& t, char separator,
                    std::string_view header, int columns, const char* what) {
  const auto lines = Lines(text, what);
  const size_t first = header.empty() ? 0 : 1;
  if (lines.size() != first + static_cast<size_t>(t.PointCount)) Fail(std::string(what) + ": rows");
  if (first && lines[0] != header) Fail(std::string(what) + ": header");
  for (int i = 0; i < t.PointCount; ++i) {
    const auto f = Fields(lines[first + i], separator, what);
    const std::vector<int64_t> want{t.LevelCode[i], t.Volume[i], t.Frequency[i]};
    // Whole vectors are compared, so a missing or extra field fails just as a changed value does.
    // Only the first `columns` values of a row are wanted, and columns must not exceed 3.
    if (f != std::vector<int64_t>(want.begin(), want.begin() + columns)) {
      Fail(std::string(what) + ": row " + std::to_string(i + 1) + " reads back otherwise");
    }
  }
}

// A JSON reader of the grammar's values; objects keep their members' number texts.
struct Json {
  enum class Kind { Array, Object, Number, Other } K = Kind::Other;
  // For an object this runs parallel to Keys: Items[k] is the value of Keys[k].
  std::vector<Json> Items;  // an array's elements, or an object's member values
  std::vector<std::string> Keys;  // an object's member names
  std::string Number;
};

// Reads by recursive descent over a view of the text, with Value calling itself for nested values.
// It takes less than JSON allows: no escapes in strings, no exponents, and no true, false or null,
// which end in the number branch as a bad number.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}
  Json Document() {
    Json v = Value();
    Space();
    if (at_ != s_.size()) Fail("JSON: text after the value");
    return v;
  }

 private:
  void Space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) {
      ++at_;
    }
  }
  bool Eat(char c) {
    // White space is skipped even when the character does not match, so a failed Eat can still
    // move at_ up to the next token.
    Space();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  std::string String() {
    if (!Eat('"')) Fail("JSON: a string expected");
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
      // UTF-8 text would be taken for control characters.
      if (s_[at_] == '\\' || static_cast<unsigned char>(s_[at_]) < 0x20) Fail("JSON: escape");
      out += s_[at_++];
    }
    if (at_++ >= s_.size()) Fail("JSON: an unterminated string");
    return out;
  }
  Json Value() {
    Json v;
    Space();
    if (Eat('[')) {
      v.K = Json::Kind::Array;
      // An empty array has to return here, since the loop below demands a value first; for the
      // same reason "[1,]" is refused.
      if (Eat(']')) return v;
      do v.Items.push_back(Value());
      while (Eat(','));
      if (!Eat(']')) Fail("JSON: ] expected");
    } else if (Eat('{')) {
      v.K = Json::Kind::Object;
      if (Eat('}')) return v;
      do {
        v.Keys.push_back(String());
        if (!Eat(':')) Fail("JSON: : expected");
        v.Items.push_back(Value());
      } while (Eat(','));
      if (!Eat('}')) Fail("JSON: } expected");
    } else {
      // -?(0|[1-9][0-9]*)(\.[0-9]+)?
      v.K = Json::Kind::Number;
      const size_t start = at_;
      if (at_ < s_.size() && s_[at_] == '-') ++at_;
      const size_t digits = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      // Refuses a number without digits, such as "-", and a leading zero, such as "07"; "0" alone
      // passes.
      if (at_ == digits || (s_[digits] == '0' && at_ - digits > 1)) Fail("JSON: a bad number");
      if (at_ < s_.size() && s_[at_] == '.') {
        const size_t fraction = ++at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
        if (at_ == fraction) Fail("JSON: a bad fraction");
      }
      // The text is kept unconverted, so the caller chooses between an exact whole number and a
      // long double.
      v.Number = std::string(s_.substr(start, at_ - start));
    }
    return v;
  }

  std::string_view s_;
  size_t at_ = 0;
};

// The objects of an array, each with exactly these keys, as numbers.
std::vector<std::vector<std::string>> Objects(const std::string& text,
                                              const std::vector<std::string>& keys, int count) {
  const Json doc = JsonReader(text).Document();
  if (doc.K != Json::Kind::Array || doc.Items.size() != static_cast<size_t>(count)) {
    Fail("JSON: not an array of one element per row");
  }
  std::vector<std::vector<std::string>> out;
  for (const Json& o : doc.Items) {
    // The key lists are compared in order, so a repeated, missing or reordered member fails, and
    // Items[k] below is certain to exist.
    if (o.K != Json::Kind::Object || o.Keys != keys) Fail("JSON: members");
    std::vector<std::string> numbers;
    for (size_t k = 0; k < keys.size(); ++k) {
      if (o.Items[k].K != Json::Kind::Number) Fail("JSON: member " + keys[k]);
      numbers.push_back(o.Items[k].Number);
    }
    out.push_back(numbers);
  }
  return out;
}

void CheckJsonPoints(const TTankTable& t) {
  const auto objects = Objects(TankTableJsonPoints(t), {"in", "out"}, t.PointCount);
  for (int i = 0; i < t.PointCount; ++i) {
    if (Integer(objects[i][0], "JSON points") != t.LevelCode[i] ||
        Integer(objects[i][1], "JSON points") != t.Volume[i]) {
      Fail("JSON points: row " + std::to_string(i + 1) + " reads back otherwise");
    }
  }
}

bool Small(int32_t v) { return v >= 0 && v <= 16383; }

// Each segment is the line litres = a * code + b from its row to the next. Codes 100 and 300 with
// volumes 10 and 60 need a = 0.25 and b = -15, as 0.25 * 100 - 15 = 10. The last row has no next
// one, so it must have slope 0.
void CheckJsonSegments(const TTankTable& t) {
  const auto objects = Objects(TankTableJsonSegments(t), {"x", "a", "b"}, t.PointCount);
  for (int i = 0; i < t.PointCount; ++i) {
    const std::string row = "JSON segments: row " + std::to_string(i + 1);
    if (Integer(objects[i][0], "JSON segments") != t.LevelCode[i]) Fail(row + ": x");
    const long double a = std::strtold(objects[i][1].c_str(), nullptr);
    const long double b = std::strtold(objects[i][2].c_str(), nullptr);
    const bool rises = i + 1 < t.PointCount && t.LevelCode[i + 1] > t.LevelCode[i];
    if (!rises && a != 0) Fail(row + ": a segment that does not rise has a slope");
    // The promise holds for the values a sensor's table holds.
    if (!Small(t.LevelCode[i]) || !Small(t.Volume[i])) continue;
    // The slope also depends on the next row, so that row must be in range too. This check comes
    // before the subtractions below, which it keeps far from overflowing an int.
    if (rises && (!Small(t.LevelCode[i + 1]) || !Small(t.Volume[i + 1]))) continue;
    if (std::fabs(a * t.LevelCode[i] + b - t.Volume[i]) > 1e-6L) {
      Fail(row + ": litres do not come back within 0.000001");
    }
    if (rises) {
      // The line can pass through its own row with another slope if b makes up for it, so the
      // slope is compared separately. The cast keeps 50 / 200 at 0.25 instead of an integer 0.
      const long double slope = static_cast<long double>(t.Volume[i + 1] - t.Volume[i]) /
                                (t.LevelCode[i + 1] - t.LevelCode[i]);
      if (std::fabs(a - slope) > 5.1e-10L) Fail(row + ": the slope is not the rows' own");
    }
  }
}

void CheckProposals(const std::string& registration) {
  const TWorkFolders folders{"/p/", "/p/ТАБЛИЦЫ/", "/p/ПРОТОКОЛ/", "/p/КАЛИБРОВКА/", "/p/s.ini"};
  for (TExportFile kind : {TExportFile::Csv, TExportFile::Pdf, TExportFile::SpreadsheetCsv,
                           TExportFile::Pairs, TExportFile::JsonPoints, TExportFile::JsonSegments}) {
    const TSaveProposal p = ExportSaveProposal(folders, registration, kind);
    const bool pdf = kind == TExportFile::Pdf;
    if (p.Folder != (pdf ? folders.ProtocolFolder : folders.TablesFolder)) Fail("proposal: folder");
    if (p.FileName.empty()) continue;
    // rfind from position 0 is a prefix test. A zero byte is refused because a C string call would
    // cut the name there.
    if (p.FileName.rfind(pdf ? "P_" : "T_", 0) != 0 || p.FileName.find('/') != std::string::npos ||
        p.FileName.find('\\') != std::string::npos || p.FileName.find('\0') != std::string::npos ||
        p.FileName == "." || p.FileName == "..") {
      Fail("proposal: a file name that could leave its folder: " + p.FileName);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The order of the reads below is the input's layout: row count, value flag, six texts, three
  // 4-byte numbers, then code, volume and frequency for each row. Changing it gives saved inputs
  // another meaning.
  Script s(data, size);
  TTankTable t;
  // Gives 0 to 254; a byte of 255 wraps round to 0.
  t.PointCount = s.Byte() % 255;
  // 0: any 32-bit values; otherwise 14-bit ones, as a sensor's table holds them.
  const bool small = s.Byte() & 1;
  TProtocolContent c;
  c.Seal = s.Text();
  c.Company = s.Text();
  c.Vehicle = s.Text();
  c.RegistrationNumber = s.Text();
  c.CalibratedBy = s.Text();
  c.Witness = s.Text();
  c.Length = static_cast<int32_t>(s.Bytes(4));
  c.Step = static_cast<int32_t>(s.Bytes(4));
  c.Id3 = static_cast<int32_t>(s.Bytes(4));
  for (int i = 0; i < t.PointCount; ++i) {
    auto value = [&] {
      return small ? static_cast<int32_t>(s.Bytes(2) & 0x3FFF) : static_cast<int32_t>(s.Bytes(4));
    };
    t.LevelCode[i] = value();
    t.Volume[i] = value();
    t.Frequency[i] = value();
  }

  const std::string header = "Код уровня N,Объем (л),Частота F";
  CheckDelimited(TankTableCsv(t), t, ',', header, 3, "CSV");
  const std::string spreadsheet = TankTableSpreadsheetCsv(t);
  if (spreadsheet.rfind("\xEF\xBB\xBF", 0) != 0) Fail("spreadsheet CSV: no byte order mark");
  // Drops the three bytes of the mark so that the header compares equal. The temporary string
  // lives until the call ends, so the views taken from it stay valid.
  CheckDelimited(spreadsheet.substr(3), t, ';', "Код уровня N;Объем (л);Частота F", 3,
                 "spreadsheet CSV");
  CheckDelimited(TankTablePairs(t), t, '\t', "", 2, "pairs");
  CheckJsonPoints(t);
  CheckJsonSegments(t);
  for (const TTableFormat& f : TableFormats()) {
    // Pairs have no header, so a table without rows may give no bytes there.
    if (TableFormatBytes(t, f.Kind).empty() && f.Kind != TExportFile::Pairs) Fail("empty format");
  }

  std::vector<int> nonRising;
  for (int i = 1; i < t.PointCount; ++i) {
    // Rows are named from 1, and the later row of the two is the one named; equal codes count as
    // not rising. Codes 10, 20, 20 give row 3.
    if (t.LevelCode[i] <= t.LevelCode[i - 1]) nonRising.push_back(i + 1);
  }
  if (NonRisingRows(t) != nonRising) Fail("the rows named as not rising");
  if (NonRisingWarning(nonRising).empty() != nonRising.empty()) Fail("the warning");
  const auto curve = TankCurve(t);
  if (curve.size() != static_cast<size_t>(t.PointCount)) Fail("curve: points");
  for (int i = 0; i < t.PointCount; ++i) {
    // Frequencies must fall strictly from row to row: 900, 800, 800 marks the third point. The
    // first point has nothing before it and must never be marked.
    if (curve[i].BreaksOrder != (i > 0 && t.Frequency[i] >= t.Frequency[i - 1])) {
      Fail("curve: the points out of order");
    }
  }

  c.Rows = TankRows(t);
  if (ProtocolText(c).empty()) Fail("an empty protocol");
  CheckProposals(c.RegistrationNumber);
  return 0;
}
