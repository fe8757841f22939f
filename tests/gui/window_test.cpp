// The real window, offscreen: layout as designed, models rendered, input forwarded.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "gui/widgets.h"
#include "support/fakes.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

// Each test gets a new window whose form is built but not created, so it starts from the
// design-time state until it calls form.FormCreate() or changes a model. Show() is needed only
// where a test relies on focus, mouse input or the laid-out grid; geometry, texts and rendering
// are checked on the unshown window.
class WindowTest : public WindowFixture {
 protected:
  QTabWidget* Tabs() { return Widget<QTabWidget>("PageControl1"); }
  // The name must be that of a spin editor, as the widget found is dereferenced at once.
  QLineEdit* SpinText(const std::string& name) { return Widget<SpinEditWidget>(name)->lineEdit(); }
};

TEST_F(WindowTest, WindowFrameHoldsTheDesignedSizeBelowTheMenuBarWithoutMinimise) {
  // The designed client area between the menu bar and the status bar; the window may grow from
  // there, never shrink.
  const int bar = window.Body()->y();
  // With an offset of 0 the height sum below would hold even if the menu bar took no room.
  EXPECT_GT(bar, 0);
  EXPECT_EQ(window.Body()->size(), QSize(676, 631));
  EXPECT_EQ(window.size(), QSize(676, 631 + bar + window.StatusBar()->height()));
  // Equal minimum and actual sizes are what stop the window from shrinking below the design.
  EXPECT_EQ(window.minimumSize(), window.size());
  EXPECT_EQ(window.windowTitle(), QString("Датчик уровня ЛОТ-5. Davirar_UZA_5_dod_3_3"));
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(WindowTest, ControlsStandWhereDesignedWithTheirCaptions) {
  struct Row {
    const char* name;
    QRect geometry;  // relative to the parent
    const char* text;
  };
  // The rectangles are x, y, width, height. PageControl1 ends at 0 + 465, exactly where Panel1
  // begins.
  const Row rows[] = {
      {"Label9", {89, 0, 584, 39}, "  ООО предприятие \"ЛИСТОПАДТЕХ\""},
      {"PageControl1", {0, 40, 465, 538}, nullptr},
      {"Panel1", {465, 39, 208, 538}, nullptr},
      {"StaticText2", {0, 577, 673, 24}, ""},
      {"StaticText30", {418, 603, 255, 24}, ""},
      {"VrShadowButton1", {8, 96, 241, 34}, "Поиск № ДУ по RS485"},
      {"VrShadowButton2", {9, 141, 240, 34}, "Повторить подключение"},
      {"VrShadowButton3", {35, 358, 139, 34}, "Обновить"},
      {"BitBtn4", {144, 18, 185, 29}, "Начать калибровку"},
      {"BitBtn9", {9, 207, 200, 27}, "Начать тарировку"},
      {"BitBtn6", {235, 207, 214, 27}, "Продолжить тарировку"},
      {"BitBtn18", {74, 97, 231, 29}, "Перерасчет таблицы"},
      {"VrMediaButton1", {293, 11, 40, 28}, nullptr},
      {"StringGrid1", {54, 334, 361, 132}, nullptr},
      {"VrGauge2", {86, 17, 41, 287}, nullptr},
      {"VrUserLed1", {33, 29, 20, 12}, nullptr},
      {"Edit3", {208, 57, 250, 28}, nullptr},
      {"ComboBox4", {168, 46, 76, 28}, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QWidget* w = Widget(r.name);
    // Widget() has already recorded a failure for a missing name; the assertion stops the test
    // before the null pointer is used.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), r.geometry);
    // A null text means no caption is compared, while "" is a real expectation: StaticText2 and
    // StaticText30 must start empty.
    if (!r.text) continue;
    // Labels and buttons hold their text in unrelated Qt classes, so both casts are tried and at
    // most one succeeds.
    if (auto* l = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(l->text(), QString(r.text));
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      EXPECT_EQ(b->text(), QString(r.text));
    }
  }
  const QFont heading = Widget("Label9")->font();
  EXPECT_EQ(heading.pixelSize(), 29);
  EXPECT_EQ(Widget<QLabel>("Label9")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(WindowTest, SpinEditorsShowTheirDesignValues) {
  struct Row {
    const char* name;
    QRect geometry;
    const char* text;
    bool readOnly;
  };
  // The text is compared as a string, so an editor has to show its design value unaltered, even
  // one outside its own limits.
  const Row rows[] = {
      {"RxSpinEdit1", {192, 10, 90, 32}, "1", false},
      {"RxSpinEdit2", {192, 47, 90, 32}, "1", false},
      {"RxSpinEdit4", {183, 1, 97, 32}, "0", false},  // below its minimum 1
      {"RxSpinEdit8", {256, 174, 71, 28}, "10", true},
      {"RxSpinEdit6", {56, 62, 97, 32}, "10000", false},
      {"RxSpinEdit7", {202, 61, 97, 32}, "4000", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* spin = Widget<SpinEditWidget>(r.name);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->geometry(), r.geometry);
    EXPECT_EQ(spin->lineEdit()->text(), QString(r.text));
    EXPECT_EQ(spin->lineEdit()->isReadOnly(), r.readOnly);
    // alignment() is a set of flags that may also hold a vertical one, so the bit is tested
    // instead of comparing the whole value.
    EXPECT_TRUE(spin->lineEdit()->alignment() & Qt::AlignRight);
  }
  EXPECT_EQ(Widget("RxSpinEdit1")->font().pixelSize(), 19);
  EXPECT_TRUE(Widget("RxSpinEdit1")->font().bold());
}

// Neither FormCreate() nor SensorTabs.Enable() has run here, so the two middle tabs are still
// disabled.
TEST_F(WindowTest, TabsAtDesignTime) {
  QTabWidget* tabs = Tabs();
  ASSERT_EQ(tabs->count(), 4);
  const char* captions[] = {"Установки", "Режим ДУ", "Калибровка", "Тарировка"};
  const bool enabled[] = {true, false, false, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tabs->tabText(i), QString(captions[i]));
    EXPECT_EQ(tabs->isTabEnabled(i), enabled[i]) << i;
    EXPECT_EQ(tabs->widget(i)->accessibleName(), QString(captions[i]));
  }
  EXPECT_EQ(tabs->currentIndex(), 3);
  // isVisible() is false for every child of a window that is not shown, so isHidden() is asked: it
  // tells which widgets are hidden on their own account.
  EXPECT_TRUE(Widget("Panel5")->isHidden());
  EXPECT_TRUE(Widget("BitBtn11")->isHidden());
  EXPECT_TRUE(Widget("RxSpinEdit3")->isHidden());
  EXPECT_FALSE(Widget("VrMediaButton2")->isEnabled());
  EXPECT_TRUE(Widget<LedWidget>("VrUserLed1")->Active());
}

// No event loop runs between a model call and its check, so each change has to reach the widget
// within the call itself.
TEST_F(WindowTest, ModelChangesAreRendered) {
  form.StatusLine.ShowError("Ошибка! Нет связи с ДУ");
  auto* line = Widget<QLabel>("StaticText2");
  EXPECT_EQ(line->text(), QString("Ошибка! Нет связи с ДУ"));
  EXPECT_EQ(line->palette().color(QPalette::Window), QColor(255, 255, 0));

  form.SensorTabs.Enable();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Tabs()->isTabEnabled(i)) << i;
  // The LED is active while the sensor tabs are disabled and goes out when they are enabled.
  EXPECT_FALSE(Widget<LedWidget>("VrUserLed1")->Active());

  // The shown tab stays shown when it is disabled, as the model has it.
  form.SensorTabs.Disable();
  // Left to itself, Qt's tab bar moves on to an enabled tab when the current one is disabled, so
  // the index checked next holds only if the window keeps the model's page.
  EXPECT_FALSE(Tabs()->isTabEnabled(3));
  EXPECT_EQ(Tabs()->currentIndex(), 3);
  form.PageControl1.SetActivePage(&form.SettingsTab.TabSheet1);
  EXPECT_EQ(Tabs()->currentIndex(), 0);

  form.CalibrationTab.VrGauge2.SetPosition(250);
  // 250 was set, but the gauge stops at 100.
  EXPECT_EQ(Widget<GaugeWidget>("VrGauge2")->Position(), 100);

  // SetCell() takes the column first, then the row. Model row 0 is the header, which Qt keeps
  // apart, so model row r is item row r - 1: cell (1, 2) is read back as item(1, 1), and the 254
  // rows counted below leave the header out.
  form.TankTab.StringGrid1.SetCell(0, 0, "  N ");
  form.TankTab.StringGrid1.SetCell(1, 2, "1500");
  auto* grid = Widget<QTableWidget>("StringGrid1");
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QString("  N "));
  EXPECT_EQ(grid->item(1, 1)->text(), QString("1500"));
  EXPECT_EQ(grid->rowCount(), 254);
  const int widths[] = {67, 95, 92, 113};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->columnWidth(c), widths[c]);

  form.ModeTab.ComboBox4.SetItemIndex(2);
  EXPECT_EQ(Widget<QComboBox>("ComboBox4")->currentText(), QString("4096"));
  form.TankTab.Edit2.SetText("АТП-5");
  EXPECT_EQ(Widget<QLineEdit>("Edit2")->text(), QString("АТП-5"));
  form.SettingsTab.RxSpinEdit2.SetValue(300);
  // A value set by the program is limited at once, 300 to 255; typed text is limited only when the
  // box is left.
  EXPECT_EQ(SpinText("RxSpinEdit2")->text(), QString("255"));
  form.ReplacementPanel.Panel5.SetVisible(true);
  form.ReplacementPanel.Panel5.SetPosition(48, 256);
  EXPECT_FALSE(Widget("Panel5")->isHidden());
  // Shown in the grid's place on the tank tab wherever the model moves it.
  EXPECT_EQ(Widget("Panel5")->parentWidget(), Widget("TabSheet4"));
  // This is the top left corner of StringGrid1 in the layout test, not the (48, 256) just given to
  // the model.
  EXPECT_EQ(Widget("Panel5")->pos(), QPoint(54, 334));
}

