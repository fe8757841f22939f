// Test entry for the widget tests: one application object for all of them, drawn offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/qt_platform.h"

int main(int argc, char** argv) {
  // Listing the tests at build time runs this too, without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  lot5::gui::SetUpLookAndFeel(app);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
