// The protocol of a tank calibration: a printable text file in the protocols folder.
#pragma once

#include <string>

#include "report/protocol_content.h"

namespace lot5 {

class TForm1;

// The protocol file's bytes (Windows-1251, CR LF) for the content.
std::string ProtocolText(const TProtocolContent& content);

class TProtocol {
 public:
  explicit TProtocol(TForm1& form) : F(form) {}

  // Writes ProtocolFolder + "P_" + Edit3 + ".txt" from the tank tab, the table, the sensor's
  // identity, the calibration record's length and today's date, replacing any older one.
  void WriteProtocolReport();
  // "Протокол": the same, from the (hidden) button.
  void BitBtn11Click();

 private:
  TForm1& F;
};

}  // namespace lot5
