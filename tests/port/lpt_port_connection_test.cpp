/*
 * Runs TLptPortConnection against a scripted channel and compares, access by access, what reaches
 * the channel, what the listener hears and what the caller gets back. An address is a selector
 * or-ed with a register, so 0x20, 0x21 and 0x22 are data, status and control of the second port.
 * Building a port already probes three selectors, so a script meant to affect detection is shaped
 * before construction. The motion-run test adds a second thread and checks which reads are
 * answered from copies.
 */
#include "port/lpt_port_connection.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "scripted_channel.h"

namespace mirtak {
namespace {

using test::Access;
using test::R;
using test::ScriptedChannel;
using test::W;

// Builds the port object on a script; `setup` shapes the script before construction.
template <typename Setup>
std::unique_ptr<TLptPortConnection> port_on(ScriptedChannel*& script, Setup setup) {
    // The port takes over the channel, so the raw pointer left in `script` is good only while the
    // returned port lives. `setup` must run before the port is built because the constructor
    // probes at once.
    auto channel = std::make_unique<ScriptedChannel>();
    script = channel.get();
    setup(*script);
    return std::make_unique<TLptPortConnection>(std::move(channel));
}

struct ProbeCase {
    std::string name;
    std::map<std::uint8_t, std::uint8_t> registers;
    bool data_latches;
    bool present;
    std::vector<Access> sequence;
};

TEST(PortPresent, MakesTheExactProbeSequenceAndEndsWithTheMotorsOffBytes) {
    // Written after the test patterns and before any control or status read, so that no pattern
    // stays on the data lines during those reads; the last byte leaves the latch at 0x00.
    const std::vector<Access> release = {W(0x20, 0x00), W(0x20, 0x70), W(0x20, 0x00)};
    const auto then_release = [&release](std::vector<Access> probe, std::vector<Access> tail) {
        probe.insert(probe.end(), release.begin(), release.end());
        probe.insert(probe.end(), tail.begin(), tail.end());
        return probe;
    };
    // The probe writes 0x00, 0x55 and 0xAA in every case but stops reading back after the first
    // mismatch: data stuck at 0x00 passes the first read, fails at 0x55 and gets no read after
    // 0xAA. Without read-back, control is read, then status if control gave 0x00 or 0xFF. Those
    // two values count as no answer, so 0x0C in control or 0x78 in status makes the port present.
    const std::vector<ProbeCase> cases = {
        {"data reads back",
         {{0x20, 0x5A}},
         true,
         true,
         then_release({W(0x20, 0x00), R(0x20, 0x00), W(0x20, 0x55), R(0x20, 0x55), W(0x20, 0xAA),
                       R(0x20, 0xAA)},
                      {})},
        {"no data read-back, control answers",
         {{0x22, 0x0C}},
         false,
         true,
         then_release({W(0x20, 0x00), R(0x20, 0xFF), W(0x20, 0x55), W(0x20, 0xAA)},
                      {R(0x22, 0x0C)})},
        {"no data read-back, control floats, status answers",
         {{0x21, 0x78}},
         false,
         true,
         then_release({W(0x20, 0x00), R(0x20, 0xFF), W(0x20, 0x55), W(0x20, 0xAA)},
                      {R(0x22, 0xFF), R(0x21, 0x78)})},
        {"data stuck at 0x00 passes the first read-back only",
         {{0x20, 0x00}, {0x22, 0x00}, {0x21, 0x00}},
         false,
         false,
         then_release({W(0x20, 0x00), R(0x20, 0x00), W(0x20, 0x55), R(0x20, 0x00), W(0x20, 0xAA)},
                      {R(0x22, 0x00), R(0x21, 0x00)})},
        {"floating bus",
         {},
         false,
         false,
         then_release({W(0x20, 0x00), R(0x20, 0xFF), W(0x20, 0x55), W(0x20, 0xAA)},
                      {R(0x22, 0xFF), R(0x21, 0xFF)})},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel* script = nullptr;
        auto port = port_on(script, [](ScriptedChannel&) {});
        // Set after construction, so that the constructor's own probe does not use up or change
        // this case's registers; clearing the log below drops its accesses.
        script->registers = c.registers;
        if (c.data_latches) {
            script->latching = {0x20};
        }
        script->log.clear();
        EXPECT_EQ(port->PortPresent(LPT_SEL_2), c.present);
        EXPECT_EQ(script->log, c.sequence);
        if (c.data_latches) {
            EXPECT_EQ(script->registers[0x20], 0x00);
        }
    }
}

// Each selector costs nine accesses here: with read-back, three writes, three reads and three
// release writes; without it, four probe accesses, three release writes and the reads of control
// and status. So the probes start at entries 0, 9 and 18.
TEST(PortPresent, ConstructionProbesTheThreeSelectorsInOrder) {
    ScriptedChannel* script = nullptr;
    auto port = port_on(script, [](ScriptedChannel& s) {
        s.latching = {0x20};
        s.registers[0x20] = 0;
    });
    EXPECT_EQ(port->Present, (std::array<bool, 3>{false, true, false}));
    ASSERT_EQ(script->log.size(), 9u + 9u + 9u);
    EXPECT_EQ(script->log[0], W(0x10, 0x00));
    EXPECT_EQ(script->log[9], W(0x20, 0x00));
    EXPECT_EQ(script->log[18], W(0x30, 0x00));
}

TEST(PortPresent, AListenerGivenAtConstructionHearsTheDetection) {
    auto channel = std::make_unique<ScriptedChannel>();
    ScriptedChannel* script = channel.get();
    script->latching = {0x20};
    std::vector<Access> heard;
    // The listener goes in through the constructor because set_access_listener can only be called
    // on a finished port, when detection is already over.
    TLptPortConnection port(std::move(channel), [&heard](const PortAccess& a) {
        heard.push_back(a.write ? W(a.address, a.value) : R(a.address, a.value));
    });
    ASSERT_EQ(heard.size(), 9u + 9u + 9u);
    EXPECT_EQ(heard, script->log);
}

TEST(ClosedPort, EveryOperationFailsWithoutAnAccess) {
    ScriptedChannel* script = nullptr;
    // With the channel open the second port would pass detection, so an all-false Present comes
    // from the closed channel and not from a missing port.
    auto port = port_on(script, [](ScriptedChannel& s) {
        s.open = false;
        s.latching = {0x20};
        s.registers[0x20] = 0x42;
    });
    int heard = 0;
    port->set_access_listener([&heard](const PortAccess&) { ++heard; });
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(port->Present, (std::array<bool, 3>{false, false, false}));
    LptPair pair{0x20, 0x77};
    EXPECT_FALSE(port->ReadPairs(&pair, 1));
    EXPECT_EQ(pair.data, 0x77);
    EXPECT_FALSE(port->WritePairs(&pair, 1));
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_DATA), 0);
    EXPECT_FALSE(port->WriteRegister(LPT_SEL_2, LPT_DATA, 1));
    EXPECT_FALSE(port->PortPresent(LPT_SEL_2));
    EXPECT_TRUE(script->log.empty());
    EXPECT_EQ(heard, 0);
}

