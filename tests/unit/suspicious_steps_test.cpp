// Suspicious steps of a tank table: synthetic tables whose verdicts follow from the tank's shape
// (a horizontal cylinder, a stepped tank) and from the fault injected into them.
#include "tank/suspicious_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text/spoken_number.h"

namespace lot5 {
namespace {

// The fraction of a horizontal cylinder's height filled by a fraction of its volume: the
// circular segment's area, (θ - sin θ) / 2π of the circle, solved for the height by bisection.
double CylinderLevel(double volumeFraction) {
  const double pi = std::acos(-1.0);
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double h = (lo + hi) / 2;
    const double theta = 2 * std::acos(1 - 2 * h);
    ((theta - std::sin(theta)) / (2 * pi) < volumeFraction ? lo : hi) = h;
  }
  return lo;
}

// A horizontal cylinder filled in `portions` portions of 10 l, the level code spanning `codes`
// over the diameter. `missed`: from that row on the tank holds one portion more than the
// table says (a pour not accepted); `doubled`: from that row on the table says one portion
// more than was poured (a pour counted twice).
std::vector<TTankPoint> Cylinder(int portions, int codes, int missed = -1, int doubled = -1) {
  std::vector<TTankPoint> rows;
  for (int i = 0; i <= portions; ++i) {
    const int poured = i + (missed >= 0 && i >= missed ? 1 : 0);
    const int written = i + (doubled >= 0 && i >= doubled ? 1 : 0);
    const double fraction = std::min(1.0, static_cast<double>(poured) / (portions + 1));
    const int code = static_cast<int>(std::lround(CylinderLevel(fraction) * codes));
    rows.push_back({written * 10, code, 28000 - 4 * code, 0});
  }
  return rows;
}

std::vector<size_t> FlaggedRows(const std::vector<TTankPoint>& rows) {
  std::vector<size_t> out;
  for (const TSuspiciousStep& s : FindSuspiciousSteps(rows)) out.push_back(s.Row);
  return out;
}

TEST(SuspiciousSteps, ACleanHorizontalCylinderHasNone) {
  for (int portions : {10, 20, 30}) {
    for (int codes : {1000, 4000}) {
      EXPECT_EQ(FlaggedRows(Cylinder(portions, codes)), std::vector<size_t>{})
          << portions << " portions, " << codes << " codes";
    }
  }
}

TEST(SuspiciousSteps, AMissedPourOrADoubleCountIsFlaggedAtItsRow) {
  struct TCase {
    int Portions, Codes, Missed, Doubled;
  };
  // In the middle, next to the ends (where the curvature is strongest) and at the last step.
  for (const TCase& c : std::vector<TCase>{{20, 4000, 10, -1},
                                           {20, 4000, -1, 10},
                                           {20, 1000, 2, -1},
                                           {20, 1000, -1, 2},
                                           {20, 4000, 18, -1},
                                           {20, 4000, -1, 18},
                                           {10, 4000, 1, -1},
                                           {30, 1000, -1, 29}}) {
    const size_t row = static_cast<size_t>(c.Missed >= 0 ? c.Missed : c.Doubled);
    EXPECT_EQ(FlaggedRows(Cylinder(c.Portions, c.Codes, c.Missed, c.Doubled)),
              std::vector<size_t>{row})
        << c.Portions << " portions, " << c.Codes << " codes, missed " << c.Missed << ", doubled "
        << c.Doubled;
  }
}

TEST(SuspiciousSteps, AStepInTheTanksWidthIsNoFault) {
  // A tank whose cross-section changes 2.5 or 3 times at 100 l (or within the portion from 100
  // to 110 l), wider below or above.
  for (double factor : {2.5, 3.0, 0.4, 1 / 3.0}) {
    for (int at : {100, 105}) {
      std::vector<TTankPoint> rows;
      const double top = at + (200 - at) * factor;
      for (int v = 0; v <= 200; v += 10) {
        const double h = v <= at ? v : at + (v - at) * factor;
        const int code = static_cast<int>(std::lround(h * 3000 / top));
        rows.push_back({v, code, 28000 - 4 * code, 0});
      }
      EXPECT_EQ(FlaggedRows(rows), std::vector<size_t>{}) << factor << " at " << at;
    }
  }
}

std::vector<TTankPoint> WithRises(const std::vector<int>& rises, int litres = 10) {
  std::vector<TTankPoint> rows{{0, 100, 28000, 0}};
  for (int r : rises) {
    const TTankPoint& last = rows.back();
    rows.push_back({last.Volume + litres, last.LevelCode + r, last.Frequency - 4 * r, 0});
  }
  return rows;
}

TEST(SuspiciousSteps, TheTextNamesThePointTheRiseAndTheNeighbours) {
  // Point 7 ends the sixth step.
  EXPECT_EQ(
      FindSuspiciousSteps(WithRises({19, 20, 19, 18, 20, 9, 19, 18, 20})),
      (std::vector<TSuspiciousStep>{{6, "Точка 7: подъем 9 кодов на 10 л, у соседних 18–20"}}));
  // A pour that did not reach the sensor.
  EXPECT_EQ(FindSuspiciousSteps(WithRises({19, 19, 19, 0, 19, 19}, 20)),
            (std::vector<TSuspiciousStep>{{4, "Точка 5: подъем 0 кодов на 20 л, у соседних 19"}}));
  // A missed pour.
  EXPECT_EQ(
      FindSuspiciousSteps(WithRises({21, 20, 20, 41, 21, 20, 20})),
      (std::vector<TSuspiciousStep>{{4, "Точка 5: подъем 41 код на 10 л, у соседних 20–21"}}));
}

TEST(SuspiciousSteps, TablesTooShortForATrendOrNotRisingInVolumeAreLeftAlone) {
  EXPECT_EQ(FlaggedRows(WithRises({})), std::vector<size_t>{});
  EXPECT_EQ(FlaggedRows(WithRises({20})), std::vector<size_t>{});
  std::vector<TTankPoint> flat = WithRises({20, 20, 20});
  flat[2].Volume = flat[1].Volume;  // the volume did not grow: not judged
  EXPECT_EQ(FlaggedRows(flat), std::vector<size_t>{});
}

TEST(SuspiciousSteps, CodesAreCountedInRussian) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0 кодов"},  {1, "1 код"},       {2, "2 кода"},    {4, "4 кода"},
      {5, "5 кодов"},  {11, "11 кодов"},   {14, "14 кодов"}, {21, "21 код"},
      {22, "22 кода"}, {111, "111 кодов"}, {-3, "-3 кода"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(CodesWord(n), text) << n;
}

TEST(SpokenPoint, ThePointAndItsLitresInRussianWords) {
  const struct {
    int Number, Litres;
    const char* Text;
  } cases[] = {
      {7, 70, "Точка семь, семьдесят литров"},
      {1, 0, "Точка один, ноль литров"},
      {21, 201, "Точка двадцать один, двести один литр"},
      {2, 14, "Точка два, четырнадцать литров"},
      {3, 1500, "Точка три, тысяча пятьсот литров"},
      {12, 2342, "Точка двенадцать, две тысячи триста сорок два литра"},
      {254, 21000, "Точка двести пятьдесят четыре, двадцать одна тысяча литров"},
      {100, 65535, "Точка сто, шестьдесят пять тысяч пятьсот тридцать пять литров"},
      {40, 113, "Точка сорок, сто тринадцать литров"},
  };
  for (const auto& c : cases) EXPECT_EQ(SpokenPoint(c.Number, c.Litres), c.Text);
}

}  // namespace
}  // namespace lot5
