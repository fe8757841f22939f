// (d) A 254-row tank table file loaded into the table and the grid of the real window,
// against one render of the full grid: the load is one render of the grid, plus reading the
// file.
#include <QTableWidget>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/form.h"
#include "benchmarks.h"
#include "gui/event_wait.h"
#include "gui/main_window.h"

namespace lot5::bench {

int RunGridLoadFigure() {
  // Each round times two ways of filling the same empty grid: through the table file, and by
  // writing the same texts straight into the model. Both end with a forced paint, so the ratio
  // shows what reading the file and filling the table add.
  const fs::path folder = MakeTempFolder("tank");
  NullDialogs dialogs;
  QtPlatform qt(dialogs, folder, (folder / "lot5").string());
  TForm1 form(qt.platform);
  gui::MainWindow window(form);
  probe::ShowTankTab(form);
  window.show();
  TStringGrid& model = probe::TankGrid(form);
  auto* grid = qobject_cast<QTableWidget*>(window.WidgetFor(model));
  if (!grid || !gui::WaitFor([&] { return grid->isVisible(); }, 5000)) {
    std::cerr << "the grid did not show\n";
    return 1;
  }

  std::string file = " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n";
  for (int i = 0; i < kMaxTankPoints; ++i) {
    char row[32];
    // Row 0 is "00000 0100 30000" and row 253 is "02530 4148 04700": the last column falls as the
    // first two rise.
    std::snprintf(row, sizeof row, "%05d %04d %05d\r\n", i * 10, 100 + i * 16, 30000 - i * 100);
    file += row;
  }
  const fs::path path = folder / "T_bench.tar";
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is loaded.
  std::ofstream(path, std::ios::binary) << file;

  // Both measurements start from a grid with every data cell empty and end painted.
  const auto emptyGrid = [&] {
    {
      // The inner block ends the batch before the repaint below. Row 0 is left alone; the data
      // cells start at row 1.
      TControl::TUpdate batch(model);
      for (int r = 1; r < model.RowCount(); ++r) {
        for (int c = 0; c < model.ColCount(); ++c) model.SetCell(c, r, "");
      }
    }
    // repaint draws at once, whereas update would only queue the work and leave it outside the
    // timed span.
    grid->viewport()->repaint();
  };
  emptyGrid();
  if (!probe::LoadTableIntoGrid(form, path.string())) {
    std::cerr << "the table file did not load\n";
    return 1;
  }
  // The texts of the first load are kept so that the second measurement can write them without
  // touching the file.
  std::vector<std::string> loaded;
  for (int r = 1; r < model.RowCount(); ++r) {
    for (int c = 0; c < model.ColCount(); ++c) loaded.push_back(model.Cell(c, r));
  }

  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  std::vector<double> loads, renders, ratios;
  for (int round = 0; round < 40; ++round) {
    // Emptying is done before the clock starts, so it counts in neither time.
    emptyGrid();
    auto t0 = Clock::now();
    probe::LoadTableIntoGrid(form, path.string());
    grid->viewport()->repaint();
    const double load = ms(Clock::now() - t0);

    emptyGrid();
    t0 = Clock::now();
    {
      TControl::TUpdate batch(model);
      size_t i = 0;
      for (int r = 1; r < model.RowCount(); ++r) {
        for (int c = 0; c < model.ColCount(); ++c) model.SetCell(c, r, loaded[i++]);
      }
    }
    grid->viewport()->repaint();
    const double render = ms(Clock::now() - t0);
    loads.push_back(load);
    renders.push_back(render);
    ratios.push_back(load / render);
  }
  // The ratio is taken per round and then summarised, so a slow spell that hits both halves of a
  // round largely cancels out.
  const Stats l = Summarise(loads), r = Summarise(renders), q = Summarise(ratios);
  std::printf(
      "(d) a %d-row table file loaded into the table and the grid of the window, %zu rounds\n",
      kMaxTankPoints, l.Count);
  std::printf("    load:                       median %.2f ms, p95 %.2f ms\n", l.Median, l.P95);
  std::printf("    one render of the full grid: median %.2f ms, p95 %.2f ms\n", r.Median, r.P95);
  std::printf("    ratio load / render: median %.2f (should stay within 2)\n", q.Median);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}

}  // namespace lot5::bench