class OpenPort : public testing::Test {
  protected:
    // Detection is over before the log is cleared and the listener set, so `log` and `heard` both
    // start empty and can be matched entry for entry.
    void SetUp() override {
        port = port_on(script, [](ScriptedChannel& s) { s.latching = {0x20, 0x22, 0x30}; });
        script->log.clear();
        port->set_access_listener([this](const PortAccess& a) { heard.push_back(a); });
    }

    ScriptedChannel* script = nullptr;
    std::unique_ptr<TLptPortConnection> port;
    std::vector<PortAccess> heard;
};

TEST_F(OpenPort, ACountOfZeroTransfersNothing) {
    LptPair pair{0x20, 0x11};
    EXPECT_TRUE(port->WritePairs(&pair, 0));
    EXPECT_TRUE(port->ReadPairs(&pair, 0));
    EXPECT_TRUE(script->log.empty());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(pair.data, 0x11);
}

TEST_F(OpenPort, PairsGoToTheChannelInOrderAndEachAccessIsHeard) {
    const LptPair out[3] = {{0x20, 0x01}, {0x22, 0x04}, {0x30, 0x09}};
    EXPECT_TRUE(port->WritePairs(out, 3));
    LptPair in[3] = {{0x30, 0}, {0x22, 0}, {0x21, 0}};
    EXPECT_TRUE(port->ReadPairs(in, 3));
    EXPECT_EQ(in[0].data, 0x09);
    EXPECT_EQ(in[1].data, 0x04);
    EXPECT_EQ(in[2].data, 0xFF);
    EXPECT_EQ(script->log, (std::vector<Access>{W(0x20, 0x01), W(0x22, 0x04), W(0x30, 0x09),
                                                R(0x30, 0x09), R(0x22, 0x04), R(0x21, 0xFF)}));
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_TRUE(heard[0].write);
    EXPECT_EQ(heard[0].address, 0x20);
    EXPECT_EQ(heard[0].value, 0x01);
    EXPECT_TRUE(heard[0].ok);
    EXPECT_FALSE(heard[5].write);
    EXPECT_EQ(heard[5].value, 0xFF);
}

// The refused write to 0x22 is still logged and heard, with `ok` false; 0x30 after it is not
// touched, and the write to 0x20 before it is not undone.
TEST_F(OpenPort, ABatchStopsAtTheFirstFailedAccess) {
    script->failing = {0x22};
    const LptPair out[3] = {{0x20, 0x01}, {0x22, 0x04}, {0x30, 0x09}};
    EXPECT_FALSE(port->WritePairs(out, 3));
    EXPECT_EQ(script->log, (std::vector<Access>{W(0x20, 0x01), W(0x22, 0x04)}));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].ok);
    EXPECT_FALSE(heard[1].ok);
}

