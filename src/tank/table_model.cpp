#include "tank/table_model.h"

namespace lot5 {

void TTankTableModel::TableChanged() {
  ++version_;
  // A copy: an observer may add or remove observers.
  const auto watchers = watchers_;
  for (const auto& [id, watch] : watchers) {
    if (watchers_.count(id)) watch();
  }
}

int TTankTableModel::WatchTable(std::function<void()> observer) {
  const int id = nextWatcherId_++;
  watchers_.emplace(id, std::move(observer));
  return id;
}

void TTankTableModel::UnwatchTable(int id) {
  watchers_.erase(id);
}

}  // namespace lot5