TEST_F(WindowTest, ClicksReachTheModels) {
  form.SensorTabs.Enable();
  Show();
  struct Row {
    const char* name;
    // The page that must be in front for the control to be clicked; null for controls outside the
    // tabs.
    TControl* page;
  };
  const Row rows[] = {
      {"VrShadowButton1", &form.SettingsTab.TabSheet1},
      {"VrMediaButton1", &form.SettingsTab.TabSheet1},
      {"Label6", &form.SettingsTab.TabSheet1},
      {"VrMediaButton4", &form.ModeTab.TabSheet2},
      {"BitBtn4", &form.CalibrationTab.TabSheet3},
      {"BitBtn9", &form.TankTab.TabSheet4},
      {"StaticText16", nullptr},
      {"VrShadowButton3", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.page) form.PageControl1.SetActivePage(r.page);
    TControl* c = form.FindControl(r.name);
    // Some of these controls may be disabled in the state the test starts from, and a disabled one
    // would pass no click on.
    c->SetEnabled(true);
    int clicks = 0;
    // The counter takes the place of the program's handler, so the click is counted without
    // starting the real action.
    c->OnClick = [&clicks] { ++clicks; };
    QTest::mouseClick(window.InputWidgetFor(r.name), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The handler refers to this iteration's counter, which ends with the loop body, so it must
    // not stay installed.
    c->OnClick = nullptr;
  }

  // A disabled control does not pass the click on.
  form.PageControl1.SetActivePage(&form.SettingsTab.TabSheet1);
  // The state is set here so that the check does not depend on what enabling the sensor tabs did
  // to this button.
  form.SettingsTab.VrMediaButton2.SetEnabled(false);
  bool clicked = false;
  form.SettingsTab.VrMediaButton2.OnClick = [&clicked] { clicked = true; };
  QTest::mouseClick(Widget("VrMediaButton2"), Qt::LeftButton);
  EXPECT_FALSE(clicked);
}

TEST_F(WindowTest, ClickOnAStatusBarFieldClearsTheMessageLine) {
  Show();
  for (const char* field : {"StaticText2", "StaticText3", "StaticText16", "StaticText30"}) {
    SCOPED_TRACE(field);
    // The click of the previous pass cleared the line, so each field needs a new message to clear.
    form.StatusLine.ShowError("Ошибка! Неправильная КС");
    QTest::mouseClick(Widget(field), Qt::LeftButton);
    EXPECT_EQ(Widget<QLabel>("StaticText2")->text(), QString());
    // Clearing the text is not enough: the yellow error background must go back to the normal
    // colour too.
    EXPECT_EQ(form.StatusLine.StaticText2.Color(), clBtnFace);
  }
}

TEST_F(WindowTest, MediaButtonsTakeNoFocusAndShowTheirHint) {
  auto* b = Widget<QToolButton>("VrMediaButton1");
  // If the button took the focus, a click would count as leaving the spin editor and limit its
  // number first, so the button's handler would act on a number the operator had not typed.
  EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(b->toolTip(), QString("Установить номер порта"));
  // The button has no caption to be announced by, so its hint also serves as its accessible name.
  EXPECT_EQ(b->accessibleName(), QString("Установить номер порта"));
  EXPECT_FALSE(b->icon().isNull());
}

TEST_F(WindowTest, FieldsAreNamedByTheirLabels) {
  struct Row {
    const char* field;
    const char* label;
    const char* name;
  };
  const Row rows[] = {
      {"RxSpinEdit1", "Label6", "№ COM порта"},
      {"ComboBox1", "Label2", "Форма выдачи"},
      {"Edit3", "Label35", "Гос. номер"},
      {"RxSpinEdit8", "Label37", "Дискретность тарировки"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    QWidget* input = window.InputWidgetFor(r.field);
    // The buddy has to be the widget that takes the input, which for a composite editor need not
    // be the widget found under the control's name.
    EXPECT_EQ(Widget<QLabel>(r.label)->buddy(), input);
    EXPECT_EQ(input->accessibleName(), QString(r.name));
  }
  // The text of this field is the reading itself, so its label is given as a description; the
  // button below is named by its own caption.
  EXPECT_EQ(Widget("StaticText21")->accessibleDescription(), QString("Частота"));
  EXPECT_EQ(Widget("VrShadowButton2")->accessibleName(), QString("Повторить подключение"));
}

TEST_F(WindowTest, TypingAndLeavingASpinEditorReachTheModel) {
  form.PageControl1.SetActivePage(&form.SettingsTab.TabSheet1);
  // Focus events are delivered only in an active window, which Show() waits for. Without it the
  // move to the other box below would not count as leaving this one.
  Show();
  QLineEdit* number = SpinText("RxSpinEdit2");
  number->setFocus();
  // The first key replaces the selected "1"; otherwise the digits would be added to it.
  number->selectAll();
  QTest::keyClicks(number, "300");
  // Typed text is read without the limit...
  EXPECT_EQ(form.SettingsTab.RxSpinEdit2.Value(), 300);
  // ...and leaving the box limits it to 0..255.
  SpinText("RxSpinEdit1")->setFocus();
  // Both sides are checked, since the limit has to change the model and then come back to the box
  // that still showed 300.
  EXPECT_EQ(form.SettingsTab.RxSpinEdit2.Text(), "255");
  EXPECT_EQ(number->text(), QString("255"));

  auto* spin = Widget<SpinEditWidget>("RxSpinEdit1");
  QTest::mouseClick(spin->upButton(), Qt::LeftButton);
  // The editor starts at 1, so the button takes it to 2 and the Down key back to 1.
  EXPECT_EQ(form.SettingsTab.RxSpinEdit1.Value(), 2);
  QTest::keyClick(spin->lineEdit(), Qt::Key_Down);
  EXPECT_EQ(form.SettingsTab.RxSpinEdit1.Value(), 1);
}

TEST_F(WindowTest, StepSpinEditorTakesNoTyping) {
  // No page is chosen, because the tank tab is the one in front at design time.
  Show();
  QLineEdit* step = SpinText("RxSpinEdit8");
  step->setFocus();
  QTest::keyClicks(step, "7");
  EXPECT_EQ(form.TankTab.RxSpinEdit8.Text(), "10");
  QTest::mouseClick(Widget<SpinEditWidget>("RxSpinEdit8")->upButton(), Qt::LeftButton);
  // The arrows still work on the read-only box, in steps of 5: 10 becomes 15.
  EXPECT_EQ(form.TankTab.RxSpinEdit8.Value(), 15);
}

TEST_F(WindowTest, EditsTakeThirtyCharactersAndReportLeaving) {
  Show();
  int exits = 0;
  form.TankTab.Edit3.OnExit = [&exits] { ++exits; };
  auto* edit = Widget<QLineEdit>("Edit3");
  edit->setFocus();
  for (int i = 0; i < 35; ++i) {
    // keyClicks() passes only Latin-1 characters, so the Cyrillic letter is sent as a key event
    // that carries its text.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString("Ж"), Qt::NoModifier);
  }
  // Of 35 letters 30 are kept. Each takes two bytes in UTF-8, so the model holds 60 bytes: the
  // limit counts characters, not bytes.
  EXPECT_EQ(QString::fromStdString(form.TankTab.Edit3.Text()), QString("Ж").repeated(30));
  Widget<QLineEdit>("Edit4")->setFocus();
  EXPECT_EQ(exits, 1);
}

TEST_F(WindowTest, EditWidgetAndModelHoldTheSameThirtyCharacters) {
  Show();
  auto* edit = Widget<QLineEdit>("Edit2");
  edit->setFocus();
  // Characters beyond the basic plane are two UTF-16 units to Qt but one character (one '?'
  // in the file) to the model: thirty of them fit.
  const QString face = QString::fromUcs4(U"\U0001F600");
  // Thirty of these make 60 UTF-16 units; a limit of 30 set on QLineEdit itself would stop after
  // fifteen.
  for (int i = 0; i < 32; ++i) edit->insert(face);
  EXPECT_EQ(edit->text(), face.repeated(30));
  EXPECT_EQ(QString::fromStdString(form.TankTab.Edit2.Text()), face.repeated(30));

  // Text inserted into a full field gives way; the text already there stays.
  form.TankTab.Edit2.SetText("");
  // 28 letters and "ab" fill the field exactly, and the tail "ab" shows whether an insertion
  // pushed anything off the end.
  const QString full = QString("Ж").repeated(28) + "ab";
  edit->insert(full);
  edit->setCursorPosition(2);
  edit->insert("ЫЫ");
  EXPECT_EQ(edit->text(), full);
  edit->setCursorPosition(2);
  // Two letters go from before the cursor, leaving 26 letters and "ab", room for two characters
  // and the cursor at 0.
  edit->backspace();
  edit->backspace();
  edit->insert("123456");  // a paste of six characters into room for two
  const QString expected = "12" + QString("Ж").repeated(26) + "ab";
  EXPECT_EQ(edit->text(), expected);
  // The cursor stands after the two characters that went in, not after the six that were offered.
  EXPECT_EQ(edit->cursorPosition(), 2);
  EXPECT_EQ(QString::fromStdString(form.TankTab.Edit2.Text()), expected);

  // A text the program sets is shown as the model cut it.
  form.TankTab.Edit2.SetText(std::string(40, 'z'));
  EXPECT_EQ(edit->text(), QString(30, 'z'));
}

TEST_F(WindowTest, GridRendersABatchOnceAndShowsTheModelsTopRow) {
  auto* grid = Widget<GridWidget>("StringGrid1");
  // The model's TopRow is kept while the grid is not yet laid out on screen.
  form.TankTab.StringGrid1.SetTopRow(100);
  Show();
  // Model rows count the header as row 0, so TopRow 100 is item row 99.
  EXPECT_EQ(grid->rowAt(0), 99);

  int renders = 0;
  // The window's own handler is kept and called from the counter; without it the grid would no
  // longer follow the model.
  auto render = form.TankTab.StringGrid1.OnChange;
  form.TankTab.StringGrid1.OnChange = [&renders, render] {
    ++renders;
    render();
  };
  {
    // While this object lives, changes are gathered, and its destructor announces them once. The
    // inner block therefore has to close before the count is checked.
    TControl::TUpdate update(form.TankTab.StringGrid1);
    for (int r = 1; r <= 254; ++r) {
      for (int c = 0; c < 4; ++c)
        form.TankTab.StringGrid1.SetCell(c, r, std::to_string(r * 10 + c));
    }
    // The scroll belongs to the same batch, so the 1016 cell changes and the new top row come in a
    // single render.
    form.TankTab.StringGrid1.SetTopRow(8);
  }
  EXPECT_EQ(renders, 1);
  // Each cell holds row * 10 + column: model row 1, column 0 gives 10, and row 254, column 3 gives
  // 2543.
  EXPECT_EQ(grid->item(0, 0)->text(), QString("10"));
  EXPECT_EQ(grid->item(253, 3)->text(), QString("2543"));
  EXPECT_EQ(grid->rowAt(0), 7);

  // The operator's scrolling reaches the model...
  grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // One is added to turn the item row into the model's numbering, where the header is row 0.
  const int scrolledTo = grid->rowAt(0) + 1;
  EXPECT_GT(scrolledTo, 8);
  EXPECT_EQ(form.TankTab.StringGrid1.TopRow(), scrolledTo);
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(form.TankTab.StringGrid1.Row(), 254);
  // At the end the last row sits on the bottom edge, and the row above the first whole one
  // may show in part.
  EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), 253);
  // GridWidget::TopRow() counts item rows from 0, hence the one added. It is used in place of
  // rowAt(0), which could name the partly shown row.
  EXPECT_EQ(form.TankTab.StringGrid1.TopRow(), grid->TopRow() + 1);
  // The grid is only 132 pixels high, so with row 254 at the bottom the top row cannot be far
  // above it.
  EXPECT_GT(form.TankTab.StringGrid1.TopRow(), 240);
  // ...and the program's scroll to a row, also the one it set before, goes there.
  form.TankTab.StringGrid1.SetTopRow(8);
  EXPECT_EQ(grid->rowAt(0), 7);
  // Choosing a row from the program does not move the view away from TopRow.
  form.TankTab.StringGrid1.SetRow(120);
  // Qt's table may scroll to a new current row by itself, and row 120 is far outside the view that
  // starts at row 8.
  EXPECT_EQ(grid->rowAt(0), 7);
  EXPECT_EQ(grid->currentRow(), 119);
}

