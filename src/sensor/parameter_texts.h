// The sensor's parameter block as the operator reads it: the status panel, the status line's
// version and the bus scan's table all take their texts from here.
#pragma once

#include <string>

#include "link/answers.h"

namespace lot5 {

struct TParameterTexts {
  std::string Id1, Id2, Id3;  // zero-padded to 2, 2 and 5 digits
  std::string OutputForm;     // "Code" or "Litre"
  std::string CodeRange;      // N max: "1024", "2048", "4096"; "ERROR" for a range not valid
  std::string Averaging;      // seconds: "12" or "25"
  std::string FMin, FMax, FFull, FEmpty;
  std::string Uout;  // "ON" or "OFF"
  std::string Temperature;
  std::string Version;  // "2.1" for 21; empty for 0, which names no version
};

TParameterTexts ParameterTexts(const TSensorParameters& p);

}  // namespace lot5
