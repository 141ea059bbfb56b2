// What the log echoes to standard error at each setting; observers hear every line whatever is echoed.
#include <gtest/gtest.h>

#include <string>

#include "core_fixture.h"
#include "platform/core/log.h"
#include "platform/core/session_record.h"

namespace {

using namespace engine;

// Prints one game line and one warning at each echo setting, captures standard error and checks
// which of the two appear there. The session record must grow by both lines in each case, since
// echoing and recording are separate. The echo setting is shared by the whole process, so the
// fixture turns it off again at the end.
class LogEchoTest : public coretest::CoreTest {
  protected:
    void TearDown() override {
        // Goes before the base TearDown(), so that nothing the reset logs is echoed.
        log::setEcho(false);
        coretest::CoreTest::TearDown();
    }
};

TEST_F(LogEchoTest, EachSettingEchoesItsOwnLines) {
    struct Case {
        log::Echo echo;
        bool game_line;
        bool warning;
    };
    const Case cases[] = {
        {log::Echo::kNothing, false, false},
        {log::Echo::kWarnings, false, true},
        {log::Echo::kEverything, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.echo));
        log::setEcho(c.echo);
        const std::size_t heard = sessionRecord().logLines().size();
        testing::internal::CaptureStderr();
        log::print("touch", "x==>%f,y==>%f", 1.0, 2.0);
        log::warn("missing.png not found");
        const std::string echoed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(echoed.find("[touch] x==>") != std::string::npos, c.game_line) << echoed;
        EXPECT_EQ(echoed.find("[engine] missing.png not found") != std::string::npos, c.warning) << echoed;
        EXPECT_EQ(sessionRecord().logLines().size(), heard + 2);
    }
}

}  // namespace
