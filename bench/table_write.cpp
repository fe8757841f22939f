// (b) A 254-row tank table written into the sensor by the finish of a tank calibration, from
// command 27 (begin) to the acknowledgement of 27 (end): against 256 x 10 ms, and against the
// floor the line itself sets for those 256 frames.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/form.h"
#include "benchmarks.h"
#include "gui/event_wait.h"

namespace lot5::bench {

namespace {

constexpr int kRows = 254;

// Frames of the write; a request and its answer both read start, address, command,
// payload, CRC.
constexpr int FrameBytes(int payload) {
  return 4 + payload;
}
constexpr int kPointPayload = 6;       // 26: frequency, volume, slope
constexpr int kTableWritePayload = 1;  // 27: 1 begin, 0 end
constexpr int kAckPayload = 1;         // the acknowledgement's status
constexpr double kPauseMs = 10;        // before every request

// The least one frame can take on this line: the pause, the request's and the answer's
// bytes at 10 bits a byte, and the sensor's latency between them.
double FrameFloorMs(int requestPayload, const sim::TLineTiming& t) {
  const int bytes = FrameBytes(requestPayload) + FrameBytes(kAckPayload);
  return kPauseMs + bytes * 10 * 1000.0 / t.Baud + static_cast<double>(t.AnswerLatencyUs) / 1000;
}

}  // namespace

std::optional<TableWriteDialogue> RunTableWriteDialogue() {
  const fs::path folder = MakeTempFolder("link");
  SimServer server(folder / "ports" / "COM1");
  server.Sim().Tank.SetVolume(125);
  TableWriteDialogue run;
  run.Rows = kRows;
  run.Timing = server.Sim().Timing;
  if (!server.Start()) return std::nullopt;

  FitterDialogs dialogs;
  QtPlatform qt(dialogs, folder, (folder / "lot5").string());
  TForm1 form(qt.platform);
  probe::StartForm(form, qt.clock, qt.port);
  if (!gui::WaitFor([&] { return probe::IsStreaming(form); }, 5000)) {
    std::cerr << "the stream did not start\n";
    return std::nullopt;
  }

  // 254 rows of descending frequency in a table file: the fitter continues the calibration
  // from it and finishes, and the procedure opens the write (10 l per 100 Hz: slope 6554).
  {
    std::string file = " 0\r\n 0\r\n 5 BENCH\r\n 0\r\n 0\r\n 10\r\n";
    char line[32];
    for (int i = 0; i < kRows; ++i) {
      std::snprintf(line, sizeof line, "%05d %04d %05d\r\n", 10 * i, 16 * i, 30000 - 100 * i);
      file += line;
    }
    dialogs.TableFile = (folder / "ТАБЛИЦЫ" / "T_BENCH.tar").string();
    std::ofstream(dialogs.TableFile, std::ios::binary) << file;
  }
  probe::ContinueTankCalibration(form);
  if (!probe::TableTaken(form, kRows)) {
    std::cerr << "the table file was not taken: " << probe::StatusText(form) << "\n";
    return std::nullopt;
  }
  probe::FinishTankCalibration(form);
  if (!probe::TableWriteQueued(form)) {
    std::cerr << "the finish did not open the write: " << probe::StatusText(form) << "\n";
    return std::nullopt;
  }

  auto writeEnded = [&server] {
    bool endSent = false;
    for (const Event& e : server.Events()) {
      if (e.FromProgram && e.Command() == 27 && e.Bytes.size() > 3 && e.Bytes[3] == 0) {
        endSent = true;
      } else if (endSent && !e.FromProgram && e.Command() == 27) {
        return true;
      }
    }
    return false;
  };
  if (!gui::WaitFor(writeEnded, 30000)) {
    std::cerr << "the table write did not end\n";
    return std::nullopt;
  }
  gui::WaitFor([&] { return probe::IsStreaming(form); }, 5000);
  qt.port.Close();
  server.Stop();
  run.Events = server.Events();
  run.RowsStored = server.Sim().State.Table.size();

  std::error_code ec;
  fs::remove_all(folder, ec);
  return run;
}

void PrintTableWrite(const TableWriteDialogue& run, const std::vector<AnswerToRequest>& pairs) {
  // From the request 27 (begin) to the acknowledgement of the 27 (end) that follows it.
  const std::vector<Event>& events = run.Events;
  int64_t writeBegin = -1, writeEnd = -1;
  size_t beginAt = events.size(), endAt = events.size();
  bool closingSent = false;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.Command() != 27) continue;
    const bool arg0 = e.Bytes.size() > 3 && e.Bytes[3] == 0;
    if (!e.FromProgram) {
      if (closingSent && writeEnd < 0) writeEnd = e.Us, endAt = i;
    } else if (!arg0 && writeBegin < 0) {
      writeBegin = e.Us, beginAt = i;
    } else if (arg0 && writeBegin >= 0) {
      closingSent = true;
    }
  }
  // The program's own share: its answer -> request times within the write.
  double programMs = 0;
  for (const AnswerToRequest& p : pairs) {
    if (p.Request >= beginAt && p.Request < endAt) programMs += p.Ms;
  }

  const int frames = run.Rows + 2;
  const double writeMs = static_cast<double>(writeEnd - writeBegin) / 1000.0;
  std::printf("(b) table of %d rows written: %zu rows stored by the sensor\n", run.Rows,
              run.RowsStored);
  std::printf(
      "    from 27 (begin) to the acknowledgement of 27 (end): %.1f ms, %.2f ms per frame\n",
      writeMs, writeMs / frames);
  std::printf(
      "    ratio to 256 x 10 ms: %.3f; the program's own share (answer -> request) "
      "%.1f ms, ratio %.3f;\n    the rest is the simulated line (19200 baud) and the "
      "sensor's latency\n",
      writeMs / 2560.0, programMs, programMs / 2560.0);

  // The pause before the opening 27 lies before the measured span, so a program that added
  // nothing would still stay 10 ms under the floor.
  const double floorMs = 2 * FrameFloorMs(kTableWritePayload, run.Timing) +
                         run.Rows * FrameFloorMs(kPointPayload, run.Timing);
  std::printf(
      "    the line's floor for the %d frames: %.1f ms (each the 10 ms pause, the request and "
      "the answer\n    at 10 bits a byte at %d baud, and the sensor's latency of %.2f ms)\n",
      frames, floorMs, run.Timing.Baud, static_cast<double>(run.Timing.AnswerLatencyUs) / 1000);
  std::printf("    ratio measured / floor: %.3f\n", writeMs / floorMs);
}

}  // namespace lot5::bench
