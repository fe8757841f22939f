// Benchmark of the serial path over a pseudo-terminal, with the simulated sensor serving it.
// Prints figures and ratios; it asserts nothing.
//
//  (a) answer-to-next-request latency, against the 10 ms pause the protocol requires
//      (answer_latency.cpp);
//  (b) a 254-row tank table written into the sensor by the finish of a tank calibration,
//      against 256 x 10 ms and against the line's own floor (table_write.cpp);
//  (c) CPU time per minute of streaming at 10 readings a second and resident memory after
//      start-up of the program, beside an empty Qt window built the same way
//      (streaming_usage.cpp);
//  (d) a 254-row tank table file loaded into the table and the grid of the real window,
//      against one render of the full grid (grid_load.cpp);
//  (g) 1,000 table writes of 30 rows over a line with late and damaged answers, in virtual
//      time: how each ended and the rows stored twice (table_write_faults.cpp);
//  (h) points taken by themselves over fifty sloshing, noisy pours and ten minutes of noise
//      alone, in virtual time (assistant.cpp).
//
// --table-write runs (g) alone, --assistant (h) alone.
//
// --field-tools instead runs (e) the bus scan of 0..255 against 256 x (pause + time-out) and
// (f) the exchange log, filled to its bound, streaming for --log-minutes (default 10): resident
// memory every minute and the CPU with its window against without (field_tools.cpp).
//
// --soak SECONDS instead runs the program streaming at 10 readings a second for that long and
// prints its resident memory every minute, and the ratio of the last figure to the first
// (soak.cpp).
#include <signal.h>

#include <QApplication>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "benchmarks.h"

using namespace lot5::bench;

namespace {

// (a) and (b) measure one dialogue.
int RunLinkFigures() {
  const auto dialogue = RunTableWriteDialogue();
  if (!dialogue) return 1;
  const std::vector<AnswerToRequest> pairs = PairAnswersWithRequests(dialogue->Events);
  PrintAnswerLatency(pairs);
  PrintTableWrite(*dialogue, pairs);
  return dialogue->RowsStored == static_cast<size_t>(dialogue->Rows) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 20, soakSeconds = 0;
  bool onlyLink = false, onlyUsage = false, onlyGrid = false, fieldTools = false;
  bool onlyTableWrite = false;
  bool onlyAssistant = false;
  int logMinutes = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--link-only") {
      onlyLink = true;
    } else if (a == "--usage-only") {
      onlyUsage = true;
    } else if (a == "--grid-only") {
      onlyGrid = true;
    } else if (a == "--table-write") {
      onlyTableWrite = true;
    } else if (a == "--assistant") {
      onlyAssistant = true;
    } else if (a == "--field-tools") {
      fieldTools = true;
    } else if (a == "--log-minutes" && i + 1 < argc) {
      logMinutes = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--soak" && i + 1 < argc) {
      soakSeconds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::cout << "Usage: lot5_bench [--seconds N] [--link-only | --usage-only | --grid-only]"
                   " | --table-write | --assistant | --soak N | --field-tools [--log-minutes N]\n"
                   "  --seconds N   length of the CPU measurement of each program (default 20)\n"
                   "  --soak N      stream for N seconds, resident memory every minute\n";
      return a == "--help" ? 0 : 2;
    }
  }
  // In virtual time, with no window.
  if (onlyTableWrite) return RunTableWriteFaultFigures();
  if (onlyAssistant) return RunAssistantFigures();
  // The program and the reference window are drawn offscreen unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  signal(SIGPIPE, SIG_IGN);
  // Widgets for (d).
  QApplication app(argc, argv);
  if (soakSeconds > 0) return RunSoak(LOT5_PROGRAM_PATH, soakSeconds);
  if (fieldTools) return RunBusScanFigure() | RunExchangeLogFigure(logMinutes, seconds);

  int rc = 0;
  if (onlyGrid) return RunGridLoadFigure();
  if (!onlyUsage) rc |= RunLinkFigures();
  if (!onlyLink) rc |= RunUsageFigures(seconds);
  if (!onlyLink && !onlyUsage) rc |= RunGridLoadFigure();
  if (!onlyLink && !onlyUsage) rc |= RunTableWriteFaultFigures();
  if (!onlyLink && !onlyUsage) rc |= RunAssistantFigures();
  return rc;
}
