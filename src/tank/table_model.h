// The tank table on screen and the observers that follow its changes (the chart, the menu).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "tank/table.h"

namespace lot5 {

class TTankTableModel {
 public:
  TTankTable Table;

  // Every path that changes the table's rows (accept, delete, edit, load, recalculate) calls
  // this once the table holds its new rows: it counts the change and tells the observers.
  void TableChanged();
  uint64_t TableVersion() const { return version_; }
  // Adds an observer of TableChanged; the id removes it.
  int WatchTable(std::function<void()> observer);
  void UnwatchTable(int id);

 private:
  uint64_t version_ = 0;
  std::map<int, std::function<void()>> watchers_;
  int nextWatcherId_ = 1;
};

}  // namespace lot5
