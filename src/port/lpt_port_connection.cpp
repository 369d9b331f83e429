#include "port/lpt_port_connection.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "port/channel_factory.h"

namespace mirtak {

namespace {

std::atomic<TLptPortConnection*> armed_port{nullptr};

}  // namespace

TLptPortConnection::TLptPortConnection(std::unique_ptr<PortChannel> channel,
                                       std::function<void(const PortAccess&)> listener)
    : channel_(std::move(channel)), listener_(std::move(listener)) {
    if (!channel_) {
        throw std::invalid_argument("TLptPortConnection needs a channel");
    }
    for (std::atomic<int>& status : status_read_) {
        status.store(-1, std::memory_order_relaxed);
    }
    // Armed before the first access: the detection below already latches coil patterns and the
    // spindle bit.
    arm_emergency_release();
    if (IsOpen()) {
        ports_ = channel_->ports();
        Present = {PortPresent(LPT_SEL_1), PortPresent(LPT_SEL_2), PortPresent(LPT_SEL_3)};
    }
}

TLptPortConnection::~TLptPortConnection() {
    TLptPortConnection* self = this;
    armed_port.compare_exchange_strong(self, nullptr);
}

bool TLptPortConnection::IsOpen() const {
    return channel_->is_open();
}

// A batch stops at the first access that fails, so that no later byte of it reaches the port out
// of its sequence; the result says whether every pair went through.
bool TLptPortConnection::ReadPairs(LptPair* pairs, unsigned count) {
    if (!IsOpen() || (pairs == nullptr && count > 0)) {
        return false;
    }
    const std::thread::id motion = motion_thread_.load(std::memory_order_acquire);
    if (motion != std::thread::id() && motion != std::this_thread::get_id() &&
        std::all_of(pairs, pairs + count, [](const LptPair& p) {
            return (p.address & 7) == LPT_DATA || (p.address & 7) == LPT_STATUS;
        })) {
        return std::all_of(pairs, pairs + count,
                           [this](LptPair& p) { return answered_from_copies(p); });
    }
    if (!shared_) {
        return read_from_channel(pairs, count);
    }
    const std::lock_guard<std::mutex> lock(access_mutex_);
    return read_from_channel(pairs, count);
}

bool TLptPortConnection::read_from_channel(LptPair* pairs, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        LptPair& pair = pairs[i];
        const bool ok = channel_->read(pair.address, pair.data);
        keep_copy(pair, ok);
        if (listener_) {
            listener_(PortAccess{false, pair.address, pair.data, ok});
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Without the lock until the port is shared: a step's batch is the hottest road of a dry run.
bool TLptPortConnection::WritePairs(const LptPair* pairs, unsigned count) {
    if (!shared_) {
        return write_to_channel(pairs, count);
    }
    const std::lock_guard<std::mutex> lock(access_mutex_);
    return write_to_channel(pairs, count);
}

bool TLptPortConnection::write_to_channel(const LptPair* pairs, unsigned count) {
    if (!IsOpen() || (pairs == nullptr && count > 0)) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const LptPair& pair = pairs[i];
        // Whatever writes a data latch (the detection, the port panel, a step) makes that port the
        // one an emergency releases, before the byte can reach it.
        if ((pair.address & 7) == LPT_DATA) {
            emergency_selector_.store(pair.address & 0xF0, std::memory_order_relaxed);
        }
        const bool ok = channel_->write(pair.address, pair.data);
        if (ok && (pair.address & 7) == LPT_DATA) {
            latched_[pair.address >> 4].store(pair.data, std::memory_order_relaxed);
        }
        if (listener_) {
            listener_(PortAccess{true, pair.address, pair.data, ok});
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool TLptPortConnection::answered_from_copies(LptPair& pair) {
    const std::size_t port = pair.address >> 4;
    if ((pair.address & 7) == LPT_DATA) {
        pair.data = latched_[port].load(std::memory_order_relaxed);
        return true;
    }
    status_requested_.store(true, std::memory_order_relaxed);
    const int status = status_read_[port].load(std::memory_order_relaxed);
    if (status < 0) {
        return false;
    }
    pair.data = static_cast<std::uint8_t>(status);
    return true;
}

void TLptPortConnection::keep_copy(const LptPair& pair, bool ok) {
    if ((pair.address & 7) == LPT_STATUS) {
        status_read_[pair.address >> 4].store(ok ? pair.data : -1, std::memory_order_relaxed);
    }
}

void TLptPortConnection::begin_motion_run(std::thread::id motion) {
    motion_thread_.store(motion, std::memory_order_release);
}

void TLptPortConnection::end_motion_run() {
    motion_thread_.store(std::thread::id(), std::memory_order_release);
}

void TLptPortConnection::serve_status_request(std::uint8_t selector) {
    if (status_requested_.exchange(false, std::memory_order_relaxed)) {
        ReadRegister(selector, LPT_STATUS);
    }
}

// The pair starts with data 0 and a failed read leaves it so: a failed read gives 0.
std::uint8_t TLptPortConnection::ReadRegister(std::uint8_t selector, std::uint8_t reg) {
    LptPair pair{static_cast<std::uint8_t>(selector | reg), 0};
    ReadPairs(&pair, 1);
    return pair.data;
}

bool TLptPortConnection::WriteRegister(std::uint8_t selector, std::uint8_t reg,
                                       std::uint8_t value) {
    const LptPair pair{static_cast<std::uint8_t>(selector | reg), value};
    return WritePairs(&pair, 1);
}

// The data latch must take 0x00, 0x55 and 0xAA; a port whose latch does not read back still
// counts when its control or status register shows something other than a floating bus. The
// three test bytes and the release are always written, even after a read-back has failed.
//
// The byte the latch held before is not put back: after a run that ended without its own shut-down
// (a kill, a power cut of the PC) it has the spindle bit set, and the test bytes have latched coil
// patterns into the phase drivers. The probe ends as the motors-off sequence does instead: pattern
// 0 latched into every driver, then a latch of 0x00 with the spindle bit low.
bool TLptPortConnection::PortPresent(std::uint8_t selector) {
    if (!IsOpen()) {
        return false;
    }
    bool ok = true;
    for (const std::uint8_t probe : {std::uint8_t{0x00}, std::uint8_t{0x55}, std::uint8_t{0xAA}}) {
        WriteRegister(selector, LPT_DATA, probe);
        if (ok) {
            ok = ReadRegister(selector, LPT_DATA) == probe;
        }
    }
    for (const std::uint8_t release : {std::uint8_t{0x00}, DATA_LATCH_LINES, std::uint8_t{0x00}}) {
        WriteRegister(selector, LPT_DATA, release);
    }
    if (ok) {
        return true;
    }
    const std::uint8_t control = ReadRegister(selector, LPT_CONTROL);
    if (control != 0x00 && control != 0xFF) {
        return true;
    }
    const std::uint8_t status = ReadRegister(selector, LPT_STATUS);
    return status != 0x00 && status != 0xFF;
}

SimulatedMachine* TLptPortConnection::simulated_machine() {
    return simulated_machine_of(*channel_);
}

void TLptPortConnection::set_access_listener(std::function<void(const PortAccess&)> listener) {
    listener_ = std::move(listener);
}

void TLptPortConnection::set_emergency_release(std::uint8_t selector,
                                               std::uint8_t release) noexcept {
    emergency_selector_.store(selector, std::memory_order_relaxed);
    emergency_release_.store(release, std::memory_order_relaxed);
}

void TLptPortConnection::arm_emergency_release() noexcept {
    armed_port.store(this);
}

bool TLptPortConnection::write_emergency_release() noexcept {
    const auto address =
        static_cast<std::uint8_t>(emergency_selector_.load(std::memory_order_relaxed) | LPT_DATA);
    const std::uint8_t release = emergency_release_.load(std::memory_order_relaxed);
    return channel_->write_in_emergency(address, 0x00) &&
           channel_->write_in_emergency(address, release) &&
           channel_->write_in_emergency(address, 0x00);
}

void release_armed_port() noexcept {
    if (TLptPortConnection* port = armed_port.load()) {
        port->write_emergency_release();
    }
}

}  // namespace mirtak