// The two reads report a failure differently: ReadRegister gives 0, which its caller cannot tell
// from a true zero, while ReadPairs returns false and leaves 0x33 in the pair.
TEST_F(OpenPort, AFailedRegisterReadGivesZeroWhateverThePortHeld) {
    script->registers[0x21] = 0x78;
    script->failing = {0x21};
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_STATUS), 0);
    LptPair pair{0x21, 0x33};
    EXPECT_FALSE(port->ReadPairs(&pair, 1));
    EXPECT_EQ(pair.data, 0x33);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[0].ok);
}

TEST_F(OpenPort, RegisterAccessFormsTheAddressAsSelectorOrRegister) {
    EXPECT_TRUE(port->WriteRegister(LPT_SEL_2, LPT_CONTROL, 0x0C));
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_CONTROL), 0x0C);
    script->failing = {0x20};
    EXPECT_FALSE(port->WriteRegister(LPT_SEL_2, LPT_DATA, 0x01));
    EXPECT_EQ(script->log, (std::vector<Access>{W(0x22, 0x0C), R(0x22, 0x0C), W(0x20, 0x01)}));
}

// A thread standing for the motion thread: runs each task given to it, in turn.
class OtherThread {
  public:
    OtherThread() : thread_([this] { serve(); }) {}
    // Quitting is itself a task, so quit_ changes on the serving thread, under the mutex, and the
    // loop ends right after it.
    ~OtherThread() {
        run([this] { quit_ = true; });
        thread_.join();
    }
    OtherThread(const OtherThread&) = delete;
    OtherThread& operator=(const OtherThread&) = delete;

    std::thread::id id() const { return thread_.get_id(); }
    // Blocks until the task has finished, so the caller can look at its results right afterwards.
    // The task runs with mutex_ held and must not call run() on the same object. One caller at a
    // time: a second could replace a task that has not started.
    void run(std::function<void()> task) {
        std::unique_lock<std::mutex> lock(mutex_);
        task_ = std::move(task);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !task_; });
    }

  private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            changed_.wait(lock, [this] { return static_cast<bool>(task_); });
            task_();
            // Cleared only after the task returns, because an empty task_ is the sign that run()
            // waits for.
            task_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_;
    bool quit_ = false;
    // Declared last: members are initialised in order of declaration, and serve() uses all the
    // others as soon as the thread starts.
    std::thread thread_;
};

TEST_F(OpenPort, DuringAMotionRunOtherThreadsReadDataAndStatusFromCopiesWithoutAnAccess) {
    script->registers[0x21] = 0x78;
    script->registers[0x31] = 0x40;
    script->failing = {0x31};
    port->WriteRegister(LPT_SEL_2, LPT_DATA, 0x5A);
    port->WriteRegister(LPT_SEL_3, LPT_DATA, 0x11);
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_STATUS), 0x78);
    EXPECT_EQ(port->ReadRegister(LPT_SEL_3, LPT_STATUS), 0);
    // A write the port refused is not what its latch holds.
    script->failing = {0x31, 0x30};
    port->WriteRegister(LPT_SEL_3, LPT_DATA, 0x22);
    OtherThread motion;
    port->share_between_threads();
    port->begin_motion_run(motion.id());
    script->log.clear();
    heard.clear();
    // The register changes after its copy was taken, so the 0x78 expected below can only come from
    // the copy.
    script->registers[0x21] = 0x00;

    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_DATA), 0x5A);
    EXPECT_EQ(port->ReadRegister(LPT_SEL_3, LPT_DATA), 0x11);
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_STATUS), 0x78);
    // The last read of 0x31 failed and the copy keeps that result, so this read fails too, without
    // an access.
    LptPair failed{0x31, 0x33};
    EXPECT_FALSE(port->ReadPairs(&failed, 1));
    // A port whose status was never read reads as a failed read.
    LptPair never{0x41, 0x33};
    EXPECT_FALSE(port->ReadPairs(&never, 1));
    EXPECT_TRUE(script->log.empty());
    EXPECT_TRUE(heard.empty());
    // The control register is no copy: it is read on the channel.
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_CONTROL), 0xFF);
    EXPECT_EQ(script->log, (std::vector<Access>{R(0x22, 0xFF)}));

    // The status asked for is read by the motion thread after its next step, and then answers.
    script->log.clear();
    // Two calls leave one read of 0x21 in the log: the status reads above asked for a fresh value,
    // the first call serves that request and the second finds none. The motion thread's own data
    // read does go to the channel, hence R(0x20, 0x5A).
    motion.run([this] {
        port->serve_status_request(LPT_SEL_2);
        port->serve_status_request(LPT_SEL_2);
        EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_DATA), 0x5A);
    });
    EXPECT_EQ(script->log, (std::vector<Access>{R(0x21, 0x00), R(0x20, 0x5A)}));
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_STATUS), 0x00);
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_DATA), 0x5A);

    port->end_motion_run();
    script->log.clear();
    EXPECT_EQ(port->ReadRegister(LPT_SEL_2, LPT_DATA), 0x5A);
    EXPECT_EQ(script->log, (std::vector<Access>{R(0x20, 0x5A)}));
}

TEST(PortConnection, RefusesToBeBuiltWithoutAChannel) {
    EXPECT_THROW(TLptPortConnection{nullptr}, std::invalid_argument);
}

}  // namespace
}  // namespace mirtak
