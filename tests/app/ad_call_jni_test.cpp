// The four host requests: which static method each one looks up, and the look-up, call, release order.
#include "app/ad_call_jni.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/session_record.h"

using namespace engine;

namespace {

// A host that writes down every step and lacks the methods it is told to lack.
class StepHost : public HostBackend {
  public:
    // steps belongs to the caller and must outlive this host, while missing is kept as the host's
    // own set.
    StepHost(std::vector<std::string>* steps, std::set<std::string> missing)
        : steps_(steps), missing_(std::move(missing)) {}
    // Records the step before deciding, so a failed look-up shows too. On success cls gets the
    // address of token_, which the call step later checks.
    bool findStaticMethod(HostMethod& method) override {
        steps_->push_back("find " + method.classPath + " " + method.name + " " + method.signature);
        if (missing_.count(method.name)) return false;
        method.cls = &token_;
        return true;
    }
    // The "(no class)" suffix appears when the method arrives without the handle set by the
    // look-up, and makes an exact comparison of steps fail.
    void callStaticVoidMethod(const HostMethod& method) override {
        steps_->push_back(std::string("call ") + method.name + (method.cls == &token_ ? "" : " (no class)"));
    }
    // Clearing the handle means a call made after the release would be recorded with no class.
    void release(HostMethod& method) override {
        steps_->push_back("release " + method.name);
        method.cls = nullptr;
    }

  private:
    std::vector<std::string>* steps_;
    std::set<std::string> missing_;
    int token_ = 0;
};

// label only names the request in failure traces; method is the name it must look up, which
// differs from the label in three of the four rows.
struct RequestCase {
    const char* label;
    void (*request)();
    const char* method;
};

const RequestCase kRequests[] = {
    {"showFullScreenAd", &AdCall_Jni::showFullScreenAd, "showInterstitial"},
    {"MoreGame", &AdCall_Jni::MoreGame, "OpenMoreGame"},
    {"RateGame", &AdCall_Jni::RateGame, "openRateGame"},
    {"BackButtonClicked", &AdCall_Jni::BackButtonClicked, "BackButtonClicked"},
};

class AdCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        HostBridge::instance().clearRecord();
    }
    // The backend is removed here because it writes into steps, which is destroyed with the
    // fixture while the bridge lives on.
    void TearDown() override {
        HostBridge::instance().setBackend(nullptr);
        HostBridge::instance().clearRecord();
        log::setEcho(true);
    }
    // Empties steps first, so each round of a loop compares only its own.
    void useHost(std::set<std::string> missing = {}) {
        steps.clear();
        HostBridge::instance().setBackend(std::make_unique<StepHost>(&steps, std::move(missing)));
    }
    std::vector<std::string> steps;
};

// Compares the whole list, so an extra, absent or reordered step fails. The signature ()V is JNI's
// form for no arguments and no result.
TEST_F(AdCallTest, EachRequestLooksUpItsMethodThenCallsAndReleases) {
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(c.label);
        useHost();
        HostBridge::instance().clearRecord();
        c.request();
        std::string method = c.method;
        EXPECT_EQ(steps, (std::vector<std::string>{"find org/marivelt/cpp/AppActivity " + method + " ()V",
                                                   "call " + method, "release " + method}));
        ASSERT_EQ(engine::sessionRecord().hostRequests().size(), 1u);
        EXPECT_EQ(engine::sessionRecord().hostRequests()[0].method, method);
        EXPECT_TRUE(engine::sessionRecord().hostRequests()[0].served);
    }
}

// The one step left must be the look-up, and the request is still recorded, with served false.
TEST_F(AdCallTest, AMissingMethodIsNeitherCalledNorReleased) {
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(c.label);
        useHost({c.method});
        HostBridge::instance().clearRecord();
        c.request();
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].rfind("find ", 0), 0u);
        ASSERT_EQ(engine::sessionRecord().hostRequests().size(), 1u);
        EXPECT_FALSE(engine::sessionRecord().hostRequests()[0].served);
    }
}

// A host that lacks one method still gets the others.
TEST_F(AdCallTest, OneMissingMethodLeavesTheOthersAlone) {
    // RateGame is asked before and after MoreGame, to show that a failed look-up neither blocks
    // the next request nor succeeds on a later try. Four requests must leave two call steps.
    useHost({"openRateGame"});
    AdCall_Jni::RateGame();
    AdCall_Jni::MoreGame();
    AdCall_Jni::RateGame();
    AdCall_Jni::BackButtonClicked();
    std::vector<std::string> calls;
    for (const std::string& step : steps)
        if (step.rfind("call ", 0) == 0) calls.push_back(step);
    EXPECT_EQ(calls, (std::vector<std::string>{"call OpenMoreGame", "call BackButtonClicked"}));
}

// With no StepHost to write steps, the session record is the only evidence. The 4 matches the rows
// of kRequests and must change with them.
TEST_F(AdCallTest, WithoutAnyHostEveryRequestIsSkipped) {
    HostBridge::instance().setBackend(nullptr);
    for (const RequestCase& c : kRequests) c.request();
    ASSERT_EQ(engine::sessionRecord().hostRequests().size(), 4u);
    for (const HostRequest& r : engine::sessionRecord().hostRequests()) EXPECT_FALSE(r.served) << r.method;
}

}  // namespace
