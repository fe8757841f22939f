/*
 * Formats a decoded parameter block into display strings without changing it or keeping any state.
 */
#include "sensor/parameter_texts.h"

#include <cstdio>

namespace lot5 {
namespace {

// "%.Nd": a negative number keeps its sign before the zeros.
std::string ZeroPadded(int32_t v, int digits) {
  // The precision is a minimum: 7 in 5 digits gives "00007", -7 in 2 gives "-07", and a longer
  // number is not cut.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*d", digits, v);
  return buf;
}

}  // namespace

TParameterTexts ParameterTexts(const TSensorParameters& p) {
  static const char* const kCodeRange[3] = {"1024", "2048", "4096"};
  TParameterTexts t;
  t.Id1 = ZeroPadded(p.Id1, 2);
  t.Id2 = ZeroPadded(p.Id2, 2);
  t.Id3 = ZeroPadded(p.Id3, 5);
  t.OutputForm = p.OutputForm == 0 ? "Code" : "Litre";
  // The range is checked before it indexes the three-entry table, because it comes from the
  // sensor's answer.
  t.CodeRange = p.CodeRange >= 0 && p.CodeRange < 3 ? kCodeRange[p.CodeRange] : "ERROR";
  t.Averaging = p.LongAveraging ? "25" : "12";
  t.FMin = std::to_string(p.FMin);
  t.FMax = std::to_string(p.FMax);
  t.FFull = std::to_string(p.FFull);
  t.FEmpty = std::to_string(p.FEmpty);
  t.Uout = p.OutputOff ? "OFF" : "ON";
  t.Temperature = std::to_string(p.Temperature);
  if (p.Version != 0) {
    // The last decimal digit is the minor part: 105 reads "10.5".
    t.Version = std::to_string(p.Version / 10) + "." + std::to_string(p.Version % 10);
  }
  return t;
}

}  // namespace lot5
