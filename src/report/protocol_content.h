// What a tank calibration protocol states, gathered once and laid out by each document that
// prints it (the text file, the PDF, the printer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tank/table.h"

namespace lot5 {

struct TProtocolContent {
  LocalDate Date;
  int32_t Id1 = 0, Id2 = 0, Id3 = 0;  // the sensor's identity
  // The tank tab's fields as typed (UTF-8).
  std::string Seal, Company, Vehicle, RegistrationNumber, CalibratedBy, Witness;
  int32_t Length = 0;  // working length in mm; 0 when none was entered
  int32_t Step = 0;    // volume step in litres
  std::vector<TTankPoint> Rows;
};

// The values as the protocol prints them (UTF-8).
std::string ProtocolDateText(const TProtocolContent& c);    // "05.03.13г."
std::string ProtocolIdText(const TProtocolContent& c);      // "01 02 00345"
std::string ProtocolLengthText(const TProtocolContent& c);  // "850 мм." or "НЕ ВВЕДЕНА"
std::string ProtocolStepText(const TProtocolContent& c);    // "10 литров"

// One table row's cells: volume "%05d", level code "%04d", frequency "%05d".
struct TProtocolCells {
  std::string Volume, LevelCode, Frequency;
};
TProtocolCells ProtocolCells(const TTankPoint& row);

}  // namespace lot5
