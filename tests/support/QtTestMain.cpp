// The main of the test programs that show widgets. They run on Qt's offscreen platform: real
// widgets, real input events and message boxes, no display.

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A 1024x768 screen, as under Xvfb: the platform's own 800x600 would not hold the window
    // at its stored place.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" MT_OFFSCREEN_SCREEN);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's pool threads (it scales images, the error box's icon among them, on them) end here,
    // not during static destruction.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
