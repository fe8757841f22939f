// "Журнал обмена": a window beside the main one showing the exchange log as it grows. The log
// records whether or not the window is open; the window only reads it, a few times a second.
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;

namespace lot5 {
class TExchangeLog;
}

namespace lot5::gui {

// The log's entries as rows, each line made only when it is drawn or read: the window holds no
// copy of the log. Once the bound has dropped entries, a first row says how many.
class ExchangeLogModel : public QAbstractListModel {
 public:
  explicit ExchangeLogModel(const TExchangeLog& log, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Takes in what the log recorded since the last call; the rows the lines moved up by where
  // the log at its bound kept its rows (0 where rows were removed and added instead). Those
  // rows change without a signal: their one view redraws them.
  int Update();

 private:
  const TExchangeLog& log_;
  int rows_ = 0;  // entries shown, the marker aside
  bool marker_ = false;
  uint64_t shownDropped_ = 0;
  uint64_t shownRecorded_ = 0;
  uint64_t shownClearings_ = 0;
};

class ExchangeLogWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ExchangeLogWindow(TExchangeLog& log, QWidget* parent = nullptr);

  QListView* View() const { return view_; }
  // The lines the view shows, first to last.
  QStringList ShownLines() const;
  QCheckBox* HideReadings() const { return hide_; }
  QPushButton* PauseButton() const { return pause_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* SaveButton() const { return save_; }
  QLabel* HiddenText() const { return hidden_; }
  // Brings the view up to date with the log (the window's timer does it while shown).
  void Refresh();

 private:
  TExchangeLog& log_;
  ExchangeLogModel* model_;
  QListView* view_;
  QCheckBox* hide_;
  QPushButton* pause_;
  QPushButton* clear_;
  QPushButton* save_;
  QLabel* hidden_;
};

}  // namespace lot5::gui
