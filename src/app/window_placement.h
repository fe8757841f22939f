// Where the window opens: the size, place and maximised state it had when it was last closed,
// kept in a section of the settings file of its own, and put back on a screen.
#pragma once

#include <optional>
#include <vector>

#include "text/ini_file.h"

namespace lot5 {

// The Windows tool ignores sections it does not know.
inline constexpr const char* kSectionWindow = "Окно";
inline constexpr const char* kKeyWindowLeft = "Слева";
inline constexpr const char* kKeyWindowTop = "Сверху";
inline constexpr const char* kKeyWindowWidth = "Ширина";
inline constexpr const char* kKeyWindowHeight = "Высота";
inline constexpr const char* kKeyWindowMaximized = "Развернуто";

struct TWindowRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool operator==(const TWindowRect&) const = default;
};

struct TWindowPlacement {
  TWindowRect Normal;  // the window's area when not maximised
  bool Maximized = false;
  bool operator==(const TWindowPlacement&) const = default;
};

// The window's section; nullopt unless it names the whole area with a positive size.
std::optional<TWindowPlacement> ReadWindowPlacement(const TIniFile& ini);
void WriteWindowPlacement(TIniFile& ini, const TWindowPlacement& p);

// A window counts as on a screen when that screen shows this much of it, its top edge among
// it (where the title bar is grabbed).
inline constexpr int kVisibleWidth = 100;
inline constexpr int kVisibleHeight = 50;

// The area the window opens with: the remembered one, never smaller than `least`; moved by
// `offset` right and down when another copy of the program has its window open (so the two do
// not lie exactly on top of each other); and put onto the first screen, whole where it fits,
// when no screen shows enough of it. `screens` are the screens' available areas, the first the
// primary one.
TWindowRect PlaceWindow(const TWindowRect& remembered, int leastWidth, int leastHeight,
                        const std::vector<TWindowRect>& screens, bool anotherCopyOpen,
                        int offset);

}  // namespace lot5