TEST_F(WindowTest, DropDownItemsAreTwentyPixelsHigh) {
  for (const char* name : {"ComboBox1", "ComboBox3", "ComboBox4", "ComboBox5"}) {
    SCOPED_TRACE(name);
    auto* box = Widget<QComboBox>(name);
    // An empty list has no first row to measure.
    ASSERT_GT(box->count(), 0);
    EXPECT_EQ(box->view()->sizeHintForRow(0), 20);
  }
}

TEST_F(WindowTest, HeadingIsDrawnInAFaceWithTheDesignedWidths) {
  auto* heading = Widget<QLabel>("Label9");
  // QFontInfo reports the face really used, while the font itself would only repeat the requested
  // family. The test needs this face on the machine it runs on.
  EXPECT_EQ(QFontInfo(heading->font()).family(), QString("Liberation Serif"));
  EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()), heading->width());
}

// The messages this tool adds are read whole on the message line, with the longest row number.
TEST_F(WindowTest, AddedMessagesFitTheMessageLine) {
  auto* line = Widget<QLabel>("StaticText2");
  std::vector<std::string> texts = {MsgEditBeyondVolumeLimit(16383)};
  for (TSlopes reason : {TSlopes::ValueOutOfRange, TSlopes::VolumeFalling,
                         TSlopes::VolumeStepTooLarge, TSlopes::SlopeTooLarge}) {
    // The last valid index is passed to get a row number with the most digits, the widest form of
    // each message.
    texts.push_back(RefusedTableMessage({reason, kMaxTankPoints - 1}));
  }
  for (const std::string& text : texts) {
    form.StatusLine.ShowError(text);
    // The first check shows that the text was not shortened to fit, the second that the label does
    // not cut it off.
    EXPECT_EQ(line->text().toStdString(), text);
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width()) << text;
  }
}

