// The parameter block's display texts, worded once for the panel, the status line and the scan.
#include "sensor/parameter_texts.h"

#include <gtest/gtest.h>

namespace lot5 {
namespace {

TEST(ParameterTexts, WordEachFieldAsThePanelShowsIt) {
  struct Case {
    const char* what;
    TSensorParameters p;
    TParameterTexts expected;
  };
  // The fields set to constants here have their fixed texts in the lambda below, so the two must
  // change together. The four frequencies all differ, so a text taken from the wrong one shows up.
  auto params = [](int32_t id1, int32_t id2, int32_t id3, int32_t range, bool longAveraging,
                   bool outputOff, int32_t version, int32_t form) {
    TSensorParameters p;
    p.Id1 = id1;
    p.Id2 = id2;
    p.Id3 = id3;
    p.FMin = 1200;
    p.FMax = 32767;
    p.FEmpty = 21000;
    p.FFull = 4321;
    p.Temperature = -10;
    p.CodeRange = range;
    p.LongAveraging = longAveraging;
    p.OutputOff = outputOff;
    p.Version = version;
    p.OutputForm = form;
    return p;
  };
  auto texts = [](const char* id1, const char* id2, const char* id3, const char* form,
                  const char* range, const char* averaging, const char* uout, const char* version) {
    // The values fill TParameterTexts in member order, where "4321" for FFull comes before "21000"
    // for FEmpty, the reverse of the assignments above. Swapping two text members would still
    // compile and put the texts in the wrong fields.
    return TParameterTexts{id1,     id2,    id3,     form, range, averaging, "1200",
                           "32767", "4321", "21000", uout, "-10", version};
  };
  // Id1 and Id2 are padded to two digits and Id3 to five, but wider numbers are not cut: 5 gives
  // "05" and 255 gives "255". Version counts tenths, so 127 reads "12.7" and 1 reads "0.1", while
  // 0 leaves the text empty. A bad range turns only its own text into "ERROR".
  const Case cases[] = {
      {"range 0, code, no version", params(5, 12, 345, 0, false, false, 0, 0),
       texts("05", "12", "00345", "Code", "1024", "12", "ON", "")},
      {"range 1, litres, version 21", params(1, 2, 65535, 1, true, true, 21, 1),
       texts("01", "02", "65535", "Litre", "2048", "25", "OFF", "2.1")},
      {"range 2, wide numbers", params(255, 100, 0, 2, false, true, 127, 0),
       texts("255", "100", "00000", "Code", "4096", "12", "OFF", "12.7")},
      {"range 3 is not valid", params(0, 0, 7, 3, true, false, 1, 1),
       texts("00", "00", "00007", "Litre", "ERROR", "25", "ON", "0.1")},
      {"version 10", params(9, 9, 4567, 0, false, false, 10, 0),
       texts("09", "09", "04567", "Code", "1024", "12", "ON", "1.0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TParameterTexts t = ParameterTexts(c.p);
    const TParameterTexts& e = c.expected;
    // Comparing field by field makes a failure name the text that differs.
    EXPECT_EQ(t.Id1, e.Id1);
    EXPECT_EQ(t.Id2, e.Id2);
    EXPECT_EQ(t.Id3, e.Id3);
    EXPECT_EQ(t.OutputForm, e.OutputForm);
    EXPECT_EQ(t.CodeRange, e.CodeRange);
    EXPECT_EQ(t.Averaging, e.Averaging);
    EXPECT_EQ(t.FMin, e.FMin);
    EXPECT_EQ(t.FMax, e.FMax);
    EXPECT_EQ(t.FFull, e.FFull);
    EXPECT_EQ(t.FEmpty, e.FEmpty);
    EXPECT_EQ(t.Uout, e.Uout);
    EXPECT_EQ(t.Temperature, e.Temperature);
    EXPECT_EQ(t.Version, e.Version);
  }
}

}  // namespace
}  // namespace lot5
