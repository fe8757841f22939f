// The benchmarks of lot5_bench, one file each; main.cpp picks them from the command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace lot5::bench {

// The dialogue that (a) and (b) measure: start-up, a table written into the sensor by the
// finish of a tank calibration, and the read-back, as the simulated sensor saw it.
struct TableWriteDialogue {
  int Rows = 0;             // rows in the table file the calibration continued from
  size_t RowsStored = 0;    // rows the sensor holds at the end
  sim::TLineTiming Timing;  // the simulated line and sensor the dialogue ran on
  std::vector<Event> Events;
};

// Runs the dialogue in this process; nullopt when it did not get through (told on stderr).
std::optional<TableWriteDialogue> RunTableWriteDialogue();

// (a) A request that follows an answer other than a reading, with that answer.
struct AnswerToRequest {
  size_t Answer = 0;   // index of the answer in the events
  size_t Request = 0;  // index of the request
  double Ms = 0;       // from the answer to the request
};
std::vector<AnswerToRequest> PairAnswersWithRequests(const std::vector<Event>& events);
void PrintAnswerLatency(const std::vector<AnswerToRequest>& pairs);

// (b) The table write's span, against 256 x 10 ms and against the line's own floor.
void PrintTableWrite(const TableWriteDialogue& dialogue, const std::vector<AnswerToRequest>& pairs);

// (c) CPU time and memory of the program streaming and of an empty window of its size;
// non-zero when the program could not be measured.
int RunUsageFigures(int seconds);

// (d) A full table file loaded into the grid of the real window, against one render of it.
int RunGridLoadFigure();

// (e) The bus scan of 0..255 against 256 x (pause + time-out).
int RunBusScanFigure();
// (f) The exchange log: CPU with and without its window, resident memory every minute.
int RunExchangeLogFigure(int minutes, int cpuSeconds);

// (g) Table writes over a line with late and damaged answers, in virtual time: how each
// ended, and the rows the sensor stored twice.
int RunTableWriteFaultFigures();

// (h) Points taken by themselves over fifty sloshing, noisy pours and ten minutes of noise,
// in virtual time.
int RunAssistantFigures();

// --soak: the program streaming for `seconds`, its resident memory every minute.
int RunSoak(const std::string& program, int seconds);

}  // namespace lot5::bench