TEST_F(WindowTest, ChoicesReachTheModels) {
  form.SensorTabs.Enable();
  Show();
  // A tab picked by the operator shows its page in the model.
  TControl* shown = nullptr;
  // The tab is changed by a click below, so this shows that the operator's choice raises the page
  // event as well.
  form.PageControl1.OnPageShow = [&shown](TControl* p) { shown = p; };
  QTabBar* bar = Tabs()->tabBar();
  // tabRect() is in the tab bar's coordinates, so the click goes to the bar and not to the tab
  // widget. Tab 1 can be picked only because the sensor tabs were enabled first.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(form.PageControl1.ActivePage(), &form.ModeTab.TabSheet2);
  EXPECT_EQ(shown, &form.ModeTab.TabSheet2);

  int selects = 0;
  form.ModeTab.ComboBox5.OnSelect = [&selects] { ++selects; };
  auto* box = Widget<QComboBox>("ComboBox5");
  box->setFocus();
  // On a closed list the Down key picks the next item directly, here from index 0 to 1, without a
  // popup.
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(form.ModeTab.ComboBox5.ItemIndex(), 1);
  EXPECT_EQ(form.ModeTab.ComboBox5.Text(), "25");
  EXPECT_EQ(selects, 1);

  // The tab click above left another page in front, and the grid must be on screen to be clicked.
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  int gridClicks = 0;
  form.TankTab.StringGrid1.OnClick = [&gridClicks] { ++gridClicks; };
  auto* grid = Widget<QTableWidget>("StringGrid1");
  // Item rectangles are relative to the viewport, so the click is sent there. Item row 2 is model
  // row 3.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualItemRect(grid->item(2, 1)).center());
  EXPECT_EQ(form.TankTab.StringGrid1.Row(), 3);
  EXPECT_EQ(gridClicks, 1);
}

