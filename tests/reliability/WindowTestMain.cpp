// The window scenarios run on Qt's offscreen platform: real widgets, input and error boxes,
// no display.

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's pool threads (it scales the error box's icon on them) end here, not during static
    // destruction.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
