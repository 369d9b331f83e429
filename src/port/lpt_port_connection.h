#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "port/channel_ports.h"
#include "port/lpt_constants.h"
#include "port/port_channel.h"

namespace mirtak {

class SimulatedMachine;

// The unit of transfer: the address byte, then the data byte.
struct LptPair {
    std::uint8_t address = 0;
    std::uint8_t data = 0;
};

// One register access as it happened, for the port log and the virtual clock.
struct PortAccess {
    bool write = false;
    std::uint8_t address = 0;
    std::uint8_t value = 0;  // the byte written, or the byte the read returned
    bool ok = false;
};

// The only road between the program and the parallel ports. The channel is fixed at construction;
// Present holds the detection of the three ports made then. A listener given here hears every
// access from the construction on, the port detection included.
class TLptPortConnection {
  public:
    explicit TLptPortConnection(std::unique_ptr<PortChannel> channel,
                                std::function<void(const PortAccess&)> listener = {});
    ~TLptPortConnection();
    TLptPortConnection(const TLptPortConnection&) = delete;
    TLptPortConnection& operator=(const TLptPortConnection&) = delete;

    bool IsOpen() const;
    bool ReadPairs(LptPair* pairs, unsigned count);
    bool WritePairs(const LptPair* pairs, unsigned count);
    std::uint8_t ReadRegister(std::uint8_t selector, std::uint8_t reg);
    bool WriteRegister(std::uint8_t selector, std::uint8_t reg, std::uint8_t value);
    bool PortPresent(std::uint8_t selector);

    // PortPresent for LPT_SEL_1, LPT_SEL_2, LPT_SEL_3, taken at construction.
    std::array<bool, 3> Present{};

    // The ports the channel reaches (PortChannel::ports), taken at construction; none when it did
    // not open.
    const std::vector<ChannelPort>& ports() const { return ports_; }

    PortChannel& channel() { return *channel_; }
    const PortChannel& channel() const { return *channel_; }

    // The machine behind the simulated channel, or nullptr on a real port.
    SimulatedMachine* simulated_machine();

    // Called after every register access that reached the channel (not when IsOpen is false).
    // The console's port log and the virtual clock's access cost hang here.
    void set_access_listener(std::function<void(const PortAccess&)> listener);

    // From now on every access holds the access lock for its length: the port is then shared by
    // a motion thread and the interface thread. Until then no lock is taken.
    void share_between_threads() { shared_ = true; }
    // The access lock, for whoever works with what the listener keeps (the port log) from another
    // thread than the one making the accesses.
    std::mutex& access_mutex() { return access_mutex_; }

    // While `motion` makes a run, the other threads' reads of a data or a status register do not
    // reach the channel, so that the motion thread never waits on the access lock for a thread
    // that a busy machine has put aside while it held it: a data register reads as the last byte
    // latched into it, a status register as its last reading, and the motion thread is asked to
    // read the status again after its next step (serve_status_request). These answers make no
    // access and so reach no listener. Every other access keeps going to the channel.
    void begin_motion_run(std::thread::id motion);
    void end_motion_run();
    bool in_motion_run() const {
        return motion_thread_.load(std::memory_order_acquire) != std::thread::id();
    }
    // On the motion thread between steps: reads the status of `selector` when another thread has
    // asked for it since.
    void serve_status_request(std::uint8_t selector);

    // What an ending that cannot run the program's own shut-down writes to the data register of
    // `selector`, so that the machine is left released: 0x00, `release`, 0x00. Every data write
    // makes its own port the selector; start-up sets the chosen port and the wiring once the
    // settings are loaded, and the step generator keeps the wiring of its last data write.
    void set_emergency_release(std::uint8_t selector, std::uint8_t release) noexcept;

    // Makes this the port that release_armed_port writes to, until it is destroyed. The
    // constructor arms the port object it builds.
    void arm_emergency_release() noexcept;

    // The emergency release through the channel's async-signal-safe road; false where the channel
    // has none or a write failed.
    bool write_emergency_release() noexcept;

  private:
    // The copies a read answered during a motion run comes from, by port (the selector's high
    // nibble): the last byte a data write latched, the last status read (-1 when it failed or
    // none was made yet, which reads as a failed read).
    static constexpr std::size_t kPorts = 16;
    // The accesses themselves, under the access lock once the port is shared.
    bool read_from_channel(LptPair* pairs, unsigned count);
    bool write_to_channel(const LptPair* pairs, unsigned count);
    bool answered_from_copies(LptPair& pair);
    void keep_copy(const LptPair& pair, bool ok);

    std::unique_ptr<PortChannel> channel_;
    std::vector<ChannelPort> ports_;
    std::function<void(const PortAccess&)> listener_;
    std::mutex access_mutex_;
    bool shared_ = false;
    std::atomic<std::uint8_t> emergency_selector_{LPT_SEL_3};
    std::atomic<std::uint8_t> emergency_release_{0x70};
    std::array<std::atomic<std::uint8_t>, kPorts> latched_{};
    std::array<std::atomic<int>, kPorts> status_read_{};
    std::atomic<std::thread::id> motion_thread_{};
    std::atomic<bool> status_requested_{false};
};

// The emergency release of the armed port, if any. For a signal handler or the terminate handler:
// async-signal-safe.
void release_armed_port() noexcept;

}  // namespace mirtak
