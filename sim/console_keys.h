// "set KEY VALUE" of the simulator's console: the sensor's state, its timing and its tank.
#pragma once

#include <string>

#include "sensor_sim.h"

namespace lot5::sim {

// Sets the key to the value; false for an unknown key or a value it cannot take.
bool SetKey(TSensorSimulator& sim, const std::string& key, const std::string& value);

}  // namespace lot5::sim
