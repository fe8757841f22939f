// The simulator's text commands: the tank, the sensor's state and the faults, one line each.
#pragma once

#include <ostream>
#include <string>

#include "sensor_sim.h"

namespace lot5::sim {

class TConsole {
 public:
  TConsole(TSensorSimulator& sim, std::ostream& out) : sim_(sim), out_(out) {}

  // Runs one command line and prints its result; false when the line asks to quit.
  bool Execute(const std::string& line);

  static const char* HelpText();
  std::string StateText() const;

 private:
  TSensorSimulator& sim_;
  std::ostream& out_;
};

// Parses "box:L,W,H", "hcyl:D,L" or "vcyl:D,H" (millimetres) into the tank's shape.
bool ParseTankShape(const std::string& text, TTankModel& tank);

}  // namespace lot5::sim
