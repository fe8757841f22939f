// Entry of the end-to-end tests: one application object, drawn offscreen.
#include <gtest/gtest.h>

#include "gui/qt_platform.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  lot5::gui::Application app(argc, argv);
  lot5::gui::SetUpLookAndFeel(app);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
