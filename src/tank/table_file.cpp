#include "tank/table_file.h"

#include "controls/controls.h"
#include "text/cp1251.h"
#include "text/format.h"
#include "text/scan.h"

namespace lot5 {

std::string TankHeaderBytes(const TTankFileHeader& h) {
  std::string out;
  for (const std::string* field :
       {&h.Company, &h.Vehicle, &h.RegistrationNumber, &h.CalibratedBy, &h.Witness}) {
    // The length counts characters as the file holds them, one byte each.
    const auto length = static_cast<int32_t>(Utf8ToCp1251(*field).size());
    out += length == 0 ? FormatText("%2d\n", length) : FormatText("%2d %s\n", length, *field);
  }
  out += FormatText("%3d\n", h.Discreteness);
  return out;
}

std::string TankRowBytes(int32_t volume, int32_t levelCode, int32_t frequency) {
  return FormatText("%05d %04d %05d\n", volume, levelCode, frequency);
}

std::string TankFileBytes(const TTankFileHeader& h, const TTankTable& t) {
  std::string bytes = TankHeaderBytes(h);
  for (int i = 0; i < t.PointCount; ++i) {
    bytes += TankRowBytes(t.Volume[i], t.LevelCode[i], t.Frequency[i]);
  }
  return bytes;
}

TTankFileParse ParseTankFile(const std::string& bytes) {
  TTankFileParse out;
  TTextScanner in(bytes);
  for (int field = 0; field < 5; ++field) {
    // The program writes at most 30 characters; any other length is not its file.
    const auto length = in.ReadInteger(2);
    if (!length || *length < 0 || *length > TEdit::MaxLength) return out;
    std::string text;
    if (*length > 0) {
      if (!in.ReadChars(1)) return out;  // the separating space
      const auto chars = in.ReadChars(static_cast<size_t>(*length));
      if (!chars) return out;
      text = Cp1251ToUtf8(*chars);
    }
    out.Fields.push_back(text);
    if (!in.ReadChars(1)) return out;  // the line end
  }
  const auto discreteness = in.ReadInteger(3);
  if (!discreteness || in.AtDigit()) return out;
  in.ReadChars(1);  // the line end of line 6, not examined

  // Rows are read in threes until a number is missing. The level code may have five digits
  // (up to 16383), which the file holds when it was written above 9999.
  // A number longer than its field is not split into pieces: the program never writes one, so
  // the file is damaged or not its own.
  TTankTable& rows = out.Rows;
  size_t rowEnd = in.Offset();
  for (;;) {
    const auto volume = in.ReadInteger(5);
    if (!volume) break;
    if (in.AtDigit()) return out;
    const auto levelCode = in.ReadInteger(5);
    if (!levelCode) break;
    if (in.AtDigit()) return out;
    const auto frequency = in.ReadInteger(5);
    if (!frequency) break;
    if (in.AtDigit()) return out;
    // Cutting the rest off would lose it at the next write of the file.
    if (rows.PointCount == kMaxTankPoints) {
      out.Outcome = TTankLoad::TooManyRows;
      return out;
    }
    rows.Volume[rows.PointCount] = *volume;
    rows.LevelCode[rows.PointCount] = *levelCode;
    rows.Frequency[rows.PointCount] = *frequency;
    ++rows.PointCount;
    rowEnd = in.Offset();
  }
  in.Seek(rowEnd);
  in.SkipBlanks();
  out.UnreadTail = !in.AtEnd();
  out.Discreteness = *discreteness;
  out.Outcome = TTankLoad::Loaded;
  return out;
}

}  // namespace lot5
