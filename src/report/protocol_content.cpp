#include "report/protocol_content.h"

#include "text/cp1251.h"
#include "text/format.h"

namespace lot5 {
namespace {

// The file formatter's fields, read back as UTF-8 (the formats hold only digits and
// Cyrillic words that Windows-1251 has).
template <typename... Args>
std::string Field(TFileFormat<std::type_identity_t<Args>...> format, const Args&... args) {
  return Cp1251ToUtf8(FormatText<Args...>(format, args...));
}

}  // namespace

std::string ProtocolDateText(const TProtocolContent& c) {
  return Field("%02d.%02d.%02dг.", c.Date.Day, c.Date.Month, c.Date.Year - 2000);
}

std::string ProtocolIdText(const TProtocolContent& c) {
  return Field("%02d %02d %05d", c.Id1, c.Id2, c.Id3);
}

std::string ProtocolLengthText(const TProtocolContent& c) {
  return c.Length != 0 ? Field("%d %s", c.Length, kProtocolLengthUnit)
                       : std::string(kProtocolNoLength);
}

std::string ProtocolStepText(const TProtocolContent& c) {
  return Field("%d %s", c.Step, kProtocolStepUnit);
}

TProtocolCells ProtocolCells(const TTankPoint& row) {
  return {Field("%05d", row.Volume), Field("%04d", row.LevelCode), Field("%05d", row.Frequency)};
}

}  // namespace lot5
