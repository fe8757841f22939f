/*
 * Keeps the window's area in the settings' ini keys and chooses the area to open with. Reading
 * gives a whole area with a positive size or nothing. Placement works in a fixed order: enlarge to
 * the least size, shift for a second copy, then move the result only if no screen shows enough of
 * it.
 */
#include "app/window_placement.h"

#include <algorithm>

namespace lot5 {

std::optional<TWindowPlacement> ReadWindowPlacement(const TIniFile& ini) {
  const char* const keys[] = {kKeyWindowLeft, kKeyWindowTop, kKeyWindowWidth, kKeyWindowHeight};
  // A missing key would otherwise read as 0, which is a valid left or top. The maximised key may
  // be absent and then means false.
  for (const char* key : keys) {
    if (!ini.ReadString(kSectionWindow, key)) return std::nullopt;
  }
  TWindowPlacement p;
  p.Normal.Left = ini.ReadInteger(kSectionWindow, kKeyWindowLeft, 0);
  p.Normal.Top = ini.ReadInteger(kSectionWindow, kKeyWindowTop, 0);
  p.Normal.Width = ini.ReadInteger(kSectionWindow, kKeyWindowWidth, 0);
  p.Normal.Height = ini.ReadInteger(kSectionWindow, kKeyWindowHeight, 0);
  if (p.Normal.Width <= 0 || p.Normal.Height <= 0) return std::nullopt;
  p.Maximized = ini.ReadInteger(kSectionWindow, kKeyWindowMaximized, 0) != 0;
  return p;
}

void WriteWindowPlacement(TIniFile& ini, const TWindowPlacement& p) {
  ini.WriteInteger(kSectionWindow, kKeyWindowLeft, p.Normal.Left);
  ini.WriteInteger(kSectionWindow, kKeyWindowTop, p.Normal.Top);
  ini.WriteInteger(kSectionWindow, kKeyWindowWidth, p.Normal.Width);
  ini.WriteInteger(kSectionWindow, kKeyWindowHeight, p.Normal.Height);
  ini.WriteInteger(kSectionWindow, kKeyWindowMaximized, p.Maximized ? 1 : 0);
}

namespace {

bool ShowsEnough(const TWindowRect& screen, const TWindowRect& w) {
  // Overlap with the screen, negative when they lie apart. A window at 1850, 800 wide, on a screen
  // 0 to 1920 overlaps by 70, short of 100.
  const int width = std::min(w.Right(), screen.Right()) - std::max(w.Left, screen.Left);
  const int height = std::min(w.Bottom(), screen.Bottom()) - std::max(w.Top, screen.Top);
  return width >= std::min(kVisibleWidth, w.Width) && height >= std::min(kVisibleHeight, w.Height) &&
         w.Top >= screen.Top && w.Top < screen.Bottom();
}

// Within the screen where it fits; a window larger than the screen starts at its left or top.
int Fit(int start, int length, int screenStart, int screenLength) {
  // The outer max wins for an oversized window: length 1200 on a screen 0 to 1000 gives at most
  // -200, raised to 0.
  return std::max(screenStart, std::min(start, screenStart + screenLength - length));
}

}  // namespace

TWindowRect PlaceWindow(const TWindowRect& remembered, int leastWidth, int leastHeight,
                        const std::vector<TWindowRect>& screens, bool anotherCopyOpen,
                        int offset) {
  TWindowRect r = remembered;
  r.Width = std::max(r.Width, leastWidth);
  r.Height = std::max(r.Height, leastHeight);
  if (anotherCopyOpen) {
    r.Left += offset;
    r.Top += offset;
  }
  if (screens.empty()) return r;
  if (std::any_of(screens.begin(), screens.end(),
                  [&](const TWindowRect& s) { return ShowsEnough(s, r); })) {
    return r;
  }
  const TWindowRect& s = screens.front();
  r.Left = Fit(r.Left, r.Width, s.Left, s.Width);
  r.Top = Fit(r.Top, r.Height, s.Top, s.Height);
  return r;
}

}  // namespace lot5
