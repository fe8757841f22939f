// Design-time state of the window: geometry, captions, fonts, colours and initial values of
// every control. FormCreate adjusts some of it at start.
#include <cmath>
#include <initializer_list>
#include <string>

#include "app/form.h"

namespace lot5 {

namespace {

// Red sits in the top byte: 0x9DA0E1 splits into 0x9D, 0xA0 and 0xE1, which are 157, 160 and 225.
// A new colour has to keep that order.
constexpr TColor kShadowFace = 0x9DA0E1;   // red 157, green 160, blue 225
constexpr TColor kScaleGrey = 0xD4D0C8;    // red 212, green 208, blue 200
constexpr TColor kGaugeOrange = 0xF89418;  // red 248, green 148, blue 24
constexpr TColor kWindow = clWhite;        // background of edit boxes

// Fields not set here, the face name among them, keep TFont's defaults; the window heading puts
// its own Name on the result afterwards.
TFont Font(int size, bool bold = false, TColor color = clWindowText) {
  TFont f;
  f.Size = size;
  f.Bold = bold;
  f.Color = color;
  return f;
}

// Labels size themselves to their text. Widths are estimated from typical glyph advances of
// a sans-serif face (in em), so a label never reaches into the control beside it.
int EstimateTextWidth(const std::string& utf8, const TFont& f) {
  // The sum stays fractional until the end, so rounding happens once per caption and not once per
  // glyph.
  double em = 0;
  for (size_t i = 0; i < utf8.size();) {
    // Where char is signed, the bytes of Cyrillic text would be negative and fail the lead-byte
    // tests below, hence the unsigned view.
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    int len = 1;
    // The lead byte gives the sequence length, tested from the largest down because 0xF0 would
    // also pass the tests for 0xE0 and 0xC0. For Ф, bytes D0 A4, the lead leaves 0x10 and the loop
    // makes (0x10 << 6) | 0x24 = 0x424.
    if (c >= 0xF0) {
      cp = c & 0x07, len = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F, len = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F, len = 2;
    }
    // The second condition ends the loop on a sequence cut off by the end of the string; i then
    // moves past the size and the outer loop stops.
    for (int k = 1; k < len && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += len;
    if (cp == U'№') {
      em += 1.1;
    } else if (cp == ' ' || cp == '.' || cp == ',' || cp == ':' || cp == '=') {
      em += 0.34;
    } else if (cp >= '0' && cp <= '9') {
      em += 0.64;
    } else if ((cp >= 'A' && cp <= 'Z') || (cp >= U'А' && cp <= U'Я')) {
      // А to Я is one unbroken run in Unicode, but Ё lies outside it and gets the width of the
      // last branch.
      em += 0.73;
    } else {
      em += 0.63;
    }
  }
  if (f.Bold) em *= 1.12;
  // "F1" at size 16, not bold, gives (0.73 + 0.64) * 16 = 21.92, rounded up to 22, plus 2 spare
  // pixels: 24. Placed at left 13 it ends at 37, clear of the spin box at 56.
  return static_cast<int>(std::ceil(em * f.Size)) + 2;
}

int TextHeight(const TFont& f) {
  // Rounded up so the box is not shorter than the estimate: size 16 gives 18.72, so 19, and size
  // 19 gives 22.23, so 23.
  return static_cast<int>(std::ceil(f.Size * 1.17));
}

}  // namespace

// Helpers for the kinds of control come first, then the controls, container by container. Left and
// top count from the parent's corner. A later call overwrites an earlier one, which scaleLabel
// relies on when it replaces the bounds that label has just set.
void TForm1::DesignLayout() {
  // ---- kinds
  auto label = [](TControl& c, int left, int top, const std::string& caption, TFont f = Font(16)) {
    c.SetFont(f);
    c.SetCaption(caption);
    c.SetTransparent(true);
    // The size follows the design caption only. Text set later does not come back through here, so
    // a label whose caption changes needs a box with room to spare.
    c.SetBounds(left, top, EstimateTextWidth(caption, f), TextHeight(f));
  };
  // The box has a fixed size that does not follow the text. Leaving the caption out sets an empty
  // one, which is how the value fields start.
  auto staticText = [](TControl& c, int left, int top, int width, int height, TFont f, bool sunken,
                       TAlign align = TAlign::Left, TColor color = clBtnFace,
                       const std::string& caption = "") {
    c.SetBounds(left, top, width, height);
    c.SetFont(f);
    c.SetSunken(sunken);
    c.SetAlignment(align);
    c.SetColor(color);
    c.SetCaption(caption);
  };
  auto bitBtn = [](TControl& c, int left, int top, int width, int height,
                   const std::string& caption, bool bold) {
    c.SetBounds(left, top, width, height);
    c.SetCaption(caption);
    c.SetFont(Font(16, bold));
  };
  auto shadowButton = [](TControl& c, int left, int top, int width, int height,
                         const std::string& caption) {
    c.SetBounds(left, top, width, height);
    c.SetCaption(caption);
    c.SetColor(kShadowFace);
    c.SetFont(Font(16, true, clBlack));
  };
  auto mediaButton = [](TControl& c, int left, int top, int width, int height,
                        const std::string& hint) {
    c.SetBounds(left, top, width, height);
    c.SetHint(hint);
  };
  // Range and starting value are passed apart, and the start need not lie in the range:
  // RxSpinEdit4 passes 0 with a minimum of 1, so code that reads such a box has to check the
  // value.
  auto spinEdit = [](TSpinEdit& c, int left, int top, int width, int height, int64_t min,
                     int64_t max, int64_t increment, int64_t value, TFont f) {
    c.SetBounds(left, top, width, height);
    c.SetRange(min, max, increment);
    c.SetInitialValue(value);
    c.SetFont(f);
    c.SetAlignment(TAlign::Right);
    c.SetColor(kWindow);
  };
  // The items go in before the text, and each call below passes the first item as the text. The
  // list is taken by value so that it can be moved into the control.
  auto comboBox = [](TComboBox& c, int left, int top, int width, int height,
                     std::vector<std::string> items, const std::string& text) {
    c.SetBounds(left, top, width, height);
    c.SetItems(std::move(items));
    c.SetText(text);
    c.SetFont(Font(16, true));
    c.SetColor(kWindow);
  };
  auto edit = [](TEdit& c, int left, int top, int width, int height) {
    c.SetBounds(left, top, width, height);
    c.SetFont(Font(16, true));
    c.SetColor(kWindow);
  };

  // ---- the window
  Form1.SetBounds(0, 0, 676, 631);
  Form1.SetCaption(kFormCaption);
  Form1.SetColor(clBtnFace);
  Form1.SetFont(Font(16));

  Image1.SetBounds(0, 0, 89, 38);

  // Set directly and not through label, which would make the background transparent and shrink the
  // box to the text. The white band starts at the logo's right edge, 89, and ends at 89 + 584 =
  // 673.
  Label9.SetBounds(89, 0, 584, 39);
  Label9.SetCaption("  ООО предприятие \"ЛИСТОПАДТЕХ\"");
  Label9.SetColor(clWhite);
  TFont heading = Font(29, false, clBlue);
  heading.Name = "Times New Roman";
  Label9.SetFont(heading);

  PageControl1.SetBounds(0, 40, 465, 538);
  PageControl1.SetFont(Font(16, true));
  // The array behind a named initializer_list lives as long as the list itself, so the loop below
  // can walk it. The same holds for the rows of the status panel.
  const std::initializer_list<std::pair<TControl*, const char*>> tabs = {
      {&SettingsTab.TabSheet1, "Установки"},
      {&ModeTab.TabSheet2, "Режим ДУ"},
      {&CalibrationTab.TabSheet3, "Калибровка"},
      {&TankTab.TabSheet4, "Тарировка"}};
  for (const auto& [tab, caption] : tabs) {
    // The page area below the tab row.
    tab->SetBounds(4, 27, 457, 507);
    tab->SetCaption(caption);
  }
  // These two pages start disabled, so the page made active below has to be one of the other two.
  ModeTab.TabSheet2.SetEnabled(false);
  CalibrationTab.TabSheet3.SetEnabled(false);
  PageControl1.SetActivePage(&TankTab.TabSheet4);

  // The panel begins where PageControl1 ends, at 465, and its bottom edge, 39 + 538 = 577, is the
  // top of StaticText2. Resizing one means moving the others.
  StatusPanel.Panel1.SetBounds(465, 39, 208, 538);
  StatusPanel.Panel1.SetSunken(true);  // bevelled

  staticText(StatusLine.StaticText2, 0, 577, 673, 24, Font(19, true, clRed), true, TAlign::Center);
  staticText(StatusLine.StaticText3, -1, 603, 98, 24, Font(16, true, clGreen), true,
             TAlign::Center);
  // This field ends at 98 + 321 = 419, one pixel into StaticText30, whose right edge, 418 + 255 =
  // 673, lines up with StaticText2 above.
  staticText(StatusLine.StaticText16, 98, 603, 321, 24, Font(16, true, clGreen), true);
  staticText(StatusLine.StaticText30, 418, 603, 255, 24, Font(16, true, clGreen), true);

  // The panel belongs to the form but lies over the tank table: the grid's corner is at 0 + 4 + 54
  // = 58 across and 40 + 27 + 334 = 401 down, and both measure 361 by 132. It stays hidden at
  // design so that the table can be seen.
  ReplacementPanel.Panel5.SetBounds(56, 405, 361, 132);
  ReplacementPanel.Panel5.SetSunken(true);
  ReplacementPanel.Panel5.SetVisible(false);

  // ---- SettingsTab.TabSheet1 "Установки"
  label(SettingsTab.Label6, 8, 10, "№ COM порта ", Font(19));
  spinEdit(SettingsTab.RxSpinEdit1, 192, 10, 90, 32, 1, 65535, 1, 1, Font(19, true));
  mediaButton(SettingsTab.VrMediaButton1, 293, 11, 40, 28, "Установить номер порта");
  label(SettingsTab.Label7, 9, 50, "№ ДУ по RS485", Font(19));
  // 0 to 255 is what one byte holds, the same width as the uint8_t number that the bus scan hands
  // back.
  spinEdit(SettingsTab.RxSpinEdit2, 192, 47, 90, 32, 0, 255, 1, 1, Font(19, true));
  mediaButton(SettingsTab.VrMediaButton2, 293, 49, 40, 28, "Изменить номер ДУ по RS485");
  SettingsTab.VrMediaButton2.SetEnabled(false);
  shadowButton(SettingsTab.VrShadowButton1, 8, 96, 241, 34, "Поиск № ДУ по RS485");
  shadowButton(SettingsTab.VrShadowButton2, 9, 141, 240, 34, "Повторить подключение");

  // ---- ModeTab.TabSheet2 "Режим ДУ"
  label(ModeTab.Label2, 5, 10, "Форма выдачи", Font(19));
  comboBox(ModeTab.ComboBox1, 169, 10, 76, 28, {"Code", "Litre"}, "Code");
  mediaButton(ModeTab.VrMediaButton4, 250, 10, 34, 27, "Применить");
  label(ModeTab.Label29, 5, 46, "N max", Font(19));
  comboBox(ModeTab.ComboBox4, 168, 46, 76, 28, {"1024", "2048", "4096"}, "1024");
  mediaButton(ModeTab.VrMediaButton8, 250, 46, 34, 27, "Применить");
  label(ModeTab.Label30, 5, 81, "Т усредн. сек", Font(19));
  comboBox(ModeTab.ComboBox5, 168, 81, 76, 28, {"12", "25"}, "12");
  mediaButton(ModeTab.VrMediaButton9, 250, 81, 34, 27, "Применить");

  // ---- CalibrationTab.TabSheet3 "Калибровка"
  CalibrationTab.VrGauge2.SetBounds(86, 17, 41, 287);
  CalibrationTab.VrGauge2.SetVertical(true);
  CalibrationTab.VrGauge2.SetColors(clBlack, kGaugeOrange);

  // Both scales take the same rectangle beside the gauge, so just one may be visible at a time.
  // Panel4 carries frequencies and is shown first; Panel2 carries codes, and TCalibration swaps
  // them.
  for (TControl* scale : {&CalibrationTab.Panel4, &CalibrationTab.Panel2}) {
    scale->SetBounds(0, 16, 87, 297);
    scale->SetSunken(false);  // no bevel
    scale->SetColor(kScaleGrey);
  }
  CalibrationTab.Panel2.SetVisible(false);
  // The caption's own width is replaced by a fixed 46, because Label13 and Label14 get new numbers
  // with the code range. "30000" in this font is estimated at 42, so five digits still fit.
  auto scaleLabel = [&](TControl& c, int top, const std::string& caption) {
    label(c, 4, top, caption, Font(11, true));
    c.SetAlignment(TAlign::Right);
    // Right-aligned text ends just before the long tick at left 52.
    c.SetBounds(4, top, 46, c.Height());
  };
  // Each top is about half a text height above its tick: 234 plus 6 is 240, the 30000 Hz tick.
  // Frequencies grow downwards, since a lower frequency means a fuller tank.
  scaleLabel(CalibrationTab.Label8, 234, "30000");
  scaleLabel(CalibrationTab.Label5, 152, "20000");
  scaleLabel(CalibrationTab.Label11, 72, "10000");
  scaleLabel(CalibrationTab.Label12, 272, "0");
  scaleLabel(CalibrationTab.Label13, 150, "500");
  scaleLabel(CalibrationTab.Label14, 10, "1000");

  // Tick marks: long ones beside the scale labels, short ones between.
  auto tick = [&](TControl& panel, int top, bool isLong, int longLeft) {
    // The parent is held by plain pointer, while ScaleTicks owns the tick and keeps it alive after
    // this function returns. The empty name marks it as a line nobody looks up.
    auto t = std::make_unique<TControl>(TControlKind::ScaleTick, "", &panel);
    if (isLong) {
      t->SetBounds(longLeft, top, 30, 1);
    } else {
      t->SetBounds(63, top, 20, 1);
    }
    t->SetColor(clBlack);
    ScaleTicks.push_back(std::move(t));
  };
  // Frequency scale: 1000 Hz per 8 px, labels at 10000, 20000 and 30000.
  for (int top = 8; top <= 280; top += 8) {
    // Long ticks fall at 80, 160 and 240, which stand for 10000, 20000 and 30000 Hz. The first
    // tick, 8, is 1000 Hz and the last, 280, is 35000 Hz, the two ends that UpdateLevelGauge maps
    // to 100 and 0.
    tick(CalibrationTab.Panel4, top, top % 80 == 0, 52);
  }
  // Code scale: 22 ticks 12.5 px apart; labels at the top, middle and bottom tick.
  for (int k = 0; k <= 21; ++k) {
    // Adding 0.5 before floor rounds to the nearest pixel, so the gaps alternate between 13 and
    // 12: k = 0, 1, 2 give 17, 30, 42. Rounding each position from k keeps errors from adding up,
    // and k = 21 lands on 280.
    const int top = static_cast<int>(std::floor(17 + 12.5 * k + 0.5));
    tick(CalibrationTab.Panel2, top, k == 0 || k == 11 || k == 21, 53);
  }

  bitBtn(CalibrationTab.BitBtn4, 144, 18, 185, 29, "Начать калибровку", true);
  bitBtn(CalibrationTab.BitBtn2, 144, 75, 65, 24, "Пустой", false);
  staticText(CalibrationTab.StaticText7, 216, 75, 96, 24, Font(16, true), true, TAlign::Left,
             clWhite, "Норма F1=");
  staticText(CalibrationTab.StaticText8, 310, 75, 61, 24, Font(16, true), true, TAlign::Left,
             clWhite);
  // The error text covers the same strip as StaticText7 and StaticText8, 216 to 371, so the
  // handlers show either the pair or this one. StaticText23 does the same for F2.
  staticText(CalibrationTab.StaticText11, 216, 74, 155, 24, Font(16, true, clRed), true,
             TAlign::Left, clWhite);
  bitBtn(CalibrationTab.BitBtn3, 144, 109, 65, 24, "Полный", false);
  staticText(CalibrationTab.StaticText9, 216, 109, 95, 24, Font(16, true), true, TAlign::Left,
             clWhite, "Норма F2=");
  staticText(CalibrationTab.StaticText10, 311, 109, 60, 24, Font(16, true), true, TAlign::Left,
             clWhite);
  staticText(CalibrationTab.StaticText23, 216, 109, 154, 24, Font(16, true, clRed), true,
             TAlign::Left, clWhite);
  bitBtn(CalibrationTab.BitBtn12, 144, 143, 217, 24, "Принять и сохранить", true);
  CalibrationTab.BitBtn12.SetEnabled(false);

  // TCalibration::Start puts the panel at 144, 177 again, so a new position has to be changed in
  // both places.
  CalibrationTab.Panel3.SetBounds(144, 177, 289, 118);
  CalibrationTab.Panel3.SetSunken(true);
  label(CalibrationTab.Label1, 3, 7, "Рабочая длина ДУ, мм");
  // No value at design: the box starts at 0, below its minimum.
  spinEdit(CalibrationTab.RxSpinEdit4, 183, 1, 97, 32, 1, 3000, 5, 0, Font(19, true));
  label(CalibrationTab.Label15, 3, 45, "Гос. номер");
  edit(CalibrationTab.Edit6, 131, 44, 147, 28);
  bitBtn(CalibrationTab.BitBtn13, 13, 80, 97, 24, "Сохранить", true);
  bitBtn(CalibrationTab.BitBtn14, 179, 80, 89, 24, "Отмена", true);

  // The order matters: TCalibration reads index 0 as the frequency scale and index 1 as the code
  // scale.
  comboBox(CalibrationTab.ComboBox3, 16, 334, 100, 28, {"Частота", "Code"}, "Частота");
  bitBtn(CalibrationTab.BitBtn5, 243, 334, 81, 24, "Сброс", true);
  staticText(CalibrationTab.StaticText29, 16, 376, 425, 31, Font(16, false, clBlue), false,
             TAlign::Center);

  // ---- TankTab.TabSheet4 "Тарировка"
  label(TankTab.Label33, 2, 0, "Предприятие", Font(19));
  edit(TankTab.Edit2, 125, 1, 334, 28);
  label(TankTab.Label34, 2, 28, "Автомобиль", Font(19));
  edit(TankTab.Edit1, 125, 29, 334, 28);
  label(TankTab.Label35, 2, 56, "Гос. номер", Font(19));
  edit(TankTab.Edit3, 208, 57, 250, 28);
  label(TankTab.Label39, 2, 84, "Тарировку выполнил", Font(19));
  edit(TankTab.Edit4, 208, 85, 250, 28);
  label(TankTab.Label40, 2, 112, "Присутствовал", Font(19));
  edit(TankTab.Edit5, 208, 113, 250, 28);
  label(TankTab.Label38, 2, 140, "Номер пломбы", Font(19));
  edit(TankTab.Edit7, 209, 141, 250, 28);
  label(TankTab.Label37, 2, 174, "Дискретность тарировки", Font(19));
  spinEdit(TankTab.RxSpinEdit8, 256, 174, 71, 28, 5, 500, 5, 10, Font(17, true));
  // With typing switched off the value moves only by its step, so from 10 in fives it stays a
  // multiple of 5 between 5 and 500.
  TankTab.RxSpinEdit8.SetEditorEnabled(false);

  bitBtn(TankTab.BitBtn9, 9, 207, 200, 27, "Начать тарировку", true);
  bitBtn(TankTab.BitBtn6, 235, 207, 214, 27, "Продолжить тарировку", true);
  auto pointField = [&](TControl& c, int left, int top) {
    staticText(c, left, top, 70, 25, Font(19, true), true, TAlign::Right);
  };
  label(TankTab.Label42, 13, 241, "Точка тарировки");
  pointField(TankTab.StaticText4, 161, 239);
  label(TankTab.Label3, 13, 270, "Объем");
  pointField(TankTab.StaticText5, 161, 270);
  // The box lies over StaticText5, the volume readout, and is hidden at design so that the readout
  // shows.
  spinEdit(TankTab.RxSpinEdit3, 141, 268, 89, 28, 0, 16383, 1, 1000, Font(17));
  TankTab.RxSpinEdit3.SetVisible(false);
  label(TankTab.Label43, 263, 241, "N Code");
  pointField(TankTab.StaticText6, 349, 241);
  label(TankTab.Label4, 263, 270, "F");
  pointField(TankTab.StaticText1, 349, 270);
  bitBtn(TankTab.BitBtn10, 75, 302, 100, 27, "Принять", true);
  TankTab.BitBtn10.SetEnabled(false);
  bitBtn(TankTab.BitBtn11, 178, 302, 100, 27, "Протокол", true);
  TankTab.BitBtn11.SetEnabled(false);
  TankTab.BitBtn11.SetVisible(false);
  bitBtn(TankTab.BitBtn7, 286, 302, 100, 27, "Удалить", true);
  TankTab.BitBtn7.SetEnabled(false);

  TankTab.StringGrid1.SetBounds(54, 334, 361, 132);
  TankTab.StringGrid1.SetSize(4, 255);
  // One width for each of the four columns given to SetSize; a change to the column count needs a
  // change here too.
  TankTab.StringGrid1.SetColWidths({67, 95, 92, 113});
  TankTab.StringGrid1.SetDefaultRowHeight(30);
  TankTab.StringGrid1.SetFont(Font(16, true));
  TankTab.StringGrid1.SetColor(kWindow);

  bitBtn(TankTab.BitBtn15, 2, 473, 159, 28, "Замена датчика", true);
  bitBtn(TankTab.BitBtn8, 170, 473, 143, 28, "Редактировать", true);
  TankTab.BitBtn8.SetEnabled(false);
  // This box and VrMediaButton3 beside it both start hidden; the range is the same as that of
  // RxSpinEdit3.
  spinEdit(TankTab.RxSpinEdit5, 322, 473, 83, 28, 0, 16383, 1, 1000, Font(17, true));
  TankTab.RxSpinEdit5.SetVisible(false);
  mediaButton(TankTab.VrMediaButton3, 412, 473, 36, 28, "Применить");
  TankTab.VrMediaButton3.SetVisible(false);

  // ---- StatusPanel.Panel1, the status panel
  label(StatusPanel.Label27, 13, 4, "Состояние датчика", Font(16, true));
  StatusPanel.VrUserLed1.SetBounds(33, 29, 20, 12);
  StatusPanel.VrUserLed1.SetActive(true);
  StatusPanel.VrGauge1.SetBounds(63, 29, 99, 12);
  StatusPanel.VrGauge1.SetVertical(false);
  StatusPanel.VrGauge1.SetColors(clGreen, clLime);

  auto valueField = [&](TControl& c, int left, int top, int width) {
    staticText(c, left, top, width, 20, Font(16, true), true, TAlign::Right);
  };
  label(StatusPanel.Label18, 8, 52, "ID ЛОТ-5");
  // The three fields leave gaps of 3 pixels, and the last ends at 133 + 62 = 195, in line with the
  // value column below.
  valueField(StatusPanel.StaticText12, 77, 52, 25);
  valueField(StatusPanel.StaticText13, 105, 52, 25);
  valueField(StatusPanel.StaticText14, 133, 52, 62);
  // Each row ties a label to its value field, 24 pixels apart from 76 to 316. Another row at 340
  // would end at 360 and run into the button at 358.
  const std::initializer_list<std::tuple<TControl*, int, int, const char*, TControl*>> rows = {
      {&StatusPanel.Label19, 8, 76, "Форма выдачи", &StatusPanel.StaticText15},
      {&StatusPanel.Label26, 8, 100, "Code max", &StatusPanel.StaticText18},
      {&StatusPanel.Label31, 8, 124, "Т усредн. сек", &StatusPanel.StaticText26},
      {&StatusPanel.Label21, 7, 148, "F Min", &StatusPanel.StaticText19},
      {&StatusPanel.Label22, 7, 172, "F Max", &StatusPanel.StaticText20},
      {&StatusPanel.Label32, 7, 196, "F полный", &StatusPanel.StaticText27},
      {&StatusPanel.Label36, 7, 220, "F пустой", &StatusPanel.StaticText28},
      {&StatusPanel.Label25, 8, 244, "Uout", &StatusPanel.StaticText17},
      {&StatusPanel.Label23, 7, 268, "Частота", &StatusPanel.StaticText21},
      {&StatusPanel.Label28, 7, 292, "Температура", &StatusPanel.StaticText25},
      {&StatusPanel.Label24, 7, 316, "Уровень", &StatusPanel.StaticText22}};
  for (const auto& [lbl, left, top, caption, value] : rows) {
    label(*lbl, left, top, caption);
    valueField(*value, 133, top, 62);
  }
  shadowButton(StatusPanel.VrShadowButton3, 35, 358, 139, 34, "Обновить");

  // ---- ReplacementPanel.Panel5, F1 and F2 for the table recalculation
  staticText(ReplacementPanel.StaticText24, 104, 4, 126, 21, Font(16, true), false, TAlign::Left,
             clBtnFace, "Ввод F1 и F2");
  bitBtn(ReplacementPanel.BitBtn16, 56, 27, 105, 27, "Из файла", true);
  bitBtn(ReplacementPanel.BitBtn17, 216, 27, 89, 27, "Ручной", true);
  label(ReplacementPanel.Label16, 13, 66, "F1");
  // The starting values 10000 and 4000 are 6000 apart, well over the smallest span that
  // SpanTooSmall lets through. The limits are fixed here and do not follow the sensor's own.
  spinEdit(ReplacementPanel.RxSpinEdit6, 56, 62, 97, 32, 1200, 30000, 1, 10000, Font(19));
  label(ReplacementPanel.Label17, 166, 64, "F2");
  spinEdit(ReplacementPanel.RxSpinEdit7, 202, 61, 97, 32, 1200, 30000, 1, 4000, Font(19));
  mediaButton(ReplacementPanel.VrMediaButton7, 310, 61, 35, 28, "Применить F1 и F2");
  bitBtn(ReplacementPanel.BitBtn18, 74, 97, 231, 29, "Перерасчет таблицы", true);

  // ---- non-visual components
  DesignPortSpeed = 9600;
  // The text before the bar is what the dialog shows; the part after it is the pattern that
  // selects files.
  OpenDialog1Filter = "таблицы тарировки (*.tar)|*.tar";
  OpenDialog2Filter = "таблицы калибровки (*.klb)|*.klb";
}

}  // namespace lot5
