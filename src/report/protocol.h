// The protocol of a tank calibration: a printable text file in the protocols folder.
#pragma once

namespace lot5 {

class TForm1;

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
