// The tank tab against the simulated sensor in virtual time: its box tank of 500 l over a
// 1000 mm probe gives F = 28000 - 40 x litres, so each litre poured lowers F by 40.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "support/iconv_cp1251.h"

namespace lot5::test {

struct Row {
  int Volume, LevelCode, Frequency;
};

class TankTest : public testing::Test {
 protected:
  // Starts the program against the sensor with `litres` in the tank and waits for the stream.
  void StartAt(double litres) {
    s.Sensor.Tank.SetVolume(litres);
    f = &s.Start();
    ASSERT_TRUE(s.RunUntilStreaming());
    s.H.Dialogs.WhileOpen = [this](const std::string&) { s.RunFor(300); };
  }
  TForm1& F() { return *f; }

  // Sets the tank and waits until the program holds the sensor's new reading.
  void Fill(double litres) {
    s.Sensor.Tank.SetVolume(litres);
    const int expected = s.Sensor.CurrentReading().Frequency;
    ASSERT_TRUE(s.RunUntil([&] { return f->Sensor.Values().GaugeFrequency == expected; }, 1000));
  }
  // The row a point taken now would store (volume aside), from the sensor's side.
  Row Reading(int volume) const {
    const auto r = s.Sensor.CurrentReading();
    return {volume, r.LevelCode, r.Frequency};
  }

  std::filesystem::path Tables() const { return s.H.ProgramFolder() / "ТАБЛИЦЫ"; }
  std::filesystem::path TableFile(const std::string& number) const {
    return Tables() / ("T_" + number + ".tar");
  }
  std::string FileOf(const std::string& number) const { return ReadFileBytes(TableFile(number)); }

  // The file bytes for header texts (UTF-8), a discreteness and rows, written out by the
  // format of the table file.
  static std::string FileBytes(const std::vector<std::string>& header, int discreteness,
                               const std::vector<Row>& rows) {
    std::string text;
    char line[64];
    for (const std::string& h : header) {
      const std::string cp = Cp1251Text(h);
      std::snprintf(line, sizeof line, "%2d", static_cast<int>(cp.size()));
      text += std::string(line) + (cp.empty() ? "" : " " + cp) + "\r\n";
    }
    std::snprintf(line, sizeof line, "%3d\r\n", discreteness);
    text += line;
    for (const Row& r : rows) {
      std::snprintf(line, sizeof line, "%05d %04d %05d\r\n", r.Volume, r.LevelCode, r.Frequency);
      text += line;
    }
    return text;
  }

  void SetHeader(const std::vector<std::string>& texts) {
    TEdit* edits[] = {&f->TankTab.Edit2, &f->TankTab.Edit1, &f->TankTab.Edit3, &f->TankTab.Edit4,
                      &f->TankTab.Edit5};
    for (size_t i = 0; i < texts.size(); ++i) edits[i]->SetText(texts[i]);
  }
  std::vector<std::string> Header() const {
    return {f->TankTab.Edit2.Text(), f->TankTab.Edit1.Text(), f->TankTab.Edit3.Text(),
            f->TankTab.Edit4.Text(), f->TankTab.Edit5.Text()};
  }

  // Continues a calibration from a table file of the tables folder, written for the test.
  void Continue(const std::vector<std::string>& header, const std::vector<Row>& rows,
                int discreteness = 10) {
    const std::filesystem::path file = TableFile(header.at(2));
    WriteFileBytes(file, FileBytes(header, discreteness, rows));
    s.H.Dialogs.Files.push_back(file.string());
    f->TankTab.BitBtn6.Click();
    ASSERT_TRUE(f->TankProcedure.TankCalibrationActive()) << f->StatusLine.StaticText2.Caption();
  }

  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    const TTankTable& t = f->TankTable.Table;
    for (int i = 0; i < t.PointCount; ++i)
      rows.push_back({t.Volume[i], t.LevelCode[i], t.Frequency[i]});
    return rows;
  }
  std::vector<int> Volumes() const {
    std::vector<int> v;
    for (const Row& r : Rows()) v.push_back(r.Volume);
    return v;
  }
  std::vector<std::string> GridRow(int row) const {
    std::vector<std::string> cells;
    for (int c = 0; c < 4; ++c) cells.push_back(f->TankTab.StringGrid1.Cell(c, row));
    return cells;
  }
  std::vector<sim::TStoredPoint> StoredTable() const { return s.Sensor.State.Table; }

  SimHarness s;
  TForm1* f = nullptr;
};

inline bool operator==(const Row& a, const Row& b) {
  return a.Volume == b.Volume && a.LevelCode == b.LevelCode && a.Frequency == b.Frequency;
}
inline void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << r.Volume << ", " << r.LevelCode << ", " << r.Frequency << "}";
}

}  // namespace lot5::test
