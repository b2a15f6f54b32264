// Failures of handlers and of the port's hand-offs never reach Qt's event dispatch.

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "serial/EComPort.h"
#include "ui/HandlerGuard.h"
#include "ui/QtComSyncTarget.h"

namespace {

TEST(HandlerGuardTest, SendsEveryKindOfFailureToTheDisplay)
{
    std::vector<std::string> shown;
    const TFailureDisplay display = [&shown](const std::exception& f) { shown.push_back(f.what()); };
    RunGuarded(display, [] { throw EComPort(CE_PortNotOpen, -1); });
    RunGuarded(display, [] { throw std::runtime_error("other"); });
    RunGuarded(display, [] { throw 42; });
    RunGuarded(display, [] {});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Port Not Open");
    EXPECT_EQ(shown[1], "other");
    EXPECT_FALSE(shown[2].empty());
}

TEST(HandlerGuardTest, SurvivesAFailingDisplay)
{
    const TFailureDisplay display = [](const std::exception&) { throw std::runtime_error("box"); };
    EXPECT_NO_THROW(RunGuarded(display, [] { throw std::runtime_error("handler"); }));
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
