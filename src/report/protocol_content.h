// What a tank calibration protocol states, gathered once and laid out by each document that
// prints it (the text file, the PDF, the printer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tank/table.h"

namespace lot5 {

// The protocol's words, the same in the text file and in the printed document (UTF-8).
inline constexpr const char* kProtocolTitle = "ПРОТОКОЛ";
inline constexpr const char* kProtocolSubtitle = "тарировки датчика уровня";
inline constexpr const char* kProtocolDate = "Дата";
inline constexpr const char* kProtocolSensorId = "Номер датчика (ID)";
inline constexpr const char* kProtocolSeal = "Номер пломбы";
inline constexpr const char* kProtocolCompany = "Предприятие";
inline constexpr const char* kProtocolVehicle = "Автомобиль";
inline constexpr const char* kProtocolRegistrationNumber = "Гос. номер";
inline constexpr const char* kProtocolLength = "Длина датчика уровня";
inline constexpr const char* kProtocolLengthUnit = "мм.";
inline constexpr const char* kProtocolNoLength = "НЕ ВВЕДЕНА";
inline constexpr const char* kProtocolStep = "Дискретность тарировки";
inline constexpr const char* kProtocolStepUnit = "литров";
inline constexpr const char* kProtocolTable = "Данные тарировки";
inline constexpr const char* kProtocolVolume = "Объем";
inline constexpr const char* kProtocolLevelCode = "Число N";
inline constexpr const char* kProtocolFrequency = "Частота F";
inline constexpr const char* kProtocolCalibratedBy = "Тарировку выполнил";
inline constexpr const char* kProtocolWitness = "При тарировке присутствовал";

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
