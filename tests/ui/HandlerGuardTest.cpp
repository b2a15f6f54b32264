// Failures of handlers never reach Qt's event dispatch.

#include <QApplication>

#include <gtest/gtest.h>

#include <stdexcept>

#include "serial/EComPort.h"
#include "ui/HandlerGuard.h"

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

}  // namespace
