// The simulator's text commands: the tank, the sensor's state and the faults, one line each.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sensor_sim.h"

namespace lot5::sim {

class TConsole {
 public:
  TConsole(TSensorSimulator& sim, std::ostream& out) : sensors_{&sim}, sim_(&sim), out_(out) {}
  // Several sensors on one line: "sensor K" addresses the K-th (from 1), "sensor all" every
  // one; commands go to the sensors addressed.
  TConsole(std::vector<TSensorSimulator*> sensors, std::ostream& out)
      : sensors_(std::move(sensors)), sim_(sensors_.front()), out_(out) {}

  // Runs one command line and prints its result; false when the line asks to quit.
  bool Execute(const std::string& line);

  static const char* HelpText();
  static const char* BusHelpText();
  std::string StateText() const;

 private:
  bool ExecuteOne(const std::vector<std::string>& w, const std::string& line);
  bool SelectSensor(const std::vector<std::string>& w);

  std::vector<TSensorSimulator*> sensors_;
  int selected_ = 0;  // index into sensors_; -1: all
  TSensorSimulator* sim_;
  std::ostream& out_;
};

// Parses "box:L,W,H", "hcyl:D,L" or "vcyl:D,H" (millimetres) into the tank's shape.
bool ParseTankShape(const std::string& text, TTankModel& tank);

}  // namespace lot5::sim
