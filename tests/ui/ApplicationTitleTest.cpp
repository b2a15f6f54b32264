#include <gtest/gtest.h>

#include "app/ApplicationTitle.h"

namespace {

struct TitleCase {
    const char* executable;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << '"' << c.executable << '"'; }

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, FollowsTheExecutableName)
{
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().executable)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationTitleTest,
    ::testing::Values(TitleCase{"KONFIG.EXE", "Konfig"},
                      TitleCase{"/opt/tools/KONFIG.EXE", "Konfig"},
                      TitleCase{"rs.Setup.exe", "rs"},          // cut at the first dot
                      TitleCase{"/a/b/mt307c-konfig", "mt307c-konfig"},  // first keeps its case
                      TitleCase{"/a/b/Mt307C-KONFIG", "Mt307c-konfig"},
                      TitleCase{"/usr/lib/my.app/bin/TOOL", "Tool"},  // dots of folders do not count
                      TitleCase{"ŁÓDŹ.bin", "Łódź"},
                      TitleCase{"x", "x"},
                      TitleCase{".hidden", ""},
                      TitleCase{"/a/b/", ""},
                      TitleCase{"", ""}));

}  // namespace
