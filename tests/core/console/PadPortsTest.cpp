/*
 * Feeds host pad states into two console pad ports and checks the packet bytes and the port state
 * and info that follow from them. InitPadPorts hands the ports the fixture's buffers, and
 * FeedPadPort rewrites them in place.
 */
#include "core/console/PadPorts.h"

#include "core/host/PadButtons.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

using namespace OV::Core;
using OV::Test::LogRecorder;

namespace {

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        InitPadPorts(buffers_[0], buffers_[1]);
    }
    void TearDown() override { OV::Test::ResetHostGlobals(); }

    uint8_t buffers_[2][kPadPacketBytes] = {};
};

TEST_F(PadTest, PortsCarryConsolePackets) {
    EXPECT_EQ(buffers_[0][0], 0xFF);
    EXPECT_EQ(buffers_[1][0], 0xFF);
    HostPadState pad;
    pad.buttons = PadButton::Cross | PadButton::Up;
    pad.analog = {1, 2, 3, 4};
    pad.analogConnected = true;
    // Buttons are active low: Up clears 0x10 (0xFF becomes 0xEF) and Cross clears 0x40 (0xBF). The
    // second analog pair precedes the first, so {1, 2, 3, 4} arrives as 3, 4, 1, 2.
    FeedPadPort(0, pad, true);
    EXPECT_EQ(std::vector<uint8_t>(buffers_[0], buffers_[0] + 8),
              (std::vector<uint8_t>{0, 0x73, 0xEF, 0xBF, 3, 4, 1, 2}));
    EXPECT_EQ(GetPadPortState(0), 6);
    EXPECT_EQ(GetPadPortInfo(0, 1), 7);
    EXPECT_EQ(GetPadPortInfo(0, 2), 7);
    EXPECT_EQ(GetPadPortInfo(0, 3), 1);
    EXPECT_EQ(GetPadPortInfo(0, 9), 0);
    EXPECT_EQ(GetPadPortState(16), 0);
    EXPECT_EQ(GetPadPortState(32), 0);

    pad.analogConnected = false;
    FeedPadPort(0, pad, true);
    EXPECT_EQ(buffers_[0][1], 0x41);
    EXPECT_EQ(GetPadPortInfo(0, 1), 4);
    FeedPadPort(0, pad, false);
    EXPECT_EQ(buffers_[0][0], 0xFF);
    FeedPadPort(2, pad, true);  // no such port
    EXPECT_EQ(GetPadPortState(16), 0);
}

}  // namespace
