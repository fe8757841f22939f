// The reference for the benchmark: an empty Qt window of the given size, nothing else.
// Prints "shown" once the window has been shown and the event loop runs.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int w = argc > 2 ? std::atoi(argv[1]) : 640;
  const int h = argc > 2 ? std::atoi(argv[2]) : 480;
  QWidget window;
  window.setFixedSize(w, h);
  window.show();
  QTimer::singleShot(0, [] {
    std::puts("shown");
    std::fflush(stdout);
  });
  return app.exec();
}