TEST_F(WindowTest, CloseRequestGoesToTheProgram) {
  Show();
  window.close();
  // close() only passes the request on: the window stays until the program decides.
  EXPECT_TRUE(window.isVisible());
  // Without a running reading stream the program ends at once with code 1.
  EXPECT_EQ(process.ExitCode, 1);
}

TEST_F(WindowTest, PictureOfEachTab) {
  // The window as a fitter sees it: started, the sensor's block and a reading on the panel.
  form.FormCreate();
  const std::vector<uint8_t> params = test::Harness::Answer(
      1, 5,
      {5, 12, 0x59, 0x01, 0x30, 0x75, 0xB0, 0x04, 1, 0x0B, 21, 0x20, 0x4E, 0x88, 0x13, 0, 0x2A, 0});
  // The answers go straight into the receive handler, so neither the fake port nor the virtual
  // clock has to run. FormCreate() comes first, as the answers are for a started program.
  form.ApdComPort1TriggerAvail(params.data(), params.size());
  const std::vector<uint8_t> reading = test::Harness::Answer(1, 7, {21, 0x00, 0x04, 0x98, 0x3A});
  form.ApdComPort1TriggerAvail(reading.data(), reading.size());
  form.StatusLine.ShowError("Ошибка! Нет связи с ДУ");
  const QString dir = LOT5_SCREENSHOT_DIR;
  // mkpath() also succeeds when the folder is already there, so the test can be repeated.
  ASSERT_TRUE(QDir().mkpath(dir));
  Show();
  // The order is that of the tabs, so page i is saved as tab1.png to tab4.png.
  const std::array<TControl*, 4> pages = {&form.SettingsTab.TabSheet1, &form.ModeTab.TabSheet2,
                                          &form.CalibrationTab.TabSheet3, &form.TankTab.TabSheet4};
  for (int i = 0; i < 4; ++i) {
    form.PageControl1.SetActivePage(pages[i]);
    const QString file = QString("%1/tab%2.png").arg(dir).arg(i + 1);
    // An old picture is removed first, so a failed save cannot leave one behind that looks new.
    QFile::remove(file);
    const QImage picture = window.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(676, 631 + window.Body()->y() + window.StatusBar()->height()));
    ASSERT_TRUE(picture.save(file)) << file.toStdString();
  }
  // The F1/F2 panel where the program shows it, for review.
  form.ReplacementPanel.Panel5.SetPosition(48, 256);
  // The loop ended on the tank tab, the page that holds the panel, so the panel is in view for
  // this last picture.
  form.ReplacementPanel.Panel5.SetVisible(true);
  EXPECT_TRUE(window.grab().toImage().save(dir + "/panel5.png"));
}

}  // namespace
}  // namespace lot5::gui
