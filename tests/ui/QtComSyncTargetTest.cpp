// The event thread's hand-off into the GUI thread, served by the GUI thread's event loop; a
// failure of a call goes to the failure display, never to Qt's event dispatch.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "serial/EComPort.h"
#include "ui/QtComSyncTarget.h"

namespace {

// A flood seen from the GUI thread: every call posts the next one, as the event thread posts
// its next hand-off the moment a drain has let it go. Input queued meanwhile still gets its turn.
TEST(QtComSyncTargetTest, CallsPostedWhileAPassRunsWaitForTheEventLoop)
{
    std::vector<std::string> failures;
    TQtComSyncTarget target([&](const std::exception& failure) { failures.push_back(failure.what()); });
    constexpr int kChainLength = 200;
    int served = 0;
    int servedWhenInputRan = -1;
    constexpr int kInputAt = 10;
    std::function<void()> link = [&] {
        if (++served == kInputAt) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { servedWhenInputRan = served; }, Qt::QueuedConnection);
        }
        if (served < kChainLength)
            target.Post(link);
    };
    target.Post(link);

    // The event loop as the program runs it: one iteration after the other, no pause between.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((served < kChainLength || servedWhenInputRan < 0) && std::chrono::steady_clock::now() < giveUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(served, kChainLength);
    ASSERT_GE(servedWhenInputRan, 0);
    EXPECT_LT(servedWhenInputRan, kChainLength) << "the input waited for the whole chain";
    EXPECT_TRUE(failures.empty());
}

TEST(QtComSyncTargetTest, RunsHandOffsInTheGuiThreadWhenItIsIdle)
{
    std::vector<std::string> shown;
    TQtComSyncTarget target([&shown](const std::exception& f) { shown.push_back(f.what()); });
    std::atomic<int> ran{0};
    QThread* guiThread = QThread::currentThread();
    bool inGuiThread = false;

    std::thread eventThread([&] {
        target.Post([&] {
            inGuiThread = QThread::currentThread() == guiThread;
            ++ran;
        });
        target.Post([&] {
            ++ran;
            throw EComPort(CE_ReadFailed, 5);
        });
    });
    eventThread.join();
    EXPECT_EQ(ran, 0) << "ran before the GUI thread was idle";
    while (ran < 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_TRUE(inGuiThread);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "ReadFile function failed (Error: 5)");
}

TEST(QtComSyncTargetTest, DropsHandOffsStillQueuedWhenDestroyed)
{
    bool ran = false;
    {
        TQtComSyncTarget target([](const std::exception&) {});
        target.Post([&ran] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
